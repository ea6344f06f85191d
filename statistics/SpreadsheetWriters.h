#pragma once

#include <QByteArray>
#include <QString>

class SpreadsheetTable;

// The two file forms of a table. Each returns whether the whole file was written.
namespace SpreadsheetWriters {

// The CSV text: the first field of a line bare, the value fields in double quotes, ", " between
// fields, "\n" between lines, no final line break. A field holding a comma, a double quote or
// a line break is quoted with its quotes doubled.
QByteArray csvText(const SpreadsheetTable &table);
bool writeCsv(const SpreadsheetTable &table, const QString &path);

// One worksheet: header row, data rows, footer rows; numbers and dates as typed cells.
bool writeXlsx(const SpreadsheetTable &table, const QString &path);

} // namespace SpreadsheetWriters

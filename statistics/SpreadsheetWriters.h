#pragma once

#include <QString>

class SpreadsheetLines;

// The two file forms of a table. Each writes the file whole or not at all (an old file of that
// name stays as it was) and returns whether it did.
namespace SpreadsheetWriters {

// The CSV text: the first field of a line bare, the value fields in double quotes, ", " between
// fields, "\n" between lines, no final line break. A field holding a comma, a double quote or
// a line break is quoted with its quotes doubled; a text a spreadsheet would take for a formula
// gets a leading apostrophe. Written as the lines are read, so a large table is never held as text.
bool writeCsv(const SpreadsheetLines &lines, const QString &path);

// One worksheet: header row, data rows, footer rows; numbers and dates as typed cells.
bool writeXlsx(const SpreadsheetLines &lines, const QString &path);

} // namespace SpreadsheetWriters

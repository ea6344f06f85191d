#include "SpreadsheetTable.h"
#include "SpreadsheetWriters.h"

#include <QFile>
#include <QLocale>

#include <charconv>
#include <cmath>

namespace {

bool needsQuotes(const QByteArray &text)
{
    for (const char c : text) {
        if (c == ',' || c == '"' || c == '\n' || c == '\r')
            return true;
    }
    return false;
}

void appendQuoted(QByteArray &out, const QByteArray &text)
{
    out += '"';
    if (text.contains('"'))
        out += QByteArray(text).replace("\"", "\"\"");
    else
        out += text;
    out += '"';
}

// The first field of a line: bare unless it would split or end the field.
void appendName(QByteArray &out, const QString &name)
{
    const QByteArray text = name.toUtf8();
    if (needsQuotes(text))
        appendQuoted(out, text);
    else
        out += text;
}

// Qt's shortest text of a number. Below 1e15 the standard library's shortest form is the same
// text and needs no allocation; larger numbers differ in their last integer digits.
void appendDouble(QByteArray &out, double number)
{
    if (std::fabs(number) < 1e15) {
        char buffer[32];
        const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, number);
        out.append(buffer, result.ptr - buffer);
        return;
    }
    out += QByteArray::number(number, 'g', QLocale::FloatingPointShortest);
}

// A value field: always quoted, in Qt's text form of the value.
void appendValue(QByteArray &out, const QVariant *value)
{
    out += ", ";
    if (!value) {
        out += "\"\"";
        return;
    }
    // Numbers need no escaping; they are the bulk of a statistics table.
    switch (value->typeId()) {
    case QMetaType::Double:
        out += '"';
        appendDouble(out, *static_cast<const double *>(value->constData()));
        out += '"';
        return;
    case QMetaType::Int:
        out += '"';
        out += QByteArray::number(*static_cast<const int *>(value->constData()));
        out += '"';
        return;
    default:
        appendQuoted(out, value->toString().toUtf8());
    }
}

} // namespace

namespace SpreadsheetWriters {

QByteArray csvText(const SpreadsheetTable &table)
{
    const QStringList &columns = table.columns();
    const int columnCount = int(columns.size());
    QByteArray out;
    out.reserve(qsizetype(table.lineCount() + 1) * (columnCount * 10 + 24));
    appendName(out, table.firstColumnHeader());
    for (const QString &column : columns) {
        out += ", ";
        appendQuoted(out, column.toUtf8());
    }
    for (int line = 0; line < table.lineCount(); ++line) {
        out += '\n';
        appendName(out, table.lineName(line));
        for (int column = 0; column < columnCount; ++column)
            appendValue(out, table.lineValue(line, column));
    }
    return out;
}

bool writeCsv(const SpreadsheetTable &table, const QString &path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray text = csvText(table);
    // A full disk shows only when the buffer is flushed.
    const bool written = file.write(text) == text.size() && file.flush();
    file.close();
    return written && file.error() == QFileDevice::NoError;
}

} // namespace SpreadsheetWriters

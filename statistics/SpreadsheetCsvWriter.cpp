#include "SpreadsheetLines.h"
#include "SpreadsheetWriters.h"

#include "core/SpreadsheetText.h"
#include "core/WholeFileWriter.h"

#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// The text under construction: appends without a call into QByteArray per piece, which would
// dominate a table of millions of numbers.
class CsvBuffer
{
public:
    explicit CsvBuffer(qsizetype expected) { m_data.resize(std::max<qsizetype>(expected, 256)); }

    void append(const char *text, qsizetype size)
    {
        reserve(size);
        std::memcpy(m_data.data() + m_size, text, size_t(size));
        m_size += size;
    }
    void append(const QByteArray &text) { append(text.constData(), text.size()); }
    template<qsizetype N>
    void append(const char (&literal)[N])
    {
        append(literal, N - 1);
    }
    void append(char c)
    {
        reserve(1);
        m_data.data()[m_size++] = c;
    }
    // Room for `size` more bytes at end(), which advance() then takes.
    char *end(qsizetype size)
    {
        reserve(size);
        return m_data.data() + m_size;
    }
    void advance(qsizetype size) { m_size += size; }
    qsizetype size() const { return m_size; }
    // Hands the text so far to the file and starts anew.
    bool flushTo(WholeFileWriter &file)
    {
        const bool written = file.write(m_data.constData(), m_size);
        m_size = 0;
        return written;
    }

private:
    void reserve(qsizetype size)
    {
        if (m_size + size > m_data.size())
            m_data.resize(std::max(m_data.size() * 2, m_size + size));
    }

    QByteArray m_data;
    qsizetype m_size = 0;
};

bool needsQuotes(const QByteArray &text)
{
    for (const char c : text) {
        if (c == ',' || c == '"' || c == '\n' || c == '\r')
            return true;
    }
    return false;
}

void appendQuoted(CsvBuffer &out, const QByteArray &text)
{
    out.append('"');
    if (text.contains('"'))
        out.append(QByteArray(text).replace("\"", "\"\""));
    else
        out.append(text);
    out.append('"');
}

// The first field of a line: bare unless it would split or end the field.
void appendName(CsvBuffer &out, const QString &name)
{
    const QByteArray text = spreadsheetSafeText(name).toUtf8();
    if (needsQuotes(text))
        appendQuoted(out, text);
    else
        out.append(text);
}

// Qt's shortest text of a number. Below 1e15 the standard library's shortest form is the same
// text; larger numbers differ in their last integer digits.
void appendDouble(CsvBuffer &out, double number)
{
    if (std::fabs(number) < 1e15) {
        constexpr qsizetype room = 32;
        char *begin = out.end(room);
        const std::to_chars_result result = std::to_chars(begin, begin + room, number);
        out.advance(result.ptr - begin);
        return;
    }
    out.append(QByteArray::number(number, 'g', QLocale::FloatingPointShortest));
}

// A value field: always quoted, in Qt's text form of the value.
void appendValue(CsvBuffer &out, const QVariant &value)
{
    // Numbers need no escaping; they are the bulk of a statistics table.
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        out.append(", \"\"");
        return;
    case QMetaType::Double:
        out.append(", \"");
        appendDouble(out, *static_cast<const double *>(value.constData()));
        out.append('"');
        return;
    case QMetaType::Int: {
        out.append(", \"");
        constexpr qsizetype room = 16;
        char *begin = out.end(room);
        const std::to_chars_result result = std::to_chars(begin, begin + room, *static_cast<const int *>(value.constData()));
        out.advance(result.ptr - begin);
        out.append('"');
        return;
    }
    case QMetaType::QString:
        out.append(", ");
        appendQuoted(out, spreadsheetSafeText(*static_cast<const QString *>(value.constData())).toUtf8());
        return;
    default:
        out.append(", ");
        appendQuoted(out, value.toString().toUtf8());
    }
}

constexpr qsizetype kFlushBytes = qsizetype(1) << 20;

} // namespace

namespace SpreadsheetWriters {

bool writeCsv(const SpreadsheetLines &lines, const QString &path)
{
    WholeFileWriter file(path);
    if (!file.open())
        return false;
    const int columnCount = lines.columnCount();
    CsvBuffer out(kFlushBytes + 4096);
    appendName(out, lines.firstColumnHeader());
    for (int column = 0; column < columnCount; ++column) {
        out.append(", ");
        appendQuoted(out, spreadsheetSafeText(lines.columnName(column)).toUtf8());
        if (out.size() >= kFlushBytes && !out.flushTo(file))
            return false;
    }
    for (int line = 0; line < lines.lineCount(); ++line) {
        out.append('\n');
        appendName(out, lines.lineName(line));
        for (int column = 0; column < columnCount; ++column) {
            appendValue(out, lines.cell(line, column));
            if (out.size() >= kFlushBytes && !out.flushTo(file))
                return false;
        }
    }
    return out.flushTo(file) && file.commit();
}

} // namespace SpreadsheetWriters

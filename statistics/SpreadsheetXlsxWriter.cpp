/*
 * Writes a table as one worksheet through libxlsxwriter into a temporary file, then copies that
 * file to its destination. The table is walked twice, first to measure the column widths and then
 * to write the cells, because the layout has to be set before the first row is flushed. Success is
 * passed along as a bool: the first failure stops the remaining steps, and the destination is only
 * committed after a complete workbook and a complete copy.
 */
#include "SpreadsheetLines.h"
#include "SpreadsheetWriters.h"

#include "core/WholeFileWriter.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <vector>

namespace {

// The height of one text line; a header of two lines gets 28 points.
constexpr double kLineHeightPoints = 14;
// Excel's own limit, in characters.
constexpr double kMaxColumnWidth = 255;
// Excel's General format shows a number in at most eleven characters.
constexpr int kMaxNumberChars = 11;
// The lengths of the two date formats that write sets, "yyyy-mm-dd" and the same with "hh:mm:ss";
// change them together.
constexpr int kDateChars = 10;
constexpr int kDateTimeChars = 19;

// The number a cell shows, or nothing for a value that is no finite number.
std::optional<double> numberOf(const QVariant &value)
{
    double number = 0;
    // The type decides, not the content: a text "12" stays text, and a bool is left to writeValue.
    // Double and int are read in place, without a conversion per cell.
    switch (value.typeId()) {
    case QMetaType::Double:
        number = *static_cast<const double *>(value.constData());
        break;
    case QMetaType::Int:
        number = *static_cast<const int *>(value.constData());
        break;
    case QMetaType::Float:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        number = value.toDouble();
        break;
    default:
        return std::nullopt;
    }
    // NaN and the infinities count as no number, so writeValue writes them as their text.
    return std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
}

// A cell with line breaks is as wide as its longest line: "Pump\nTotal" counts 5, not 10.
int longestLine(const QString &text)
{
    int longest = 0;
    for (const QStringView line : QStringView(text).split(u'\n'))
        longest = std::max(longest, int(line.size()));
    return longest;
}

int numberChars(double number)
{
    char buffer[32];
    // The shortest text that reads back as the same double, which fits the buffer: 0.5 takes 3
    // characters, while a third takes 18 and is cut to 11.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
    return std::min(int(result.ptr - buffer), kMaxNumberChars);
}

// Characters a cell shows, for the column widths.
int shownChars(const QVariant &value)
{
    if (const std::optional<double> number = numberOf(value))
        return numberChars(*number);
    switch (value.typeId()) {
    case QMetaType::QDate:
        return kDateChars;
    case QMetaType::QDateTime:
        return kDateTimeChars;
    default:
        return longestLine(value.toString());
    }
}

// Days since Excel's epoch; the fraction is the time of day.
double excelSerial(const QDate &date, const QTime &time = QTime(0, 0))
{
    // Counting from this day matches Excel's numbers from 1 March 1900 on, which is 61, as Excel
    // also counts a 29 February 1900. Noon adds 0.5.
    static const qint64 epoch = QDate(1899, 12, 30).toJulianDay();
    return double(date.toJulianDay() - epoch) + time.msecsSinceStartOfDay() / 86400000.0;
}

// Serves one write: the table is held by reference and must outlive the writer, and the two
// formats belong to the workbook, so they are good only until it is closed.
class XlsxWriter
{
public:
    explicit XlsxWriter(const SpreadsheetLines &table)
        : m_table(table)
    {
    }

    bool write(const QString &path)
    {
        const QByteArray fileName = QFile::encodeName(path);
        const QByteArray tmpDir = QFile::encodeName(QDir::tempPath());
        // Rows go to a temporary file as they are written: memory stays flat for large tables.
        lxw_workbook_options options{LXW_TRUE, const_cast<char *>(tmpDir.constData()), LXW_FALSE};
        lxw_workbook *workbook = workbook_new_opt(fileName.constData(), &options);
        if (!workbook)
            return false;
        lxw_worksheet *sheet = workbook_add_worksheet(workbook, nullptr);
        m_dateFormat = workbook_add_format(workbook);
        format_set_num_format(m_dateFormat, "yyyy-mm-dd");
        m_dateTimeFormat = workbook_add_format(workbook);
        format_set_num_format(m_dateTimeFormat, "yyyy-mm-dd hh:mm:ss");
        const bool filled = sheet && writeSheet(sheet);
        // Closing assembles the file and frees the workbook, so it runs even when filling failed,
        // and its own error counts too.
        const lxw_error closed = workbook_close(workbook);
        return filled && closed == LXW_NO_ERROR;
    }

private:
    bool writeSheet(lxw_worksheet *sheet)
    {
        const int columns = m_table.columnCount();
        // Row and column layout come first: rows are flushed as soon as the next one starts.
        const double headerLines = columns == 0 ? 1 : m_table.columnName(columns - 1).count(u'\n') + 1;
        // The last column's name stands for all of them: one line break in it makes a header two
        // lines high.
        bool ok = worksheet_set_row(sheet, 0, kLineHeightPoints * headerLines, nullptr) == LXW_NO_ERROR;
        const std::vector<int> widths = columnWidths();
        for (size_t column = 0; ok && column < widths.size(); ++column) {
            // Two characters of padding: a column of plain dates becomes 12 wide. Index 0 is the
            // column of line names, so the widths line up with the sheet's columns.
            const double width = std::min(kMaxColumnWidth, double(widths[column] + 2));
            ok = worksheet_set_column(sheet, lxw_col_t(column), lxw_col_t(column), width, nullptr) == LXW_NO_ERROR;
        }
        ok = ok && writeText(sheet, 0, 0, m_table.firstColumnHeader());
        for (int column = 0; ok && column < columns; ++column)
            ok = writeText(sheet, 0, lxw_col_t(column + 1), m_table.columnName(column));
        // Rows must go out in ascending order, since a flushed row can't be written again. The
        // header takes row 0 and the names take column 0, so table cell (0, 0) lands in row 1,
        // column 1.
        for (int line = 0; ok && line < m_table.lineCount(); ++line) {
            const lxw_row_t row = lxw_row_t(line + 1);
            ok = writeText(sheet, row, 0, m_table.lineName(line));
            for (int column = 0; ok && column < columns; ++column) {
                const QVariant value = m_table.cell(line, column);
                if (value.isValid())
                    ok = writeValue(sheet, row, lxw_col_t(column + 1), value);
            }
        }
        return ok;
    }

    // Asks for each cell once more than the writing does; a table that computes its cells pays for
    // this in time, not in memory.
    std::vector<int> columnWidths() const
    {
        const int columns = m_table.columnCount();
        std::vector<int> widths(size_t(columns) + 1, 0);
        widths[0] = longestLine(m_table.firstColumnHeader());
        for (int column = 0; column < columns; ++column)
            widths[size_t(column) + 1] = longestLine(m_table.columnName(column));
        for (int line = 0; line < m_table.lineCount(); ++line) {
            widths[0] = std::max(widths[0], longestLine(m_table.lineName(line)));
            for (int column = 0; column < columns; ++column) {
                const QVariant value = m_table.cell(line, column);
                if (value.isValid())
                    widths[size_t(column) + 1] = std::max(widths[size_t(column) + 1], shownChars(value));
            }
        }
        return widths;
    }

    static bool writeText(lxw_worksheet *sheet, lxw_row_t row, lxw_col_t column, const QString &text)
    {
        // An empty text is an empty cell.
        if (text.isEmpty())
            return true;
        // The library refuses a text beyond Excel's cell limit of 32767 characters, and that
        // refusal fails the whole export.
        return worksheet_write_string(sheet, row, column, text.toUtf8().constData(), nullptr) == LXW_NO_ERROR;
    }

    bool writeValue(lxw_worksheet *sheet, lxw_row_t row, lxw_col_t column, const QVariant &value) const
    {
        if (const std::optional<double> number = numberOf(value))
            return worksheet_write_number(sheet, row, column, *number, nullptr) == LXW_NO_ERROR;
        switch (value.typeId()) {
        case QMetaType::QDate:
            // An invalid date leaves the cell empty and still counts as success, so one bad value
            // doesn't stop the export.
            if (!value.toDate().isValid())
                return true;
            return worksheet_write_number(sheet, row, column, excelSerial(value.toDate()), m_dateFormat)
                == LXW_NO_ERROR;
        case QMetaType::QDateTime: {
            const QDateTime time = value.toDateTime();
            if (!time.isValid())
                return true;
            // The date and clock time are taken as the value holds them, in its own time zone,
            // since a cell stores no zone.
            return worksheet_write_number(sheet, row, column, excelSerial(time.date(), time.time()),
                                          m_dateTimeFormat)
                == LXW_NO_ERROR;
        }
        case QMetaType::Bool:
            return worksheet_write_boolean(sheet, row, column, value.toBool(), nullptr) == LXW_NO_ERROR;
        default:
            return writeText(sheet, row, column, value.toString());
        }
    }

    const SpreadsheetLines &m_table;
    lxw_format *m_dateFormat = nullptr;
    lxw_format *m_dateTimeFormat = nullptr;
};

// Copies the workbook into place whole.
bool copyWhole(QFile &from, const QString &path)
{
    WholeFileWriter file(path);
    if (!file.open() || !from.open(QIODevice::ReadOnly))
        return false;
    QByteArray chunk;
    // An empty chunk means the end or a read error; the error check after the loop tells them
    // apart before anything is committed. Each chunk is at most 1 MiB.
    while (!(chunk = from.read(qint64(1) << 20)).isEmpty()) {
        if (!file.write(chunk))
            return false;
    }
    return from.error() == QFileDevice::NoError && file.commit();
}

} // namespace

namespace SpreadsheetWriters {

bool writeXlsx(const SpreadsheetLines &lines, const QString &path)
{
    if (path.isEmpty())
        return false;
    // The library writes to a path of its own: a temporary file, put in place only when complete.
    QTemporaryFile workbook(QDir::tempPath() + QStringLiteral("/dravin-XXXXXX.xlsx"));
    if (!workbook.open())
        return false;
    // Opening created the file and fixed its unique name; closing lets the library write to that
    // name. The file is removed when the object goes out of scope, whatever the result.
    workbook.close();
    return XlsxWriter(lines).write(workbook.fileName()) && copyWhole(workbook, path);
}

} // namespace SpreadsheetWriters

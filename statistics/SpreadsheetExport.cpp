/*
 * Holds a table of values addressed by row and column names and writes it out as CSV or XLSX.
 * Edits go straight to the table; save presents it as lines to the writer of the chosen format.
 * saveToLocation first builds a path from a standard folder and a time-stamped name, then goes
 * through save. Both return the path written, or a null string on failure.
 */
#include "SpreadsheetExport.h"

#include "core/Clock.h"
#include "statistics/SpreadsheetWriters.h"

#include <QCoreApplication>
#include <QRegularExpression>

SpreadsheetExport::SpreadsheetExport(QObject *parent)
    : QObject(parent)
{
}

void SpreadsheetExport::setValue(const QString &row, const QString &column, const QVariant &value)
{
    m_table.setValue(row, column, value);
}

QVariant SpreadsheetExport::getValue(const QString &row, const QString &column) const
{
    const QVariant *value = m_table.value(row, column);
    // A missing cell reads as a variant holding a null string, not as an invalid variant.
    return value ? *value : QVariant(QString());
}

QString SpreadsheetExport::getLastFilledRow(const QString &column) const
{
    return m_table.lastFilledRow(column);
}

void SpreadsheetExport::setFooter(const QString &footerRowName, const QString &column, const QVariant &value)
{
    m_table.setFooter(footerRowName, column, value);
}

void SpreadsheetExport::clear()
{
    m_table.clear();
}

// Letters of any alphabet, digits, underscores, spaces, dots and hyphens stay; each other
// character becomes an underscore, so a slash cannot add a folder. "Power: A/B" saved as CSV on 5
// March 2024 at 14:07:09 gives "Power_ A_B_20240305140709.csv".
QString SpreadsheetExport::generatedFileName(FileFormat format, const QString &filename, const QDateTime &localTime)
{
    static const QRegularExpression unsafe(QStringLiteral("[^\\w .-]"),
                                           QRegularExpression::UseUnicodePropertiesOption);
    QString name = filename;
    name.replace(unsafe, QStringLiteral("_"));
    name += QLatin1Char('_') + localTime.toString(QStringLiteral("yyyyMMddHHmmss"));
    if (format == Csv)
        name += QStringLiteral(".csv");
    else if (format == Xlsx)
        name += QStringLiteral(".xlsx");
    return name;
}

QString SpreadsheetExport::saveToLocation(FileFormat format, QStandardPaths::StandardLocation location,
                                          const QString &filename) const
{
    QString folder = QStandardPaths::writableLocation(location);
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
    return save(format, folder + QLatin1Char('/') + generatedFileName(format, filename, Clock::currentDateTime()));
}

QString SpreadsheetExport::save(FileFormat format, const QString &filename) const
{
    // Stays false for a format that is neither CSV nor XLSX, so that also returns the null string.
    bool written = false;
    const SpreadsheetTableLines lines(m_table);
    if (format == Csv)
        written = SpreadsheetWriters::writeCsv(lines, filename);
    else if (format == Xlsx)
        written = SpreadsheetWriters::writeXlsx(lines, filename);
    return written ? filename : QString();
}

QString SpreadsheetExport::getFirstColumnHeader() const
{
    return m_table.firstColumnHeader();
}

void SpreadsheetExport::setFirstColumnHeader(const QString &value)
{
    m_table.setFirstColumnHeader(value);
}

void registerSpreadsheetExportMetaTypes()
{
    qRegisterMetaType<SpreadsheetExport::FileFormat>();
    qRegisterMetaType<QStandardPaths::StandardLocation>();
}

// Qt calls this while the QCoreApplication is being constructed, so no caller has to register the
// types.
Q_COREAPP_STARTUP_FUNCTION(registerSpreadsheetExportMetaTypes)

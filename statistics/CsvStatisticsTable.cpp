/*
 * Keeps statistics values in a SpreadsheetExport whose rows are named by points in time. rowKey
 * writes a time in the current date format, and storing and reading a cell both go through it, so
 * times that read the same share a row. A format change leaves filled rows under their old names,
 * so the format is set before the first value.
 */
#include "CsvStatisticsTable.h"

#include <QLocale>

CsvStatisticsTable::CsvStatisticsTable(QObject *parent)
    : QObject(parent)
{
    m_table.setFirstColumnHeader(tr("Время"));
}

void CsvStatisticsTable::setDateFormat(int dateFormat)
{
    if (m_dateFormat == dateFormat)
        return;
    m_dateFormat = dateFormat;
    emit dateFormatChanged();
}

void CsvStatisticsTable::setFileFormat(int fileFormat)
{
    if (m_fileFormat == fileFormat)
        return;
    m_fileFormat = fileFormat;
    emit fileFormatChanged();
}

// For 5 March 2024 14:07:30, Day gives 05.03.2024 and Hour gives 05.03.24 14:07. Hour keeps the
// minutes, so 14:08 is another row.
QString CsvStatisticsTable::rowKey(const QDateTime &time) const
{
    switch (m_dateFormat) {
    case Day:
        return time.toString(QStringLiteral("dd.MM.yyyy"));
    case Hour:
        return time.toString(QStringLiteral("dd.MM.yy HH:mm"));
    case Month:
        // The month's name follows the program's locale, not the machine's.
        return QLocale().standaloneMonthName(time.date().month(), QLocale::ShortFormat) + QLatin1Char(' ')
            + QString::number(time.date().year());
    case Full:
        return time.toString(QStringLiteral("dd.MM.yyyy HH:mm"));
    default:
        return time.toString(Qt::TextDate);
    }
}

void CsvStatisticsTable::setValue(const QString &column, const QDateTime &time, const QString &value)
{
    m_table.setValue(rowKey(time), column, value);
}

QString CsvStatisticsTable::getValue(const QString &column, const QDateTime &time) const
{
    return m_table.getValue(rowKey(time), column).toString();
}

QString CsvStatisticsTable::getLatestValue(const QString &column) const
{
    // The table returns a finished row name, so this lookup bypasses rowKey and the current date
    // format.
    const QString row = m_table.getLastFilledRow(column);
    return row.isNull() ? QString() : m_table.getValue(row, column).toString();
}

void CsvStatisticsTable::setFooter(const QString &footerName, const QString &column, const QString &value)
{
    m_table.setFooter(footerName, column, value);
}

void CsvStatisticsTable::clear()
{
    m_table.clear();
    m_table.setFirstColumnHeader(tr("Время"));
    // The file format stays as it was; a caller wanting another date format sets it after
    // clearing.
    m_dateFormat = Hour;
}

QString CsvStatisticsTable::save(const QString &filename) const
{
    return m_table.save(SpreadsheetExport::FileFormat(m_fileFormat), filename);
}

QString CsvStatisticsTable::saveToDownloads(const QString &filename) const
{
    return m_table.saveToLocation(SpreadsheetExport::FileFormat(m_fileFormat), QStandardPaths::DownloadLocation,
                                  filename);
}

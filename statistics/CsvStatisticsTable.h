#pragma once

#include "statistics/SpreadsheetExport.h"

#include <QDateTime>
#include <QObject>
#include <QString>

// The statistics pages' table: rows are points in time written in one of four date forms,
// columns are named by the page; saved as CSV or XLSX. GUI thread only.
class CsvStatisticsTable : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int dateFormat READ dateFormat WRITE setDateFormat NOTIFY dateFormatChanged)
    Q_PROPERTY(int fileFormat READ fileFormat WRITE setFileFormat NOTIFY fileFormatChanged)

public:
    enum DateFormat { Day = 0, Hour = 1, Month = 2, Full = 3 };
    Q_ENUM(DateFormat)
    enum FileFormat { Csv = SpreadsheetExport::Csv, Xlsx = SpreadsheetExport::Xlsx };
    Q_ENUM(FileFormat)

    explicit CsvStatisticsTable(QObject *parent = nullptr);

    int dateFormat() const { return m_dateFormat; }
    void setDateFormat(int dateFormat);
    int fileFormat() const { return m_fileFormat; }
    void setFileFormat(int fileFormat);

    Q_INVOKABLE void setValue(const QString &column, const QDateTime &time, const QString &value);
    Q_INVOKABLE QString getValue(const QString &column, const QDateTime &time) const;
    Q_INVOKABLE QString getLatestValue(const QString &column) const;
    Q_INVOKABLE void setFooter(const QString &footerName, const QString &column, const QString &value);
    Q_INVOKABLE void clear();
    Q_INVOKABLE QString save(const QString &filename) const;
    Q_INVOKABLE QString saveToDownloads(const QString &filename) const;

    // The row a time falls in under the current date format.
    QString rowKey(const QDateTime &time) const;

signals:
    void dateFormatChanged();
    void fileFormatChanged();

private:
    SpreadsheetExport m_table;
    int m_dateFormat = Hour;
    int m_fileFormat = Csv;
};

#pragma once

#include "statistics/SpreadsheetTable.h"

#include <QObject>
#include <QStandardPaths>
#include <QString>
#include <QVariant>

// The writer of the statistics files: a table filled cell by cell, addressed by row and
// column name, saved as CSV or as an XLSX workbook. Used by one thread at a time.
class SpreadsheetExport : public QObject
{
    Q_OBJECT
public:
    enum FileFormat : int { Csv = 0, Xlsx = 1 }; // any int, as QML may pass one
    Q_ENUM(FileFormat)

    explicit SpreadsheetExport(QObject *parent = nullptr);

    Q_INVOKABLE void setValue(const QString &row, const QString &column, const QVariant &value);
    // The stored value, or an empty text. Footer rows are not searched.
    Q_INVOKABLE QVariant getValue(const QString &row, const QString &column) const;
    Q_INVOKABLE QString getLastFilledRow(const QString &column) const;
    Q_INVOKABLE void setFooter(const QString &footerRowName, const QString &column, const QVariant &value);
    Q_INVOKABLE void clear();
    // Saves into the writable folder of the location (the home folder when it has none) under
    // the cleaned name, "_", the local time "yyyyMMddhhmmss" and the format's suffix.
    Q_INVOKABLE QString saveToLocation(SpreadsheetExport::FileFormat format,
                                       QStandardPaths::StandardLocation location, const QString &filename) const;
    // The path written, or an empty text when the format is unknown or the file could not be
    // written completely.
    Q_INVOKABLE QString save(SpreadsheetExport::FileFormat format, const QString &filename) const;
    Q_INVOKABLE QString getFirstColumnHeader() const;
    Q_INVOKABLE void setFirstColumnHeader(const QString &value);

    // The file name saveToLocation gives a base name at a local time.
    static QString generatedFileName(SpreadsheetExport::FileFormat format, const QString &filename,
                                     const QDateTime &localTime);

    const SpreadsheetTable &table() const { return m_table; }
    // For native fills that address cells by index.
    SpreadsheetTable &table() { return m_table; }

private:
    SpreadsheetTable m_table;
};

// Registers the meta-types QML passes to the writer (the QML module "SpreadsheetExport" names
// the type). Runs by itself when the application object is created.
void registerSpreadsheetExportMetaTypes();

#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

namespace TestSupport {

// A plain Qt SQL connection of its own on a database file, independent of the
// storage classes under test: tests read and write raw rows through it.
class SqliteProbe
{
public:
    explicit SqliteProbe(const QString &path);
    ~SqliteProbe();
    SqliteProbe(const SqliteProbe &) = delete;
    SqliteProbe &operator=(const SqliteProbe &) = delete;

    // Every row of the statement; an empty list (and a test warning) when it fails.
    QList<QVariantList> rows(const QString &statement, const QVariantList &values = {});
    // The first column of the first row, or an invalid QVariant.
    QVariant value(const QString &statement, const QVariantList &values = {});
    bool exec(const QString &statement, const QVariantList &values = {});
    QString lastError() const { return m_lastError; }

private:
    QString m_name;
    QString m_lastError;
};

// Makes the storage refuse (or take again) every write of a station's row, status or tariffs,
// as a read-only file would: file modes mean nothing to the root user the tests may run as.
// True when done.
bool refuseStationWrites(const QString &databasePath, bool refuse);

} // namespace TestSupport

/*
 * Opens a second connection to a SQLite file so a test can read or change it beside the program.
 * Statements are prepared with positional values, and the outcome of the latest one is kept in
 * m_lastError. Built on this, refuseStationWrites plants triggers that make chosen writes fail.
 */
#include "SqliteProbe.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>
#include <QtDebug>

namespace TestSupport {

// The random name keeps this connection apart from other probes and from the program's own. A
// failed open is only logged, and later statements then fail.
SqliteProbe::SqliteProbe(const QString &path)
    : m_name(QStringLiteral("probe") + QUuid::createUuid().toString())
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    db.setDatabaseName(path);
    if (!db.open())
        qWarning() << "probe cannot open" << path << db.lastError().text();
}

SqliteProbe::~SqliteProbe()
{
    {
        // The inner scope destroys the handle before removeDatabase(), which would otherwise warn
        // that the connection is still in use. Passing false avoids reopening it.
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

QList<QVariantList> SqliteProbe::rows(const QString &statement, const QVariantList &values)
{
    QList<QVariantList> result;
    QSqlQuery query(QSqlDatabase::database(m_name, false));
    if (!query.prepare(statement)) {
        m_lastError = query.lastError().text();
        qWarning() << "probe cannot prepare" << statement << m_lastError;
        return result;
    }
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec()) {
        // A failure returns an empty list, just like a query without rows; m_lastError tells them
        // apart.
        m_lastError = query.lastError().text();
        return result;
    }
    m_lastError.clear();
    while (query.next()) {
        QVariantList row;
        for (int i = 0; i < query.record().count(); ++i)
            row << query.value(i);
        result << row;
    }
    return result;
}

QVariant SqliteProbe::value(const QString &statement, const QVariantList &values)
{
    const QList<QVariantList> all = rows(statement, values);
    // No rows and a failed query both give an invalid QVariant.
    return all.isEmpty() || all.first().isEmpty() ? QVariant() : all.first().first();
}

bool SqliteProbe::exec(const QString &statement, const QVariantList &values)
{
    QSqlQuery query(QSqlDatabase::database(m_name, false));
    if (!query.prepare(statement)) {
        m_lastError = query.lastError().text();
        return false;
    }
    for (const QVariant &value : values)
        query.addBindValue(value);
    const bool ok = query.exec();
    m_lastError = ok ? QString() : query.lastError().text();
    return ok;
}

// Triggers are stored in the database file, so they also act on the program's connection. They
// stop updates of Stations and inserts into StationsTarifficators, while inserts into Stations
// still pass. Lifting the refusal returns false if the triggers are not there.
bool refuseStationWrites(const QString &databasePath, bool refuse)
{
    SqliteProbe probe(databasePath);
    const QString raise = QStringLiteral(" BEGIN SELECT RAISE(ABORT, 'attempt to write a readonly database'); END");
    if (!refuse)
        return probe.exec(QStringLiteral("DROP TRIGGER refuse_stations"))
               && probe.exec(QStringLiteral("DROP TRIGGER refuse_tariffs"));
    return probe.exec(QStringLiteral("CREATE TRIGGER refuse_stations BEFORE UPDATE ON Stations") + raise)
           && probe.exec(QStringLiteral("CREATE TRIGGER refuse_tariffs BEFORE INSERT ON StationsTarifficators") + raise);
}

} // namespace TestSupport

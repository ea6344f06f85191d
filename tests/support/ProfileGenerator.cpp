/*
 * Fills a database with many similar stations quickly. One template station is stored through
 * PIRUNDatabase, then a second connection to the same file multiplies it with a few SQL statements
 * in one transaction. The names, phones and counters computed in SQL continue the series that the
 * template starts at index 0, so phone() and messageCounter() also describe the copies.
 */
#include "ProfileGenerator.h"

#include "storage/PIRUNDatabase.h"

#include <QDebug>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QUuid>

namespace TestSupport {

namespace {

// Binds the values by placeholder name and runs one statement. A failure is logged with the SQL
// and returned as false, which stops the chain in copyTemplate().
bool run(QSqlDatabase &db, const QString &statement, const QVariantMap &values = {})
{
    QSqlQuery query(db);
    if (!query.prepare(statement)) {
        qWarning().noquote() << "ProfileGenerator: can not prepare" << statement << query.lastError().text();
        return false;
    }
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        query.bindValue(it.key(), it.value());
    if (!query.exec()) {
        qWarning().noquote() << "ProfileGenerator: can not run" << statement << query.lastError().text();
        return false;
    }
    return true;
}

// The Stations columns copied unchanged from the template.
QStringList copiedStationColumns(QSqlDatabase &db)
{
    QStringList columns;
    QSqlQuery query(db);
    query.exec(QStringLiteral("PRAGMA table_info(Stations)"));
    while (query.next()) {
        // Column 1 of table_info is the column's name. The id is left to the database and the
        // other three excluded columns get a value per station; a column added to the table later
        // is copied without a change here.
        const QString name = query.value(1).toString();
        if (name != QLatin1String("id") && name != QLatin1String("name") && name != QLatin1String("phone_number")
            && name != QLatin1String("message_counter"))
            columns << name;
    }
    return columns;
}

bool copyTemplate(QSqlDatabase &db, int count, qint64 templateId, qint64 intervalStart)
{
    // Both lists come from the same query, so the inserted and selected columns line up: "a, b"
    // here becomes "t.a, t.b" below.
    const QString columns = copiedStationColumns(db).join(QStringLiteral(", "));
    const QString tColumns = QStringLiteral("t.") + copiedStationColumns(db).join(QStringLiteral(", t."));
    const QVariantMap ids{{QStringLiteral(":template"), templateId}};
    // With count 3, :last is 2 and i runs over 1 and 2, beside the template at 0. Phones and
    // counters must follow the same formulas as phone() and messageCounter(). The schedule and
    // tariff rows go to every station except the template, so stations already present would get
    // them too. For the readings, a station with id 8 and counter 107 gets 66, 76, 86, 96 and 166;
    // ids divisible by 5 get just the two before the start, and max() keeps low counters from
    // going negative.
    return run(db,
               QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < :last)"
                              " INSERT INTO Stations (name, phone_number, message_counter, %1)"
                              " SELECT :prefix || i, printf('+7900%07d', i),"
                              " CASE WHEN i % 10 = 9 THEN 0 ELSE 100 + i % 50 END, %2"
                              " FROM n, Stations t WHERE t.id = :template ORDER BY i")
                   .arg(columns, tColumns),
               {{QStringLiteral(":last"), count - 1},
                {QStringLiteral(":prefix"), QStringLiteral("Станция ")},
                {QStringLiteral(":template"), templateId}})
        && run(db,
               QStringLiteral("INSERT INTO Schedules (station_id, time, type, action)"
                              " SELECT s.id, t.time, t.type, t.action FROM Stations s"
                              " JOIN Schedules t ON t.station_id = :template WHERE s.id <> :template"
                              " ORDER BY s.id, t.id"),
               ids)
        && run(db,
               QStringLiteral("INSERT INTO StationsTarifficators (station_id, enabled, sum, tariffs)"
                              " SELECT s.id, t.enabled, t.sum, t.tariffs FROM Stations s"
                              " JOIN StationsTarifficators t ON t.station_id = :template WHERE s.id <> :template"),
               ids)
        // Counter readings before and after the interval start; some stations have none after
        // it, and the latest of the others is above the stored counter (a cabinet reset).
        && run(db,
               QStringLiteral("INSERT INTO StationsSentMessages (station_id, timedate, counter)"
                              " SELECT s.id, :start + v.column1, max(0, s.message_counter + v.column2 - s.id % 7)"
                              " FROM Stations s, (VALUES (-259200, -40), (-86400, -30), (60, -20), (3600, -10),"
                              " (7200, 60)) v WHERE NOT (s.id % 5 = 0 AND v.column1 > 0)"
                              " ORDER BY s.id, v.column1"),
               {{QStringLiteral(":start"), intervalStart}});
}

} // namespace

// Index 0 of the series. The two status times are relative to now, with the reply 10 seconds after
// the request, so they differ from run to run.
Station ProfileGenerator::templateStation()
{
    Station station;
    station.name = QStringLiteral("Станция 0");
    station.phone = phone(0);
    station.password = QStringLiteral("1234");
    station.modemType = StationEnums::Type::GSM;
    station.coordinates = Station::Coordinates(55.75, 37.61);
    station.contactorAddress = 3;
    station.alertPhones = QStringList{QStringLiteral("+79001112233")};
    station.transformationRatioI = 40;
    station.transformationRatioU = 1;
    station.schedule = QList<SchedulePoint>{SchedulePoint(SchedulePoint::Sunset, 1800000, {1, 1, 1}),
                                            SchedulePoint(SchedulePoint::Regular, 3600000 * 23, {1, 0, 1}),
                                            SchedulePoint(SchedulePoint::Sunrise, -1800000, {0, 0, 0})};
    station.status.mode = StationEnums::Mode::Auto;
    station.status.relayState = {StationEnums::State::On, StationEnums::State::Off, StationEnums::State::On};
    station.status.timezoneHours = 3.0;
    station.status.currentPower = {1.5, 2.25, 3.0};
    station.status.accumulatedPower = 12345.5;
    station.status.messageCounter = messageCounter(0);
    station.status.temperature = 21;
    station.status.lastStatusRequest = QDateTime::currentDateTime().addSecs(-600);
    station.status.lastStatusReply = QDateTime::currentDateTime().addSecs(-590);
    station.tarifficator = Station::Tarifficator(true, 1000.5, {400.25, 300.25, 200, 100});
    return station;
}

QString ProfileGenerator::phone(int i)
{
    // Pads the index to seven digits: 12 gives +79000000012.
    return QStringLiteral("+7900%1").arg(i, 7, 10, QLatin1Char('0'));
}

int ProfileGenerator::messageCounter(int i)
{
    // Every tenth station, from index 9, has a counter of 0; the others range from 100 to 149, so
    // 63 gives 113.
    return i % 10 == 9 ? 0 : 100 + i % 50;
}

bool ProfileGenerator::fill(PIRUNDatabase &database, int count, const QDateTime &day)
{
    // Nothing to add counts as success and leaves the database untouched.
    if (count <= 0)
        return true;
    const Station first = templateStation();
    // The station is added first because both updates find it by its phone.
    if (!database.addStation(first) || !database.updateStationStatuses(first.phone, first.status)
        || !database.updateTarifficator(first.phone, first.tarifficator))
        return false;

    // Connection names are shared by the whole process, so a fresh UUID keeps this one from
    // replacing another.
    const QString name = QStringLiteral("generator") + QUuid::createUuid().toString(QUuid::WithBraces);
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(database.path());
        if (db.open()) {
            QSqlQuery id(db);
            id.prepare(QStringLiteral("SELECT id FROM Stations WHERE phone_number = :phone"));
            id.bindValue(QStringLiteral(":phone"), first.phone);
            // The id is looked up by phone for use in the SQL; -1 marks a failed lookup and keeps
            // the copying from starting.
            const qint64 templateId = id.exec() && id.next() ? id.value(0).toLongLong() : -1;
            // Releases the finished SELECT, so it does not stay active on the connection during
            // the transaction.
            id.finish();
            // Midnight in local time at the start of the given date; the time of day is dropped.
            const qint64 intervalStart = QDateTime(day.date(), QTime(0, 0)).toSecsSinceEpoch();
            ok = templateId >= 0 && db.transaction();
            ok = ok && copyTemplate(db, count, templateId, intervalStart);
            // The copies are kept together or not at all. The template was stored earlier over
            // another connection, so this rollback does not remove it.
            ok = ok ? db.commit() : (db.rollback(), false);
            db.close();
        }
    }
    // Must come after the block above: Qt expects no QSqlDatabase or QSqlQuery object to use a
    // connection when it is removed.
    QSqlDatabase::removeDatabase(name);
    return ok;
}

} // namespace TestSupport

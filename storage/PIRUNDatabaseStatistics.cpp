// Energy readings of the stations and the series built on them.
#include "storage/PIRUNDatabase.h"

#include "storage/StationColumns.h"

#include <QSqlQuery>

#include <algorithm>

namespace {

// The date and time-of-day fields of a value, read as a UTC date and time.
QDateTime utcFields(const QDateTime &time)
{
    // No conversion takes place: 14:30 local becomes 14:30 UTC, which is a different instant
    // unless the local offset is zero. Bounds and readings must both pass through this step to be
    // comparable.
    return QDateTime(time.date(), time.time(), Qt::UTC);
}

// A UTC time handed out as local time with the same date and time of day.
QDateTime localFields(const QDateTime &time)
{
    // The way back from utcFields: 14:30 UTC is returned as 14:30 local, so the caller sees the
    // clock time that was stored.
    return QDateTime(time.date(), time.time(), Qt::LocalTime);
}

// Cut to the whole minute in the value's own Qt::TimeSpec.
qint64 minuteSecs(const QDateTime &time)
{
    // QTime built from hour and minute alone drops seconds and milliseconds, so 10:15:42.300
    // becomes 10:15:00. The copy is needed because setTime changes the value in place.
    QDateTime aligned = time;
    aligned.setTime(QTime(time.time().hour(), time.time().minute()));
    return aligned.toSecsSinceEpoch();
}

// Turns a UTC point of the series into one with local clock time. Each caller decides by its own
// rule what counts as measured. Without a measurement, or with fewer than three phase values, the
// result carries just its time; the size check also keeps the three reads below within bounds.
StatisticsPoint toStatisticsPoint(const AccumStatisticsPoint &point, bool measured)
{
    const QDateTime time = localFields(point.timedate);
    if (!measured || point.values.size() < 3)
        return StatisticsPoint(time);
    return StatisticsPoint(time, point.values(0), point.values(1), point.values(2), point.numPhases);
}

// A reading from the query's columns timedate, P1, P2, P3, num_phases from `column` on.
AccumStatisticsPoint readingAt(const QSqlQuery &query, int column)
{
    // `column` is 0 in readAccumStatistics and 1 in forEachPowerStatistics, where the station id
    // comes first. Both statements must list the five columns in this order.
    return AccumStatisticsPoint(QDateTime::fromSecsSinceEpoch(query.value(column).toLongLong(), Qt::UTC),
                                query.value(column + 1).toDouble(), query.value(column + 2).toDouble(),
                                query.value(column + 3).toDouble(), static_cast<quint8>(query.value(column + 4).toUInt()));
}

} // namespace

// Both bounds are included, and the readings come back in ascending time. The bounds are compared
// with the stored seconds directly, so callers convert theirs with utcFields first. A failed query
// looks like a span without readings.
AccumStatisticsSeries PIRUNDatabase::readAccumStatistics(DbManager::Client &client, qint64 stationId, qint64 fromSecs,
                                                         qint64 toSecs)
{
    AccumStatisticsSeries series;
    client.exec(QStringLiteral("SELECT timedate, P1, P2, P3, num_phases FROM AccumStatisticsSum"
                               " WHERE station_id = :station_id AND timedate BETWEEN :from AND :to"
                               " ORDER BY timedate ASC"),
                {{QStringLiteral(":station_id"), stationId},
                 {QStringLiteral(":from"), fromSecs},
                 {QStringLiteral(":to"), toSecs}},
                [&series](QSqlQuery &query) {
                    while (query.next())
                        series.append(readingAt(query, 0));
                });
    return series;
}

void PIRUNDatabase::addAccumStatisticsPoint(const QString &phone, const StatisticsPoint &point)
{
    // A time without a measurement must not become a reading of zero.
    if (point.noData)
        return;
    DbManager::Client client = openClient();
    // An unknown phone drops the reading silently, since the method has no result to report it
    // with.
    const std::optional<qint64> id = getStationId(client, phone);
    if (!id)
        return;
    // One reading per station and minute: a later one of the same minute replaces it.
    client.exec(QStringLiteral("INSERT OR REPLACE INTO AccumStatisticsSum (id, timedate, P1, P2, P3, num_phases, station_id)"
                               " VALUES ((SELECT id FROM AccumStatisticsSum WHERE timedate = :timedate"
                               " AND station_id = :station_id), :timedate, :p1, :p2, :p3, :num_phases, :station_id)"),
                {{QStringLiteral(":timedate"), minuteSecs(point.time)},
                 {QStringLiteral(":p1"), point.p1},
                 {QStringLiteral(":p2"), point.p2},
                 {QStringLiteral(":p3"), point.p3},
                 {QStringLiteral(":num_phases"), point.phases},
                 {QStringLiteral(":station_id"), *id}});
}

// Swaps the station's entire history for the given points, not just the span they cover, so an
// empty list clears it. The delete and the inserts share one transaction: if any of them fails,
// the old readings stay.
bool PIRUNDatabase::replaceAccumStatistics(const QString &phone, const QList<AccumStatisticsPoint> &points)
{
    DbManager::Client client = openClient();
    DbManager::Transaction transaction(client);
    const std::optional<qint64> id = getStationId(client, phone);
    // An unknown phone makes `ok` false before any statement runs; the loop then ends at once and
    // the method returns false.
    bool ok = id && client.exec(QStringLiteral("DELETE FROM AccumStatisticsSum WHERE station_id = :station_id"),
                                {{QStringLiteral(":station_id"), *id}});
    for (const AccumStatisticsPoint &point : points) {
        if (!ok)
            break;
        // Three phase values are read below, so a shorter point is left out without failing the
        // whole replacement.
        if (point.values.size() < 3)
            continue;
        // The points carry UTC clock fields, as queryAccumStatistics hands them out.
        const QDateTime utc = utcFields(point.timedate);
        // A plain INSERT is enough, as the delete above removed the rows that a reading could
        // replace. The time is cut to the minute, as in addAccumStatisticsPoint: clock fields of
        // 14:30:20 are stored as 14:30:00 UTC.
        ok = client.exec(QStringLiteral("INSERT INTO AccumStatisticsSum (timedate, P1, P2, P3, num_phases, station_id)"
                                        " VALUES (:timedate, :p1, :p2, :p3, :num_phases, :station_id)"),
                         {{QStringLiteral(":timedate"), minuteSecs(utc)},
                          {QStringLiteral(":p1"), point.values(0)},
                          {QStringLiteral(":p2"), point.values(1)},
                          {QStringLiteral(":p3"), point.values(2)},
                          {QStringLiteral(":num_phases"), point.numPhases},
                          {QStringLiteral(":station_id"), *id}});
    }
    if (!ok) {
        transaction.rollback();
        return false;
    }
    return transaction.commit();
}

// Hands out the stored readings as they are, without a grid. The bounds go in by their clock
// fields and the times come out as local clock times, the form that replaceAccumStatistics takes.
// An unknown phone gives an empty list.
QList<AccumStatisticsPoint> PIRUNDatabase::queryAccumStatistics(const QString &phone, const QDateTime &from,
                                                                const QDateTime &to) const
{
    DbManager::Client client = openClient();
    client.setForwardOnly(true);
    // Keeps the id lookup and the reading on one state of the database.
    DbManager::Transaction transaction(client, DbManager::Transaction::Deferred);
    const std::optional<qint64> id = getStationId(client, phone);
    if (!id)
        return {};
    AccumStatisticsSeries series = readAccumStatistics(client, *id, utcFields(from).toSecsSinceEpoch(),
                                                       utcFields(to).toSecsSinceEpoch());
    for (AccumStatisticsPoint &point : series)
        point.timedate = localFields(point.timedate);
    return series;
}

// The result is in UTC, without the step through localFields that queryAccumStatistics makes. It
// is an invalid QDateTime when the phone is unknown or has no readings.
QDateTime PIRUNDatabase::getLastStaticsUpdate(const QString &phone) const
{
    DbManager::Client client = openClient();
    const std::optional<qint64> id = getStationId(client, phone);
    if (!id)
        return {};
    QDateTime last;
    client.exec(QStringLiteral("SELECT MAX(timedate) FROM AccumStatisticsSum WHERE station_id = :station_id"),
                {{QStringLiteral(":station_id"), *id}}, [&last](QSqlQuery &query) {
                    // MAX over no rows still returns one row, holding NULL. Without the isNull
                    // check that would turn into 0 seconds, a date in 1970.
                    if (query.next() && !query.value(0).isNull())
                        last = QDateTime::fromSecsSinceEpoch(query.value(0).toLongLong(), Qt::UTC);
                });
    return last;
}

// Finds the nearest reading on one side of `date`, with a reading exactly at `date` counting for
// both. With readings at seconds 100 and 200, a date of 150 gives 200 for later and 100 for
// earlier, while a date of 100 gives 100 either way.
StatisticsPoint PIRUNDatabase::closestPoint(const QString &phone, const QDateTime &date, bool later) const
{
    // Stays the result if no row is found: a point that carries the requested date and no reading.
    StatisticsPoint point(date);
    DbManager::Client client = openClient();
    // The comparison and the sort direction belong together: >= needs ascending order and <=
    // descending, or LIMIT 1 would pick the farthest reading instead of the nearest.
    const QString statement = later ? QStringLiteral(
                                  "SELECT timedate, P1, P2, P3, num_phases FROM AccumStatisticsSum"
                                  " LEFT JOIN Stations ON Stations.id = station_id"
                                  " WHERE phone_number = :phone AND timedate >= :date ORDER BY timedate ASC LIMIT 1")
                                    : QStringLiteral(
                                        "SELECT timedate, P1, P2, P3, num_phases FROM AccumStatisticsSum"
                                        " LEFT JOIN Stations ON Stations.id = station_id"
                                        " WHERE phone_number = :phone AND timedate <= :date ORDER BY timedate DESC LIMIT 1");
    client.exec(statement,
                {{QStringLiteral(":phone"), StationColumns::textColumn(phone)},
                 {QStringLiteral(":date"), date.toSecsSinceEpoch()}},
                [&point](QSqlQuery &query) {
                    if (query.next())
                        point = StatisticsPoint(QDateTime::fromSecsSinceEpoch(query.value(0).toLongLong()),
                                                query.value(1).toDouble(), query.value(2).toDouble(),
                                                query.value(3).toDouble(), query.value(4).toInt());
                });
    return point;
}

StatisticsPoint PIRUNDatabase::getClosestLaterPoint(const QString &phone, const QDateTime &date) const
{
    return closestPoint(phone, date, true);
}

StatisticsPoint PIRUNDatabase::getClosestEarlierPoint(const QString &phone, const QDateTime &date) const
{
    return closestPoint(phone, date, false);
}

// Reads the span, puts it on an even grid if an interval is given, and converts the points to
// local clock time. An interval below 1 returns the readings at their own times. An unknown phone
// leaves the series empty, but the steps after the read still run.
QList<StatisticsPoint> PIRUNDatabase::getAccumStatistics(const QString &phone, const QDateTime &from,
                                                         const QDateTime &to, int intervalSec) const
{
    // The series is built in UTC: grid steps then never meet a daylight-saving gap.
    const QDateTime utcFrom = utcFields(from);
    const QDateTime utcTo = utcFields(to);
    // Declared outside the block so that the client and its transaction end before the resampling
    // starts and are not held during the computation.
    AccumStatisticsSeries series;
    {
        DbManager::Client client = openClient();
        client.setForwardOnly(true);  // rows are read once: no cached result set
        DbManager::Transaction transaction(client, DbManager::Transaction::Deferred);
        if (const std::optional<qint64> id = getStationId(client, phone))
            series = readAccumStatistics(client, *id, utcFrom.toSecsSinceEpoch(), utcTo.toSecsSinceEpoch());
    }
    // Widened before the multiplication because milliseconds soon outgrow an int: 30 days are
    // 2,592,000 seconds, and 2,592,000,000 is above the limit of 2,147,483,647.
    if (intervalSec >= 1)
        series = resampleAccumStatistics(utcFrom, utcTo, series, qint64(intervalSec) * 1000);

    QList<StatisticsPoint> points;
    points.reserve(series.size());
    for (const AccumStatisticsPoint &point : series) {
        // A negative value stands for no reading. One phase at zero or above is enough: (-1, -1,
        // 5) counts as measured, (-1, -1, -1) does not.
        const bool measured = std::any_of(point.values.begin(), point.values.end(), [](double v) { return v >= 0; });
        points.append(toStatisticsPoint(point, measured));
    }
    return points;
}

namespace {

// The average power per interval of the grid utcFrom..utcTo from a station's readings of
// that span and one interval more on each side.
QList<StatisticsPoint> powerPoints(const QDateTime &utcFrom, const QDateTime &utcTo, int intervalSec,
                                   const AccumStatisticsSeries &series)
{
    // Shared by getPowerStatistics and forEachPowerStatistics, so both give the same figures for a
    // station. Here the first phase alone decides whether a point is measured, and the check for
    // an empty list must come before it is read.
    const AccumStatisticsSeries power = accumToPower(utcFrom, utcTo, qint64(intervalSec) * 1000, series);
    QList<StatisticsPoint> points;
    points.reserve(power.size());
    for (const AccumStatisticsPoint &point : power)
        points.append(toStatisticsPoint(point, !point.values.empty() && point.values(0) >= 0));
    return points;
}

} // namespace

// Converts accumulated readings to power on a grid, so an interval below 1 has no meaning here and
// gives an empty list, unlike in getAccumStatistics.
QList<StatisticsPoint> PIRUNDatabase::getPowerStatistics(const QString &phone, const QDateTime &from,
                                                         const QDateTime &to, int intervalSec) const
{
    if (intervalSec < 1)
        return {};
    const QDateTime utcFrom = utcFields(from);
    const QDateTime utcTo = utcFields(to);
    AccumStatisticsSeries series;
    {
        DbManager::Client client = openClient();
        client.setForwardOnly(true);  // rows are read once: no cached result set
        DbManager::Transaction transaction(client, DbManager::Transaction::Deferred);
        // One interval more is read on each side, so that the intervals at the ends have readings
        // around them. From second 1000 to 4600 with an interval of 900, the read covers 100 to
        // 5500.
        if (const std::optional<qint64> id = getStationId(client, phone))
            series = readAccumStatistics(client, *id, utcFrom.toSecsSinceEpoch() - intervalSec,
                                         utcTo.toSecsSinceEpoch() + intervalSec);
    }
    return powerPoints(utcFrom, utcTo, intervalSec, series);
}

// Calls `onStation` once for each station that has readings in the widened span; a station without
// any gets no call. The call happens while the query and its transaction are still open, so a slow
// callback prolongs both. Just one station's readings are held in memory at a time.
void PIRUNDatabase::forEachPowerStatistics(const QDateTime &from, const QDateTime &to, int intervalSec,
                                           const std::function<void(const QString &, const QList<StatisticsPoint> &)> &onStation) const
{
    if (intervalSec < 1)
        return;
    const QDateTime utcFrom = utcFields(from);
    const QDateTime utcTo = utcFields(to);

    DbManager::Client client = openClient();
    client.setForwardOnly(true);  // rows are read once: no cached result set
    DbManager::Transaction transaction(client, DbManager::Transaction::Deferred);
    // Read first and in the same transaction, so the large statement needs to carry only ids and
    // each id it returns has its phone here.
    QHash<qint64, QString> phones;
    client.exec(QStringLiteral("SELECT id, phone_number FROM Stations"), [&phones](QSqlQuery &query) {
        while (query.next())
            phones.insert(query.value(0).toLongLong(), query.value(1).toString());
    });

    // The readings getPowerStatistics reads, of every station in one statement: the stations
    // in the outer loop (CROSS JOIN keeps them there), each station's readings of the span
    // found over the station-and-time index and already in time order. Grouping in SQL would
    // sort every reading of the span into a temporary tree instead.
    const auto flush = [&](qint64 stationId, const AccumStatisticsSeries &series) {
        onStation(phones.value(stationId), powerPoints(utcFrom, utcTo, intervalSec, series));
    };
    client.exec(QStringLiteral("SELECT s.id, a.timedate, a.P1, a.P2, a.P3, a.num_phases"
                               " FROM Stations s CROSS JOIN AccumStatisticsSum a ON a.station_id = s.id"
                               " WHERE a.timedate BETWEEN :from AND :to ORDER BY s.id, a.timedate"),
                {{QStringLiteral(":from"), utcFrom.toSecsSinceEpoch() - intervalSec},
                 {QStringLiteral(":to"), utcTo.toSecsSinceEpoch() + intervalSec}},
                [&](QSqlQuery &query) {
                    // Rows arrive grouped by station, so a change of id marks the end of a series.
                    // For the ids 1, 1, 2 the third row flushes station 1 with two readings, and
                    // station 2 is flushed after the loop. On the first row the series is still
                    // empty, so the -1 is never flushed.
                    qint64 station = -1;
                    AccumStatisticsSeries series;
                    while (query.next()) {
                        const qint64 id = query.value(0).toLongLong();
                        if (id != station && !series.isEmpty()) {
                            flush(station, series);
                            // The same series is filled again for the next station; without the
                            // clear it would carry over the readings just flushed.
                            series.clear();
                        }
                        station = id;
                        series.append(readingAt(query, 1));
                    }
                    // No further row follows the last station to trigger its flush. The check also
                    // covers a result without rows.
                    if (!series.isEmpty())
                        flush(station, series);
                });
}

// Runs accumToPower without readings and keeps the times alone. The bounds and the points go
// through the same conversions as in getPowerStatistics, so the times can be matched with its
// points for the same arguments. An interval below 1 gives an empty list.
QList<QDateTime> PIRUNDatabase::powerGrid(const QDateTime &from, const QDateTime &to, int intervalSec)
{
    QList<QDateTime> times;
    if (intervalSec < 1)
        return times;
    for (const AccumStatisticsPoint &point : accumToPower(utcFields(from), utcFields(to), qint64(intervalSec) * 1000, {}))
        times.append(toStatisticsPoint(point, false).time);
    return times;
}

// Looks up the nearest reading for all stations, keyed by phone. The inner JOIN drops a station
// with no reading on the wanted side, so a caller must expect missing keys, whereas closestPoint
// returns a point with just the date.
QHash<QString, StatisticsPoint> PIRUNDatabase::closestPoints(const QDateTime &date, bool later) const
{
    // One index search per station, all in one statement.
    const QString statement = QStringLiteral(
        "SELECT s.phone_number, a.timedate, a.P1, a.P2, a.P3, a.num_phases FROM Stations s"
        " JOIN AccumStatisticsSum a ON a.id = (SELECT id FROM AccumStatisticsSum WHERE station_id = s.id"
        " AND timedate %1 :date ORDER BY timedate %2 LIMIT 1)");
    QHash<QString, StatisticsPoint> points;
    DbManager::Client client = openClient();
    client.setForwardOnly(true);
    // Only the fixed operator and sort direction are put into the text; the date stays a bound
    // value. As in closestPoint, the two must change together.
    client.exec(later ? statement.arg(QStringLiteral(">="), QStringLiteral("ASC"))
                      : statement.arg(QStringLiteral("<="), QStringLiteral("DESC")),
                {{QStringLiteral(":date"), date.toSecsSinceEpoch()}}, [&points](QSqlQuery &query) {
                    while (query.next())
                        points.insert(query.value(0).toString(),
                                      StatisticsPoint(QDateTime::fromSecsSinceEpoch(query.value(1).toLongLong()),
                                                      query.value(2).toDouble(), query.value(3).toDouble(),
                                                      query.value(4).toDouble(), query.value(5).toInt()));
                });
    return points;
}

QHash<QString, StatisticsPoint> PIRUNDatabase::getClosestLaterPoints(const QDateTime &date) const
{
    return closestPoints(date, true);
}

QHash<QString, StatisticsPoint> PIRUNDatabase::getClosestEarlierPoints(const QDateTime &date) const
{
    return closestPoints(date, false);
}

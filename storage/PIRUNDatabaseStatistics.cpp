// Energy readings of the stations and the series built on them.
#include "storage/PIRUNDatabase.h"

#include "storage/StationColumns.h"

#include <QSqlQuery>

#include <algorithm>

namespace {

// The date and time-of-day fields of a value, read as a UTC date and time.
QDateTime utcFields(const QDateTime &time)
{
    return QDateTime(time.date(), time.time(), Qt::UTC);
}

// A UTC time handed out as local time with the same date and time of day.
QDateTime localFields(const QDateTime &time)
{
    return QDateTime(time.date(), time.time(), Qt::LocalTime);
}

// Cut to the whole minute in the value's own Qt::TimeSpec.
qint64 minuteSecs(const QDateTime &time)
{
    QDateTime aligned = time;
    aligned.setTime(QTime(time.time().hour(), time.time().minute()));
    return aligned.toSecsSinceEpoch();
}

StatisticsPoint toStatisticsPoint(const AccumStatisticsPoint &point, bool measured)
{
    const QDateTime time = localFields(point.timedate);
    if (!measured || point.values.size() < 3)
        return StatisticsPoint(time);
    return StatisticsPoint(time, point.values(0), point.values(1), point.values(2), point.numPhases);
}

} // namespace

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
                        series.append(AccumStatisticsPoint(
                            QDateTime::fromSecsSinceEpoch(query.value(0).toLongLong(), Qt::UTC),
                            query.value(1).toDouble(), query.value(2).toDouble(), query.value(3).toDouble(),
                            static_cast<quint8>(query.value(4).toUInt())));
                });
    return series;
}

void PIRUNDatabase::addAccumStatisticsPoint(const QString &phone, const StatisticsPoint &point)
{
    // A time without a measurement must not become a reading of zero.
    if (point.noData)
        return;
    DbManager::Client client = openClient();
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

bool PIRUNDatabase::replaceAccumStatistics(const QString &phone, const QList<AccumStatisticsPoint> &points)
{
    DbManager::Client client = openClient();
    DbManager::Transaction transaction(client);
    const std::optional<qint64> id = getStationId(client, phone);
    bool ok = id && client.exec(QStringLiteral("DELETE FROM AccumStatisticsSum WHERE station_id = :station_id"),
                                {{QStringLiteral(":station_id"), *id}});
    for (const AccumStatisticsPoint &point : points) {
        if (!ok)
            break;
        if (point.values.size() < 3)
            continue;
        // The points carry UTC clock fields, as queryAccumStatistics hands them out.
        const QDateTime utc = utcFields(point.timedate);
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

QList<AccumStatisticsPoint> PIRUNDatabase::queryAccumStatistics(const QString &phone, const QDateTime &from,
                                                                const QDateTime &to) const
{
    DbManager::Client client = openClient();
    client.setForwardOnly(true);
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

QDateTime PIRUNDatabase::getLastStaticsUpdate(const QString &phone) const
{
    DbManager::Client client = openClient();
    const std::optional<qint64> id = getStationId(client, phone);
    if (!id)
        return {};
    QDateTime last;
    client.exec(QStringLiteral("SELECT MAX(timedate) FROM AccumStatisticsSum WHERE station_id = :station_id"),
                {{QStringLiteral(":station_id"), *id}}, [&last](QSqlQuery &query) {
                    if (query.next() && !query.value(0).isNull())
                        last = QDateTime::fromSecsSinceEpoch(query.value(0).toLongLong(), Qt::UTC);
                });
    return last;
}

StatisticsPoint PIRUNDatabase::closestPoint(const QString &phone, const QDateTime &date, bool later) const
{
    StatisticsPoint point(date);
    DbManager::Client client = openClient();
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

QList<StatisticsPoint> PIRUNDatabase::getAccumStatistics(const QString &phone, const QDateTime &from,
                                                         const QDateTime &to, int intervalSec) const
{
    // The series is built in UTC: grid steps then never meet a daylight-saving gap.
    const QDateTime utcFrom = utcFields(from);
    const QDateTime utcTo = utcFields(to);
    AccumStatisticsSeries series;
    {
        DbManager::Client client = openClient();
        client.setForwardOnly(true);  // rows are read once: no cached result set
        DbManager::Transaction transaction(client, DbManager::Transaction::Deferred);
        if (const std::optional<qint64> id = getStationId(client, phone))
            series = readAccumStatistics(client, *id, utcFrom.toSecsSinceEpoch(), utcTo.toSecsSinceEpoch());
    }
    if (intervalSec >= 1)
        series = resampleAccumStatistics(utcFrom, utcTo, series, qint64(intervalSec) * 1000);

    QList<StatisticsPoint> points;
    points.reserve(series.size());
    for (const AccumStatisticsPoint &point : series) {
        const bool measured = std::any_of(point.values.begin(), point.values.end(), [](double v) { return v >= 0; });
        points.append(toStatisticsPoint(point, measured));
    }
    return points;
}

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
        // One interval more on each side than the grid covers.
        if (const std::optional<qint64> id = getStationId(client, phone))
            series = readAccumStatistics(client, *id, utcFrom.toSecsSinceEpoch() - intervalSec,
                                         utcTo.toSecsSinceEpoch() + intervalSec);
    }
    const AccumStatisticsSeries power = accumToPower(utcFrom, utcTo, qint64(intervalSec) * 1000, series);
    QList<StatisticsPoint> points;
    points.reserve(power.size());
    for (const AccumStatisticsPoint &point : power)
        points.append(toStatisticsPoint(point, !point.values.empty() && point.values(0) >= 0));
    return points;
}

namespace {

AccumStatisticsPoint readingAt(const QSqlQuery &query, int column)
{
    return AccumStatisticsPoint(QDateTime::fromSecsSinceEpoch(query.value(column).toLongLong(), Qt::UTC),
                                query.value(column + 1).toDouble(), query.value(column + 2).toDouble(),
                                query.value(column + 3).toDouble(), static_cast<quint8>(query.value(column + 4).toUInt()));
}

// A station's readings in one grid interval: the first and the last; `single` when they are one.
struct IntervalReadings
{
    qint64 interval = 0;
    AccumStatisticsPoint first;
    AccumStatisticsPoint last;
    bool single = true;
};

} // namespace

void PIRUNDatabase::forEachPowerStatistics(const QDateTime &from, const QDateTime &to, int intervalSec,
                                           const std::function<void(const QString &, const QList<StatisticsPoint> &)> &onStation) const
{
    if (intervalSec < 1)
        return;
    const QDateTime utcFrom = utcFields(from);
    const QDateTime utcTo = utcFields(to);
    // Readings are whole seconds: the first grid time a reading can reach.
    const qint64 origin = (utcFrom.toMSecsSinceEpoch() + 999) / 1000;
    const qint64 upper = utcTo.toSecsSinceEpoch() + intervalSec;
    const qint64 stepMs = qint64(intervalSec) * 1000;
    const DbManager::Client::Parameters bounds{{QStringLiteral(":origin"), origin},
                                       {QStringLiteral(":lower"), origin},
                                       {QStringLiteral(":upper"), upper},
                                       {QStringLiteral(":step"), intervalSec}};

    DbManager::Client client = openClient();
    client.setForwardOnly(true);
    DbManager::Transaction transaction(client, DbManager::Transaction::Deferred);
    QHash<qint64, QString> phones;
    client.exec(QStringLiteral("SELECT id, phone_number FROM Stations"), [&phones](QSqlQuery &query) {
        while (query.next())
            phones.insert(query.value(0).toLongLong(), query.value(1).toString());
    });

    // The power of a grid interval (accumToPower) uses only the first reading at or after its
    // start, the last up to its end and, after a lone reading, the next one. All are the first
    // or the last reading of some interval, but for one case: an empty interval whose
    // successor starts with a reading exactly at its start takes that interval's second
    // reading as well. So the series is reduced in SQL to the first and last readings of each
    // interval, one row per station and interval over the station-and-time index, and the few
    // second readings are asked for one by one.
    const auto reduced = [&](qint64 stationId, const std::vector<IntervalReadings> &intervals) {
        AccumStatisticsSeries series;
        for (size_t i = 0; i < intervals.size(); ++i) {
            const IntervalReadings &readings = intervals[i];
            series.append(readings.first);
            const bool afterEmpty = readings.interval > 0 && (i == 0 || intervals[i - 1].interval != readings.interval - 1);
            const bool atStart = readings.first.timedate.toSecsSinceEpoch() == origin + readings.interval * intervalSec;
            if (afterEmpty && atStart && !readings.single) {
                client.exec(QStringLiteral("SELECT timedate, P1, P2, P3, num_phases FROM AccumStatisticsSum"
                                           " WHERE station_id = :station_id AND timedate > :after"
                                           " ORDER BY timedate ASC LIMIT 1"),
                            {{QStringLiteral(":station_id"), stationId},
                             {QStringLiteral(":after"), readings.first.timedate.toSecsSinceEpoch()}},
                            [&series, &readings](QSqlQuery &query) {
                                if (query.next()) {
                                    AccumStatisticsPoint second = readingAt(query, 0);
                                    if (second.timedate < readings.last.timedate)
                                        series.append(second);
                                }
                            });
            }
            if (!readings.single)
                series.append(readings.last);
        }
        const AccumStatisticsSeries power = accumToPower(utcFrom, utcTo, stepMs, series);
        QList<StatisticsPoint> points;
        points.reserve(power.size());
        for (const AccumStatisticsPoint &point : power)
            points.append(toStatisticsPoint(point, !point.values.empty() && point.values(0) >= 0));
        onStation(phones.value(stationId), points);
    };

    // One row per station and interval: its first and last readings, its number of readings.
    client.exec(QStringLiteral(
                    "SELECT g.station_id, g.interval, f.timedate, f.P1, f.P2, f.P3, f.num_phases,"
                    " l.timedate, l.P1, l.P2, l.P3, l.num_phases, g.readings FROM"
                    " (SELECT station_id, (timedate - :origin) / :step AS interval, MIN(timedate) AS first,"
                    "  MAX(timedate) AS last, COUNT(*) AS readings FROM AccumStatisticsSum"
                    "  WHERE timedate BETWEEN :lower AND :upper GROUP BY station_id, interval) g"
                    " JOIN AccumStatisticsSum f ON f.station_id = g.station_id AND f.timedate = g.first"
                    " JOIN AccumStatisticsSum l ON l.station_id = g.station_id AND l.timedate = g.last"
                    " ORDER BY g.station_id, g.interval"),
                bounds, [&](QSqlQuery &query) {
                    qint64 station = -1;
                    std::vector<IntervalReadings> intervals;
                    while (query.next()) {
                        const qint64 id = query.value(0).toLongLong();
                        const qint64 interval = query.value(1).toLongLong();
                        if (id != station && !intervals.empty()) {
                            reduced(station, intervals);
                            intervals.clear();
                        } else if (id == station && !intervals.empty() && intervals.back().interval == interval) {
                            continue;  // readings of one time stored twice
                        }
                        station = id;
                        intervals.push_back({interval, readingAt(query, 2), readingAt(query, 7),
                                             query.value(12).toLongLong() == 1});
                    }
                    if (!intervals.empty())
                        reduced(station, intervals);
                });
}

QList<QDateTime> PIRUNDatabase::powerGrid(const QDateTime &from, const QDateTime &to, int intervalSec)
{
    QList<QDateTime> times;
    if (intervalSec < 1)
        return times;
    for (const AccumStatisticsPoint &point : accumToPower(utcFields(from), utcFields(to), qint64(intervalSec) * 1000, {}))
        times.append(toStatisticsPoint(point, false).time);
    return times;
}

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

// (a) 10,000 station statuses written in one updateStationStatuses call and all
// stations read back; (b) 8,760 hourly readings of one station stored and a year's
// daily series built. Each beside the same work done through the SQLite C API.
#include "ImportReference.h"

#include "profile/ProfilesManager.h"
#include "profile/ProfileDatabase.h"
#include "storage/PIRUNDatabase.h"
#include "storage/StationColumns.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// The phones run from +79001000000 to +79001009999 for this count, so the number part stays seven
// digits wide. The fill loop, the status batches and the single-station figures in main all build
// on that pattern and must keep to it.
constexpr int kStations = 10000;
// 365 days of 24 hours: reading 0 falls on the start time and reading 8759 on 23:00 of the last
// day.
constexpr int kReadings = 8760;
// Each figure repeats its work this many times, so whatever is passed to bestMs must be fit to run
// again on the data its previous round left behind. It must stay above zero, because bestMs takes
// the minimum of the collected times.
constexpr int kRounds = 5;

// Calls prepare before the clock starts in each round, so building input is not counted, and times
// work alone. Rounds of 14, 11 and 12 ms would give 11.
double bestMs(const std::function<void()> &prepare, const std::function<void()> &work)
{
    std::vector<double> times;
    for (int round = 0; round < kRounds; ++round) {
        prepare();
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    return *std::min_element(times.begin(), times.end());  // the least disturbed run
}

// The ratio is value over reference: 30 ms beside a raw 20 ms prints 1.50, so a figure above 1
// means the first side is slower.
void print(const char *figure, double value, double reference)
{
    std::printf("%s: %.1f ms (ratio %.2f to raw SQLite C API)\n", figure, value, value / reference);
}

// A minimal prepared-statement wrapper over the C API for the reference runs.
class Raw
{
public:
    // The ProfileDatabase objects in main stay open on the same files, so the busy timeout lets
    // this connection wait up to five seconds for a lock instead of failing at once. WAL mode is
    // kept in the database file, but foreign key enforcement belongs to the connection and has to
    // be turned on at each open, outside a transaction.
    explicit Raw(const QString &path)
    {
        sqlite3_open(path.toUtf8().constData(), &m_db);
        sqlite3_busy_timeout(m_db, 5000);
        exec("PRAGMA journal_mode = WAL");
        exec("PRAGMA foreign_keys = ON");
    }
    // Statements go first: sqlite3_close refuses to close a connection that still has unfinalized
    // statements. Finalizing a null statement does nothing.
    ~Raw()
    {
        for (sqlite3_stmt *stmt : m_statements)
            sqlite3_finalize(stmt);
        sqlite3_close(m_db);
    }
    void exec(const char *sql) { sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr); }
    // The returned statement belongs to this object and lives as long as it does. Callers bind,
    // step and reset it, but must not finalize it, since the destructor does.
    sqlite3_stmt *prepare(const char *sql)
    {
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr);
        m_statements.push_back(stmt);
        return stmt;
    }

private:
    sqlite3 *m_db = nullptr;
    std::vector<sqlite3_stmt *> m_statements;
};

// Turns a column into the QVariant that the StationColumns decoders take, choosing by the type of
// the stored value rather than the declared column type. The type is asked for before any value is
// read, because a converting read can make it meaningless.
QVariant columnVariant(sqlite3_stmt *stmt, int index)
{
    switch (sqlite3_column_type(stmt, index)) {
    case SQLITE_NULL: return QVariant();
    case SQLITE_INTEGER: return QVariant(qint64(sqlite3_column_int64(stmt, index)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(stmt, index));
    case SQLITE_BLOB:
        // QByteArray copies the bytes here. SQLite's pointer is good only until the statement is
        // stepped or reset, and the variant outlives that.
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt, index)), sqlite3_column_bytes(stmt, index));
    default:
        // Only text is left at this point. The byte count is passed along, so the string does not
        // end at an embedded zero.
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, index)),
                                 sqlite3_column_bytes(stmt, index));
    }
}

// The station index varies the mode and power, and the round moves the counter and times on, so no
// round repeats the previous one's values. Station 3 in round 2 gets Auto, powers 4.5, 2.5 and
// 3.5, accumulated power 1003, counter 12, a request at 1700000120 and a reply at 1700000150.
StationStatus statusFor(int i, int round)
{
    StationStatus status;
    status.mode = i % 2 ? StationEnums::Mode::Auto : StationEnums::Mode::Manual;
    status.relayState = {StationEnums::State::On, StationEnums::State::Power50};
    status.timezoneHours = 3;
    status.currentPower = {1.5 + i, 2.5, 3.5};
    status.accumulatedPower = 1000.0 + i;
    status.messageCounter = 10 + round;
    status.temperature = 20;
    status.lastStatusRequest = QDateTime::fromSecsSinceEpoch(1700000000 + round * 60);
    status.lastStatusReply = QDateTime::fromSecsSinceEpoch(1700000030 + round * 60);
    return status;
}

// The raw form of updateStationStatuses: the same statements, prepared once.
void rawWriteStatuses(const QString &path, const QList<QPair<QString, StationStatus>> &statuses)
{
    // The connection is opened and the statements are prepared inside the timed work, so the raw
    // figure carries that cost in each round.
    Raw raw(path);
    sqlite3_stmt *lookup = raw.prepare("SELECT id FROM Stations WHERE phone_number = ?1");
    sqlite3_stmt *update = raw.prepare(
        "UPDATE Stations SET mode = ?1, relay_state = ?2, timezone_hours = ?3, local_time_offset_sec = ?4,"
        " current_power = ?5, accumulated_power = ?6, message_counter = ?7, temperature = ?8, power_on_time = ?9,"
        " last_status_request = ?10, last_status_reply = ?11 WHERE id = ?12");
    // OR IGNORE drops a row that would break a uniqueness constraint and lets the batch go on,
    // instead of failing the statement.
    sqlite3_stmt *counter = raw.prepare(
        "INSERT OR IGNORE INTO StationsSentMessages (station_id, timedate, counter) VALUES (?1, ?2, ?3)");
    // The order must match ?1 to ?11 of the UPDATE, because entry i is bound to parameter i + 1:
    // names[4], ":current_power", goes to ?5. A new column needs a name here, a larger loop bound
    // and a new number for the id, now ?12.
    static const char *names[] = {":mode", ":relay_state", ":timezone_hours", ":local_time_offset_sec",
                                  ":current_power", ":accumulated_power", ":message_counter", ":temperature",
                                  ":power_on_time", ":last_status_request", ":last_status_reply"};
    // One transaction covers the whole batch, so there is one commit rather than one for each of
    // the two writes per station. IMMEDIATE takes the write lock up front, before the first lookup
    // reads.
    raw.exec("BEGIN IMMEDIATE");
    for (const auto &[phone, status] : statuses) {
        const QByteArray phoneText = phone.toUtf8();
        sqlite3_bind_text(lookup, 1, phoneText.constData(), int(phoneText.size()), SQLITE_TRANSIENT);
        // A phone with no station is skipped. The lookup is still reset, since a statement that
        // has been stepped cannot take new bindings until then.
        if (sqlite3_step(lookup) != SQLITE_ROW) {
            sqlite3_reset(lookup);
            continue;
        }
        // The id is copied out before the reset, which ends access to the row's columns.
        const sqlite3_int64 id = sqlite3_column_int64(lookup, 0);
        sqlite3_reset(lookup);
        // The conversion to column values runs once per status inside the timed loop, so the
        // reference pays for encoding as well as for SQL.
        const StationColumns::Bindings bindings = StationColumns::statusBindings(status);
        for (int i = 0; i < 11; ++i)
            ImportReference::bindValue(update, i + 1, bindings.value(QString::fromLatin1(names[i])));
        sqlite3_bind_int64(update, 12, id);
        sqlite3_step(update);
        sqlite3_reset(update);
        sqlite3_bind_int64(counter, 1, id);
        // Both optionals are dereferenced without a test, so each status passed in must have its
        // request time and message counter set. statusFor fills both.
        sqlite3_bind_int64(counter, 2, status.lastStatusRequest->toSecsSinceEpoch());
        sqlite3_bind_int64(counter, 3, *status.messageCounter);
        sqlite3_step(counter);
        sqlite3_reset(counter);
    }
    raw.exec("COMMIT");
}

// The raw form of getStations: every row, its tarifficator and schedule, decoded alike.
QList<Station> rawReadStations(const QString &path)
{
    using namespace StationColumns;
    Raw raw(path);
    // The decoding below addresses these columns by position from zero: phone_number is 2,
    // schedule_loaded is 12, mode is 17 and power_control is 28. Inserting a column anywhere but
    // at the end shifts each later index.
    sqlite3_stmt *stations = raw.prepare(
        "SELECT id, name, phone_number, password, modem_type, coordinates, contactor_address, meter_address,"
        " alert_phones, alert_margins, transformation_ratio_I, transformation_ratio_U, schedule_loaded,"
        " last_statistics_request, last_statistics_reply, last_config_request, last_config_reply, mode, relay_state,"
        " timezone_hours, local_time_offset_sec, current_power, accumulated_power, message_counter, temperature,"
        " power_on_time, last_status_request, last_status_reply, power_control FROM Stations");
    // This and the schedule query are prepared once and bound again for each station, so 10,000
    // stations cost one scan and 20,000 small lookups.
    sqlite3_stmt *tariffs = raw.prepare("SELECT enabled, sum, tariffs FROM StationsTarifficators WHERE station_id = ?1");
    sqlite3_stmt *schedule = raw.prepare("SELECT time, type, action FROM Schedules WHERE station_id = ?1 ORDER BY time");
    QList<Station> result;
    // The scan and its nested lookups share one read transaction, so they see the same state of
    // the database.
    raw.exec("BEGIN");
    while (sqlite3_step(stations) == SQLITE_ROW) {
        const sqlite3_int64 id = sqlite3_column_int64(stations, 0);
        Station s;
        sqlite3_bind_int64(tariffs, 1, id);
        if (sqlite3_step(tariffs) == SQLITE_ROW)
            s.tarifficator = Station::Tarifficator(sqlite3_column_int(tariffs, 0), sqlite3_column_double(tariffs, 1),
                                                   tariffsFromJson(columnVariant(tariffs, 2)));
        // The reset runs whether or not a row was found, so the next station can bind its id. With
        // no row, the tarifficator stays as Station constructs it.
        sqlite3_reset(tariffs);
        QList<SchedulePoint> points;
        sqlite3_bind_int64(schedule, 1, id);
        while (sqlite3_step(schedule) == SQLITE_ROW)
            points.append(SchedulePoint(scheduleTypeFromText(columnVariant(schedule, 1).toString()),
                                        sqlite3_column_int(schedule, 0), scheduleActionFromJson(columnVariant(schedule, 2))));
        sqlite3_reset(schedule);
        // A loaded flag without rows still assigns an empty list, and rows count even when the
        // flag is zero. With neither, the schedule is left as constructed, which keeps "loaded but
        // empty" apart from "not loaded".
        if (sqlite3_column_int(stations, 12) || !points.isEmpty())
            s.schedule = points;
        s.name = columnVariant(stations, 1).toString();
        s.phone = columnVariant(stations, 2).toString();
        s.password = columnVariant(stations, 3).toString();
        s.modemType = static_cast<StationEnums::Type>(sqlite3_column_int(stations, 4));
        s.coordinates = coordinatesFromColumn(columnVariant(stations, 5));
        s.contactorAddress = contactorAddressFromColumn(columnVariant(stations, 6));
        s.meterAddress = meterAddressFromColumn(columnVariant(stations, 7));
        s.alertPhones = alertPhonesFromColumn(columnVariant(stations, 8));
        s.alertMargins = alertMarginsFromColumn(columnVariant(stations, 9));
        s.transformationRatioI = sqlite3_column_double(stations, 10);
        s.transformationRatioU = sqlite3_column_double(stations, 11);
        s.lastStatisticsRequest = timeFromColumn(columnVariant(stations, 13));
        s.lastStatisticsReply = timeFromColumn(columnVariant(stations, 14));
        s.lastConfigRequest = timeFromColumn(columnVariant(stations, 15));
        s.lastConfigReply = timeFromColumn(columnVariant(stations, 16));
        s.status.mode = modeFromText(columnVariant(stations, 17));
        s.status.relayState = statesFromJson(columnVariant(stations, 18));
        // Columns that may be NULL go through columnVariant, so the decoder receives an invalid
        // QVariant. A direct sqlite3_column_int or sqlite3_column_double, as used for the time
        // offset below, turns NULL into 0.
        s.status.timezoneHours = optionalDoubleFromColumn(columnVariant(stations, 19));
        s.status.localTimeOffsetSec = sqlite3_column_int(stations, 20);
        s.status.currentPower = currentPowerFromColumn(columnVariant(stations, 21));
        s.status.accumulatedPower = optionalDoubleFromColumn(columnVariant(stations, 22));
        s.status.messageCounter = optionalIntFromColumn(columnVariant(stations, 23));
        s.status.temperature = optionalIntFromColumn(columnVariant(stations, 24));
        s.status.powerOnTime = timeFromColumn(columnVariant(stations, 25));
        s.status.lastStatusRequest = timeFromColumn(columnVariant(stations, 26));
        s.status.lastStatusReply = timeFromColumn(columnVariant(stations, 27));
        s.powerControl = powerControlFromText(columnVariant(stations, 28));
        result.append(s);
    }
    raw.exec("COMMIT");
    return result;
}

// The values are running totals that grow by 1000, 500 and 250 an hour. The point at index 24 is
// the next midnight with 24000, 12000 and 6000, so each full day adds exactly those amounts.
AccumStatisticsSeries yearOfReadings(const QDateTime &start)
{
    AccumStatisticsSeries series;
    for (int i = 0; i < kReadings; ++i)
        series.append(AccumStatisticsPoint(start.addSecs(qint64(i) * 3600), 1000.0 * i, 500.0 * i, 250.0 * i, 3));
    return series;
}

// Deletes the station's old readings and inserts the new ones in one transaction. Repeated rounds
// therefore leave 8,760 rows instead of piling up, though rounds after the first also pay for the
// delete.
void rawStoreReadings(const QString &path, const QString &phone, const AccumStatisticsSeries &series)
{
    Raw raw(path);
    sqlite3_stmt *lookup = raw.prepare("SELECT id FROM Stations WHERE phone_number = ?1");
    sqlite3_stmt *clear = raw.prepare("DELETE FROM AccumStatisticsSum WHERE station_id = ?1");
    sqlite3_stmt *insert = raw.prepare(
        "INSERT INTO AccumStatisticsSum (timedate, P1, P2, P3, num_phases, station_id) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    raw.exec("BEGIN IMMEDIATE");
    const QByteArray phoneText = phone.toUtf8();
    sqlite3_bind_text(lookup, 1, phoneText.constData(), int(phoneText.size()), SQLITE_TRANSIENT);
    // The id is read from this row, so the station must already exist; main inserts it before this
    // is called.
    sqlite3_step(lookup);
    const sqlite3_int64 id = sqlite3_column_int64(lookup, 0);
    sqlite3_bind_int64(clear, 1, id);
    sqlite3_step(clear);
    for (const AccumStatisticsPoint &point : series) {
        sqlite3_bind_int64(insert, 1, point.timedate.toSecsSinceEpoch());
        sqlite3_bind_double(insert, 2, point.values(0));
        sqlite3_bind_double(insert, 3, point.values(1));
        sqlite3_bind_double(insert, 4, point.values(2));
        sqlite3_bind_int(insert, 5, point.numPhases);
        sqlite3_bind_int64(insert, 6, id);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    raw.exec("COMMIT");
}

// Reads the range in time order, with both ends included, then resamples it in memory and converts
// the points. Only the number of points is returned, which main adds to its count.
int rawDailySeries(const QString &path, const QString &phone, const QDateTime &from, const QDateTime &to)
{
    Raw raw(path);
    sqlite3_stmt *select = raw.prepare(
        "SELECT timedate, P1, P2, P3, num_phases FROM AccumStatisticsSum WHERE station_id ="
        " (SELECT id FROM Stations WHERE phone_number = ?1) AND timedate BETWEEN ?2 AND ?3 ORDER BY timedate");
    const QByteArray phoneText = phone.toUtf8();
    sqlite3_bind_text(select, 1, phoneText.constData(), int(phoneText.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(select, 2, from.toSecsSinceEpoch());
    sqlite3_bind_int64(select, 3, to.toSecsSinceEpoch());
    AccumStatisticsSeries series;
    while (sqlite3_step(select) == SQLITE_ROW)
        series.append(AccumStatisticsPoint(QDateTime::fromSecsSinceEpoch(sqlite3_column_int64(select, 0), Qt::UTC),
                                           sqlite3_column_double(select, 1), sqlite3_column_double(select, 2),
                                           sqlite3_column_double(select, 3), quint8(sqlite3_column_int(select, 4))));
    QList<StatisticsPoint> points;
    // The step is one day in milliseconds, while the managed call in main gives the same day as
    // 86400 seconds.
    for (const AccumStatisticsPoint &point : resampleAccumStatistics(from, to, series, 86400000))
        points.append(StatisticsPoint(point.timedate, point.values(0), point.values(1), point.values(2), point.numPhases));
    return int(points.size());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("dravin.sql=false"));
    // Test mode sends QStandardPaths to separate test locations, so it has to be on before
    // anything looks up a path.
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));

    // Each side works on a database of its own, so neither one's writes change the rows or file
    // size the other is timed on.
    ProfilesManager managedProfile(QStringLiteral("managed"));
    ProfilesManager rawProfile(QStringLiteral("raw"));
    ProfileDatabase managed(managedProfile);
    ProfileDatabase rawSchema(rawProfile);  // the same schema for the reference runs
    const QString rawPath = rawSchema.path();

    // 10,000 stations in both files.
    for (const QString &path : {managed.path(), rawPath}) {
        // The connection lives for one pass of the loop and is closed before the next file is
        // opened.
        Raw raw(path);
        sqlite3_stmt *insert = raw.prepare("INSERT INTO Stations (name, phone_number, password) VALUES (?1, ?2, '1')");
        raw.exec("BEGIN IMMEDIATE");
        for (int i = 0; i < kStations; ++i) {
            const QByteArray phone = "+7900" + QByteArray::number(1000000 + i);
            sqlite3_bind_text(insert, 1, phone.constData(), int(phone.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 2, phone.constData(), int(phone.size()), SQLITE_TRANSIENT);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        raw.exec("COMMIT");
    }

    int round = 0;
    QList<QPair<QString, StationStatus>> statuses;
    // Both write figures share this round number: the managed run uses rounds 1 to 5 and the raw
    // run 6 to 10. The phones are built as in the fill above, so each lookup finds its station.
    auto nextStatuses = [&] {
        ++round;
        statuses.clear();
        for (int i = 0; i < kStations; ++i)
            statuses.append({"+7900" + QString::number(1000000 + i), statusFor(i, round)});
    };
    const double managedWrite = bestMs(nextStatuses, [&] { managed.updateStationStatuses(statuses); });
    const double rawWrite = bestMs(nextStatuses, [&] { rawWriteStatuses(rawPath, statuses); });
    // Collects result sizes so that the reads have a visible use, and decides the exit code at the
    // end. It is a running sum over rounds, not a number of stations.
    int count = 0;
    const double managedRead = bestMs([] {}, [&] { count = int(managed.getStations().size()); });
    const double rawRead = bestMs([] {}, [&] { count += int(rawReadStations(rawPath).size()); });

    print("updateStationStatuses of 10000 stations in one call", managedWrite, rawWrite);
    print("getStations of 10000 stations", managedRead, rawRead);

    // A year of hourly readings of one station, then its daily series.
    const QString phone = QStringLiteral("+79001000000");
    // UTC midnight puts day boundaries at exact multiples of 24 readings, with no daylight saving
    // shift during the year.
    const QDateTime start(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC);
    const AccumStatisticsSeries year = yearOfReadings(start);
    // The stores must come before the series figures, which read back what the last round left in
    // each file.
    const double managedStore = bestMs([] {}, [&] { managed.replaceAccumStatistics(phone, year); });
    const double rawStore = bestMs([] {}, [&] { rawStoreReadings(rawPath, phone, year); });
    // Midnight after the last day, one hour past the final reading, so the range takes in the
    // whole year.
    const QDateTime end = start.addDays(365);
    const double managedSeries = bestMs([] {}, [&] { count += int(managed.getAccumStatistics(phone, start, end, 86400).size()); });
    const double rawSeries = bestMs([] {}, [&] { count += rawDailySeries(rawPath, phone, start, end); });

    print("replaceAccumStatistics of 8760 hourly readings", managedStore, rawStore);
    print("getAccumStatistics daily series over a year", managedSeries, rawSeries);
    return count > 0 ? 0 : 1;
}

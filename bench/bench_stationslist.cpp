// Loading a profile's stations into the stations list, against a raw SQLite read of the same
// rows and columns that decodes the same values, at 1,000, 10,000 and 50,000 stations; the
// memory each loaded station takes; and a status refresh of every station queued on the
// simulated modem. Profiles come from the shared generator: every station has a phone, a
// schedule, a status with a sent-SMS counter and its history, and tariffs.
#include "BenchFigures.h"
#include "ProcessMemory.h"
#include "ProfileGenerator.h"

#include "app/Startup.h"

#include "core/RuntimePermissionsManager.h"
#include "profile/PIRUNSettings.h"
#include "profile/ProfileDatabase.h"
#include "profile/ProfilesManager.h"
#include "stations/StationObject.h"
#include "stations/StationsListModel.h"
#include "storage/PIRUNDatabase.h"
#include "storage/PIRUNLogListModel.h"
#include "storage/StationColumns.h"
#include "transport/ModemManager.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace StationColumns;

namespace {

constexpr int kLoadAttempts = 3;

double msecs(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// A row of a raw statement, read as the Qt driver reads it.
struct RawRow
{
    sqlite3_stmt *statement = nullptr;

    QVariant value(int column) const
    {
        switch (sqlite3_column_type(statement, column)) {
        case SQLITE_INTEGER:
            return QVariant(qlonglong(sqlite3_column_int64(statement, column)));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_column_double(statement, column));
        case SQLITE_TEXT:
            return QVariant(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, column)),
                                              sqlite3_column_bytes(statement, column)));
        case SQLITE_BLOB:
            return QVariant(QByteArray(static_cast<const char *>(sqlite3_column_blob(statement, column)),
                                       sqlite3_column_bytes(statement, column)));
        default:
            return QVariant();
        }
    }
};

template <typename OnRow>
void rawSelect(sqlite3 *db, const char *sql, OnRow onRow, qint64 bound = -1)
{
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
        return;
    if (bound >= 0)
        sqlite3_bind_int64(statement, 1, bound);
    RawRow row{statement};
    while (sqlite3_step(statement) == SQLITE_ROW)
        onRow(row);
    sqlite3_finalize(statement);
}

struct RawStations
{
    std::vector<Station> stations;
    QHash<QString, int> sentAtStart;  // phone -> counter at the interval start
    QHash<QString, int> positions;
};

// Everything the list's loading reads, with the sqlite3 C API: the stations decoded into
// records (schedules and tariffs joined by station), their display positions and the
// sent-SMS counters at the interval start.
RawStations rawLoad(const QString &path, qint64 intervalStart)
{
    RawStations result;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return result;
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    QHash<qint64, QList<SchedulePoint>> schedules;
    rawSelect(db, "SELECT station_id, time, type, action FROM Schedules ORDER BY station_id, time ASC",
              [&](const RawRow &row) {
                  schedules[row.value(0).toLongLong()].append(SchedulePoint(
                      scheduleTypeFromText(row.value(2).toString()), row.value(1).toInt(),
                      scheduleActionFromJson(row.value(3))));
              });
    QHash<qint64, Station::Tarifficator> tarifficators;
    rawSelect(db, "SELECT station_id, enabled, sum, tariffs FROM StationsTarifficators", [&](const RawRow &row) {
        tarifficators.insert(row.value(0).toLongLong(),
                             Station::Tarifficator(row.value(1).toBool(), row.value(2).toDouble(),
                                                   tariffsFromJson(row.value(3))));
    });
    rawSelect(db, kSelectStationsText, [&](const RawRow &row) {
        const qint64 id = row.value(0).toLongLong();
        const QList<SchedulePoint> points = schedules.value(id);
        std::optional<QList<SchedulePoint>> schedule;
        if (row.value(12).toBool() || !points.isEmpty())
            schedule = points;
        result.stations.push_back(stationFromRow(row, schedule, tarifficators.value(id)));
    });
    rawSelect(db,
              "SELECT Stations.phone_number, StationsSortOrder.station_index FROM StationsSortOrder"
              " JOIN Stations ON Stations.id = StationsSortOrder.station_id ORDER BY StationsSortOrder.id",
              [&](const RawRow &row) {
                  const QString phone = row.value(0).toString();
                  if (!result.positions.contains(phone))
                      result.positions.insert(phone, row.value(1).toInt());
              });
    rawSelect(db,
              "SELECT s.phone_number, (SELECT m.counter FROM StationsSentMessages m WHERE m.station_id = s.id"
              " AND m.timedate >= ?1 AND m.counter <= s.message_counter ORDER BY m.timedate ASC LIMIT 1)"
              " FROM Stations s WHERE s.message_counter > 0",
              [&](const RawRow &row) { result.sentAtStart.insert(row.value(0).toString(), row.value(1).toInt()); },
              intervalStart);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return result;
}

struct Result
{
    double loadMs = 0;
    double rawMs = 0;
    double kibPerStation = 0;
    double refreshMs = 0;
    bool sameResults = false;
};

// Both sides found the same stations with the same schedules and sent-SMS counts.
bool sameResults(const StationsListModel &list, const RawStations &raw)
{
    if (list.stationObjects().size() != raw.stations.size())
        return false;
    QHash<QString, const Station *> byPhone;
    for (const Station &station : raw.stations)
        byPhone.insert(station.phone, &station);
    for (const auto &object : list.stationObjects()) {
        const Station *record = byPhone.value(object->phone());
        if (!record || object->station().schedule != record->schedule
            || object->station().tarifficator != record->tarifficator)
            return false;
        const int counter = record->status.messageCounter.value_or(0);
        if (object->sentMessagesByInterval() != counter - (counter > 0 ? raw.sentAtStart.value(record->phone) : 0))
            return false;
    }
    return true;
}

Result run(const QString &profile, int count, bool refresh)
{
    Result result;
    RuntimePermissionsManager permissions;
    ProfilesManager profiles(profile, nullptr);
    ProfileDatabase database(profiles);
    PIRUNSettings settings(profiles, nullptr);
    settings.setLoraEnabled(false);
    if (!TestSupport::ProfileGenerator::fill(database, count)) {
        std::fprintf(stderr, "could not generate %d stations\n", count);
        return result;
    }
    PIRUNLogListModel logModel(database, nullptr);
    ModemManager modemManager(&permissions, &settings, true, nullptr);

    const QString path = profiles.currentProfileDir().filePath(ProfilesManager::databaseFileName());
    const qint64 intervalStart = StationObject::sentMessagesIntervalStartTime(&settings).toSecsSinceEpoch();
    QElapsedTimer timer;
    RawStations raw;
    // Each side's best of a few loads, every one started from a trimmed heap: a single load swings
    // with whatever else the machine does and with what earlier loads left to the allocator.
    for (int attempt = 0; attempt < kLoadAttempts; ++attempt) {
        malloc_trim(0);
        timer.restart();
        raw = rawLoad(path, intervalStart);
        result.rawMs = attempt == 0 ? msecs(timer) : std::min(result.rawMs, msecs(timer));
    }
    for (int attempt = 1; attempt < kLoadAttempts; ++attempt) {
        malloc_trim(0);
        timer.restart();
        StationsListModel list(permissions, database, settings, modemManager, logModel, profiles);
        const double loadMs = msecs(timer);
        result.loadMs = attempt == 1 ? loadMs : std::min(result.loadMs, loadMs);
    }

    malloc_trim(0);
    const double before = processMemoryKiB();
    timer.restart();
    StationsListModel list(permissions, database, settings, modemManager, logModel, profiles);
    result.loadMs = std::min(result.loadMs, msecs(timer));
    // What the loaded stations keep, not the load's freed temporaries the allocator still holds.
    malloc_trim(0);
    result.kibPerStation = double(processMemoryKiB() - before) / count;
    result.sameResults = sameResults(list, raw);

    if (refresh) {
        QStringList phones;
        for (const auto &station : list.stationObjects())
            phones.append(station->phone());
        timer.restart();
        list.refreshStations(phones, StationsListModel::RefreshStatus);
        result.refreshMs = msecs(timer);
    }
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    // As the program starts: its time zone read once, SQL tracing off.
    Startup::pinTimeZone();
    QGuiApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("dravin.sql=false"));
    // Keep the program's own chatter out of the figures.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});

    // For profiling: one size only, its own figures.
    if (const int only = qEnvironmentVariableIntValue("DRAVIN_BENCH_STATIONS"); only > 0) {
        const Result one = run(QStringLiteral("benchonly"), only, true);
        std::printf("%d stations: load %.1f ms, raw %.1f ms, %.2f KiB per station, refresh %.1f ms%s\n", only,
                    one.loadMs, one.rawMs, one.kibPerStation, one.refreshMs, one.sameResults ? "" : ", DIFFER");
        return 0;
    }
    const Result small = run(QStringLiteral("bench1000"), 1000, true);
    const Result large = run(QStringLiteral("bench10000"), 10000, true);
    const Result huge = run(QStringLiteral("bench50000"), 50000, false);

    for (const Result *result : {&small, &large, &huge})
        if (!result->sameResults)
            std::printf("stations list load: the list and the raw read DIFFER\n");

    printTargetFigure("stations list load, 10000 stations", large.loadMs, "ms", large.loadMs / large.rawMs,
                      "raw SQLite read decoding the same values", 3.0);
    printTargetFigure("stations list load growth, 1000 -> 10000 stations", large.loadMs, "ms",
                      large.loadMs / small.loadMs, "1000 stations", 12.0);
    printTargetFigure("stations list load growth, 10000 -> 50000 stations", huge.loadMs, "ms",
                      huge.loadMs / large.loadMs, "10000 stations", 12.0 * 5.0 / 10.0);
    printTargetFigure("stations list memory, 10000 stations", large.kibPerStation, "KiB per station",
                      large.kibPerStation / 8.0, "8 KiB per station", 1.0);
    printTargetFigure("refresh of all stations queued, 1000 -> 10000 stations", large.refreshMs, "ms",
                      large.refreshMs / small.refreshMs, "1000 stations", 12.0);
    return 0;
}

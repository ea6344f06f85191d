// Writes of single stations in a 50,000-station profile whose child tables are full (schedules,
// display order, tariffs, sent-SMS counters, map lamps and lines, a year of hourly readings for
// some stations):
// - removing 100 stations one after another as the station page's delete does (through the
//   stations list), with the longest pause one removal makes;
// - storing 5,000 new stations through PIRUNDatabase::addStations, beside the same rows inserted
//   into a copy of the same file by a bare SQLite transaction;
// - opening the file the first time after the indexes by station came (they are built then) and
//   every time after.
#include "BenchFigures.h"
#include "ImportReference.h"
#include "StationFixture.h"

#include "stations/StationsListModel.h"
#include "storage/PIRUNDatabase.h"
#include "storage/TakenAddresses.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>

namespace {

constexpr int kStations = 50000;
constexpr int kMeasured = 100;      // stations with a year of hourly readings: every 500th
constexpr int kHours = 8760;
constexpr int kWithLamps = 10;      // every 10th station has lamps on the map
constexpr int kLampsPerStation = 5;  // joined by lines in a row
constexpr int kRemoved = 100;       // every 250th station: half of them have readings
constexpr int kAdded = 5000;
constexpr int kRounds = 3;

const QDateTime kStart(QDate(2023, 1, 1), QTime(0, 0), Qt::UTC);

QString phoneOf(int station)
{
    return QStringLiteral("+7900%1").arg(station, 7, 10, QLatin1Char('0'));
}

using ImportReference::exec;

// A prepared statement stepped once per row of bound integers and texts.
class Insert
{
public:
    Insert(sqlite3 *db, const char *sql) { sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr); }
    ~Insert() { sqlite3_finalize(m_statement); }
    void row(std::initializer_list<QVariant> values)
    {
        int index = 0;
        for (const QVariant &value : values)
            ImportReference::bindValue(m_statement, ++index, value);
        sqlite3_step(m_statement);
        sqlite3_reset(m_statement);
    }

private:
    sqlite3_stmt *m_statement = nullptr;
};

// The profile's rows, through the SQLite C API; station i has the row id i + 1. In many
// transactions: the system log's writer gets its turns between them.
void seed(const QString &path)
{
    sqlite3 *db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    sqlite3_busy_timeout(db, 10000);
    const auto commitAndBegin = [db] {
        exec(db, "COMMIT");
        exec(db, "BEGIN");
    };
    exec(db, "BEGIN");
    {
        Insert station(db, "INSERT INTO Stations (id, name, phone_number, password, message_counter)"
                           " VALUES (?1, ?2, ?3, '1', 5)");
        Insert schedule(db, "INSERT INTO Schedules (station_id, time, type, action) VALUES (?1, ?2, ?3, '[1,1]')");
        Insert order(db, "INSERT INTO StationsSortOrder (station_id, station_index) VALUES (?1, ?2)");
        Insert tariffs(db, "INSERT INTO StationsTarifficators (station_id, enabled, sum, tariffs)"
                           " VALUES (?1, 1, 100, '[1,2,3,4]')");
        Insert sent(db, "INSERT INTO StationsSentMessages (station_id, timedate, counter) VALUES (?1, ?2, ?3)");
        Insert lamp(db, "INSERT INTO MapLamps (id, uid, type, station_id, latitude, longitude, color, power, annotation)"
                        " VALUES (?1, ?2, 1, ?3, ?4, ?5, '#ffcc00', 100, '')");
        Insert line(db, "INSERT INTO MapLines (station_id, from_id, to_id) VALUES (?1, ?2, ?3)");
        qint64 lampId = 0;
        for (int i = 0; i < kStations; ++i) {
            const qint64 id = i + 1;
            if (id % 5000 == 0)
                commitAndBegin();
            station.row({id, QStringLiteral("Шкаф %1").arg(i + 1), phoneOf(i)});
            for (int point = 0; point < 4; ++point)
                schedule.row({id, point * 21600, point % 2 ? QStringLiteral("sunset") : QStringLiteral("sunrise")});
            order.row({id, i});
            tariffs.row({id});
            for (int day = 0; day < 3; ++day)
                sent.row({id, kStart.toSecsSinceEpoch() + day * 86400, 5 + day});
            if (i % kWithLamps != 0)
                continue;
            for (int n = 0; n < kLampsPerStation; ++n) {
                ++lampId;
                lamp.row({lampId, QStringLiteral("{%1}").arg(lampId, 36, 10, QLatin1Char('0')), id,
                          55.0 + i * 1e-5, 37.0 + n * 1e-4});
                if (n > 0)
                    line.row({id, lampId - 1, lampId});
            }
        }
        Insert reading(db, "INSERT INTO AccumStatisticsSum (timedate, P1, P2, P3, num_phases, station_id)"
                           " VALUES (?1, ?2, ?3, ?4, 3, ?5)");
        for (int measured = 0; measured < kMeasured; ++measured) {
            const qint64 id = measured * (kStations / kMeasured) + 1;
            for (int hour = 0; hour < kHours; ++hour)
                reading.row({kStart.toSecsSinceEpoch() + qint64(hour) * 3600, 1000.0 * hour, 500.0 * hour,
                             250.0 * hour, id});
            commitAndBegin();
        }
    }
    exec(db, "COMMIT");
    sqlite3_close(db);
}

// The file as a build without the indexes by station left it.
void dropStationIndexes(const QString &path)
{
    sqlite3 *db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    for (const char *name : {"Schedules_station_index", "Statistics_station_index", "StationsSortOrder_station_index",
                             "StationsTarifficators_station_index", "MapLamps_station_index", "MapLines_station_index",
                             "MapLines_from_index", "MapLines_to_index"})
        exec(db, QByteArray("DROP INDEX IF EXISTS ").append(name).constData());
    sqlite3_close(db);
}

QString databaseIn(const QString &folder)
{
    QDir().mkpath(folder);
    return QDir(folder).filePath(PIRUNDatabase::fileName());
}

void removalFigures(StationFixture &fixture)
{
    StationsListModel list(fixture.permissions, fixture.database, fixture.settings, fixture.modemManager,
                           fixture.logModel, fixture.profiles, nullptr);
    std::vector<double> pauses;
    std::vector<double> withReadings;
    std::vector<double> without;
    int removed = 0;
    for (int n = 0; n < kRemoved; ++n) {
        const int station = n * (kStations / kMeasured / 2);
        QElapsedTimer timer;
        timer.start();
        removed += list.removeStationByPhone(phoneOf(station));
        QCoreApplication::processEvents();  // what the removal queued runs in the same pause
        pauses.push_back(timer.nsecsElapsed() / 1e6);
        (station % (kStations / kMeasured) == 0 ? withReadings : without).push_back(pauses.back());
    }
    const double longest = *std::max_element(pauses.begin(), pauses.end());
    std::printf("removal of %d stations from %d one after another: %d removed, %d listed after; median %.1f ms"
                " with a year of readings, %.1f ms without\n",
                kRemoved, kStations, removed, list.rowCount(), median(withReadings), median(without));
    printTargetFigure("removal of a station from 50000 (some with a year of readings), longest pause", longest, "ms",
                      longest / 100, "the 100 ms budget", 1);
}

QList<Station> newStations()
{
    QList<Station> stations;
    for (int i = 0; i < kAdded; ++i) {
        Station station;
        station.name = QStringLiteral("Новый шкаф %1").arg(i + 1);
        station.phone = QStringLiteral("+7901%1").arg(i, 7, 10, QLatin1Char('0'));
        station.password = QStringLiteral("12345678");
        stations.append(station);
    }
    return stations;
}

// Each round on fresh copies of the profile's file: the program's storage, then the reference.
void insertionFigures(const QString &profilePath, const QString &work)
{
    const QList<Station> stations = newStations();
    std::vector<double> stored;
    std::vector<double> reference;
    int written = 0;
    for (int round = 0; round < kRounds; ++round) {
        const QString folder = work + QStringLiteral("/storage%1").arg(round);
        ImportReference::copyDatabase(profilePath, databaseIn(folder));
        {
            PIRUNDatabase database(folder);
            TakenAddresses taken = database.takenAddresses();  // the import gathers them beforehand
            QElapsedTimer timer;
            timer.start();
            const std::optional<QList<bool>> result = database.addStations(stations, &taken);
            stored.push_back(timer.nsecsElapsed() / 1e6);
            written = result ? int(std::count(result->begin(), result->end(), true)) : 0;
        }
        const QString copy = databaseIn(work + QStringLiteral("/reference%1").arg(round));
        ImportReference::copyDatabase(profilePath, copy);
        reference.push_back(ImportReference::insertStations(copy, stations));
    }
    const double storedMs = median(stored);
    const double referenceMs = median(reference);
    std::printf("storing %d new stations into %d: %d stored, reference %.1f ms\n", kAdded, kStations, written,
                referenceMs);
    printTargetFigure("addStations of 5000 new stations into 50000", storedMs, "ms", storedMs / referenceMs,
                      "the same rows inserted by one bare SQLite transaction", 2);
}

// Opening a file of the current schema builds the indexes it lacks, once.
void openingFigures(const QString &profilePath, const QString &work)
{
    const QString folder = work + QStringLiteral("/opening");
    const QString path = databaseIn(folder);
    ImportReference::copyDatabase(profilePath, path);
    dropStationIndexes(path);
    QElapsedTimer timer;
    timer.start();
    { PIRUNDatabase first(folder); }
    const double firstMs = timer.nsecsElapsed() / 1e6;
    std::vector<double> again;
    for (int round = 0; round < kRounds; ++round) {
        timer.start();
        { PIRUNDatabase opened(folder); }
        again.push_back(timer.nsecsElapsed() / 1e6);
    }
    const double againMs = median(again);
    printTargetFigure("first opening of the 50000-station file without the indexes by station", firstMs, "ms",
                      firstMs / 2000, "the 2 s budget", 1);
    printTargetFigure("opening of the 50000-station file with them", againMs, "ms", againMs / 50, "the 50 ms budget",
                      1);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("dravin.sql=false\ndefault.debug=false"));
    StationFixture fixture;
    seed(fixture.database.path());
    QTemporaryDir work;
    const QString profileCopy = databaseIn(work.filePath(QStringLiteral("profile")));
    ImportReference::copyDatabase(fixture.database.path(), profileCopy);

    insertionFigures(profileCopy, work.path());
    openingFigures(profileCopy, work.path());
    removalFigures(fixture);
    return 0;
}

// Writes of single stations in a 50,000-station profile whose child tables are full (schedules,
// display order, tariffs, sent-SMS counters, station markers, lamps, poles and lines on the map, a
// year of hourly readings for some stations):
// - removing 100 stations one after another as the stations page's "Удалить" does, in the
//   program's own window (the map, mass operations and stations pages opened once): the longest
//   pause of the event loop each removal makes, beside sqlite3 deleting the same stations from a
//   copy of the same file; and the pause of a station given a new place, for the record;
// - storing 5,000 new stations through PIRUNDatabase::addStations, beside the same rows inserted
//   into a copy of the same file by a bare SQLite transaction;
// - opening the file the first time after the indexes by station came (they are built then) and
//   every time after.
#include "BenchFigures.h"
#include "BenchProcess.h"
#include "ImportReference.h"
#include "ProgramWindow.h"

#include "map/MapLampsListModel.h"
#include "map/MapLinesListModel.h"
#include "profile/ProfileDatabase.h"
#include "profile/ProfilesManager.h"
#include "stations/StationObject.h"
#include "stations/StationsListModel.h"
#include "storage/PIRUNDatabase.h"
#include "storage/TakenAddresses.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLocale>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUuid>

#include <sqlite3.h>

#include <cstdio>
#include <set>

namespace {

constexpr int kStations = 50000;
constexpr int kHours = 8760;
constexpr int kWithLamps = 10;      // every 10th station has lamps and poles on the map
constexpr int kLampsPerStation = 4;  // joined by lines in a row, the first to the station's marker
constexpr int kRemoved = 100;       // half of them with a year of readings, half with lamps
constexpr int kAdded = 5000;
constexpr int kRounds = 3;
constexpr int kSettleMs = 400;      // what a removal sets off later (the map's 100 ms wait) counts

const QDateTime kStart(QDate(2023, 1, 1), QTime(0, 0), Qt::UTC);

QString phoneOf(int station)
{
    return QStringLiteral("+7900%1").arg(station, 7, 10, QLatin1Char('0'));
}

// The n-th station removed: about every 250th, in pairs with and without lamps (every 10th
// station has them); the even ones have a year of readings.
int removedStation(int n)
{
    return n * (kStations / kRemoved) + ((n / 2) % 2 ? 5 : 0);
}

bool removedWithReadings(int n)
{
    return n % 2 == 0;
}

// The stations with a year of hourly readings: the removed ones of even n, and as many that stay.
std::set<int> stationsWithReadings()
{
    std::set<int> stations;
    for (int n = 0; n < kRemoved; ++n)
        stations.insert(removedWithReadings(n) ? removedStation(n) : removedStation(n) + 2);
    return stations;
}

// Station i's place: a grid over a city.
QPair<double, double> placeOf(int station)
{
    return {55 + (station % 1000) * 0.001, 37 + (station / 1000) * 0.001};
}

QString number(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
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

// The profile's rows, through the SQLite C API; station i has the row id i + 1 and a place, and
// its marker on the map as the program writes one. In many transactions: the system log's
// writer gets its turns between them.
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
        Insert station(db, "INSERT INTO Stations (id, name, phone_number, password, message_counter, coordinates)"
                           " VALUES (?1, ?2, ?3, '1', 5, ?4)");
        Insert schedule(db, "INSERT INTO Schedules (station_id, time, type, action) VALUES (?1, ?2, ?3, '[1,1]')");
        Insert order(db, "INSERT INTO StationsSortOrder (station_id, station_index) VALUES (?1, ?2)");
        Insert tariffs(db, "INSERT INTO StationsTarifficators (station_id, enabled, sum, tariffs)"
                           " VALUES (?1, 1, 100, '[1,2,3,4]')");
        Insert sent(db, "INSERT INTO StationsSentMessages (station_id, timedate, counter) VALUES (?1, ?2, ?3)");
        Insert lamp(db, "INSERT INTO MapLamps (id, uid, type, station_id, latitude, longitude, color, power, annotation)"
                        " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, '')");
        Insert line(db, "INSERT INTO MapLines (station_id, from_id, to_id) VALUES (?1, ?2, ?3)");
        qint64 lampId = 0;
        for (int i = 0; i < kStations; ++i) {
            const qint64 id = i + 1;
            if (id % 5000 == 0)
                commitAndBegin();
            const auto [latitude, longitude] = placeOf(i);
            station.row({id, QStringLiteral("Шкаф %1").arg(i + 1), phoneOf(i),
                         QStringLiteral("%1;%2").arg(number(latitude), number(longitude))});
            for (int point = 0; point < 4; ++point)
                schedule.row({id, point * 21600, point % 2 ? QStringLiteral("sunset") : QStringLiteral("sunrise")});
            order.row({id, i});
            tariffs.row({id});
            for (int day = 0; day < 3; ++day)
                sent.row({id, kStart.toSecsSinceEpoch() + day * 86400, 5 + day});
            const qint64 marker = ++lampId;
            lamp.row({marker, QUuid::createUuid().toString(), 2, id, latitude, longitude, QStringLiteral("#000000"), 0});
            if (i % kWithLamps != 0)
                continue;
            for (int n = 1; n <= kLampsPerStation; ++n) {
                ++lampId;
                lamp.row({lampId, QUuid::createUuid().toString(), n % 2, id, latitude + n * 1e-4, longitude,
                          QStringLiteral("#ffcc00"), n % 2 ? 0 : 100});
                line.row({id, lampId - 1, lampId});
            }
        }
        Insert reading(db, "INSERT INTO AccumStatisticsSum (timedate, P1, P2, P3, num_phases, station_id)"
                           " VALUES (?1, ?2, ?3, ?4, 3, ?5)");
        for (int measured : stationsWithReadings()) {
            for (int hour = 0; hour < kHours; ++hour)
                reading.row({kStart.toSecsSinceEpoch() + qint64(hour) * 3600, 1000.0 * hour, 500.0 * hour,
                             250.0 * hour, measured + 1});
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

// sqlite3 deleting the stations, one statement each, from a copy of the file as the program has
// it: foreign keys on, the program's journal and sync settings. Milliseconds per station.
std::vector<double> bareDeletes(const QString &path, const std::vector<int> &stations)
{
    sqlite3 *db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    sqlite3_busy_timeout(db, 10000);
    exec(db, "PRAGMA journal_mode = WAL");
    exec(db, "PRAGMA foreign_keys = ON");
    exec(db, "SELECT count(*) FROM sqlite_master");  // the schema read, as an open connection has it
    sqlite3_stmt *remove = nullptr;
    sqlite3_prepare_v2(db, "DELETE FROM Stations WHERE phone_number = ?1", -1, &remove, nullptr);
    std::vector<double> times;
    for (int station : stations) {
        QElapsedTimer timer;
        timer.start();
        ImportReference::bindValue(remove, 1, phoneOf(station));
        if (sqlite3_step(remove) != SQLITE_DONE || sqlite3_changes(db) != 1)
            std::fprintf(stderr, "reference deletion failed: %s\n", sqlite3_errmsg(db));
        sqlite3_reset(remove);
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    sqlite3_finalize(remove);
    sqlite3_close(db);
    return times;
}

// Rows of the model whose role holds one of the phones.
int rowsOf(const QAbstractItemModel &model, int role, const QSet<QString> &phones)
{
    int rows = 0;
    for (int row = 0; row < model.rowCount(); ++row)
        rows += phones.contains(model.index(row, 0).data(role).toString());
    return rows;
}

// A model the window's pages see by name.
template<typename Model>
const Model *contextObject(ProgramWindow &window, const char *name)
{
    const auto *model = qobject_cast<const Model *>(
        window.manager().engine().rootContext()->contextProperty(QString::fromLatin1(name)).value<QObject *>());
    if (!model) {
        std::fprintf(stderr, "no %s in the window\n", name);
        std::exit(1);
    }
    return model;
}

// Stations given new places, as the coordinates page does: the longest pause each makes until its
// change is stored (once a second) and the map has followed it. Told, with no target.
void movingFigures(StationsListModel &list)
{
    std::vector<double> pauses;
    for (int n = 0; n < 20; ++n) {
        StationObject *station = list.getStationObject(phoneOf(removedStation(n) + 1));
        pauses.push_back(longestPauseUntil(
            [&] {
                station->setCoordinates(QVariantList{55.5 + n * 0.01, 37.5});
                return true;
            },
            nullptr, 1500));
    }
    std::printf("a station of 50000 given a new place with the window: longest pause median %.1f ms, longest %.1f ms\n",
                median(pauses), *std::max_element(pauses.begin(), pauses.end()));
    std::fflush(stdout);
}

// The stations removed through the stations list, as the stations page's "Удалить" does, with the
// map, the mass operations and the stations pages opened before.
void removalFigures(const QString &profile, const QString &databasePath)
{
    ProgramWindow window(profile);
    StationsListModel &list = window.manager().stationsList();
    window.openThePages();
    const auto &lamps = *contextObject<MapLampsListModel>(window, "mapLampsListModel");
    const auto &lines = *contextObject<MapLinesListModel>(window, "mapLinesListModel");
    const int linesBefore = lines.rowCount();

    // The reference deletes from a copy of the file as the window has it now.
    const QString copy = ImportReference::referenceCopy(databasePath);
    window.tickOnceAndStop();

    std::printf("removing %d stations one after another\n", kRemoved);
    std::fflush(stdout);
    std::vector<int> removed;
    std::vector<double> withReadings;
    std::vector<double> without;
    QSet<QString> gone;
    for (int n = 0; n < kRemoved; ++n) {
        const int station = removedStation(n);
        removed.push_back(station);
        bool started = false;
        const double pause = longestPauseUntil(
            [&] {
                if (!started && list.removeStationByPhone(phoneOf(station)))
                    gone.insert(phoneOf(station));
                started = true;
                return true;
            },
            nullptr, kSettleMs);
        (removedWithReadings(n) ? withReadings : without).push_back(pause);
    }
    movingFigures(list);
    const std::vector<double> reference = bareDeletes(copy, removed);
    QFile::remove(copy);
    std::vector<double> referenceWithReadings;
    std::vector<double> referenceWithout;
    for (int n = 0; n < kRemoved; ++n)
        (removedWithReadings(n) ? referenceWithReadings : referenceWithout).push_back(reference[size_t(n)]);

    const bool goneEverywhere = gone.size() == kRemoved && list.rowCount() == kStations - kRemoved
        && rowsOf(lamps, MapLampsListModel::StationPhoneRole, gone) == 0
        && rowsOf(lines, MapLinesListModel::StationPhoneRole, gone) == 0;
    std::printf("removal of %d stations from %d with the window: %d removed, %d listed after, %d of %d lines left;"
                " removed stations gone from the list and the map: %s\n",
                kRemoved, kStations, int(gone.size()), list.rowCount(), lines.rowCount(), linesBefore,
                goneEverywhere ? "yes" : "NO");
    std::printf("longest pauses with a year of readings: median %.1f ms, longest %.1f ms (sqlite3 median %.1f ms);"
                " without: median %.1f ms, longest %.1f ms (sqlite3 median %.1f ms)\n",
                median(withReadings), *std::max_element(withReadings.begin(), withReadings.end()),
                median(referenceWithReadings), median(without), *std::max_element(without.begin(), without.end()),
                median(referenceWithout));
    const double withoutP90 = percentile(without, 90);
    printTargetFigure("removal of a station without readings from 50000 with the map page opened,"
                      " 90th percentile of its longest pause",
                      withoutP90, "ms", withoutP90 / 100, "the 100 ms budget", 1);
    const double withP90 = percentile(withReadings, 90);
    const double referenceP90 = percentile(referenceWithReadings, 90);
    printTargetFigure("removal of a station with a year of readings from 50000 with the map page opened,"
                      " 90th percentile of its longest pause",
                      withP90, "ms", withP90 / referenceP90,
                      "the 90th percentile of sqlite3 deleting the same stations from a copy of the file", 1.5);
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
    QTemporaryDir home;
    prepareForTheWindow(home);
    QGuiApplication app(argc, argv);
    quietLikeTheWindow();

    const QString profile = QStringLiteral("removal");
    QString path;
    {
        ProfilesManager profiles(profile, nullptr);
        ProfileDatabase database(profiles);
        path = database.path();
    }
    seed(path);
    QTemporaryDir work;
    const QString profileCopy = databaseIn(work.filePath(QStringLiteral("profile")));
    ImportReference::copyDatabase(path, profileCopy);

    // For profiling the removals alone: DRAVIN_BENCH_ONLY=removal.
    if (qEnvironmentVariable("DRAVIN_BENCH_ONLY") != QLatin1String("removal")) {
        insertionFigures(profileCopy, work.path());
        openingFigures(profileCopy, work.path());
    }
    removalFigures(profile, path);
    return 0;
}

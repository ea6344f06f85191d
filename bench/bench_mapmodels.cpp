// The map models over a profile of N located stations, each with a lamp, a stored marker and a
// line from the lamp to the marker: building both models, and one marker pass after every
// station was moved (N marker writes, each reaching the lines model), for N = 1,000 and 10,000.
// The pass is held to the same N marker moves written straight to the file with sqlite3 in one
// transaction, as the pass writes them. Wall-clock figures follow the disk's load; the processor
// time beside them shows the work itself. The sizes are built and moved in turn for a few rounds,
// and each figure is the median of its rounds.
#include "BenchFigures.h"

#include "map/MapLampsListModel.h"
#include "map/MapLinesListModel.h"
#include "profile/ProfilesManager.h"
#include "profile/ProfileDatabase.h"
#include "storage/PIRUNDatabase.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QUuid>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

Station::Coordinates placeOf(int i, double shift)
{
    return {55.0 + i * 1e-4 + shift, 37.0 + i * 1e-4};
}

bool exec(sqlite3 *db, const char *sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Fills the (schema-only) database with sqlite3 in one transaction.
bool fillProfile(const QString &path, int count)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK)
        return false;
    bool ok = exec(db, "BEGIN");
    sqlite3_stmt *station = nullptr;
    sqlite3_stmt *lamp = nullptr;
    sqlite3_stmt *line = nullptr;
    ok = ok
        && sqlite3_prepare_v2(db, "INSERT INTO Stations (id, name, phone_number, password, coordinates) VALUES (?, ?, ?, '1', ?)",
                              -1, &station, nullptr) == SQLITE_OK
        && sqlite3_prepare_v2(db, "INSERT INTO MapLamps (id, uid, type, station_id, latitude, longitude, color, power,"
                                  " annotation) VALUES (?, ?, ?, ?, ?, ?, ?, 100, '')",
                              -1, &lamp, nullptr) == SQLITE_OK
        && sqlite3_prepare_v2(db, "INSERT INTO MapLines (station_id, from_id, to_id) VALUES (?, ?, ?)", -1, &line,
                              nullptr) == SQLITE_OK;
    for (int i = 0; ok && i < count; ++i) {
        const Station::Coordinates place = placeOf(i, 0);
        const QByteArray name = QStringLiteral("Станция %1").arg(i).toUtf8();
        const QByteArray phone = QStringLiteral("+7900%1").arg(i, 7, 10, QLatin1Char('0')).toUtf8();
        const QByteArray coordinates = QStringLiteral("%1;%2").arg(place.first, 0, 'g', 17).arg(place.second, 0, 'g', 17).toUtf8();
        sqlite3_bind_int(station, 1, i + 1);
        sqlite3_bind_text(station, 2, name.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(station, 3, phone.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(station, 4, coordinates.constData(), -1, SQLITE_TRANSIENT);
        ok = sqlite3_step(station) == SQLITE_DONE && sqlite3_reset(station) == SQLITE_OK;
        // A lamp beside the station (id 2i+1) and the station's marker (id 2i+2).
        for (int kind : {MapLamp::Lamp, MapLamp::StationMarker}) {
            const QByteArray uid = QUuid::createUuid().toString().toUtf8();
            const bool marker = kind == MapLamp::StationMarker;
            sqlite3_bind_int(lamp, 1, 2 * i + (marker ? 2 : 1));
            sqlite3_bind_text(lamp, 2, uid.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(lamp, 3, kind);
            sqlite3_bind_int(lamp, 4, i + 1);
            sqlite3_bind_double(lamp, 5, place.first + (marker ? 0 : 1e-5));
            sqlite3_bind_double(lamp, 6, place.second);
            sqlite3_bind_text(lamp, 7, marker ? "#000000" : "#ff8000", -1, SQLITE_STATIC);
            ok = ok && sqlite3_step(lamp) == SQLITE_DONE && sqlite3_reset(lamp) == SQLITE_OK;
        }
        sqlite3_bind_int(line, 1, i + 1);
        sqlite3_bind_int(line, 2, 2 * i + 1);
        sqlite3_bind_int(line, 3, 2 * i + 2);
        ok = ok && sqlite3_step(line) == SQLITE_DONE && sqlite3_reset(line) == SQLITE_OK;
    }
    sqlite3_finalize(station);
    sqlite3_finalize(lamp);
    sqlite3_finalize(line);
    ok = ok && exec(db, "COMMIT");
    sqlite3_close(db);
    return ok;
}

// Wall-clock and processor time of one step.
struct Timing
{
    double wallMs = 0;
    double cpuMs = 0;
};

class Stopwatch
{
public:
    Stopwatch() { m_wall.start(); }
    Timing elapsed() const
    {
        return {m_wall.nsecsElapsed() / 1e6, double(std::clock() - m_cpu) * 1000.0 / CLOCKS_PER_SEC};
    }

private:
    QElapsedTimer m_wall;
    std::clock_t m_cpu = std::clock();
};

constexpr int kRounds = 5;

// A profile of one size, filled once.
struct Profile
{
    Profile(const QString &name, int count)
        : count(count)
        , profiles(name)
        , database(profiles)
    {
        if (!fillProfile(database.path(), count)) {
            std::fprintf(stderr, "could not build the profile of %d stations\n", count);
            std::exit(1);
        }
    }

    const int count;
    ProfilesManager profiles;
    ProfileDatabase database;
};

struct Round
{
    Timing construct;
    Timing pass;
    Timing storageOnly;  // as many moves of markers written straight to the file, one transaction
};

// Every station half a degree further north.
void moveStations(PIRUNDatabase &database)
{
    QList<QPair<QString, Station>> moved;
    for (const Station &station : database.getStations()) {
        Station record = station;
        record.coordinates = Station::Coordinates(record.coordinates->first + 0.5, record.coordinates->second);
        moved.append({station.phone, record});
    }
    database.updateStations(moved);
}

// The N marker moves of a pass, half a degree further, written straight to the file with sqlite3
// in one transaction.
Timing storageOnlyMoves(Profile &profile)
{
    std::vector<MapLamp> markers = profile.database.getMapLamps();
    markers.erase(std::remove_if(markers.begin(), markers.end(),
                                 [](const MapLamp &lamp) { return lamp.type != MapLamp::StationMarker; }),
                  markers.end());
    const Stopwatch storageOnly;
    sqlite3 *db = nullptr;
    bool ok = sqlite3_open(QFile::encodeName(profile.database.path()).constData(), &db) == SQLITE_OK
        && exec(db, "BEGIN IMMEDIATE");
    sqlite3_stmt *update = nullptr;
    ok = ok
        && sqlite3_prepare_v2(db, "UPDATE MapLamps SET latitude = ?, longitude = ? WHERE uid == ?", -1, &update,
                              nullptr) == SQLITE_OK;
    for (const MapLamp &marker : markers) {
        const QByteArray uid = marker.uid.toString(QUuid::WithBraces).toUtf8();
        sqlite3_bind_double(update, 1, marker.coordinate.latitude() + 0.5);
        sqlite3_bind_double(update, 2, marker.coordinate.longitude());
        sqlite3_bind_text(update, 3, uid.constData(), -1, SQLITE_TRANSIENT);
        ok = ok && sqlite3_step(update) == SQLITE_DONE && sqlite3_reset(update) == SQLITE_OK;
    }
    sqlite3_finalize(update);
    ok = ok && exec(db, "COMMIT");
    sqlite3_close(db);
    const Timing elapsed = storageOnly.elapsed();
    if (!ok) {
        std::fprintf(stderr, "the reference could not write the markers\n");
        std::exit(1);
    }
    return elapsed;
}

// Builds both models, moves every station and times the marker pass that follows, then the same
// moves straight to the file; last the stations follow their markers there, so that the next
// round's models find every marker in place. `passShift` is how far the stations are from their
// first places at the pass.
Round runRound(Profile &profile, double passShift)
{
    Round round;
    PIRUNDatabase &database = profile.database;
    const Stopwatch construction;
    MapLampsListModel lamps(database);
    MapLinesListModel lines(database);
    round.construct = construction.elapsed();

    moveStations(database);
    // The pass the settled station signals start, run at once rather than after its delay.
    const Stopwatch pass;
    QMetaObject::invokeMethod(&lamps, "onStationsChanged", Qt::DirectConnection);
    round.pass = pass.elapsed();

    const QGeoCoordinate end = lines.data(lines.index(0), MapLinesListModel::ToPointRole).value<QGeoCoordinate>();
    if (lines.rowCount() != profile.count || std::abs(end.latitude() - placeOf(0, passShift).first) > 1e-9) {
        std::fprintf(stderr, "the lines did not follow the markers (%d lines)\n", lines.rowCount());
        std::exit(1);
    }
    round.storageOnly = storageOnlyMoves(profile);
    moveStations(database);
    return round;
}

struct Result
{
    Timing construct;
    Timing pass;
    Timing storageOnly;
};

Timing medianTiming(const std::vector<Round> &rounds, Timing Round::*field)
{
    std::vector<double> wall, cpu;
    for (const Round &round : rounds) {
        wall.push_back((round.*field).wallMs);
        cpu.push_back((round.*field).cpuMs);
    }
    return {median(wall), median(cpu)};
}

// The sizes' rounds taken in turn, so that whatever else the machine does meanwhile slows each
// alike; each figure is the median of its rounds. Every round moves the stations somewhere new.
std::vector<Result> run(const std::vector<Profile *> &profiles)
{
    std::vector<std::vector<Round>> rounds(profiles.size());
    for (int round = 0; round < kRounds; ++round) {
        for (size_t i = 0; i < profiles.size(); ++i)
            rounds[i].push_back(runRound(*profiles[i], 0.5 + round));
    }
    std::vector<Result> results;
    for (const std::vector<Round> &sized : rounds)
        results.push_back({medianTiming(sized, &Round::construct), medianTiming(sized, &Round::pass),
                           medianTiming(sized, &Round::storageOnly)});
    return results;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    // As the program runs: SQL tracing off (its text would be built for every statement).
    QLoggingCategory::setFilterRules(QStringLiteral("dravin.sql=false"));

    // For profiling: one size only.
    if (const int only = qEnvironmentVariableIntValue("DRAVIN_BENCH_STATIONS"); only > 0) {
        Profile profile(QStringLiteral("maponly"), only);
        const Result one = run({&profile}).front();
        std::printf("%d stations: construction %.1f ms, pass %.1f ms, storage only %.1f ms\n", only,
                    one.construct.wallMs, one.pass.wallMs, one.storageOnly.wallMs);
        return 0;
    }
    Profile smallProfile(QStringLiteral("map1000"), 1000);
    Profile largeProfile(QStringLiteral("map10000"), 10000);
    const std::vector<Result> results = run({&smallProfile, &largeProfile});
    const Result &small = results[0];
    const Result &large = results[1];

    auto print = [](const char *figure, double large, double small) {
        printTargetFigure(figure, large, "ms", large / small, "1000 stations", 12.0);
    };
    print("map models construction, 10000 stations, lamps and lines", large.construct.wallMs, small.construct.wallMs);
    print("map models construction, processor time", large.construct.cpuMs, small.construct.cpuMs);
    print("map marker pass, 10000 moved stations", large.pass.wallMs, small.pass.wallMs);
    print("map marker pass, processor time", large.pass.cpuMs, small.pass.cpuMs);
    printTargetFigure("map marker pass, 10000 moved stations, against the same moves in one sqlite3 transaction",
                      large.pass.wallMs, "ms", large.pass.wallMs / large.storageOnly.wallMs,
                      "10000 marker moves written straight to the file in one transaction", 3.0);
    return 0;
}

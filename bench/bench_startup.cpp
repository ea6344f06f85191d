// The program's whole native start-up - everything its main() builds before the interface is
// loaded: the application manager with all its members, over an empty scene - on profiles of
// 10,000 and 50,000 stations as use leaves them (schedules, statuses with sent-SMS histories,
// tariffs, scattered coordinates, 100,000 log entries, 2,000 lamps, 200 lines and the marker of
// every station), against a raw SQLite read, in the same process, of every table it loads,
// decoding the same values. Also the first start after the markers are gone (as after a station
// import or an upgrade) against a start with them. The read, the start and the first start are
// taken in turn for a few rounds; each figure is the median of its rounds. Last, the stations'
// one-minute tick at 50,000 stations with the program's own logging: the longest pause of the
// event loop it causes (the least of the rounds), against the 200 ms an operator does not notice.
#include "BenchFigures.h"
#include "ProfileGenerator.h"
#include "RawProfileRead.h"

#include "app/PIRUNManager.h"
#include "app/Startup.h"
#include "profile/ProfileDatabase.h"
#include "profile/ProfilesManager.h"
#include "stations/StationObject.h"
#include "storage/LogMessage.h"
#include "storage/PIRUNDatabase.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <QTimer>

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace RawProfileRead;

namespace {

constexpr int kRounds = 5;
constexpr int kLogEntries = 100000;
constexpr int kLampStations = 1000;  // two lamps each
constexpr int kLines = 200;

double msecs(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

bool exec(sqlite3 *db, const QString &sql)
{
    char *error = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) == SQLITE_OK)
        return true;
    std::fprintf(stderr, "%s: %s\n", qPrintable(sql), error);
    sqlite3_free(error);
    return false;
}

bool execOn(const QString &path, const QStringList &statements)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK)
        return false;
    bool ok = exec(db, QStringLiteral("BEGIN"));
    for (const QString &statement : statements)
        ok = ok && exec(db, statement);
    ok = ok && exec(db, QStringLiteral("COMMIT"));
    sqlite3_close(db);
    return ok;
}

// Scattered places, the log, the lamps and lines; the markers come with the first start.
bool fillRest(const QString &path)
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const QString message = QString::fromUtf8(PIRUNDatabase::logMessageToJson({QStringLiteral("Ответ получен")}));
    return execOn(
        path,
        {QStringLiteral("UPDATE Stations SET coordinates = printf('%.6f;%.6f', 55 + (id % 1000) * 0.001,"
                        " 37 + (id / 1000) * 0.001)"),
         QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)"
                        " INSERT INTO SystemLog (phone, station_name, type, message, timedate, seen)"
                        " SELECT printf('+7900%07d', i % 5000), 'Станция ' || (i % 5000), i % 5, '%2', %3 - i % 40000,"
                        " i % 3 = 0 FROM n")
             .arg(kLogEntries)
             .arg(message, QString::number(now)),
         QStringLiteral("INSERT INTO MapLamps (uid, type, station_id, latitude, longitude, color, power, annotation)"
                        " SELECT printf('{%08x-0000-4000-8000-%012x}', s.id, k.column1), k.column1 % 2, s.id, 55.5,"
                        " 37.5 + k.column1 * 1e-4, '#ff8000', 100, 'Фонарь' FROM Stations s, (VALUES (1), (2)) k"
                        " WHERE s.id <= ")
             + QString::number(kLampStations),
         QStringLiteral("INSERT INTO MapLines (station_id, from_id, to_id)"
                        " SELECT l.station_id, l.id, m.id FROM MapLamps l JOIN MapLamps m"
                        " ON m.station_id = l.station_id AND m.id > l.id WHERE l.station_id <= %1")
             .arg(kLines)});
}

bool removeMarkers(const QString &path)
{
    return execOn(path, {QStringLiteral("DELETE FROM MapLamps WHERE type = 2")});
}

struct RawProfile
{
    RawStations stations;
    std::vector<LogMessage> log;
    std::vector<MapLamp> lamps;
    std::vector<MapLine> lines;
};

// Every table the start-up loads, decoded as the program decodes it.
RawProfile rawRead(const QString &path, qint64 intervalStart)
{
    RawProfile profile;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return profile;
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    profile.stations = readStations(db, intervalStart);
    rawSelect(db, "SELECT id, phone, station_name, type, message, timedate, seen FROM SystemLog", [&](const RawRow &row) {
        LogMessage entry(row.value(1).toString(), row.value(2).toString(), row.value(3).toInt(),
                         PIRUNDatabase::logMessageFromJson(row.value(4).toByteArray()),
                         QDateTime::fromSecsSinceEpoch(row.value(5).toLongLong()));
        entry.seen = row.value(6).toInt() == 1;
        entry.id = row.value(0).toLongLong();
        profile.log.push_back(std::move(entry));
    });
    rawSelect(db,
              "SELECT ML.uid, ML.type, St.phone_number, ML.latitude, ML.longitude, ML.color, ML.power, ML.annotation"
              " FROM MapLamps AS ML LEFT JOIN Stations AS St ON ML.station_id == St.id",
              [&](const RawRow &row) {
                  MapLamp lamp;
                  lamp.uid = QUuid::fromString(row.value(0).toString());
                  lamp.type = row.value(1).toInt();
                  lamp.stationPhone = row.value(2).toString();
                  lamp.coordinate = QGeoCoordinate(row.value(3).toDouble(), row.value(4).toDouble());
                  lamp.color = QColor::fromString(row.value(5).toString());
                  lamp.power = row.value(6).toInt();
                  lamp.annotation = row.value(7).toString();
                  profile.lamps.push_back(lamp);
              });
    rawSelect(db,
              "SELECT MLF.uid, MLT.uid, phone_number FROM MapLines AS ML LEFT JOIN MapLamps AS MLF ON MLF.id == from_id"
              " LEFT JOIN MapLamps AS MLT ON MLT.id == to_id LEFT JOIN Stations AS S ON S.id == ML.station_id",
              [&](const RawRow &row) {
                  profile.lines.push_back(
                      {row.value(2).toString(), QUuid::fromString(row.value(0).toString()),
                       QUuid::fromString(row.value(1).toString())});
              });
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return profile;
}

struct Result
{
    double startMs = 0;
    double firstStartMs = 0;
    double rawMs = 0;
    double tickPauseMs = 0;
};

// The longest pause of the event loop from one tick of the stations' minute timer until the
// list has announced its changed rows, with the program's logging rules; its lines go to
// /dev/null as they would to a file nobody reads.
double tickPause(PIRUNManager &manager)
{
    QTimer &tick = manager.stationsList().tickTimer();
    QTimer probe;
    QElapsedTimer sinceProbe;
    double longest = 0;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        longest = std::max(longest, msecs(sinceProbe));
        sinceProbe.start();
    });
    bool ticked = false;
    const QMetaObject::Connection afterTick = QObject::connect(&tick, &QTimer::timeout, [&ticked] { ticked = true; });
    QLoggingCategory::setFilterRules(QString::fromLatin1(Startup::loggingRules));
    std::fflush(stdout);
    const int savedOut = dup(STDOUT_FILENO);
    const int devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, STDOUT_FILENO);
    tick.setSingleShot(true);
    tick.start(0);
    probe.start(5);
    sinceProbe.start();
    QElapsedTimer whole;
    whole.start();
    // The tick, then the turn that announces the rows, then quiet turns.
    while (!ticked || whole.nsecsElapsed() < 2000000000LL)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    longest = std::max(longest, msecs(sinceProbe));
    std::fflush(stdout);
    dup2(savedOut, STDOUT_FILENO);
    close(devNull);
    close(savedOut);
    QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
    QObject::disconnect(afterTick);
    return longest;
}

// One start of the manager over the empty scene; false when it did not come up. With
// `tickPauseMs`, the pause of one minute tick once it is up.
bool start(const QString &profile, const QUrl &scene, double *elapsedMs, double *tickPauseMs = nullptr)
{
    malloc_trim(0);
    QElapsedTimer timer;
    timer.start();
    auto manager = std::make_unique<PIRUNManager>(QCoreApplication::applicationDirPath(), profile, true, nullptr, scene);
    *elapsedMs = msecs(timer);
    const bool up = manager->sceneLoaded() && !manager->stationsList().stationObjects().empty();
    if (up && tickPauseMs) {
        // For profiling the tick: as many more ticks as asked for.
        const int ticks = std::max(1, qEnvironmentVariableIntValue("DRAVIN_BENCH_TICKS"));
        for (int tick = 0; tick < ticks; ++tick)
            *tickPauseMs = tickPause(*manager);
    }
    manager.reset();
    return up;
}

void checkRaw(const RawProfile &raw, int count)
{
    if (raw.stations.stations.size() != size_t(count) || raw.lamps.size() != size_t(2 * kLampStations + count)) {
        std::fprintf(stderr, "the raw read found %zu stations and %zu lamps\n", raw.stations.stations.size(),
                     raw.lamps.size());
        std::exit(1);
    }
}

Result run(const QString &profile, int count, const QUrl &scene)
{
    QString path;
    qint64 intervalStart = 0;
    {
        ProfilesManager profiles(profile, nullptr);
        ProfileDatabase database(profiles);
        PIRUNSettings settings(profiles, nullptr);
        intervalStart = StationObject::sentMessagesIntervalStartTime(&settings).toSecsSinceEpoch();
        path = database.path();
        if (!TestSupport::ProfileGenerator::fill(database, count) || !fillRest(path)) {
            std::fprintf(stderr, "could not generate %d stations\n", count);
            std::exit(1);
        }
    }
    double elapsed = 0;
    // The first start ever makes the markers: the profile is then as one start leaves it.
    if (!start(profile, scene, &elapsed)) {
        std::fprintf(stderr, "the program did not start on %d stations\n", count);
        std::exit(1);
    }
    // The three kinds of run in turn, so that whatever else the machine does meanwhile slows
    // each alike; each figure is the median of its rounds.
    std::vector<double> starts, firstStarts, raws, tickPauses;
    for (int round = 0; round < kRounds; ++round) {
        malloc_trim(0);
        QElapsedTimer timer;
        timer.start();
        const RawProfile raw = rawRead(path, intervalStart);
        raws.push_back(msecs(timer));
        checkRaw(raw, count);

        double tickMs = 0;
        start(profile, scene, &elapsed, &tickMs);
        starts.push_back(elapsed);
        tickPauses.push_back(tickMs);

        if (!removeMarkers(path)) {
            std::fprintf(stderr, "could not remove the markers\n");
            std::exit(1);
        }
        start(profile, scene, &elapsed);
        firstStarts.push_back(elapsed);
    }
    Result result;
    result.startMs = median(starts);
    result.firstStartMs = median(firstStarts);
    result.rawMs = median(raws);
    result.tickPauseMs = *std::min_element(tickPauses.begin(), tickPauses.end());
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + QStringLiteral("/data")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/config")));
    Startup::pinTimeZone();
    QGuiApplication app(argc, argv);
    // Nothing of the program's own chatter: its handler would print it among the figures.
    QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
    QFile sceneFile(home.filePath(QStringLiteral("empty.qml")));
    if (!sceneFile.open(QIODevice::WriteOnly) || sceneFile.write("import QtQml\nQtObject {}\n") < 0)
        return 1;
    sceneFile.close();
    const QUrl scene = QUrl::fromLocalFile(sceneFile.fileName());

    // For profiling: one size only.
    if (const int only = qEnvironmentVariableIntValue("DRAVIN_BENCH_STATIONS"); only > 0) {
        const Result one = run(QStringLiteral("startonly"), only, scene);
        std::printf("%d stations: start %.1f ms, first start %.1f ms, raw %.1f ms, tick pause %.1f ms\n", only,
                    one.startMs, one.firstStartMs, one.rawMs, one.tickPauseMs);
        return 0;
    }
    const Result large = run(QStringLiteral("start10000"), 10000, scene);
    const Result huge = run(QStringLiteral("start50000"), 50000, scene);
    qInstallMessageHandler(nullptr);

    printTargetFigure("native start-up, 10000 stations", large.startMs, "ms", large.startMs / large.rawMs,
                      "raw SQLite read of every table it loads", 3.0);
    printTargetFigure("native start-up, 50000 stations", huge.startMs, "ms", huge.startMs / huge.rawMs,
                      "raw SQLite read of every table it loads", 3.0);
    printTargetFigure("first start without markers, 10000 stations", large.firstStartMs, "ms",
                      large.firstStartMs / large.startMs, "a start with them", 1.5);
    printTargetFigure("first start without markers, 50000 stations", huge.firstStartMs, "ms",
                      huge.firstStartMs / huge.startMs, "a start with them", 1.5);
    printTargetFigure("minute tick, 50000 stations, longest event loop pause", huge.tickPauseMs, "ms",
                      huge.tickPauseMs / 200, "the 200 ms budget", 1);
    return 0;
}

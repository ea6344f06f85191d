// Loading a profile's stations into the stations list, against reading the same rows with raw
// SQLite, and a refresh of every station queued on the simulated modem.
#include "profile/PIRUNSettings.h"
#include "profile/ProfilesManager.h"
#include "profile/ProfileDatabase.h"
#include "core/RuntimePermissionsManager.h"
#include "stations/StationObject.h"
#include "stations/StationsListModel.h"
#include "storage/PIRUNDatabase.h"
#include "storage/PIRUNLogListModel.h"
#include "transport/ModemManager.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>

namespace {

long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

Station benchStation(int i)
{
    Station station;
    station.name = QStringLiteral("Станция %1").arg(i);
    station.phone = QStringLiteral("+7900%1").arg(i, 7, 10, QLatin1Char('0'));
    station.password = QStringLiteral("1234");
    station.modemType = StationEnums::Type::GSM;
    station.coordinates = Station::Coordinates(55.0 + i * 1e-4, 37.0 + i * 1e-4);
    station.schedule = QList<SchedulePoint>{SchedulePoint(2, 1800000, {0, 0, 0}), SchedulePoint(1, -1800000, {1, 1, 1})};
    station.status.mode = StationEnums::Mode::Auto;
    station.status.relayState = {StationEnums::State::On, StationEnums::State::On, StationEnums::State::Off};
    station.status.timezoneHours = 3.0;
    station.status.currentPower = {1.0, 2.0, 3.0};
    station.status.accumulatedPower = 1234.5;
    station.status.temperature = 20;
    station.status.lastStatusReply = QDateTime::currentDateTime();
    return station;
}

// Reads every station row and every schedule row with the sqlite3 C API.
double rawReadMs(const QString &path)
{
    QElapsedTimer timer;
    timer.start();
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return 0;
    long long cells = 0;
    for (const char *sql : {"SELECT * FROM Stations", "SELECT * FROM Schedules", "SELECT * FROM StationsTarifficators",
                            "SELECT * FROM StationsSortOrder"}) {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
            continue;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            const int columns = sqlite3_column_count(statement);
            for (int c = 0; c < columns; ++c) {
                if (sqlite3_column_type(statement, c) == SQLITE_TEXT)
                    cells += QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, c)))
                                 .size();
                else
                    cells += sqlite3_column_int64(statement, c) != 0;
            }
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    static volatile long long sink = 0;
    sink = sink + cells; // keeps the reads from being optimised away
    return timer.nsecsElapsed() / 1e6;
}

struct Result
{
    double loadMs = 0;
    double rawMs = 0;
    double kibPerStation = 0;
    double refreshMs = 0;
};

Result run(const QString &profile, int count)
{
    Result result;
    RuntimePermissionsManager permissions;
    ProfilesManager profiles(profile, nullptr);
    ProfileDatabase database(profiles);
    PIRUNSettings settings(profiles, nullptr);
    settings.setLoraEnabled(false);
    for (int i = 0; i < count; ++i)
        database.addStation(benchStation(i));
    PIRUNLogListModel logModel(database, nullptr);
    ModemManager modemManager(&permissions, &settings, true, nullptr);

    result.rawMs = rawReadMs(profiles.currentProfileDir().filePath(ProfilesManager::databaseFileName()));
    const long before = residentKiB();
    QElapsedTimer timer;
    timer.start();
    StationsListModel list(permissions, database, settings, modemManager, logModel, profiles);
    result.loadMs = timer.nsecsElapsed() / 1e6;
    result.kibPerStation = double(residentKiB() - before) / count;

    QStringList phones;
    for (const auto &station : list.stationObjects())
        phones.append(station->phone());
    timer.restart();
    list.refreshStations(phones, StationsListModel::RefreshStatus);
    result.refreshMs = timer.nsecsElapsed() / 1e6;
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    // Keep the program's own chatter out of the figures.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});

    const Result small = run(QStringLiteral("bench1000"), 1000);
    const Result large = run(QStringLiteral("bench10000"), 10000);

    std::printf("stations list load, 10000 stations: %.1f ms (ratio %.2f to raw SQLite read of the rows)\n",
                large.loadMs, large.loadMs / large.rawMs);
    std::printf("stations list memory: %.2f KiB per station (ratio %.2f to 1000 stations)\n", large.kibPerStation,
                small.kibPerStation > 0 ? large.kibPerStation / small.kibPerStation : 0.0);
    std::printf("stations list load growth: %.1f ms for 10000 (ratio %.2f to 1000 stations)\n", large.loadMs,
                large.loadMs / small.loadMs);
    std::printf("refresh of 10000 stations queued: %.1f ms (ratio %.2f to 1000 stations)\n", large.refreshMs,
                large.refreshMs / small.refreshMs);
    return 0;
}

// Loading a profile's stations into the stations list, against a raw SQLite read of the same
// rows and columns that decodes the same values, at 1,000, 10,000 and 50,000 stations; the
// memory each loaded station takes; and a status refresh of every station queued on the
// simulated modem. Profiles come from the shared generator: every station has a phone, a
// schedule, a status with a sent-SMS counter and its history, and tariffs.
#include "BenchFigures.h"
#include "BenchProcess.h"
#include "ProcessMemory.h"
#include "ProfileGenerator.h"
#include "RawProfileRead.h"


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
#include <QTemporaryDir>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace StationColumns;
using namespace RawProfileRead;

namespace {

constexpr int kLoadAttempts = 3;

double msecs(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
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
    prepareLikeTheProgram(data);
    QGuiApplication app(argc, argv);
    quietLikeTheProgram();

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

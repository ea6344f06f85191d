// Loading a profile's stations into the stations list, against a raw SQLite read of the same
// rows and columns that decodes the same values, at 1,000, 10,000 and 50,000 stations; the
// memory each loaded station takes; and a status refresh of every station queued on the
// simulated modem. Profiles come from the shared generator: every station has a phone, a
// schedule, a status with a sent-SMS counter and its history, and tariffs. The sizes are loaded
// in turn for a few rounds, and each figure is the median of its rounds (DRAVIN_BENCH_VERBOSE=1
// prints every round's time).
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

constexpr int kRounds = 5;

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

// A generated profile of one size, and what the list needs beside it.
class Profile
{
public:
    Profile(const QString &name, int count)
        : m_count(count)
        , m_profiles(name, nullptr)
        , m_database(m_profiles)
        , m_settings(m_profiles, nullptr)
    {
        m_settings.setLoraEnabled(false);
        if (!TestSupport::ProfileGenerator::fill(m_database, count)) {
            std::fprintf(stderr, "could not generate %d stations\n", count);
            std::exit(1);
        }
        m_logModel = std::make_unique<PIRUNLogListModel>(m_database, nullptr);
        renewModem();
    }

    int count() const { return m_count; }

    // A modem with an empty queue.
    void renewModem()
    {
        m_modemManager.reset();
        m_modemManager = std::make_unique<ModemManager>(&m_permissions, &m_settings, true, nullptr);
    }

    std::unique_ptr<StationsListModel> load()
    {
        return std::make_unique<StationsListModel>(m_permissions, m_database, m_settings, *m_modemManager, *m_logModel,
                                                   m_profiles);
    }

    RawStations rawLoad()
    {
        const QString path = m_profiles.currentProfileDir().filePath(ProfilesManager::databaseFileName());
        return RawProfileRead::rawLoad(path, StationObject::sentMessagesIntervalStartTime(&m_settings).toSecsSinceEpoch());
    }

private:
    const int m_count;
    RuntimePermissionsManager m_permissions;
    ProfilesManager m_profiles;
    ProfileDatabase m_database;
    PIRUNSettings m_settings;
    std::unique_ptr<PIRUNLogListModel> m_logModel;
    std::unique_ptr<ModemManager> m_modemManager;
};

// Each load starts from a trimmed heap: what earlier loads left to the allocator does not count.
double timedLoad(Profile &profile)
{
    malloc_trim(0);
    QElapsedTimer timer;
    timer.start();
    const auto list = profile.load();
    return msecs(timer);
}

double timedRawLoad(Profile &profile)
{
    malloc_trim(0);
    QElapsedTimer timer;
    timer.start();
    const RawStations raw = profile.rawLoad();
    return msecs(timer);
}

// A status refresh of every station of a freshly loaded list, queued on an empty modem queue.
double timedRefresh(Profile &profile)
{
    profile.renewModem();
    const auto list = profile.load();
    QStringList phones;
    for (const auto &station : list->stationObjects())
        phones.append(station->phone());
    QElapsedTimer timer;
    timer.start();
    list->refreshStations(phones, StationsListModel::RefreshStatus);
    return msecs(timer);
}

// For a look at how the machine's load drifted: every round's time.
void printRounds(int count, const char *what, const std::vector<double> &times)
{
    std::fprintf(stderr, "%d stations, %s:", count, what);
    for (double ms : times)
        std::fprintf(stderr, " %.0f", ms);
    std::fprintf(stderr, "\n");
}

// The sizes' loads and raw reads, then their refreshes, taken in turn round after round, so that
// whatever else the machine does meanwhile slows each alike; each figure is the median of its
// rounds.
std::vector<Result> run(const std::vector<Profile *> &profiles, const std::vector<bool> &refreshes)
{
    const size_t sizes = profiles.size();
    std::vector<std::vector<double>> loads(sizes), raws(sizes), refreshMs(sizes);
    std::vector<Result> results(sizes);
    // First what a loaded list keeps and that it agrees with the raw read, before the rounds'
    // loads have left the heap in pieces.
    for (size_t i = 0; i < sizes; ++i) {
        const RawStations raw = profiles[i]->rawLoad();
        malloc_trim(0);
        const double before = processMemoryKiB();
        const auto list = profiles[i]->load();
        // What the loaded stations keep, not the load's freed temporaries the allocator still holds.
        malloc_trim(0);
        results[i].kibPerStation = double(processMemoryKiB() - before) / profiles[i]->count();
        results[i].sameResults = sameResults(*list, raw);
    }
    for (int round = 0; round < kRounds; ++round) {
        for (size_t i = 0; i < sizes; ++i) {
            raws[i].push_back(timedRawLoad(*profiles[i]));
            loads[i].push_back(timedLoad(*profiles[i]));
        }
    }
    for (size_t i = 0; i < sizes; ++i) {
        results[i].loadMs = median(loads[i]);
        results[i].rawMs = median(raws[i]);
    }
    if (qEnvironmentVariableIsSet("DRAVIN_BENCH_VERBOSE")) {
        for (size_t i = 0; i < sizes; ++i) {
            printRounds(profiles[i]->count(), "loads", loads[i]);
            printRounds(profiles[i]->count(), "raw reads", raws[i]);
        }
    }
    for (int round = 0; round < kRounds; ++round) {
        for (size_t i = 0; i < sizes; ++i) {
            if (refreshes[i])
                refreshMs[i].push_back(timedRefresh(*profiles[i]));
        }
    }
    for (size_t i = 0; i < sizes; ++i)
        results[i].refreshMs = median(refreshMs[i]);
    return results;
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
        Profile profile(QStringLiteral("benchonly"), only);
        const Result one = run({&profile}, {true}).front();
        std::printf("%d stations: load %.1f ms, raw %.1f ms, %.2f KiB per station, refresh %.1f ms%s\n", only,
                    one.loadMs, one.rawMs, one.kibPerStation, one.refreshMs, one.sameResults ? "" : ", DIFFER");
        return 0;
    }
    Profile smallProfile(QStringLiteral("bench1000"), 1000);
    Profile largeProfile(QStringLiteral("bench10000"), 10000);
    Profile hugeProfile(QStringLiteral("bench50000"), 50000);
    const std::vector<Result> results = run({&smallProfile, &largeProfile, &hugeProfile}, {true, true, false});
    const Result &small = results[0];
    const Result &large = results[1];
    const Result &huge = results[2];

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

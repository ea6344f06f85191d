// The program left alone with 10,000 stations: the program itself is started on a profile made
// by the shared generator, as one start leaves it (the stations' map markers stored), and once its start-up work has settled the processor time it takes
// over a minute is read from /proc (all its threads). Also the start-up time until it settles, and
// the resident memory it holds then, per station.
// DRAVIN_BENCH_IDLE_SECONDS shortens the idle minute for a quick look.
#include "BenchFigures.h"
#include "ProcessMemory.h"
#include "ProfileGenerator.h"

#include "map/MapLampsListModel.h"
#include "profile/ProfileDatabase.h"
#include "profile/ProfilesManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <unistd.h>

#include <cstdio>

namespace {

constexpr int kStations = 10000;

// User and system time of a process, all threads, in seconds; negative once it is gone.
double cpuSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // Fields after the command name, which is in parentheses and may hold blanks.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    const double ticks = double(sysconf(_SC_CLK_TCK));
    return (fields.at(11).toLongLong() + fields.at(12).toLongLong()) / ticks;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + QStringLiteral("/data")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/config")));
    QCoreApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});

    {
        ProfilesManager profiles(QString(), nullptr);
        ProfileDatabase database(profiles);
        if (!TestSupport::ProfileGenerator::fill(database, kStations)) {
            std::fprintf(stderr, "could not generate the profile\n");
            return 1;
        }
        // What the first start stores: a marker for every located station.
        MapLampsListModel markers(database);
    }

    const QString program = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../DravinSkelvar"));
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer started;
    started.start();
    process.start(program, {});
    if (!process.waitForStarted(30000)) {
        std::fprintf(stderr, "could not start %s\n", qPrintable(program));
        return 1;
    }
    const qint64 pid = process.processId();

    // Start-up has settled once a whole second passes with under 1% of a core used.
    double previous = cpuSeconds(pid);
    double settledAfter = -1;
    while (started.elapsed() < 300000) {
        QThread::msleep(1000);
        const double now = cpuSeconds(pid);
        if (now < 0)
            break;
        if (now - previous < 0.01 && started.elapsed() > 3000) {
            settledAfter = double(started.elapsed()) / 1000.0;
            break;
        }
        previous = now;
    }
    if (settledAfter < 0) {
        std::fprintf(stderr, "the program did not settle\n");
        process.kill();
        process.waitForFinished();
        return 1;
    }

    const double residentAfterStart = processMemoryKiB("VmRSS", pid);

    const int seconds = qEnvironmentVariableIntValue("DRAVIN_BENCH_IDLE_SECONDS") > 0
        ? qEnvironmentVariableIntValue("DRAVIN_BENCH_IDLE_SECONDS")
        : 60;
    const double before = cpuSeconds(pid);
    QElapsedTimer idle;
    idle.start();
    QThread::msleep(1000UL * seconds);
    const double used = cpuSeconds(pid) - before;
    const double wall = double(idle.elapsed()) / 1000.0;
    process.terminate();
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
    }

    std::printf("program start-up with %d stations until idle: %.1f s\n", kStations, settledAfter);
    printFigure("program resident memory after start-up with 10000 stations, per station",
                residentAfterStart / kStations, "KiB", 0, "-");
    const double percent = 100.0 * used / wall;
    printTargetFigure("idle program with 10000 stations, processor use", percent, "% of one core", percent / 1.0,
                      "1% of one core", 1.0);
    return 0;
}

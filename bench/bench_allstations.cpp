// Work on every station of a 50,000-station profile at once:
// - the daily average-power export of all stations over a year (hourly readings for 100 of
//   them) as CSV, beside one grouped SQLite query that gives the same numbers, with the memory
//   the export adds at its peak;
// - importing a list of 5,000 stations, with the longest pause of the event loop meanwhile.
#include "BenchFigures.h"
#include "ProcessMemory.h"
#include "StationFixture.h"

#include "stations/StationObject.h"
#include "stations/StationsListModel.h"
#include "statistics/StatisticsExportJobs.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <fstream>

namespace {

constexpr int kStations = 50000;
constexpr int kMeasured = 100;
constexpr int kHours = 8760;
constexpr int kImported = 5000;

const QDateTime kStart(QDate(2023, 1, 1), QTime(0, 0), Qt::UTC);

QString phoneOf(int station)
{
    return QStringLiteral("+7900%1").arg(station, 7, 10, QLatin1Char('0'));
}

void exec(sqlite3 *db, const char *sql)
{
    char *error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::printf("sqlite: %s\n", error);
        sqlite3_free(error);
    }
}

// 50,000 stations, and a year of hourly readings for every 500th, through the SQLite C API.
void seed(const QString &path)
{
    sqlite3 *db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    sqlite3_busy_timeout(db, 10000);
    exec(db, "BEGIN");
    sqlite3_stmt *station = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO Stations (name, phone_number, password) VALUES (?1, ?2, '1')", -1, &station,
                       nullptr);
    for (int i = 0; i < kStations; ++i) {
        const QByteArray name = QStringLiteral("Шкаф %1").arg(i + 1).toUtf8();
        const QByteArray phone = phoneOf(i).toUtf8();
        sqlite3_bind_text(station, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(station, 2, phone.constData(), int(phone.size()), SQLITE_TRANSIENT);
        sqlite3_step(station);
        sqlite3_reset(station);
    }
    sqlite3_finalize(station);
    sqlite3_stmt *reading = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO AccumStatisticsSum (timedate, P1, P2, P3, num_phases, station_id)"
                       " SELECT ?1, ?2, ?3, ?4, 3, id FROM Stations WHERE phone_number = ?5",
                       -1, &reading, nullptr);
    for (int measured = 0; measured < kMeasured; ++measured) {
        const QByteArray phone = phoneOf(measured * (kStations / kMeasured)).toUtf8();
        double p[3] = {1000, 2000, 3000};
        for (int hour = 0; hour <= kHours; ++hour) {
            for (int phase = 0; phase < 3; ++phase)
                p[phase] += 300 + (hour * 7 + measured * 13 + phase * 31) % 500 + 0.25 * phase;
            sqlite3_bind_int64(reading, 1, kStart.toSecsSinceEpoch() + qint64(hour) * 3600);
            for (int phase = 0; phase < 3; ++phase)
                sqlite3_bind_double(reading, 2 + phase, p[phase]);
            sqlite3_bind_text(reading, 5, phone.constData(), int(phone.size()), SQLITE_TRANSIENT);
            sqlite3_step(reading);
            sqlite3_reset(reading);
        }
    }
    sqlite3_finalize(reading);
    exec(db, "COMMIT");
    sqlite3_close(db);
}

void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

struct Numbers
{
    qint64 count = 0;  // values other than 0
    double sum = 0;
};

// The reference: one grouped query (the first reading of each station and day, beside the
// next day's), and the kilowatts the export writes computed from its rows.
Numbers groupedQuery(const QString &path)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *query = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT t, P1, P2, P3, LEAD(t) OVER w, LEAD(P1) OVER w, LEAD(P2) OVER w, LEAD(P3) OVER w FROM"
                       " (SELECT station_id, (timedate - ?1) / 86400 AS day, MIN(timedate) AS t, P1, P2, P3"
                       "  FROM AccumStatisticsSum WHERE timedate BETWEEN ?1 AND ?2 GROUP BY station_id, day)"
                       " WINDOW w AS (PARTITION BY station_id ORDER BY day)",
                       -1, &query, nullptr);
    const qint64 origin = kStart.toSecsSinceEpoch();
    sqlite3_bind_int64(query, 1, origin);
    sqlite3_bind_int64(query, 2, origin + 365 * 86400);
    Numbers numbers;
    while (sqlite3_step(query) == SQLITE_ROW) {
        if (sqlite3_column_type(query, 4) == SQLITE_NULL || sqlite3_column_int64(query, 0) >= origin + 365 * 86400)
            continue;
        const double factor = 3600000.0 / double((sqlite3_column_int64(query, 4) - sqlite3_column_int64(query, 0)) * 1000);
        double power[3];
        for (int phase = 0; phase < 3; ++phase)
            power[phase] = (sqlite3_column_double(query, 5 + phase) - sqlite3_column_double(query, 1 + phase)) * factor;
        const double value = StatisticsExportJobs::scaled((power[0] + power[1]) + power[2]);
        numbers.count += value != 0;
        numbers.sum += value;
    }
    sqlite3_finalize(query);
    sqlite3_close(db);
    return numbers;
}

// The numbers of an export file, read back.
Numbers exported(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    Numbers numbers;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        // The header's column names hold line breaks; the rows start with their dates.
        if (!line.startsWith("2023-"))
            continue;
        const QList<QByteArray> fields = line.split(',');
        for (qsizetype i = 1; i < fields.size(); ++i) {
            const double value = fields.at(i).trimmed().chopped(1).mid(1).toDouble();
            numbers.count += value != 0;
            numbers.sum += value;
        }
    }
    return numbers;
}

void exportFigures(StationFixture &fixture, const QStringList &phones, const QList<ExportedStation> &stations)
{
    QTemporaryDir out;
    StatisticsExportRequest request;
    request.kind = StatisticsExportRequest::AveragePower;
    request.from = QDateTime(QDate(2023, 1, 1), QTime(0, 0));
    request.to = QDateTime(QDate(2023, 12, 31), QTime(0, 0));
    request.intervalSecs = 86400;
    request.format = 0;
    request.filter = phones;
    request.stations = stations;
    request.fileUrl = QUrl::fromLocalFile(out.filePath(QStringLiteral("power.csv")));

    // Best of three each, the reference first and last around the export.
    double referenceMs = 1e12;
    double exportMs = 1e12;
    double addedMiB = 0;
    Numbers reference;
    bool written = true;
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer timer;
        timer.start();
        reference = groupedQuery(fixture.database.path());
        referenceMs = std::min(referenceMs, timer.nsecsElapsed() / 1e6);

        resetPeak();
        const double before = processMemoryKiB("VmRSS");
        timer.start();
        written = StatisticsExportJobs::run(request, fixture.database) && written;
        exportMs = std::min(exportMs, timer.nsecsElapsed() / 1e6);
        addedMiB = std::max(addedMiB, (processMemoryKiB("VmHWM") - before) / 1024);
    }
    const Numbers file = exported(request.fileUrl.toLocalFile());
    std::printf("daily average-power export of %d stations: %s, %lld values other than 0 (reference %lld),"
                " sums %.3f and %.3f\n",
                kStations, written ? "written" : "NOT WRITTEN", file.count, reference.count, file.sum, reference.sum);
    const bool same = written && file.count == reference.count && std::fabs(file.sum - reference.sum) < 1e-6 * reference.sum;
    std::printf("export numbers equal to the grouped query's: %s\n", same ? "yes" : "NO");
    printTargetFigure("daily average-power export, 50000 stations, a year (CSV)", exportMs, "ms", exportMs / referenceMs,
                      "one grouped SQLite query giving the same numbers", 3);
    printTargetFigure("memory the export adds at its peak", addedMiB, "MiB", addedMiB / 300, "300 MiB", 1);
}

void importFigures(StationFixture &fixture)
{
    StationsListModel list(fixture.permissions, fixture.database, fixture.settings, fixture.modemManager,
                           fixture.logModel, fixture.profiles, nullptr);
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("stations.txt")));
    file.open(QIODevice::WriteOnly);
    for (int i = 0; i < kImported; ++i)
        file.write(QStringLiteral("GSM; +7 901 %1; 12345678; Новый шкаф %2\n")
                       .arg(i, 7, 10, QLatin1Char('0'))
                       .arg(i + 1)
                       .toUtf8());
    file.close();

    // Every station's once-a-minute work is no part of the import: tick now, once, and start
    // just after it.
    QSignalSpy ticked(list.stationObjects().front().get(), &StationObject::currentTimeChanged);
    list.tickTimer().setSingleShot(true);
    list.tickTimer().start(0);
    ticked.wait(70000);

    QSignalSpy ended(&list, &StationsListModel::importEnded);
    QElapsedTimer sinceTick;
    QElapsedTimer whole;
    double longestPause = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longestPause = std::max(longestPause, sinceTick.nsecsElapsed() / 1e6);
        sinceTick.start();
    });
    tick.start(5);
    whole.start();
    sinceTick.start();
    list.importFromFile(QUrl::fromLocalFile(file.fileName()));
    ended.wait(600000);
    const double wholeMs = whole.nsecsElapsed() / 1e6;
    // The turn that ended the import counts too.
    longestPause = std::max(longestPause, sinceTick.nsecsElapsed() / 1e6);
    const int stored = ended.isEmpty() ? 0 : ended.first().first().toInt();
    std::printf("import of %d stations into %d: %d stored, %.0f ms in all\n", kImported, kStations, stored, wholeMs);
    printTargetFigure("import of 5000 stations into 50000, longest event loop pause", longestPause, "ms",
                      longestPause / 200, "the 200 ms budget", 1);
    std::printf("all %d imported stations stored: %s\n", kImported, stored == kImported ? "met" : "NOT MET");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("dravin.sql=false\ndefault.debug=false"));
    StationFixture fixture;
    seed(fixture.database.path());
    QStringList phones;
    QList<ExportedStation> stations;
    for (int i = 0; i < kStations; ++i) {
        phones.append(phoneOf(i));
        stations.append({QStringLiteral("Шкаф %1").arg(i + 1), phoneOf(i)});
    }
    exportFigures(fixture, phones, stations);
    importFigures(fixture);
    return 0;
}

// Inserts and reads back 10,000 rows through DbManager (one batch in one
// transaction) and through the SQLite C API, and prints the ratios.
#include "storage/DbManager.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kRows = 10000;
constexpr int kRounds = 11;

// Both databases get this one schema, so the two sides fill the same table. timedate has no index,
// so a read ordered by it has to sort all the rows on either side.
const char *kCreate = "CREATE TABLE t (id INTEGER PRIMARY KEY, station_id INTEGER NOT NULL, "
                      "timedate INTEGER NOT NULL, P1 REAL, P2 REAL, P3 REAL, name TEXT)";

// prepare() runs before the timer starts, so dropping and recreating the table is not counted.
// Dividing by 1e6 turns nanoseconds into milliseconds: 2,500,000 ns becomes 2.5.
double bestMs(const std::function<void()> &prepare, const std::function<void()> &work)
{
    std::vector<double> times;
    for (int round = 0; round < kRounds; ++round) {
        prepare();
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times.front();  // the least disturbed run: other load only adds time
}

// A connection that lasts as long as the object. rawInsert() and rawRead() each make their own, so
// opening and closing it is part of their measured time.
struct RawDb
{
    sqlite3 *db = nullptr;
    explicit RawDb(const QString &path)
    {
        sqlite3_open(path.toUtf8().constData(), &db);
        // The same journal mode as the DbManager::Wal passed in main(), so the ratio does not
        // compare two ways of journalling.
        sqlite3_exec(db, "PRAGMA journal_mode = WAL;", nullptr, nullptr, nullptr);
    }
    ~RawDb() { sqlite3_close(db); }
    void exec(const char *sql) { sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }
};

void rawInsert(const QString &path)
{
    RawDb raw(path);
    // Takes the write lock at once and keeps all the rows in one transaction; without it each
    // INSERT would commit on its own.
    raw.exec("BEGIN IMMEDIATE");
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(raw.db, "INSERT INTO t (station_id, timedate, P1, P2, P3, name) VALUES (?, ?, ?, ?, ?, ?)",
                       -1, &stmt, nullptr);
    for (int i = 0; i < kRows; ++i) {
        const QByteArray name = QByteArray("station ") + QByteArray::number(i % 50);
        sqlite3_bind_int64(stmt, 1, i % 50);
        // The largest value, at i = 9999, is 1700599940, which still fits the 32-bit int this sum
        // is computed in.
        sqlite3_bind_int64(stmt, 2, 1700000000 + i * 60);
        sqlite3_bind_double(stmt, 3, i * 1.5);
        sqlite3_bind_double(stmt, 4, i * 2.5);
        sqlite3_bind_double(stmt, 5, i * 3.5);
        // SQLITE_TRANSIENT makes SQLite copy the text, which it needs because name is destroyed at
        // the end of each pass.
        sqlite3_bind_text(stmt, 6, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_step(stmt);
        sqlite3_reset(stmt);
    }
    // Must come before raw is destroyed: sqlite3_close() refuses to close a connection that still
    // has unfinalized statements.
    sqlite3_finalize(stmt);
    raw.exec("COMMIT");
}

double rawRead(const QString &path)
{
    RawDb raw(path);
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(raw.db, "SELECT station_id, timedate, P1, P2, P3, name FROM t ORDER BY timedate", -1, &stmt,
                       nullptr);
    double sum = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        sum += sqlite3_column_double(stmt, 2) + double(sqlite3_column_int64(stmt, 1));
        // The text is turned into a QString because managerRead() does so too. Columns count from
        // 0 here, while the bound parameters in rawInsert() count from 1.
        sum += QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 5))).size();
    }
    sqlite3_finalize(stmt);
    return sum;
}

void managerInsert(DbManager &manager)
{
    // One list per placeholder, all of kRows length; the values at the same index make up one row.
    // Filling them is timed, as building the names is in rawInsert().
    QVariantList stations, times, p1, p2, p3, names;
    for (int i = 0; i < kRows; ++i) {
        stations << i % 50;
        times << qint64(1700000000) + i * 60;
        p1 << i * 1.5;
        p2 << i * 2.5;
        p3 << i * 3.5;
        names << QStringLiteral("station %1").arg(i % 50);
    }
    DbManager::Client client = manager.open();
    DbManager::Transaction guard(client);
    client.execBatch(QStringLiteral("INSERT INTO t (station_id, timedate, P1, P2, P3, name) "
                                    "VALUES (:station_id, :timedate, :p1, :p2, :p3, :name)"),
                     {{":station_id", stations}, {":timedate", times}, {":p1", p1}, {":p2", p2}, {":p3", p3},
                      {":name", names}});
    guard.commit();
}

double managerRead(DbManager &manager)
{
    DbManager::Client client = manager.open();
    double sum = 0;
    client.exec(QStringLiteral("SELECT station_id, timedate, P1, P2, P3, name FROM t ORDER BY timedate"),
                [&sum](QSqlQuery &q) {
                    while (q.next())
                        sum += q.value(2).toDouble() + q.value(1).toLongLong() + q.value(5).toString().size();
                });
    return sum;
}

void print(const char *figure, double value, double reference)
{
    std::printf("%s: %.2f ms (ratio %.2f to raw SQLite C API)\n", figure, value, value / reference);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("dravin.sql=false"));
    // Declared before manager, so the directory is removed only after manager has been destroyed.
    QTemporaryDir dir;
    const QString rawPath = dir.filePath(QStringLiteral("raw.sqlite"));
    DbManager manager(QDir(dir.path()), QStringLiteral("managed"), DbManager::Wal);

    // Each insert round starts from an empty table, so rows do not pile up from round to round.
    auto resetRaw = [&] {
        RawDb raw(rawPath);
        raw.exec("DROP TABLE IF EXISTS t");
        raw.exec(kCreate);
    };
    auto resetManaged = [&] {
        DbManager::Client client = manager.open();
        client.exec(QStringLiteral("DROP TABLE IF EXISTS t"));
        client.exec(QString::fromLatin1(kCreate));
    };

    const double rawInsertMs = bestMs(resetRaw, [&] { rawInsert(rawPath); });
    const double managerInsertMs = bestMs(resetManaged, [&] { managerInsert(manager); });
    // Reading needs the 10,000 rows that the last insert round left behind, so the reads come
    // after the inserts and have nothing to prepare.
    const double rawReadMs = bestMs([] {}, [&] { rawRead(rawPath); });
    const double managerReadMs = bestMs([] {}, [&] { managerRead(manager); });

    print("DbManager batch insert of 10000 rows in one transaction", managerInsertMs, rawInsertMs);
    print("DbManager read of 10000 rows", managerReadMs, rawReadMs);
    return 0;
}

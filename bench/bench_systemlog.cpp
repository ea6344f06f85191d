// System log: loading a large stored log into the model and appending entries through the
// log batcher, each against raw SQLite doing the same reads and writes.
#include "core/Clock.h"
#include "profile/ProfilesManager.h"
#include "profile/ProfileDatabase.h"
#include "storage/PIRUNDatabase.h"
#include "storage/PIRUNLogListModel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>

namespace {

// The figures printed in main spell these counts out as text, so a change here needs the labels
// changed too.
constexpr int storedEntries = 100000;
constexpr int appendedEntries = 10000;

LogMessage makeEntry(int i, const QDateTime &time)
{
    // For i = 1234 this gives phone +79000000234, station number 234 and type 4, with 1234 in the
    // text. Phones repeat every 500 entries, and since 500 is a multiple of 5, a station has the
    // same type each time it comes round.
    return LogMessage(QStringLiteral("+7900%1").arg(i % 500, 7, 10, QLatin1Char('0')),
                      QStringLiteral("Шкаф %1").arg(i % 500), i % 5,
                      {QStringLiteral("Ответ станции номер %1: состояние получено").arg(i)}, time);
}

double msecs(const QElapsedTimer &timer)
{
    // Nanoseconds divided down keep the fraction: 1,500,000 ns gives 1.5 ms.
    return double(timer.nsecsElapsed()) / 1e6;
}

void print(const char *figure, double value, const char *unit, double reference, const char *referenceName)
{
    // A ratio above 1 means slower than the reference: 300 against 200 prints 1.50. A zero
    // reference prints 0.00 instead of dividing by it.
    std::printf("%s: %.1f %s (ratio %.2f to %s)\n", figure, value, unit, reference > 0 ? value / reference : 0.0,
                referenceName);
}

// Raw SQLite: every SystemLog row read and its message parsed, as the model's load does.
double rawRead(const QString &path)
{
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    // Started after the open, so connecting is not counted but preparing the statement is.
    QElapsedTimer timer;
    timer.start();
    sqlite3_stmt *statement = nullptr;
    // The loop reads columns by zero-based position, so the order here must match the indexes
    // below, from 0 for id to 6 for seen.
    sqlite3_prepare_v2(db, "SELECT id, phone, station_name, type, message, timedate, seen FROM SystemLog", -1,
                       &statement, nullptr);
    std::vector<LogMessage> rows;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        LogMessage entry(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 1))),
                         QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 2))),
                         sqlite3_column_int(statement, 3), {}, QDateTime::fromSecsSinceEpoch(sqlite3_column_int64(statement, 5)));
        // SQLite's column pointer lasts only until the next step, so the bytes are copied before
        // parsing.
        const QByteArray json(static_cast<const char *>(sqlite3_column_blob(statement, 4)), sqlite3_column_bytes(statement, 4));
        // Text that does not parse as a JSON array yields an empty array, leaving the entry
        // without lines.
        for (const QJsonValue &line : QJsonDocument::fromJson(json).array())
            entry.message << line.toString();
        entry.seen = sqlite3_column_int(statement, 6) == 1;
        entry.id = sqlite3_column_int64(statement, 0);
        rows.push_back(std::move(entry));
    }
    sqlite3_finalize(statement);
    // Taken while rows is still alive, so building the vector is timed but freeing it is not.
    const double elapsed = msecs(timer);
    sqlite3_close(db);
    return elapsed;
}

// Raw SQLite: the same number of rows inserted with one prepared statement in one transaction.
double rawWrite(const QString &path, int count)
{
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    // SQLite cannot switch to WAL inside a transaction, so this comes before BEGIN.
    sqlite3_exec(db, "PRAGMA journal_mode = WAL;", nullptr, nullptr, nullptr);
    const QDateTime now = Clock::currentDateTime();
    QElapsedTimer timer;
    timer.start();
    // Takes the write lock at once, and one commit then covers all rows instead of one per insert.
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO SystemLog (phone, station_name, type, message, timedate, seen) "
                       "VALUES (?, ?, ?, ?, ?, ?)",
                       -1, &statement, nullptr);
    for (int i = 0; i < count; ++i) {
        const LogMessage entry = makeEntry(i, now);
        const QByteArray phone = entry.phone.toUtf8(), name = entry.stationName.toUtf8();
        const QByteArray message = QJsonDocument(QJsonArray::fromStringList(entry.message)).toJson();
        // Parameters count from 1, unlike result columns. SQLITE_TRANSIENT makes SQLite copy the
        // bytes, because these buffers die at the end of each pass while the bindings outlive the
        // reset.
        sqlite3_bind_text(statement, 1, phone.constData(), phone.size(), SQLITE_TRANSIENT);
        sqlite3_bind_text(statement, 2, name.constData(), name.size(), SQLITE_TRANSIENT);
        sqlite3_bind_int(statement, 3, entry.type);
        sqlite3_bind_blob(statement, 4, message.constData(), message.size(), SQLITE_TRANSIENT);
        sqlite3_bind_int64(statement, 5, entry.time.toSecsSinceEpoch());
        sqlite3_bind_int(statement, 6, 0);
        sqlite3_step(statement);
        // Makes the statement ready to run again; the next pass overwrites all six bindings.
        sqlite3_reset(statement);
    }
    sqlite3_finalize(statement);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    // Read after COMMIT so that the cost of committing counts; closing the connection does not.
    const double elapsed = msecs(timer);
    sqlite3_close(db);
    return elapsed;
}

} // namespace

int main(int argc, char *argv[])
{
    // Declared first, so it is destroyed last: the directory is removed only after the model and
    // database that use it are gone.
    QTemporaryDir home;
    // Set before any Qt or profile object exists, so that data paths resolved from this variable
    // fall inside the temporary directory.
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    QCoreApplication app(argc, argv);
    // SQL tracing is off in the program; formatting it would be timed too.
    QLoggingCategory::setFilterRules(QStringLiteral("dravin.sql=false"));

    ProfilesManager profiles(QStringLiteral("bench"));
    ProfileDatabase database(profiles);
    const QString path = profiles.currentProfileDir().filePath(ProfilesManager::databaseFileName());

    std::vector<LogMessage> stored;
    stored.reserve(storedEntries);
    const QDateTime now = Clock::currentDateTime();
    for (int i = 0; i < storedEntries; ++i)
        stored.push_back(makeEntry(i, now));
    database.addLogEntries(stored);

    // Runs before anything is appended, so the raw read and the model's load face the same stored
    // rows.
    const double rawReadMSecs = rawRead(path);
    QElapsedTimer timer;
    timer.start();
    PIRUNLogListModel model(database);
    const double loadMSecs = msecs(timer);
    print("load 100000 entries into the log model", loadMSecs, "ms", rawReadMSecs, "raw SQLite read");

    // Entries of neighbouring stations differ, so none are merged: 10,000 rows are written.
    std::vector<LogMessage> appended;
    for (int i = 0; i < appendedEntries; ++i)
        appended.push_back(makeEntry(i, now));
    // Restarted once the entries are built, so making them is not part of the append time.
    timer.restart();
    for (const LogMessage &entry : appended)
        model.logMessage(LogMessage::typeToString(entry.type), entry.phone, entry.stationName, entry.message.first());
    // Draining comes before processEvents, so that whatever it queues for this thread is handled
    // within the timed span.
    model.drainPending();
    QCoreApplication::processEvents();
    // This one measurement feeds two figures: 250 ms would print as 250 ms for the batch and as
    // 250 * 1000 / 10000 = 25 us per entry.
    const double appendMSecs = msecs(timer);
    // A full list holds at least 110,000 rows. A shortfall is only reported on stderr; the figures
    // still print and the exit code stays 0.
    if (model.rowCount() < storedEntries + appendedEntries)
        std::fprintf(stderr, "only %d rows listed\n", model.rowCount());

    const double rawWriteMSecs = rawWrite(path, appendedEntries);
    // Restarted after the raw insert, which would otherwise be added to the batch's time.
    timer.restart();
    database.addLogEntries(appended);
    const double storeMSecs = msecs(timer);
    // Making an entry ends with it stored and listed: the enqueue alone would hide the write.
    print("make 10000 log entries (listed and stored)", appendMSecs * 1000.0 / appendedEntries, "us per entry",
          rawWriteMSecs * 1000.0 / appendedEntries, "raw SQLite insert per row");
    print("store 10000 entries in one batch", storeMSecs, "ms", rawWriteMSecs, "raw SQLite insert in one transaction");
    print("append 10000 entries through the batcher (store and list)", appendMSecs, "ms", rawWriteMSecs,
          "raw SQLite insert in one transaction");
    return 0;
}

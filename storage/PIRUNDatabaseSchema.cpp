// Creation of a profile database, its migrations up to the current schema and the
// opening sequence.
#include "storage/PIRUNDatabase.h"

#include "core/Clock.h"
#include "core/OperatorNotices.h"
#include "storage/DatabaseFile.h"

#include <QDebug>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlQuery>
#include <QStringList>

namespace {

// Runs the statements in order; the first failure ends the step.
bool runStatements(DbManager::Client *client, const QStringList &statements)
{
    // Statements that already ran are not undone here. The caller must hold a transaction and roll
    // it back when this returns false.
    for (const QString &statement : statements) {
        if (!client->exec(statement))
            return false;
    }
    return true;
}

const QString kCreateSchedules = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS Schedules ("
    " id INTEGER PRIMARY KEY NOT NULL UNIQUE,"
    " station_id INTEGER NOT NULL,"
    " time INTEGER NOT NULL,"
    " type INTEGER NOT NULL,"
    " action TEXT NOT NULL,"
    " FOREIGN KEY (station_id) REFERENCES Stations(id) ON DELETE CASCADE)");

// Statistics and AccumStatisticsSum share their first columns; num_phases came later.
QString createReadingsTable(const QString &name)
{
    // A table name can't be bound as a parameter in SQL, so it is put into the text; the callers
    // pass fixed names.
    return QStringLiteral("CREATE TABLE IF NOT EXISTS %1 ("
                          " id INTEGER PRIMARY KEY NOT NULL UNIQUE,"
                          " station_id INTEGER NOT NULL,"
                          " timedate INTEGER NOT NULL DEFAULT CURRENT_TIMESTAMP,"
                          " P1 REAL NOT NULL DEFAULT 0,"
                          " P2 REAL NOT NULL DEFAULT 0,"
                          " P3 REAL NOT NULL DEFAULT 0,"
                          " FOREIGN KEY (station_id) REFERENCES Stations(id) ON DELETE CASCADE)")
        .arg(name);
}

// Used by createTables and by updateSchemaV3toV4, so a new file and a migrated one get the same
// table.
const QString kCreateSortOrder = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS StationsSortOrder ("
    " id INTEGER PRIMARY KEY NOT NULL UNIQUE,"
    " station_id INTEGER NOT NULL,"
    " station_index INTEGER NOT NULL,"
    " FOREIGN KEY (station_id) REFERENCES Stations(id) ON DELETE CASCADE)");

QString addColumn(const QString &table, const QString &column)
{
    // SQLite refuses to add a NOT NULL column without a default other than NULL, so such columns
    // must be passed here with their DEFAULT. Adding a column that exists is an error too, which
    // is why each step must run once.
    return QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(table, column);
}

// The indexes by station of the tables that refer to a station (or to a lamp). Not part of the
// schema's version: a file of any age gets them the first time it opens, and older builds use
// the file as before. Without them a station's rows are found by scanning those of every
// station: in each removal's cascades, and in every write or read of one station's rows.
// StationsSentMessages needs none: its unique key starts with station_id.
const char *const kStationIndexes[] = {
    "CREATE INDEX IF NOT EXISTS AccumStatisticsSum_station_timedate_index ON AccumStatisticsSum (station_id, timedate)",
    "CREATE INDEX IF NOT EXISTS Schedules_station_index ON Schedules (station_id)",
    "CREATE INDEX IF NOT EXISTS Statistics_station_index ON Statistics (station_id)",
    "CREATE INDEX IF NOT EXISTS StationsSortOrder_station_index ON StationsSortOrder (station_id)",
    "CREATE INDEX IF NOT EXISTS StationsTarifficators_station_index ON StationsTarifficators (station_id)",
    "CREATE INDEX IF NOT EXISTS MapLamps_station_index ON MapLamps (station_id)",
    "CREATE INDEX IF NOT EXISTS MapLines_station_index ON MapLines (station_id)",
    "CREATE INDEX IF NOT EXISTS MapLines_from_index ON MapLines (from_id)",
    "CREATE INDEX IF NOT EXISTS MapLines_to_index ON MapLines (to_id)",
};

// Each on its own: one that exists costs a look at the schema and takes no lock, one that fails
// is tried again at the next opening.
void createStationIndexes(DbManager::Client &client)
{
    // The results are not looked at: a missing index makes queries slower but does not stop the
    // database from opening.
    for (const char *statement : kStationIndexes)
        client.exec(QString::fromLatin1(statement));
}

} // namespace

void PIRUNDatabase::initDatabase()
{
    // Holding the shared pointer keeps this manager alive for the whole opening sequence.
    const std::shared_ptr<DbManager> current = manager();
    // The file is inspected before any connection is opened through the manager, so a file that
    // must stay untouched is recognised while it still is.
    const DatabaseFile::Inspection inspection = DatabaseFile::inspect(current->path());
    if (inspection.state == DatabaseFile::State::Damaged || inspection.state == DatabaseFile::State::Unversioned) {
        // Never written to, not even a journal: the operator may still rescue it as it is.
        current->block();
        setOpeningError(tr("База данных «%1» не может быть открыта: %2. Файл оставлен без изменений, программа "
                           "работает без него: шкафы управления не загружены и изменения не сохраняются")
                            .arg(QDir::toNativeSeparators(current->path()), inspection.reason));
        OperatorNotices::warn(m_openingError);
        // Sent in this case as well, so dbOpened means that the opening has ended, not that there
        // is data; the opening error tells the two apart.
        emit dbOpened();
        return;
    }
    // Clears the error of an earlier opening, so that it does not linger once a usable file is
    // open.
    setOpeningError(QString());

    DbManager::Client client = current->open(DbManager::ForeignKeys::Off);
    const int version = client.getSchemaVersion();
    if (version < 0) {
        // Creating would drop the tables of a file that is merely unreadable now.
        qWarning().noquote() << QStringLiteral("Can not read the schema version of %1; schema left as it is")
                                    .arg(current->path());
    } else {
        // Only a file without any table of the program's is created (the inspection said so).
        if (version == 0 && !createTables(client))
            qWarning().noquote() << QStringLiteral("Can not create the tables of %1").arg(current->path());
        // Reads the version anew, so a file just created at version 4 goes on through the
        // remaining steps to the current schema.
        migrateSchema(client);
        // The indexed tables are certain to exist only once the steps have run. A file whose
        // migration failed, or one from a newer schema, gets no indexes.
        if (client.getSchemaVersion() == kSchemaVersion)
            createStationIndexes(client);
    }
    // Only now: the schema steps must run without cascades.
    client.exec(QStringLiteral("PRAGMA foreign_keys=ON"));
    // Comes after the migration, since SystemLog exists only from version 8 on, and before
    // dbOpened, so that listeners load the log already trimmed.
    purgeSystemLog(client);
    emit dbOpened();
}

void PIRUNDatabase::setOpeningError(const QString &error)
{
    // Listeners are told of real changes only: clearing an error that is already empty, as each
    // good opening does, sends nothing.
    if (m_openingError == error)
        return;
    // Set before the signal, so that a listener reading the error in its handler gets the new
    // text.
    m_openingError = error;
    emit openingErrorChanged();
}

void PIRUNDatabase::purgeSystemLog(DbManager::Client &client)
{
    // Entries older than a day go, except alerts nobody has seen yet.
    const qint64 dayAgo = Clock::currentDateTime().addDays(-1).toSecsSinceEpoch();
    // If the limit is 913600, an entry of type 1 at 913599 goes and one at exactly 913600 stays.
    // An alert, type 2, from 913599 stays while seen is 0 and goes at the first purge after it
    // becomes 1.
    client.exec(QStringLiteral("DELETE FROM SystemLog WHERE timedate < :day_ago AND (type <> 2 OR seen = 1)"),
                {{QStringLiteral(":day_ago"), dayAgo}});
}

// Builds the schema as it was at version 4, not the current one, and leaves the rest to
// migrateSchema. It drops tables first, so it must run only on a file without data of the program;
// initDatabase calls it for version 0 alone.
bool PIRUNDatabase::createTables(DbManager::Client &client)
{
    DbManager::Transaction transaction(client);
    // These tables already contain what steps 0 to 3 add: the two addresses, the alert columns and
    // the sort order. That is why the version is set to 4. A new column belongs in a new migration
    // step; added here as well, the later ADD COLUMN would fail on a duplicate.
    const bool ok = runStatements(
        &client,
        {QStringLiteral("DROP TABLE IF EXISTS Statistics"), QStringLiteral("DROP TABLE IF EXISTS AccumStatisticsSum"),
         QStringLiteral("DROP TABLE IF EXISTS Schedules"), QStringLiteral("DROP TABLE IF EXISTS Stations"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS Stations ("
                        " id INTEGER PRIMARY KEY NOT NULL UNIQUE,"
                        " name TEXT NOT NULL,"
                        " phone_number TEXT NOT NULL UNIQUE,"
                        " password TEXT NOT NULL,"
                        " time_offset INTEGER,"
                        " money INTEGER,"
                        " temperature INTEGER,"
                        " coordinates TEXT,"
                        " mode TEXT,"
                        " status TEXT,"
                        " last_change INTEGER,"
                        " contactor_address INTEGER,"
                        " meter_address INTEGER,"
                        " alert_phones TEXT NOT NULL DEFAULT '',"
                        " alert_margins TEXT NOT NULL DEFAULT '')"),
         kCreateSchedules, createReadingsTable(QStringLiteral("Statistics")),
         createReadingsTable(QStringLiteral("AccumStatisticsSum")), kCreateSortOrder,
         QStringLiteral("PRAGMA user_version = 4")});
    // The version is set inside the transaction, so a rollback takes it back together with the
    // tables, and the file still counts as version 0 at the next opening.
    if (!ok) {
        transaction.rollback();
        return false;
    }
    return transaction.commit();
}

// Runs every step from the file's version to the current one in a single transaction, so the file
// ends either fully migrated or as it was. Foreign keys must be off when it is called. Returns
// true when nothing needed doing, and false for an unreadable version or a failed step.
bool PIRUNDatabase::migrateSchema(DbManager::Client &client)
{
    using Step = bool (PIRUNDatabase::*)(DbManager::Client *);
    // steps[v] takes the schema from version v to v + 1.
    static const Step steps[] = {
        &PIRUNDatabase::updateSchemaV0toV1,   &PIRUNDatabase::updateSchemaV1toV2,
        &PIRUNDatabase::updateSchemaV2toV3,   &PIRUNDatabase::updateSchemaV3toV4,
        &PIRUNDatabase::updateSchemaV4toV5,   &PIRUNDatabase::updateSchemaV5toV6,
        &PIRUNDatabase::updateSchemaV6toV7,   &PIRUNDatabase::updateSchemaV7toV8,
        &PIRUNDatabase::updateSchemaV8toV9,   &PIRUNDatabase::updateSchemaV9toV10,
        &PIRUNDatabase::updateSchemaV10toV11, &PIRUNDatabase::updateSchemaV11toV12,
        &PIRUNDatabase::updateSchemaV12toV13, &PIRUNDatabase::updateSchemaV13toV14,
        &PIRUNDatabase::updateSchemaV14toV15,
    };
    // Without this, a raised version with no step would make the loop below read past the end of
    // the array.
    static_assert(sizeof(steps) / sizeof(steps[0]) == kSchemaVersion, "one step per version");

    const int version = client.getSchemaVersion();
    // With a current version of 15, a file at 15 or 17 returns true and one at -1 returns false,
    // each without a transaction.
    if (version < 0 || version >= kSchemaVersion)
        return version >= 0;  // a newer file is left exactly as it is

    DbManager::Transaction transaction(client);
    // A newly created file starts at 4 and runs the eleven steps 4 to 14; a file at 14 runs just
    // the last one.
    for (int v = version; v < kSchemaVersion; ++v) {
        // Taken out first: GCC's bounds check misreads a subscript inside `this->*`.
        const Step step = steps[v];
        if (!(this->*step)(&client)) {
            transaction.rollback();
            // Names both the failed step and the version the file keeps: a file at 7 that fails in
            // step 12 is reported as failing from 12 to 13 and staying at 7, because the rollback
            // undid steps 7 to 11 too.
            qWarning().noquote() << QStringLiteral("Can not migrate %1 from schema version %2 to %3; it stays at %4")
                                        .arg(manager()->path())
                                        .arg(v)
                                        .arg(v + 1)
                                        .arg(version);
            return false;
        }
    }
    // Set once, before the commit, so that the new version and the new tables take effect
    // together. Set after it, an interruption in between would leave a migrated file with its old
    // number, and the steps would run again.
    client.setSchemaVersion(kSchemaVersion);
    // A commit can fail even though each step succeeded, for example on a full disk.
    if (!transaction.commit()) {
        qWarning().noquote() << QStringLiteral("Can not commit the migration of %1").arg(manager()->path());
        return false;
    }
    return true;
}

// Both columns may be NULL, so stations that exist already simply have no address yet.
bool PIRUNDatabase::updateSchemaV0toV1(DbManager::Client *client)
{
    return runStatements(client, {addColumn(QStringLiteral("Stations"), QStringLiteral("contactor_address INTEGER")),
                                  addColumn(QStringLiteral("Stations"), QStringLiteral("meter_address INTEGER"))});
}

// The two tables are built anew and their readings are not carried over. The drops have no IF
// EXISTS, so a file lacking either table fails here and keeps its version.
bool PIRUNDatabase::updateSchemaV1toV2(DbManager::Client *client)
{
    return runStatements(client, {QStringLiteral("DROP TABLE Statistics"), QStringLiteral("DROP TABLE AccumStatisticsSum"),
                                  createReadingsTable(QStringLiteral("Statistics")),
                                  createReadingsTable(QStringLiteral("AccumStatisticsSum"))});
}

// The empty default fills the rows of existing stations, without which NOT NULL could not be
// added.
bool PIRUNDatabase::updateSchemaV2toV3(DbManager::Client *client)
{
    return runStatements(client,
                         {addColumn(QStringLiteral("Stations"), QStringLiteral("alert_phones TEXT NOT NULL DEFAULT ''")),
                          addColumn(QStringLiteral("Stations"), QStringLiteral("alert_margins TEXT NOT NULL DEFAULT ''"))});
}

// Needed by files from before version 4; createTables makes the same table itself.
bool PIRUNDatabase::updateSchemaV3toV4(DbManager::Client *client)
{
    return runStatements(client, {kCreateSortOrder});
}

// The first step that a newly created file runs as well. The two times have no default, so they
// are NULL until a value is written.
bool PIRUNDatabase::updateSchemaV4toV5(DbManager::Client *client)
{
    const QString stations = QStringLiteral("Stations");
    return runStatements(client, {addColumn(stations, QStringLiteral("current_power TEXT NOT NULL DEFAULT ''")),
                                  addColumn(stations, QStringLiteral("accumulated_power REAL NOT NULL DEFAULT 0")),
                                  addColumn(stations, QStringLiteral("message_counter INTEGER NOT NULL DEFAULT 0")),
                                  addColumn(stations, QStringLiteral("last_status_update INTEGER")),
                                  addColumn(stations, QStringLiteral("power_on_time INTEGER"))});
}

// Serves searches by time across all stations. The index that createStationIndexes adds starts
// with station_id and can't do that.
bool PIRUNDatabase::updateSchemaV5toV6(DbManager::Client *client)
{
    return runStatements(client, {QStringLiteral("CREATE INDEX IF NOT EXISTS AccumStatisticsSum_timedate_index"
                                                 " ON AccumStatisticsSum (timedate)")});
}

// The unique key lets a station have several messages in one second as long as their counters
// differ; the same station, time and counter a second time is refused. It also finds rows by
// station, while the separate index finds them by time.
bool PIRUNDatabase::updateSchemaV6toV7(DbManager::Client *client)
{
    return runStatements(
        client, {QStringLiteral("CREATE TABLE IF NOT EXISTS StationsSentMessages ("
                                " id INTEGER PRIMARY KEY NOT NULL UNIQUE,"
                                " station_id INTEGER NOT NULL,"
                                " timedate INTEGER NOT NULL DEFAULT CURRENT_TIMESTAMP,"
                                " counter INTEGER NOT NULL DEFAULT 0,"
                                " UNIQUE (station_id, timedate, counter),"
                                " FOREIGN KEY (station_id) REFERENCES Stations(id) ON DELETE CASCADE)"),
                 QStringLiteral("CREATE INDEX IF NOT EXISTS StationsSentMessages_timedate_index"
                                " ON StationsSentMessages (timedate)")});
}

// At this version a message is one plain text; updateSchemaV14toV15 later turns it into a JSON
// array. Since seen defaults to 1, a row inserted without it counts as seen, and purgeSystemLog
// deletes it after a day even if it is an alert.
bool PIRUNDatabase::updateSchemaV7toV8(DbManager::Client *client)
{
    return runStatements(client, {QStringLiteral("CREATE TABLE IF NOT EXISTS SystemLog ("
                                                 " id INTEGER PRIMARY KEY NOT NULL UNIQUE,"
                                                 " phone TEXT NOT NULL DEFAULT '',"
                                                 " station_name TEXT NOT NULL DEFAULT '',"
                                                 " type INTEGER NOT NULL,"
                                                 " message TEXT NOT NULL,"
                                                 " timedate INTEGER NOT NULL DEFAULT CURRENT_TIMESTAMP,"
                                                 " seen INTEGER NOT NULL DEFAULT 1)")});
}

// SQLite has no boolean type of its own, so enabled holds 0 or 1. A station without a row here is
// possible, and tariffs may be NULL; readers have to allow for both.
bool PIRUNDatabase::updateSchemaV8toV9(DbManager::Client *client)
{
    return runStatements(
        client, {QStringLiteral("CREATE TABLE IF NOT EXISTS StationsTarifficators ("
                                " id INTEGER PRIMARY KEY NOT NULL UNIQUE,"
                                " station_id INTEGER NOT NULL,"
                                " enabled BOOL NOT NULL DEFAULT 0,"
                                " sum REAL NOT NULL DEFAULT 0,"
                                " tariffs TEXT,"
                                " FOREIGN KEY (station_id) REFERENCES Stations(id) ON DELETE CASCADE)")});
}

// Existing stations get 0. The column is copied by name in updateSchemaV12toV13, so it must exist
// before that step.
bool PIRUNDatabase::updateSchemaV9toV10(DbManager::Client *client)
{
    return runStatements(client, {addColumn(QStringLiteral("Stations"), QStringLiteral("modem_type INTEGER NOT NULL DEFAULT 0"))});
}

// Lines refer to lamps by row id, while the unique uid is what the program uses to name a lamp.
// Deleting a station removes its lamps and lines, and deleting a lamp removes each line that
// starts or ends at it, even a line of another station. These cascades work only on connections
// with foreign keys on.
bool PIRUNDatabase::updateSchemaV10toV11(DbManager::Client *client)
{
    return runStatements(
        client, {QStringLiteral("CREATE TABLE IF NOT EXISTS MapLamps ("
                                " id INTEGER PRIMARY KEY NOT NULL UNIQUE,"
                                " uid TEXT NOT NULL UNIQUE,"
                                " type INTEGER NOT NULL,"
                                " station_id INTEGER NOT NULL,"
                                " latitude REAL NOT NULL,"
                                " longitude REAL NOT NULL,"
                                " color TEXT NOT NULL,"
                                " power INTEGER NOT NULL,"
                                " annotation TEXT NOT NULL,"
                                " FOREIGN KEY (station_id) REFERENCES Stations(id) ON DELETE CASCADE)"),
                 QStringLiteral("CREATE TABLE IF NOT EXISTS MapLines ("
                                " id INTEGER PRIMARY KEY NOT NULL UNIQUE,"
                                " station_id INTEGER NOT NULL,"
                                " from_id INTEGER NOT NULL,"
                                " to_id INTEGER NOT NULL,"
                                " FOREIGN KEY (station_id) REFERENCES Stations(id) ON DELETE CASCADE,"
                                " FOREIGN KEY (from_id) REFERENCES MapLamps(id) ON DELETE CASCADE,"
                                " FOREIGN KEY (to_id) REFERENCES MapLamps(id) ON DELETE CASCADE)")});
}

// Sums stored before this step count as three-phase. Statistics does not get the column, so the
// two tables differ from here on.
bool PIRUNDatabase::updateSchemaV11toV12(DbManager::Client *client)
{
    return runStatements(client, {addColumn(QStringLiteral("AccumStatisticsSum"),
                                            QStringLiteral("num_phases INTEGER NOT NULL DEFAULT 3"))});
}

// Changes column types and names and drops money, which takes a copy: create the new table, fill
// it, drop the old one, rename. The ids are copied too, so that the station_id of other tables
// still points at the right station. The child tables name Stations in their foreign keys, and the
// rename at the end makes that name valid again.
bool PIRUNDatabase::updateSchemaV12toV13(DbManager::Client *client)
{
    // The columns of the INSERT and of the SELECT pair up by position, so last_change becomes
    // last_statistics_request, status becomes relay_state and last_status_update becomes
    // last_status_request. A time_offset of 12 gives 12 * 15 / 60 = 3 hours, and 14 gives 210 / 60
    // = 3; NULL stays NULL. Columns left out, such as the two transformation ratios, take their
    // defaults.
    if (!runStatements(
            client,
            {QStringLiteral("CREATE TABLE Stations_new ("
                            " id INTEGER PRIMARY KEY,"
                            " name TEXT NOT NULL,"
                            " phone_number TEXT NOT NULL UNIQUE,"
                            " password TEXT NOT NULL,"
                            " modem_type INTEGER NOT NULL DEFAULT 0,"
                            " coordinates TEXT,"
                            " contactor_address INTEGER,"
                            " meter_address TEXT,"
                            " alert_phones TEXT,"
                            " alert_margins TEXT,"
                            " transformation_ratio_I REAL NOT NULL DEFAULT 1,"
                            " transformation_ratio_U REAL NOT NULL DEFAULT 1,"
                            " schedule_loaded INTEGER NOT NULL DEFAULT 0,"
                            " last_statistics_request INTEGER,"
                            " last_statistics_reply INTEGER,"
                            " last_config_request INTEGER,"
                            " last_config_reply INTEGER,"
                            " mode TEXT,"
                            " relay_state TEXT,"
                            " timezone_hours REAL,"
                            " local_time_offset_sec INTEGER NOT NULL DEFAULT 0,"
                            " current_power TEXT,"
                            " accumulated_power REAL,"
                            " message_counter INTEGER,"
                            " temperature INTEGER,"
                            " power_on_time INTEGER,"
                            " last_status_request INTEGER,"
                            " last_status_reply INTEGER)"),
             // time_offset counted quarter hours; integer division truncates toward zero.
             QStringLiteral("INSERT INTO Stations_new ("
                            " id, name, phone_number, password, modem_type, coordinates, contactor_address,"
                            " meter_address, alert_phones, alert_margins, last_statistics_request,"
                            " last_statistics_reply, last_config_request, last_config_reply, mode, relay_state,"
                            " timezone_hours, local_time_offset_sec, current_power, accumulated_power,"
                            " message_counter, temperature, power_on_time, last_status_request, last_status_reply)"
                            " SELECT"
                            " id, name, phone_number, password, modem_type, coordinates, contactor_address,"
                            " CAST(meter_address AS TEXT), alert_phones, alert_margins, last_change,"
                            " NULL, NULL, NULL, mode, status,"
                            " time_offset * 15 / 60, 0, current_power, accumulated_power,"
                            " message_counter, temperature, power_on_time, last_status_update, NULL"
                            " FROM Stations"),
             QStringLiteral("DROP TABLE Stations"), QStringLiteral("ALTER TABLE Stations_new RENAME TO Stations")}))
        return false;

    // Any row here is a child whose station vanished in the copy: the rebuild is not sound.
    bool dangling = false;
    if (!client->exec(QStringLiteral("PRAGMA foreign_key_check"),
                      [&dangling](QSqlQuery &query) { dangling = query.next(); }))
        return false;
    if (dangling)
        qWarning() << "Foreign key check failed after rebuilding Stations";
    // False makes migrateSchema roll back all steps of this run, so the old Stations table comes
    // back along with its version.
    return !dangling;
}

// Comes after the rebuild, so the column is missing from the list in updateSchemaV12toV13.
// Existing stations get an empty text, but NULL is allowed too.
bool PIRUNDatabase::updateSchemaV13toV14(DbManager::Client *client)
{
    return runStatements(client, {addColumn(QStringLiteral("Stations"), QStringLiteral("power_control TEXT DEFAULT ''"))});
}

// Turns each plain message into an array of one line, the form logMessageFromJson expects. It must
// run once per file: a second run would wrap the JSON text itself as a line. The version number
// sees to that.
bool PIRUNDatabase::updateSchemaV14toV15(DbManager::Client *client)
{
    // Each row is rewritten through its own rowid: rows may share time, phone, name and type.
    QList<QPair<qint64, QString>> rows;
    // The rows are read completely before the first update, so the table is not changed while a
    // query is still walking through it. The whole log is in memory for that time.
    if (!client->exec(QStringLiteral("SELECT rowid, message FROM SystemLog"), [&rows](QSqlQuery &query) {
            while (query.next())
                rows.append({query.value(0).toLongLong(), query.value(1).toString()});
        }))
        return false;
    for (const auto &row : rows) {
        // The braces make a list of one string: Door open becomes an array holding "Door open".
        // Line breaks inside a message stay within that one string.
        const QByteArray message = logMessageToJson({row.second});
        // The id column is an INTEGER PRIMARY KEY, which in SQLite is the rowid itself, so the ids
        // of the entries do not change. One failed update ends the step, and the caller's rollback
        // restores the messages already rewritten.
        if (!client->exec(QStringLiteral("UPDATE SystemLog SET message = :message WHERE rowid = :rowid"),
                          {{QStringLiteral(":message"), message}, {QStringLiteral(":rowid"), row.first}}))
            return false;
    }
    return true;
}

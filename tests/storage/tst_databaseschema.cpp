/*
 * Tests how opening a profile's SQLite file brings its schema up to version 15. A test typically
 * writes a file from an SQL fixture or by hand, lets ProfileDatabase open it, and then reads the
 * result back with SqliteProbe, a separate connection. ProfileDatabase opens the file in its
 * constructor and again when ProfilesManager switches profile, so a file must be in place before
 * either of these. The helpers turn schema and rows into plain text, so two files, or one file
 * before and after opening, can be compared in a single check. Files that cannot be migrated or
 * used must come out of the attempt unchanged.
 */
#include "SqliteProbe.h"
#include "TestSupport.h"

#include "core/OperatorNotices.h"
#include "profile/ProfilesManager.h"
#include "profile/ProfileDatabase.h"
#include "storage/PIRUNDatabase.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSet>
#include <QSignalSpy>
#include <QtTest>

using TestSupport::SqliteProbe;

namespace {

QString fixtureDir()
{
    return TestSupport::sourceDir() + QStringLiteral("/tests/storage/fixtures");
}

// Builds a database file from an SQL script with the sqlite3 command-line shell.
bool buildFixture(const QString &script, const QString &path)
{
    // SQLite creates a missing database file but not its missing directories.
    QDir().mkpath(QFileInfo(path).path());
    QProcess sqlite;
    // The .read below names the script without a directory, so the shell has to run inside the
    // fixture directory.
    sqlite.setWorkingDirectory(fixtureDir());
    sqlite.start(QStringLiteral("sqlite3"), {path});
    if (!sqlite.waitForStarted())
        return false;
    // With .bail on, the shell stops at the first failing statement instead of running the rest
    // and leaving a half-built fixture. A script "schema-v9" is read as schema-v9.sql.
    sqlite.write(QStringLiteral(".bail on\n.read %1.sql\n").arg(script).toUtf8());
    // The end of input is what makes the shell exit; with the channel open it would wait for more
    // commands until the timeout below.
    sqlite.closeWriteChannel();
    if (!sqlite.waitForFinished(30000) || sqlite.exitCode() != 0) {
        qWarning() << sqlite.readAllStandardError();
        return false;
    }
    return true;
}

// The path ProfileDatabase uses for the current profile, worked out without opening it, so that a
// fixture can be put there first. It follows the profile that is current at the time of the call.
QString databasePath(const ProfilesManager &profiles)
{
    return profiles.currentProfileDir().filePath(ProfilesManager::databaseFileName());
}

// "name type notnull default pk" for every column of a table, in order.
QStringList columns(SqliteProbe &probe, const QString &table)
{
    // table_info gives cid, name, type, notnull, default and pk, in that order. The default
    // arrives as SQL text, so an empty string default reads DEFAULT '' while a column without one
    // adds nothing. For example, a required integer key becomes "id INTEGER NOT NULL PK".
    QStringList result;
    for (const QVariantList &row : probe.rows(QStringLiteral("PRAGMA table_info(%1)").arg(table)))
        result << QStringLiteral("%1 %2%3%4%5")
                      .arg(row[1].toString(), row[2].toString(), row[3].toInt() ? QStringLiteral(" NOT NULL") : QString(),
                           row[4].isNull() ? QString() : QStringLiteral(" DEFAULT ") + row[4].toString(),
                           row[5].toInt() ? QStringLiteral(" PK") : QString());
    return result;
}

// The whole schema as text: every table's columns, foreign keys and indexes, sorted by table.
QString schemaText(SqliteProbe &probe)
{
    // In foreign_key_list, fields 2, 3, 4 and 6 are the parent table, the child column, the parent
    // column and the ON DELETE action, giving lines such as "fk from_id -> MapLamps(id) CASCADE".
    QStringList text;
    for (const QVariantList &table : probe.rows("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")) {
        const QString name = table[0].toString();
        text << name + ": " + columns(probe, name).join(", ");
        for (const QVariantList &fk : probe.rows(QStringLiteral("PRAGMA foreign_key_list(%1)").arg(name)))
            text << QStringLiteral("  fk %1 -> %2(%3) %4").arg(fk[3].toString(), fk[2].toString(), fk[4].toString(), fk[6].toString());
    }
    // Indexes that SQLite makes itself for UNIQUE or PRIMARY KEY have no SQL text and are left
    // out. Only the name and table are written here; which column leads an index is the business
    // of unindexedForeignKeys.
    for (const QVariantList &index :
         probe.rows("SELECT name, tbl_name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL ORDER BY name"))
        text << QStringLiteral("index %1 on %2").arg(index[0].toString(), index[1].toString());
    return text.join('\n');
}

// "Table.column" of every foreign key whose column leads no index of its table: deleting the
// row it refers to then scans the whole table for it.
QStringList unindexedForeignKeys(SqliteProbe &probe)
{
    QStringList unindexed;
    for (const QVariantList &table : probe.rows("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")) {
        const QString name = table[0].toString();
        // Only the first column of an index counts, because SQLite cannot look up station_id
        // through an index that starts with another column such as timedate.
        QSet<QString> leading;
        for (const QVariantList &index : probe.rows(QStringLiteral("PRAGMA index_list(%1)").arg(name))) {
            // index_info lists the index's columns in key order, with the column name in field 2,
            // so the first row is the leading column.
            const auto columns = probe.rows(QStringLiteral("PRAGMA index_info(\"%1\")").arg(index[1].toString()));
            if (!columns.isEmpty())
                leading.insert(columns.first()[2].toString());
        }
        for (const QVariantList &fk : probe.rows(QStringLiteral("PRAGMA foreign_key_list(%1)").arg(name))) {
            if (!leading.contains(fk[3].toString()))
                unindexed << name + "." + fk[3].toString();
        }
    }
    return unindexed;
}

// Every row of every table, as text with the type of each value.
QStringList tableRows(SqliteProbe &probe)
{
    // Writing the type before the value makes a conversion visible even when both values print the
    // same. Ordering by rowid makes two readings of the same table comparable line by line.
    QStringList text;
    for (const QVariantList &table : probe.rows("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")) {
        const QString name = table[0].toString();
        for (const QVariantList &row : probe.rows(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(name))) {
            QStringList values;
            for (const QVariant &value : row)
                values << QStringLiteral("%1:%2").arg(QString::fromLatin1(value.typeName()), value.toString());
            text << name + ": " + values.join(", ");
        }
    }
    return text;
}

} // namespace

// Qt Test runs the private slots in the order declared, and a slot ending in _data supplies the
// rows for the one of the same name. Each test that touches files sets up its own ScopedDataHome,
// and none relies on a file left by another.
class TestDatabaseSchema : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void newFileHasCurrentSchema();
    void migratedFileMatchesNewFile_data();
    void migratedFileMatchesNewFile();
    void stationIndexesLeaveStoredRowsAsTheyAre();
    void versionZeroWithoutOurTablesIsCreated();
    void rebuildConvertsStations();
    void failingStepKeepsOldVersion_data();
    void failingStepKeepsOldVersion();
    void logMessagesBecomeJsonPerRow();
    void newerVersionIsLeftAlone();
    void unusableFileIsLeftAsItIs_data();
    void unusableFileIsLeftAsItIs();
    void purgeAtOpening();
    void stationDeletionCascades();
    void profileSwitchReopens();

};

void TestDatabaseSchema::initTestCase()
{
    // The rule turns the category off at every level, so the warnings that
    // failingStepKeepsOldVersion waits for have to be logged outside it.
    QLoggingCategory::setFilterRules(QStringLiteral("dravin.sql=false"));
}

void TestDatabaseSchema::newFileHasCurrentSchema()
{
    TestSupport::ScopedDataHome home;
    ProfilesManager profiles(QStringLiteral("fresh"));
    // Constructing the object is enough to create the file with its whole schema; no further call
    // is made before the checks.
    ProfileDatabase database(profiles);
    QCOMPARE(database.path(), databasePath(profiles));
    QVERIFY(QFile::exists(database.path()));

    SqliteProbe probe(database.path());
    // The literal 15 is repeated in the other tests that expect a finished migration. A new schema
    // version has to change them together, and the "newer" fixture, at 16, has to stay above it.
    QCOMPARE(probe.value("PRAGMA user_version").toInt(), 15);
    // WAL mode is stored in the file itself, so this separate connection sees what the program
    // set.
    QCOMPARE(probe.value("PRAGMA journal_mode").toString(), QString("wal"));
    // These are the ten tables whose columns are checked below. SQLite's own sqlite_sequence,
    // which an AUTOINCREMENT key brings with it, would count as an eleventh.
    QCOMPARE(probe.rows("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name").size(), 10);

    // The lists are compared in order, so a column added at another position fails as well. The id
    // here has no NOT NULL, unlike in the other tables, and that difference is part of the
    // expected schema.
    QCOMPARE(columns(probe, "Stations"),
             (QStringList{"id INTEGER PK", "name TEXT NOT NULL", "phone_number TEXT NOT NULL", "password TEXT NOT NULL",
                          "modem_type INTEGER NOT NULL DEFAULT 0", "coordinates TEXT", "contactor_address INTEGER",
                          "meter_address TEXT", "alert_phones TEXT", "alert_margins TEXT",
                          "transformation_ratio_I REAL NOT NULL DEFAULT 1", "transformation_ratio_U REAL NOT NULL DEFAULT 1",
                          "schedule_loaded INTEGER NOT NULL DEFAULT 0", "last_statistics_request INTEGER",
                          "last_statistics_reply INTEGER", "last_config_request INTEGER", "last_config_reply INTEGER",
                          "mode TEXT", "relay_state TEXT", "timezone_hours REAL",
                          "local_time_offset_sec INTEGER NOT NULL DEFAULT 0", "current_power TEXT",
                          "accumulated_power REAL", "message_counter INTEGER", "temperature INTEGER",
                          "power_on_time INTEGER", "last_status_request INTEGER", "last_status_reply INTEGER",
                          "power_control TEXT DEFAULT ''"}));
    QCOMPARE(columns(probe, "Schedules"), (QStringList{"id INTEGER NOT NULL PK", "station_id INTEGER NOT NULL",
                                                       "time INTEGER NOT NULL", "type INTEGER NOT NULL",
                                                       "action TEXT NOT NULL"}));
    // Two tables share these six columns; AccumStatisticsSum has num_phases after them.
    const QStringList readings{"id INTEGER NOT NULL PK", "station_id INTEGER NOT NULL",
                               "timedate INTEGER NOT NULL DEFAULT CURRENT_TIMESTAMP", "P1 REAL NOT NULL DEFAULT 0",
                               "P2 REAL NOT NULL DEFAULT 0", "P3 REAL NOT NULL DEFAULT 0"};
    QCOMPARE(columns(probe, "Statistics"), readings);
    QCOMPARE(columns(probe, "AccumStatisticsSum"), readings + QStringList{"num_phases INTEGER NOT NULL DEFAULT 3"});
    QCOMPARE(columns(probe, "StationsSortOrder"),
             (QStringList{"id INTEGER NOT NULL PK", "station_id INTEGER NOT NULL", "station_index INTEGER NOT NULL"}));
    QCOMPARE(columns(probe, "StationsSentMessages"),
             (QStringList{"id INTEGER NOT NULL PK", "station_id INTEGER NOT NULL",
                          "timedate INTEGER NOT NULL DEFAULT CURRENT_TIMESTAMP", "counter INTEGER NOT NULL DEFAULT 0"}));
    QCOMPARE(columns(probe, "SystemLog"),
             (QStringList{"id INTEGER NOT NULL PK", "phone TEXT NOT NULL DEFAULT ''", "station_name TEXT NOT NULL DEFAULT ''",
                          "type INTEGER NOT NULL", "message TEXT NOT NULL",
                          "timedate INTEGER NOT NULL DEFAULT CURRENT_TIMESTAMP", "seen INTEGER NOT NULL DEFAULT 1"}));
    QCOMPARE(columns(probe, "StationsTarifficators"),
             (QStringList{"id INTEGER NOT NULL PK", "station_id INTEGER NOT NULL", "enabled BOOL NOT NULL DEFAULT 0",
                          "sum REAL NOT NULL DEFAULT 0", "tariffs TEXT"}));
    QCOMPARE(columns(probe, "MapLamps"),
             (QStringList{"id INTEGER NOT NULL PK", "uid TEXT NOT NULL", "type INTEGER NOT NULL",
                          "station_id INTEGER NOT NULL", "latitude REAL NOT NULL", "longitude REAL NOT NULL",
                          "color TEXT NOT NULL", "power INTEGER NOT NULL", "annotation TEXT NOT NULL"}));
    QCOMPARE(columns(probe, "MapLines"), (QStringList{"id INTEGER NOT NULL PK", "station_id INTEGER NOT NULL",
                                                      "from_id INTEGER NOT NULL", "to_id INTEGER NOT NULL"}));

    const QString schema = schemaText(probe);
    QVERIFY(schema.contains("index AccumStatisticsSum_timedate_index on AccumStatisticsSum"));
    QVERIFY(schema.contains("index StationsSentMessages_timedate_index on StationsSentMessages"));
    for (const QString &child : QStringList{"Schedules", "Statistics", "AccumStatisticsSum", "StationsSortOrder",
                                 "StationsSentMessages", "StationsTarifficators", "MapLamps", "MapLines"}) {
        // One matching key is enough, since MapLines has two more that refer to MapLamps.
        // SystemLog is not in the list because it keeps a phone and a station name as text and has
        // no station_id.
        const auto fks = probe.rows(QStringLiteral("PRAGMA foreign_key_list(%1)").arg(child));
        QVERIFY2(std::any_of(fks.begin(), fks.end(),
                             [](const QVariantList &fk) { return fk[2] == "Stations" && fk[6] == "CASCADE"; }),
                 qPrintable(child));
    }
    // Deleting a lamp must take with it the lines that start or end there.
    QVERIFY(schema.contains("fk from_id -> MapLamps(id) CASCADE"));
    QVERIFY(schema.contains("fk to_id -> MapLamps(id) CASCADE"));
    // A station's (or a lamp's) rows in the tables that refer to it are found without a scan.
    QCOMPARE(unindexedForeignKeys(probe), QStringList());
}

void TestDatabaseSchema::migratedFileMatchesNewFile_data()
{
    // Each script leaves a file at the version in its name. The last one already carries the
    // current number yet lacks indexes, so the version alone does not tell whether a file is
    // complete.
    QTest::addColumn<QString>("script");
    QTest::newRow("4") << "schema-v4";
    QTest::newRow("9") << "schema-v9";
    QTest::newRow("12") << "schema-v12";
    QTest::newRow("14") << "schema-v14";
    QTest::newRow("15 without the indexes by station") << "schema-v15";
}

void TestDatabaseSchema::migratedFileMatchesNewFile()
{
    QFETCH(QString, script);
    TestSupport::ScopedDataHome home;
    // The reference file is created and closed first; the old profile gets its fixture before its
    // ProfileDatabase exists, because the constructor is what migrates it.
    ProfilesManager fresh(QStringLiteral("fresh"));
    { ProfileDatabase database(fresh); }
    ProfilesManager old(QStringLiteral("old"));
    QVERIFY(buildFixture(script, databasePath(old)));
    ProfileDatabase database(old);

    SqliteProbe freshProbe(databasePath(fresh));
    SqliteProbe oldProbe(databasePath(old));
    QCOMPARE(oldProbe.value("PRAGMA user_version").toInt(), 15);
    // Comparing the text of both schemas catches a migration step that ends in a different column
    // order, default, key or index name than the code creating a new file.
    QCOMPARE(schemaText(oldProbe), schemaText(freshProbe));
    QCOMPARE(unindexedForeignKeys(oldProbe), QStringList());
    // foreign_key_check returns one row for each child whose parent is missing, so an empty result
    // means that no reference was broken.
    QVERIFY(oldProbe.rows("PRAGMA foreign_key_check").isEmpty());
}

// The indexes a file of the current version lacks are built when it opens; its rows stay as
// they were and read as before.
void TestDatabaseSchema::stationIndexesLeaveStoredRowsAsTheyAre()
{
    TestSupport::ScopedDataHome home;
    ProfilesManager profiles(QStringLiteral("p"));
    QVERIFY(buildFixture("schema-v15", databasePath(profiles)));
    QStringList before;
    {
        SqliteProbe probe(databasePath(profiles));
        // Confirms that the fixture really lacks indexes; otherwise the test would pass with
        // nothing to build.
        QVERIFY(!unindexedForeignKeys(probe).isEmpty());
        before = tableRows(probe);
    }
    // Guards the later comparison: two empty lists would be equal too.
    QCOMPARE(before.size(), 14);

    ProfileDatabase database(profiles);
    SqliteProbe probe(database.path());
    QCOMPARE(unindexedForeignKeys(probe), QStringList());
    QCOMPARE(tableRows(probe), before);
    QCOMPARE(probe.value("PRAGMA integrity_check").toString(), QString("ok"));
    QCOMPARE(probe.value("PRAGMA user_version").toInt(), 15);
    // Reads the same rows through the program's own query, where a lost link would show as a
    // station with an empty schedule.
    const QList<Station> stations = database.getStations();
    QCOMPARE(stations.size(), 2);
    QCOMPARE(stations[0].schedule->size(), 1);
    QCOMPARE(stations[1].schedule->size(), 1);

    // Opened again, the file is not written.
    const QByteArray file = [&] {
        QFile f(database.path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // In WAL mode a write goes to the -wal file first and may leave the main file's bytes alone,
    // so both are compared. The objects above stay alive meanwhile, because closing the last
    // connection makes SQLite move the WAL into the main file.
    const qint64 walSize = QFileInfo(database.path() + "-wal").size();
    { ProfileDatabase again(profiles); }
    QFile reread(database.path());
    QVERIFY(reread.open(QIODevice::ReadOnly));
    QCOMPARE(reread.readAll(), file);
    QCOMPARE(QFileInfo(database.path() + "-wal").size(), walSize);
}

void TestDatabaseSchema::versionZeroWithoutOurTablesIsCreated()
{
    // Any SQLite file starts with user_version 0, so 0 by itself does not mean a damaged file.
    // Here no table of the program exists and the schema is created beside the foreign one; the
    // "v0" case of unusableFileIsLeftAsItIs has such tables and is refused.
    TestSupport::ScopedDataHome home;
    ProfilesManager profiles(QStringLiteral("other"));
    QDir().mkpath(profiles.currentProfileDir().path());
    {
        SqliteProbe probe(databasePath(profiles));
        QVERIFY(probe.exec("CREATE TABLE Notes (text TEXT)"));
        QVERIFY(probe.exec("INSERT INTO Notes VALUES ('kept')"));
    }
    ProfileDatabase database(profiles);
    QCOMPARE(database.openingError(), QString());
    SqliteProbe probe(database.path());
    QCOMPARE(probe.value("PRAGMA user_version").toInt(), 15);
    QCOMPARE(probe.value("SELECT count(*) FROM Stations").toInt(), 0);
    QCOMPARE(probe.value("SELECT text FROM Notes").toString(), QString("kept"));  // not one of ours
}

void TestDatabaseSchema::rebuildConvertsStations()
{
    TestSupport::ScopedDataHome home;
    ProfilesManager profiles(QStringLiteral("p"));
    QVERIFY(buildFixture("schema-v12", databasePath(profiles)));
    ProfileDatabase database(profiles);
    SqliteProbe probe(database.path());
    QCOMPARE(probe.value("PRAGMA user_version").toInt(), 15);

    const auto north = probe.rows(
        "SELECT name, phone_number, modem_type, coordinates, contactor_address, meter_address, typeof(meter_address),"
        " alert_phones, last_statistics_request, last_statistics_reply, last_config_request, last_config_reply,"
        " mode, relay_state, timezone_hours, local_time_offset_sec, current_power, accumulated_power,"
        " message_counter, temperature, power_on_time, last_status_request, last_status_reply,"
        " transformation_ratio_I, transformation_ratio_U, schedule_loaded, power_control FROM Stations WHERE id = 1");
    QCOMPARE(north.size(), 1);
    // The values are checked by position, so a column added in the middle of the SELECT shifts
    // every index after it.
    const QVariantList &n = north.first();
    QCOMPARE(n[0].toString(), QString("North"));
    QCOMPARE(n[2].toInt(), 1);
    QCOMPARE(n[3].toString(), QString("55.7558;37.6173"));
    QCOMPARE(n[4].toInt(), 5);
    QCOMPARE(n[5].toString(), QString("123"));
    // Reading a stored number 123 as a string would also give "123"; only typeof shows that the
    // column now holds text.
    QCOMPARE(n[6].toString(), QString("text"));
    QCOMPARE(n[7].toString(), QString("[\"+70009998877\"]"));
    QCOMPARE(n[8].toLongLong(), 1700000000LL);  // from last_change
    // The check is for NULL because toLongLong would turn a missing time into 0 and hide the
    // difference.
    QVERIFY(n[9].isNull() && n[10].isNull() && n[11].isNull());
    QCOMPARE(n[12].toString(), QString("AUTO"));
    QCOMPARE(n[13].toString(), QString("[\"ON\",\"P50\"]"));  // from status
    QCOMPARE(n[14].toDouble(), 3.0);                          // 14 quarter hours, truncated
    QCOMPARE(n[15].toInt(), 0);
    QCOMPARE(n[16].toString(), QString("[1.5,2,3]"));
    QCOMPARE(n[17].toDouble(), 12.5);
    QCOMPARE(n[18].toInt(), 9);
    QCOMPARE(n[19].toInt(), 21);
    QCOMPARE(n[20].toLongLong(), 1699990000LL);
    QCOMPARE(n[21].toLongLong(), 1700000100LL);  // from last_status_update
    QVERIFY(n[22].isNull());
    QCOMPARE(n[23].toDouble(), 1.0);
    QCOMPARE(n[24].toDouble(), 1.0);
    QCOMPARE(n[25].toInt(), 0);
    QCOMPARE(n[26].toString(), QString());

    QCOMPARE(probe.value("SELECT timezone_hours FROM Stations WHERE id = 2").toDouble(), -1.0);
    QVERIFY(probe.value("SELECT meter_address FROM Stations WHERE id = 2").isNull());
    // The children still belong to their station.
    QCOMPARE(probe.value("SELECT count(*) FROM Schedules WHERE station_id = 1").toInt(), 1);
    // With foreign keys on, dropping a table first deletes its rows, which cascades to the
    // children. A rebuild of Stations that let this happen would leave 0 here.
    QCOMPARE(probe.value("SELECT count(*) FROM MapLines WHERE station_id = 1").toInt(), 1);
    // The column's default is 3, so a 1 shows that the value was not simply filled in by the
    // default.
    QCOMPARE(probe.value("SELECT num_phases FROM AccumStatisticsSum WHERE id = 1").toInt(), 1);
}

void TestDatabaseSchema::failingStepKeepsOldVersion_data()
{
    // The second column is the version the file must still have after the failed opening.
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("version");
    QTest::newRow("9 with modem_type") << "schema-v9-with-modem-type" << 9;
    QTest::newRow("12 with an orphan row") << "schema-v12-orphan" << 12;
}

void TestDatabaseSchema::failingStepKeepsOldVersion()
{
    QFETCH(QString, script);
    QFETCH(int, version);
    TestSupport::ScopedDataHome home;
    // The database opens on the starting profile first, so the spy can be connected before the old
    // file is reached. A signal sent from the constructor could not be caught.
    ProfilesManager profiles(QString(), nullptr);
    ProfileDatabase database(profiles);
    // The path is put together by hand because "old" is not yet the current profile and
    // databasePath would point elsewhere.
    const QString path = profiles.profilesRoot().filePath("old/" + ProfilesManager::databaseFileName());
    QVERIFY(buildFixture(script, path));
    QString before;
    {
        SqliteProbe probe(path);
        before = schemaText(probe);
    }

    QSignalSpy opened(&database, &PIRUNDatabase::dbOpened);
    // ignoreMessage also fails the test if the message never comes, so both warnings are required.
    // The first pattern covers the two ways to fail: a statement SQLite rejects, and a foreign key
    // check that finds orphans.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Can not (prepare|execute) sql|Foreign key check"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Can not migrate .* from schema version \\d+ to \\d+; it stays at"));
    profiles.setCurrentProfile("old");
    QCOMPARE(opened.size(), 1);  // the opening sequence goes on to the end

    SqliteProbe probe(path);
    // Version and schema must both be the old ones: a step that fails halfway may leave neither a
    // new number nor some of its tables or columns behind.
    QCOMPARE(probe.value("PRAGMA user_version").toInt(), version);
    QCOMPARE(schemaText(probe), before);
    // The fixture at version 9 holds one station and the one at 12 holds two; fewer would mean
    // that the failed step lost rows.
    QCOMPARE(probe.value("SELECT count(*) FROM Stations").toInt(), version == 9 ? 1 : 2);
}

void TestDatabaseSchema::logMessagesBecomeJsonPerRow()
{
    TestSupport::ScopedDataHome home;
    ProfilesManager profiles(QStringLiteral("p"));
    QVERIFY(buildFixture("schema-v14", databasePath(profiles)));
    ProfileDatabase database(profiles);
    SqliteProbe probe(database.path());
    const auto rows = probe.rows("SELECT message, typeof(message) FROM SystemLog ORDER BY id");
    QCOMPARE(rows.size(), 3);
    // The third text holds quotes and a backslash, which have to be escaped; joining the message
    // with brackets and quotes would give invalid JSON.
    const QStringList expected{"first", "second", QString::fromUtf8("Кавычки \"и\" \\ слэш")};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(rows[i][1].toString(), QString("blob"));
        const QByteArray json = rows[i][0].toByteArray();
        // Each message becomes an array of one string in indented form, so "first" is stored as
        // the bytes of [, a line break, four spaces, "first", a line break, ] and a final line
        // break.
        QCOMPARE(json, QJsonDocument(QJsonArray{expected[i]}).toJson(QJsonDocument::Indented));
        QVERIFY(json.startsWith("[\n    \""));
    }
}

void TestDatabaseSchema::newerVersionIsLeftAlone()
{
    TestSupport::ScopedDataHome home;
    ProfilesManager profiles(QStringLiteral("p"));
    QVERIFY(buildFixture("schema-v16", databasePath(profiles)));
    QString before;
    {
        SqliteProbe probe(databasePath(profiles));
        before = schemaText(probe);
    }
    // Has to come before the database is constructed, since the file is opened there and a warning
    // about the newer version would be logged at that point.
    QTest::failOnWarning(QRegularExpression(".*"));
    ProfileDatabase database(profiles);
    SqliteProbe probe(database.path());
    QCOMPARE(probe.value("PRAGMA user_version").toInt(), 16);
    QCOMPARE(schemaText(probe), before);
    // The message is still plain text, so the conversion to JSON that files at version 14 go
    // through was not applied here.
    QCOMPARE(probe.value("SELECT message FROM SystemLog").toString(), QString("plain"));
}

void TestDatabaseSchema::unusableFileIsLeftAsItIs_data()
{
    // The kind selects how the file is spoiled, and the reason is a piece of text the opening
    // error must contain. "malformed" is part of SQLite's own message, while the others are worded
    // in Russian.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("random bytes") << "random" << "не является базой данных";
    QTest::newRow("shorter than a header") << "short" << "не является базой данных";
    QTest::newRow("truncated") << "truncated" << "усечён";
    QTest::newRow("malformed schema page") << "malformed" << "malformed";
    QTest::newRow("version 0 over our tables") << "v0" << "версия схемы равна 0";
}

// A file the program cannot use is never written, not even a journal beside it: the program
// works without it, says which file it is, and takes the next profile's file as usual.
void TestDatabaseSchema::unusableFileIsLeftAsItIs()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    TestSupport::ScopedDataHome home;
    ProfilesManager profiles(QString(), nullptr);
    ProfileDatabase database(profiles);
    const QString path = profiles.profilesRoot().filePath("broken/" + ProfilesManager::databaseFileName());
    QDir().mkpath(QFileInfo(path).path());

    if (kind == "random" || kind == "short") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The length is given because the text contains a zero byte that would otherwise end it:
        // 16 bytes of SQLite signature plus 3 more make 19, far less than the 100 bytes of a full
        // header.
        file.write(kind == "random" ? QByteArray(4096, 'z') : QByteArray("SQLite format 3\0abc", 19));
    } else if (kind == "v0") {
        QVERIFY(buildFixture("schema-v0-legacy", path));
    } else {
        {
            SqliteProbe probe(path);
            // The page size only takes effect before the first table is created. Small pages let a
            // modest number of rows fill many of them.
            QVERIFY(probe.exec("PRAGMA page_size = 1024"));
            QVERIFY(probe.exec("CREATE TABLE Stations (id INTEGER PRIMARY KEY, name TEXT)"));
            QVERIFY(probe.exec("BEGIN"));
            // 200 names of 100 characters are about 20000 bytes, some twenty pages of 1024, which
            // comfortably passes the 8 KiB check below.
            for (int i = 0; i < 200; ++i)
                QVERIFY(probe.exec("INSERT INTO Stations (name) VALUES (?)", {QString(100, QChar('a' + i % 26))}));
            QVERIFY(probe.exec("COMMIT"));
            // Gives the file the current version, so that the damage done next is the only thing
            // wrong with it.
            QVERIFY(probe.exec("PRAGMA user_version = 15"));
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.size() > 8 * 1024);
        if (kind == "truncated") {
            // The header survives and still records the full number of pages, while the file now
            // holds half of them.
            QVERIFY(file.resize(file.size() / 2));
        } else {
            QVERIFY(file.seek(100));  // the schema table's page right after the header
            // Bytes 100 to 999 are overwritten, all within the first page of 1024. The header
            // stays intact, so the file still looks like a database until its schema is read.
            file.write(QByteArray(900, '\xff'));
        }
    }
    QFile original(path);
    QVERIFY(original.open(QIODevice::ReadOnly));
    const QByteArray before = original.readAll();
    original.close();

    // The notices are attached and the spies connected before the switch, because the file is
    // opened inside setCurrentProfile and the signals are counted right after it.
    OperatorNotices &notices = OperatorNotices::instance();
    notices.attach();
    QSignalSpy told(&notices, &OperatorNotices::posted);
    QSignalSpy opened(&database, &PIRUNDatabase::dbOpened);
    QSignalSpy errorChanged(&database, &PIRUNDatabase::openingErrorChanged);
    profiles.setCurrentProfile("broken");
    // dbOpened is sent after a failed opening too, so a receiver has to look at openingError to
    // know whether there is a usable file.
    QCOMPARE(opened.size(), 1);
    QCOMPARE(errorChanged.size(), 1);
    QVERIFY2(database.openingError().contains(QDir::toNativeSeparators(path)), qPrintable(database.openingError()));
    QVERIFY2(database.openingError().contains(reason), qPrintable(database.openingError()));
    QCOMPARE(told.size(), 1);
    QCOMPARE(told.at(0).at(0).toString(), database.openingError());

    // Every operation fails instead of writing.
    QVERIFY(database.getStations().isEmpty());
    // The same station is added again after the switch to a working profile, which shows that the
    // refusal here came from the file and not from the station's data.
    Station station;
    station.name = QStringLiteral("Новый");
    station.phone = QStringLiteral("+70000000009");
    station.password = QStringLiteral("1");
    QVERIFY(!database.addStation(station));
    QVERIFY(database.addLogEntries({LogMessage(QString(), QString(), 0, {"x"}, QDateTime::currentDateTime())}).empty());
    notices.detach();

    QVERIFY(original.open(QIODevice::ReadOnly));
    QCOMPARE(original.readAll(), before);
    // SQLite puts these two files beside a database it uses in WAL mode, so finding one would mean
    // that the opening had gone beyond inspecting the file.
    QVERIFY(!QFile::exists(path + "-wal"));
    QVERIFY(!QFile::exists(path + "-shm"));

    // The next profile is opened as usual and the error is gone.
    profiles.setCurrentProfile("default");
    QCOMPARE(database.openingError(), QString());
    // One signal for the error being set and one for it being cleared.
    QCOMPARE(errorChanged.size(), 2);
    QVERIFY(database.addStation(station));
}

void TestDatabaseSchema::purgeAtOpening()
{
    TestSupport::ScopedDataHome home;
    const QDateTime now = QDateTime::fromString("2026-03-10T12:00:00Z", Qt::ISODate);
    // With the clock fixed, the ages below are exact and do not depend on when the test runs.
    TestSupport::ScopedClock clock(now);
    ProfilesManager profiles(QStringLiteral("p"));
    { ProfileDatabase database(profiles); }
    {
        SqliteProbe probe(databasePath(profiles));
        // The rows are inserted only after a first opening has created SystemLog; the purge is
        // then seen at the second opening. Times are in seconds, so 25 hours ago is t - 90000.
        const qint64 t = now.toSecsSinceEpoch();
        const QList<QVariantList> rows{{"info 25h", 0, t - 25 * 3600, 1},    {"info unseen 25h", 0, t - 25 * 3600, 0},
                                       {"alert unseen 3d", 2, t - 72 * 3600, 0}, {"alert seen 3d", 2, t - 72 * 3600, 1},
                                       {"error 23h", 1, t - 23 * 3600, 1},    {"alert seen 23h", 2, t - 23 * 3600, 1}};
        for (const QVariantList &row : rows)
            QVERIFY(probe.exec("INSERT INTO SystemLog (message, type, timedate, seen) VALUES (?, ?, ?, ?)", row));
    }
    ProfileDatabase database(profiles);
    SqliteProbe probe(database.path());
    QStringList kept;
    for (const QVariantList &row : probe.rows("SELECT message FROM SystemLog ORDER BY id"))
        kept << row[0].toString();
    // The limit lies between 23 and 25 hours. Past it both infos go, even the unseen one, and so
    // does the seen alert, while an unseen alert stays even after three days. Everything 23 hours
    // old is kept.
    QCOMPARE(kept, (QStringList{"alert unseen 3d", "error 23h", "alert seen 23h"}));
}

void TestDatabaseSchema::stationDeletionCascades()
{
    TestSupport::ScopedDataHome home;
    ProfilesManager profiles(QStringLiteral("p"));
    QVERIFY(buildFixture("schema-v12", databasePath(profiles)));
    ProfileDatabase database(profiles);
    // A second connection is opened because SQLite enforces foreign keys per connection and
    // normally leaves them off. Without ForeignKeys::On the DELETE could leave the children
    // behind.
    DbManager manager(profiles.currentProfileDir(), ProfilesManager::databaseFileName(), DbManager::Wal);
    DbManager::Client client = manager.open(DbManager::ForeignKeys::On);
    QVERIFY(client.exec("DELETE FROM Stations WHERE id = 1"));
    // Whole tables are counted, not just the rows of station 1, so this holds only while the
    // fixture gives its other station no rows in them.
    SqliteProbe probe(database.path());
    for (const QString &child : QStringList{"Schedules", "AccumStatisticsSum", "StationsSortOrder", "StationsSentMessages",
                                 "StationsTarifficators", "MapLamps", "MapLines"})
        QVERIFY2(probe.value(QStringLiteral("SELECT count(*) FROM %1").arg(child)).toInt() == 0, qPrintable(child));
    // The other station must survive, which shows that the deletion did not spread beyond its own
    // children.
    QCOMPARE(probe.value("SELECT count(*) FROM Stations").toInt(), 1);
}

void TestDatabaseSchema::profileSwitchReopens()
{
    TestSupport::ScopedDataHome home;
    // A single ProfileDatabase object is kept through the switch: its path must move to the new
    // profile and the new file must get the full schema, with no call to the object itself.
    ProfilesManager profiles(QString(), nullptr);
    ProfileDatabase database(profiles);
    const QString first = database.path();
    QSignalSpy opened(&database, &PIRUNDatabase::dbOpened);
    profiles.setCurrentProfile(QStringLiteral("second"));
    QCOMPARE(opened.size(), 1);
    QVERIFY(database.path() != first);
    QCOMPARE(database.path(), databasePath(profiles));
    SqliteProbe probe(database.path());
    QCOMPARE(probe.value("PRAGMA user_version").toInt(), 15);
}

// Runs with a QCoreApplication, so no display is needed. The moc file is included after it because
// the Q_OBJECT class is defined in this source and not in a header.
QTEST_GUILESS_MAIN(TestDatabaseSchema)
#include "tst_databaseschema.moc"

/*
 * Runs ProfilesManager against real folders and files and checks its return values, its signals
 * and what is left on disk. A test first makes a ScopedDataHome, lays out profile folders below
 * root() with touch(), and only then constructs the manager, because the constructor is what looks
 * for stored and legacy data. Checks then read the files back through readJson() or plain QFile,
 * and some start a second manager on the same root to see what a restart would find. The umask,
 * the write failure switch and the OperatorNotices instance are process-wide, so a test that
 * changes one of them puts it back before its checks.
 */
#include "TestSupport.h"

#include "core/OperatorNotices.h"
#include "core/WholeFileWriter.h"
#include "profile/ProfilesManager.h"
#include "profile/ProfileDatabase.h"
#include "storage/PIRUNDatabase.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

#include <sys/stat.h>

// Qt Test runs the private slots as test functions, and a slot ending in _data supplies the rows
// for the slot it is named after. The helpers are kept in a plain private section so that they are
// not taken for tests.
class TestProfilesManager : public QObject
{
    Q_OBJECT
private slots:
    void firstStartCreatesDefault();
    void operations_data();
    void operations();
    void hostileNamesAreRefused_data();
    void hostileNamesAreRefused();
    void removeKeepsForeignFiles();
    void copyCarriesDescriptionAndFailsWhole();
    void renameMovesDescription();
    void setCurrentProfile();
    void fixedProfileCannotChange();
    void switchToUnknownProfileCreatesIt();
    void scanFindsNestedProfileByInnerFolder();
    void legacyDataIsTakenOver();
    void legacyDatabaseBesideExistingDefault();
    void refusedProfilesFileWriteKeepsFile();
    void damagedProfilesFileIsKept();
    void unreadableProfilesFileIsNeverSavedOver();
    void profileFilesAreOwnerOnly();

private:
    static void touch(const QString &path, const QByteArray &content = "x");
    static QString root(const TestSupport::ScopedDataHome &home);
    static QJsonObject readJson(const QString &path);
};

// Creates the missing parent folders and then the file, replacing earlier content. The QVERIFY
// returns from this helper only: a failed open is recorded as a failure, but the calling test runs
// on. The default one-byte content is no valid SQLite database; it is enough where a test needs
// just a file of the right name in the right folder.
void TestProfilesManager::touch(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The bytes are on disk once the QFile closes at the end of this scope, so a manager
    // constructed after the call sees the complete file.
    file.write(content);
}

// Spells out the expected location instead of asking the manager's profilesRoot(), so that a
// changed storage path makes the tests fail. The result has no trailing slash; callers add it.
QString TestProfilesManager::root(const TestSupport::ScopedDataHome &home)
{
    return home.dataPath() + QStringLiteral("/Dravin Skelvar/profiles");
}

// Yields an empty object when the file cannot be opened, does not parse or holds something other
// than an object. A missing file therefore shows up as a failed comparison of the value looked up,
// not as a separate error.
QJsonObject TestProfilesManager::readJson(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// With no data at all the manager makes "default" together with a working database, yet leaves
// "profiles.json" unwritten: that file appears only once there is a description or a choice to
// store.
void TestProfilesManager::firstStartCreatesDefault()
{
    TestSupport::ScopedDataHome home;
    // The empty name leaves the profile open to change; fixedProfileCannotChange() passes a name
    // here and gets the opposite.
    ProfilesManager manager(QString(), nullptr);
    QVERIFY(manager.loaded());
    QVERIFY(manager.canChangeProfile());
    QCOMPARE(manager.currentProfile(), QStringLiteral("default"));
    // The size is checked, not mere existence, because SQLite can leave a zero-length file behind
    // when a database is opened and nothing is written to it.
    QVERIFY(QFileInfo(root(home) + "/default/" + ProfilesManager::databaseFileName()).size() > 0);
    QVERIFY(!QFile::exists(root(home) + "/profiles.json"));
    QVariantMap expected{{"name", "default"}, {"description", QString()}};
    QCOMPARE(manager.profiles(), QVariantList{expected});
    QCOMPARE(manager.currentProfileDir().absolutePath(), root(home) + "/default");
    QCOMPARE(manager.settingsFilePath(), root(home) + "/default/settings.json");
    QCOMPARE(ProfilesManager::databaseFileName(), QStringLiteral("com.dravin.skelvar.sqlite"));
}

// Each row runs one operation on a root holding "default" (current) and "north".
void TestProfilesManager::operations_data()
{
    // "first" is the profile worked on and "second" the target name, which only copy and rename
    // use. "profilesAfter" has to start with "default" and list the rest alphabetically, since
    // operations() sorts just the part after the first entry.
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("profilesAfter");

    // The expected list for every refused row: a failed operation must leave both profiles as they
    // were.
    const QStringList both{"default", "north"};
    QTest::newRow("add new") << "add" << "south" << "" << true << QStringList{"default", "north", "south"};
    QTest::newRow("add existing") << "add" << "north" << "" << false << both;
    QTest::newRow("remove other") << "remove" << "north" << "" << true << QStringList{"default"};
    // The current profile can be neither removed nor renamed, as the "rename current" row shows as
    // well.
    QTest::newRow("remove current") << "remove" << "default" << "" << false << both;
    QTest::newRow("remove empty") << "remove" << "" << "" << false << both;
    QTest::newRow("remove missing") << "remove" << "west" << "" << false << both;
    QTest::newRow("copy") << "copy" << "north" << "south" << true << QStringList{"default", "north", "south"};
    // An empty name is accepted in one place only, as the source of a copy, where it means
    // "default". The same empty name is refused by remove, by rename and as the target of a copy.
    QTest::newRow("copy empty is default") << "copy" << "" << "south" << true
                                           << QStringList{"default", "north", "south"};
    QTest::newRow("copy onto existing") << "copy" << "north" << "north" << false << both;
    QTest::newRow("copy onto default") << "copy" << "north" << "default" << false << both;
    QTest::newRow("copy to empty") << "copy" << "north" << "" << false << both;
    QTest::newRow("copy missing source") << "copy" << "west" << "south" << false << both;
    QTest::newRow("rename") << "rename" << "north" << "south" << true << QStringList{"default", "south"};
    QTest::newRow("rename current") << "rename" << "default" << "south" << false << both;
    QTest::newRow("rename onto existing") << "rename" << "north" << "default" << false << both;
    QTest::newRow("rename missing") << "rename" << "west" << "south" << false << both;
    QTest::newRow("rename empty") << "rename" << "" << "south" << false << both;
}

// Runs one row: builds the two profiles, calls the named operation and compares the result, the
// number of signals and the profile list. An operation name not handled below would leave "actual"
// false, so a mistyped row that expects success fails.
void TestProfilesManager::operations()
{
    QFETCH(QString, operation);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, result);
    QFETCH(QStringList, profilesAfter);

    TestSupport::ScopedDataHome home;
    // Both folders must exist before the manager is constructed, as it takes its list from the
    // folders found then. A folder counts as a profile through its database file, which is why one
    // is put into each.
    touch(root(home) + "/default/" + ProfilesManager::databaseFileName());
    touch(root(home) + "/north/" + ProfilesManager::databaseFileName());
    touch(root(home) + "/north/settings.json", "{}");
    ProfilesManager manager(QString(), nullptr);
    QCOMPARE(manager.currentProfile(), QStringLiteral("default"));
    // Attached after construction, so that signals from the start-up scan cannot be counted as
    // coming from the operation.
    QSignalSpy changed(&manager, &ProfilesManager::profilesChanged);

    bool actual = false;
    if (operation == "add")
        actual = manager.addProfile(first);
    else if (operation == "remove")
        actual = manager.removeProfile(first);
    else if (operation == "copy")
        actual = manager.copyProfile(first, second);
    else if (operation == "rename")
        actual = manager.renameProfile(first, second);
    QCOMPARE(actual, result);
    // Success announces the changed list exactly once and a refusal stays silent.
    QCOMPARE(changed.count(), result ? 1 : 0);

    QStringList names;
    for (const QVariant &entry : manager.profiles())
        names << entry.toMap().value("name").toString();
    // Leaves the first entry alone, so the comparison still proves that "default" leads, while the
    // order of the others is not tested. For example "default", "south", "north" becomes
    // "default", "north", "south". The list must not be empty here, or begin() + 1 would be out of
    // range.
    std::sort(names.begin() + 1, names.end());
    QCOMPARE(names, profilesAfter);
    if (operation == "copy" && result)
        QVERIFY(QFile::exists(root(home) + "/south/" + ProfilesManager::databaseFileName()));
    // The whole folder goes, because "north" held only the database and the settings file.
    // removeKeepsForeignFiles() covers a folder with something else in it.
    if (operation == "remove" && result)
        QVERIFY(!QFileInfo::exists(root(home) + "/north"));
}

// Names that would lead out of the profiles root or do not name one plain folder directly below
// it. The backslash is an ordinary character in a POSIX file name, but is refused all the same.
void TestProfilesManager::hostileNamesAreRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("parent") << "..";
    QTest::newRow("dot") << ".";
    QTest::newRow("climb") << "../x";
    QTest::newRow("nested") << "a/b";
    QTest::newRow("backslash") << "a\\b";
    QTest::newRow("empty") << "";
    QTest::newRow("control") << QStringLiteral("a\nb");
}

// Feeds the name to each operation that takes one and then compares folder listings, because a
// false return alone would not show that nothing had been created on the way.
void TestProfilesManager::hostileNamesAreRefused()
{
    QFETCH(QString, name);
    TestSupport::ScopedDataHome home;
    touch(root(home) + "/default/" + ProfilesManager::databaseFileName());
    touch(root(home) + "/north/" + ProfilesManager::databaseFileName());
    ProfilesManager manager(QString(), nullptr);
    // Taken after the constructor has run, so that anything it creates itself is part of the
    // reference listing.
    const QStringList before = QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);

    QVERIFY(!manager.addProfile(name));
    QVERIFY(!manager.copyProfile("north", name));
    QVERIFY(!manager.renameProfile("north", name));
    if (!name.isEmpty()) // an empty source stands for "default"
        QVERIFY(!manager.copyProfile(name, "south"));
    QSignalSpy current(&manager, &ProfilesManager::currentProfileChanged);
    // There is no result to check here, so the refusal is seen from the missing signal and the
    // unchanged current profile.
    manager.setCurrentProfile(name);
    QCOMPARE(current.count(), 0);
    QCOMPARE(manager.currentProfile(), QStringLiteral("default"));

    // entryList() does not descend into folders, so the data home and the profiles root are listed
    // separately. The folder between them is covered by the last check: "../x" taken from the root
    // would end up exactly there.
    QCOMPARE(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
    QCOMPARE(QDir(root(home)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             (QStringList{"default", "north"}));
    QVERIFY(!QFileInfo::exists(home.dataPath() + "/Dravin Skelvar/x"));
}

// Removal deletes the files that belong to a profile, here the database, its "-wal" companion and
// the settings, and leaves "notes.txt". Since the folder then has to stay, the call reports
// failure and sends no signal, although the profile's own files are already gone.
void TestProfilesManager::removeKeepsForeignFiles()
{
    TestSupport::ScopedDataHome home;
    const QString north = root(home) + "/north/";
    touch(north + ProfilesManager::databaseFileName());
    touch(north + ProfilesManager::databaseFileName() + "-wal");
    touch(north + "settings.json");
    touch(north + "notes.txt");
    ProfilesManager manager(QString(), nullptr);
    QSignalSpy changed(&manager, &ProfilesManager::profilesChanged);

    QVERIFY(!manager.removeProfile("north"));
    QCOMPARE(changed.count(), 0);
    QCOMPARE(QDir(north).entryList(QDir::Files), QStringList{"notes.txt"});
}

// A copy takes the description along when there is one, and must end either complete or with
// nothing left behind.
void TestProfilesManager::copyCarriesDescriptionAndFailsWhole()
{
    TestSupport::ScopedDataHome home;
    touch(root(home) + "/north/" + ProfilesManager::databaseFileName(), "db");
    touch(root(home) + "/north/settings.json", "{}");
    ProfilesManager manager(QString(), nullptr);

    // Without a description the profiles file is not written.
    QVERIFY(manager.copyProfile("north", "south"));
    QVERIFY(!QFile::exists(root(home) + "/profiles.json"));
    QVERIFY(QFile::exists(root(home) + "/south/settings.json"));

    // Storing the description is what first creates "profiles.json"; the copy to "east" then has
    // to add a second entry to it.
    manager.setDescription("north", "Северный район");
    QVERIFY(manager.copyProfile("north", "east"));
    QCOMPARE(readJson(root(home) + "/profiles.json").value("descriptions").toObject().value("east").toString(),
             QStringLiteral("Северный район"));

    // A file that cannot be copied makes the copy fail and leaves no partial profile: here a
    // second "settings.json" in a sub-folder, whose copy would overwrite the first.
    touch(root(home) + "/north/old/settings.json", "{}");
    QVERIFY(!manager.copyProfile("north", "west"));
    // A leftover folder containing a database would turn up as a profile at the next scan, so the
    // files copied before the failure have to go too.
    QVERIFY(!QFileInfo::exists(root(home) + "/west"));
}

void TestProfilesManager::renameMovesDescription()
{
    TestSupport::ScopedDataHome home;
    touch(root(home) + "/north/" + ProfilesManager::databaseFileName());
    ProfilesManager manager(QString(), nullptr);
    manager.setDescription("north", "N");
    QVERIFY(manager.renameProfile("north", "south"));
    const QJsonObject file = readJson(root(home) + "/profiles.json");
    // Compares the whole object and not just the new key, so an entry left under "north" would
    // fail the test.
    QCOMPARE(file.value("descriptions").toObject(), (QJsonObject{{"south", "N"}}));
    // "south" stands alone in the list: "default" gets created only when no profile exists at all,
    // and here "north" was already there.
    QCOMPARE(manager.profiles(), (QVariantList{QVariantMap{{"name", "south"}, {"description", "N"}}}));
}

// Follows a switch from the no-op case through the signal to the stored choice, which a second
// manager then reads back.
void TestProfilesManager::setCurrentProfile()
{
    TestSupport::ScopedDataHome home;
    touch(root(home) + "/north/" + ProfilesManager::databaseFileName());
    ProfilesManager manager(QString(), nullptr);
    QSignalSpy current(&manager, &ProfilesManager::currentProfileChanged);

    // "default" is already current, even though it has no folder in this layout, so choosing it
    // neither signals nor writes a file. That also guarantees "profiles.json" does not exist when
    // the order of signal and write is checked below.
    manager.setCurrentProfile("default");
    QCOMPARE(current.count(), 0);
    QVERIFY(!QFile::exists(root(home) + "/profiles.json"));

    // The file is written after the receivers have run.
    bool fileExistedInReceiver = true;
    // The lambda runs directly inside setCurrentProfile(), as both objects live in this thread.
    // The flag starts out true, so the check fails both when the file is written too early and
    // when the lambda does not run at all.
    connect(&manager, &ProfilesManager::currentProfileChanged, this,
            [&] { fileExistedInReceiver = QFile::exists(root(home) + "/profiles.json"); });
    manager.setCurrentProfile("north");
    QCOMPARE(current.count(), 1);
    QCOMPARE(current.at(0).at(0).toString(), QStringLiteral("north"));
    QVERIFY(!fileExistedInReceiver);
    QCOMPARE(manager.currentProfileDir().absolutePath(), root(home) + "/north");
    const QJsonObject file = readJson(root(home) + "/profiles.json");
    QCOMPARE(file.value("profile").toString(), QStringLiteral("north"));
    QVERIFY(file.value("descriptions").isObject());

    // The next start comes back to the stored profile.
    ProfilesManager again(QString(), nullptr);
    QCOMPARE(again.currentProfile(), QStringLiteral("north"));
}

// A name given to the constructor pins the profile for the life of the manager. A later switch is
// ignored without a signal, and the pinned name is not stored as the user's choice.
void TestProfilesManager::fixedProfileCannotChange()
{
    TestSupport::ScopedDataHome home;
    touch(root(home) + "/north/" + ProfilesManager::databaseFileName());
    ProfilesManager manager("north", nullptr);
    QVERIFY(!manager.canChangeProfile());
    QCOMPARE(manager.currentProfile(), QStringLiteral("north"));
    QSignalSpy current(&manager, &ProfilesManager::currentProfileChanged);
    manager.setCurrentProfile("default");
    QCOMPARE(current.count(), 0);
    QCOMPARE(manager.currentProfile(), QStringLiteral("north"));
    QVERIFY(!QFile::exists(root(home) + "/profiles.json"));
}

// A well-formed name without a folder is accepted as the current profile, both from the stored
// file and from setCurrentProfile(). Its database exists by the time the ProfileDatabase has been
// constructed or the switch has returned.
void TestProfilesManager::switchToUnknownProfileCreatesIt()
{
    TestSupport::ScopedDataHome home;
    touch(root(home) + "/profiles.json", "{\"profile\": \"gone\"}");
    touch(root(home) + "/default/" + ProfilesManager::databaseFileName());
    ProfilesManager manager(QString(), nullptr);
    {
        // A stored profile whose folder was deleted comes back empty.
        ProfileDatabase database(manager);
        QVERIFY(QFileInfo(root(home) + "/gone/" + ProfilesManager::databaseFileName()).size() > 0);
        manager.setCurrentProfile("west");
        QVERIFY(QFileInfo(root(home) + "/west/" + ProfilesManager::databaseFileName()).size() > 0);
    }
    // Listed after the next rescan.
    QVERIFY(manager.addProfile("east"));
    QStringList names;
    for (const QVariant &entry : manager.profiles())
        names << entry.toMap().value("name").toString();
    std::sort(names.begin() + 1, names.end());
    QCOMPARE(names, (QStringList{"default", "east", "gone", "west"}));
}

// A profile takes the name of the folder that directly holds the database, so "outer/inner" is
// listed as "inner" and "outer" is not listed. A database lying in the root itself makes no
// profile. The result is compared unsorted, so its order counts.
void TestProfilesManager::scanFindsNestedProfileByInnerFolder()
{
    TestSupport::ScopedDataHome home;
    touch(root(home) + "/outer/inner/" + ProfilesManager::databaseFileName());
    touch(root(home) + "/" + ProfilesManager::databaseFileName());
    touch(root(home) + "/default/" + ProfilesManager::databaseFileName());
    QStringList names = ProfilesManager::scanProfiles(QDir(root(home)));
    QCOMPARE(names, (QStringList{"default", "inner"}));
}

// The legacy layout keeps the main database in one folder and settings, profile list and named
// profiles in another. Both have to come together: database and settings under "default", "north"
// as its own profile, and the stored choice and descriptions in force at this very first start.
void TestProfilesManager::legacyDataIsTakenOver()
{
    TestSupport::ScopedDataHome home;
    const QString legacy = home.dataPath() + "/.quillon/pirun/";
    const QString legacyDb = home.dataPath() + "/.quillon/db/";
    const QString db = ProfilesManager::databaseFileName();
    touch(legacyDb + db, "legacy-db");
    touch(legacyDb + db + "-wal", "legacy-wal");
    touch(legacy + "settings.json", "{\"dark_theme\": true}");
    touch(legacy + "profiles.json", "{\"descriptions\": {\"north\": \"N\"}, \"profile\": \"north\"}");
    touch(legacy + "pirun.log");
    touch(legacy + "north/" + db, "north-db");
    touch(legacy + "north/settings.json", "{}");

    ProfilesManager manager(QString(), nullptr);
    QStringList names;
    for (const QVariant &entry : manager.profiles())
        names << entry.toMap().value("name").toString();
    QCOMPARE(names, (QStringList{"default", "north"}));
    // Comes from the legacy "profiles.json", so that file has to be taken over before the manager
    // decides which profile is current.
    QCOMPARE(manager.currentProfile(), QStringLiteral("north"));
    QCOMPARE(manager.profiles().at(1).toMap().value("description").toString(), QStringLiteral("N"));

    QFile moved(root(home) + "/default/" + db);
    QVERIFY(moved.open(QIODevice::ReadOnly));
    // The content shows that the legacy database itself arrived and not a newly created one.
    QCOMPARE(moved.readAll(), QByteArray("legacy-db"));
    // SQLite may hold committed changes in the "-wal" file that are not yet in the main one, so
    // leaving it behind could lose data.
    QVERIFY(QFile::exists(root(home) + "/default/" + db + "-wal"));
    QVERIFY(QFile::exists(root(home) + "/default/settings.json"));
    QVERIFY(QFile::exists(root(home) + "/north/settings.json"));
    QVERIFY(!QFileInfo::exists(home.dataPath() + "/.quillon/pirun"));
    // The legacy database folder stays but must be empty, while the other legacy folder is gone
    // completely, log file included.
    QVERIFY(QFileInfo(legacyDb).isDir());
    QVERIFY(QDir(legacyDb).isEmpty());
}

// When "default" is already taken, the legacy database goes into a profile of its own,
// "default-1", instead of replacing the existing one.
void TestProfilesManager::legacyDatabaseBesideExistingDefault()
{
    TestSupport::ScopedDataHome home;
    const QString db = ProfilesManager::databaseFileName();
    touch(root(home) + "/default/" + db, "current");
    touch(root(home) + "/profiles.json", "{\"profile\": \"default\"}");
    touch(home.dataPath() + "/.quillon/db/" + db, "legacy-db");
    // Names a different profile on purpose: had this file been taken over, the current profile
    // would be "x" and not "default".
    touch(home.dataPath() + "/.quillon/pirun/profiles.json", "{\"profile\": \"x\"}");

    ProfilesManager manager(QString(), nullptr);
    QFile moved(root(home) + "/default-1/" + db);
    QVERIFY(moved.open(QIODevice::ReadOnly));
    QCOMPARE(moved.readAll(), QByteArray("legacy-db"));
    // The root's own profiles file is never overwritten; the legacy one then stays.
    QCOMPARE(manager.currentProfile(), QStringLiteral("default"));
    QVERIFY(QFile::exists(home.dataPath() + "/.quillon/pirun/profiles.json"));

    // Nothing left to take over: a second start changes nothing.
    ProfilesManager again(QString(), nullptr);
    // A repeated takeover would show up here as a further folder beside "default-1".
    QCOMPARE(QDir(root(home)).entryList(QDir::Dirs | QDir::NoDotAndDotDot), (QStringList{"default", "default-1"}));
}

// A full disk: "profiles.json" keeps its last good content and the operator is told each time,
// the changes holding for the session.
void TestProfilesManager::refusedProfilesFileWriteKeepsFile()
{
    TestSupport::ScopedDataHome home;
    ProfilesManager profiles(QString(), nullptr);
    QVERIFY(profiles.addProfile("north"));
    // This save succeeds and provides the last good content that the later, failing saves must not
    // touch.
    profiles.setDescription("north", "Север");
    const QString path = root(home) + "/profiles.json";
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray good = file.readAll();
    // The same QFile is opened again for the final comparison, and opening a device that is still
    // open fails.
    file.close();

    QSignalSpy failed(&profiles, &ProfilesManager::saveFailed);
    OperatorNotices &notices = OperatorNotices::instance();
    notices.attach();
    QSignalSpy told(&notices, &OperatorNotices::posted);
    // The failure stays on until it is reset, so it hits both saves below. No check stands between
    // here and the reset, because a failed check returns at once and would leave later tests
    // unable to write.
    WholeFileWriter::failForTesting(WholeFileWriter::Stage::Write);
    // An expected message has to be registered before the call that logs it. It covers a single
    // message, and the test fails if that message does not come.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Не удалось сохранить список профилей в файл «.*profiles.json»"));
    profiles.setDescription("north", "Северный район");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Не удалось сохранить список профилей"));
    profiles.setCurrentProfile("north");
    WholeFileWriter::failForTesting(WholeFileWriter::Stage::None);
    notices.detach();

    QCOMPARE(failed.size(), 2);
    QCOMPARE(told.size(), 2);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), good);
    QCOMPARE(profiles.profiles().at(1).toMap().value("description").toString(), QString("Северный район"));
    QCOMPARE(profiles.currentProfile(), QString("north"));
    // The pattern matches names that go on after "profiles.json", such as "profiles.json.tmp", but
    // not the file itself. A failed save must leave no temporary file, hidden or not.
    QCOMPARE(QDir(root(home)).entryList({"profiles.json?*"}, QDir::Files | QDir::Hidden), QStringList());
}

void TestProfilesManager::damagedProfilesFileIsKept()
{
    TestSupport::ScopedDataHome home;
    const QString path = root(home) + "/profiles.json";
    // The text breaks off inside a string value, so it can be read but not parsed.
    const QByteArray damaged("{\"descriptions\": {\"north\": \"Се");
    touch(path, damaged);
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("^Файл списка профилей «.*profiles.json» повреждён, используются значения "
                                            "по умолчанию. Его копия сохранена как «.*profiles.json.damaged»$"));
    // The damaged content is copied aside here, during loading, and not at the next save as for a
    // file that could not be read.
    ProfilesManager profiles(QString(), nullptr);
    QCOMPARE(profiles.currentProfile(), QString("default"));
    QFile kept(path + ".damaged");
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), damaged);
    QCOMPARE(TestSupport::accessMode(kept.fileName()), 0600);
    kept.close();

    // An ordinary save now replaces "profiles.json"; the copy beside it must still hold the
    // damaged bytes afterwards.
    profiles.setDescription("default", "Основной");
    QCOMPARE(readJson(path).value("descriptions").toObject().value("default").toString(), QString("Основной"));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), damaged);
}

// A "profiles.json" that is there but cannot be read: the program starts on the default profile,
// tells the operator, and stores nothing over the file; once it can be read again, it is kept
// beside itself before the next change is stored.
void TestProfilesManager::unreadableProfilesFileIsNeverSavedOver()
{
    TestSupport::ScopedDataHome home;
    touch(root(home) + "/north/" + ProfilesManager::databaseFileName());
    const QString path = root(home) + "/profiles.json";
    const QByteArray stored("{\n    \"descriptions\": {\n        \"north\": \"Север\"\n    },\n    \"profile\": \"north\"\n}\n");
    touch(path, stored);
    TestSupport::ScopedUnreadable unreadable(path);
    // If the file could still be read, the manager would load it normally and the rest of the test
    // would prove nothing.
    QVERIFY2(unreadable.holds(), "the file can still be read");

    OperatorNotices &notices = OperatorNotices::instance();
    notices.attach();
    // Set up before the manager exists, because the notice is posted from its constructor.
    // readError() keeps the same text for those who connect too late to hear it.
    QSignalSpy told(&notices, &OperatorNotices::posted);
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("^Файл списка профилей «.*profiles.json» не удалось прочитать: .+\\. "
                                            "Используются значения по умолчанию; файл не будет перезаписан, пока его "
                                            "не удастся прочитать$"));
    ProfilesManager profiles(QString(), nullptr);
    QCOMPARE(profiles.currentProfile(), QString("default"));
    QCOMPARE(told.size(), 1);
    QCOMPARE(profiles.readError(), told.at(0).at(0).toString());

    QSignalSpy failed(&profiles, &ProfilesManager::saveFailed);
    const QRegularExpression refused("^Не удалось сохранить список профилей в файл «.*profiles.json»: файл не "
                                     "читается \\(.+\\) и не будет перезаписан, пока его не удастся прочитать$");
    QTest::ignoreMessage(QtWarningMsg, refused);
    profiles.setDescription("default", "Основной");
    QTest::ignoreMessage(QtWarningMsg, refused);
    // Both refused changes stay in memory; the switch to "north" made here is what the later
    // successful save writes out.
    profiles.setCurrentProfile("north");
    QCOMPARE(failed.size(), 2);
    QCOMPARE(profiles.currentProfile(), QString("north"));
    unreadable.end();
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), stored);
    // Being readable again changes nothing by itself: the copy is made only when the next save is
    // about to replace the file.
    QVERIFY(!QFile::exists(path + ".damaged"));

    QSignalSpy readErrorChanged(&profiles, &ProfilesManager::readErrorChanged);
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("^Файл списка профилей «.*profiles.json», который не удалось прочитать, "
                                            "перед перезаписью сохранён как «.*profiles.json.damaged»$"));
    // This save first keeps the old content as ".damaged" and then writes the session's state,
    // which includes the profile chosen while saving was refused. Its success also clears
    // readError() and announces that once.
    profiles.setDescription("default", "Основной район");
    notices.detach();
    QFile kept(path + ".damaged");
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), stored);
    QCOMPARE(readJson(path).value("descriptions").toObject().value("default").toString(), QString("Основной район"));
    QCOMPARE(readJson(path).value("profile").toString(), QString("north"));
    QCOMPARE(profiles.readError(), QString());
    QCOMPARE(readErrorChanged.size(), 1);
}

// The profile's folder and files hold station passwords: nobody but the owner reads them,
// whatever the file-creation mask.
void TestProfilesManager::profileFilesAreOwnerOnly()
{
    // With this mask new files would normally get 0644 and folders 0755, so the 0600 and 0700
    // expected below can only come from the program. A stricter mask inherited from the
    // environment could hide a missing restriction.
    const mode_t oldMask = umask(022);
    TestSupport::ScopedDataHome home;
    ProfilesManager profiles(QString(), nullptr);
    // Kept open until the end, as SQLite normally deletes the "-wal" file when the last connection
    // closes and the final check needs it.
    ProfileDatabase database(profiles);
    QVERIFY(profiles.addProfile("north"));
    QVERIFY(profiles.copyProfile("north", "south"));
    profiles.setDescription("north", "Север");
    umask(oldMask);

    QCOMPARE(TestSupport::accessMode(root(home) + "/profiles.json"), 0600);
    // The three profiles come about in different ways: "default" at first start, "north" by adding
    // and "south" by copying.
    for (const QString profile : {"default", "north", "south"}) {
        QCOMPARE(TestSupport::accessMode(root(home) + "/" + profile), 0700);
        for (const QString &file : ProfilesManager::profileFiles(QDir(root(home)), profile))
            QCOMPARE(TestSupport::accessMode(file), 0600);
    }
    // Named explicitly, because the loop above would pass without checking anything if
    // profileFiles() returned an empty list.
    const QString current = root(home) + "/default/" + ProfilesManager::databaseFileName();
    QCOMPARE(TestSupport::accessMode(current), 0600);
    QCOMPARE(TestSupport::accessMode(current + "-wal"), 0600);
}

QTEST_GUILESS_MAIN(TestProfilesManager)
#include "tst_profilesmanager.moc"

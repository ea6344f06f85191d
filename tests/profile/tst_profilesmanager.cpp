#include "TestSupport.h"

#include "profile/ProfilesManager.h"
#include "profile/ProfileDatabase.h"
#include "storage/PIRUNDatabase.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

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

private:
    static void touch(const QString &path, const QByteArray &content = "x");
    static QString root(const TestSupport::ScopedDataHome &home);
    static QJsonObject readJson(const QString &path);
};

void TestProfilesManager::touch(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

QString TestProfilesManager::root(const TestSupport::ScopedDataHome &home)
{
    return home.dataPath() + QStringLiteral("/Dravin Skelvar/profiles");
}

QJsonObject TestProfilesManager::readJson(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

void TestProfilesManager::firstStartCreatesDefault()
{
    TestSupport::ScopedDataHome home;
    ProfilesManager manager(QString(), nullptr);
    QVERIFY(manager.loaded());
    QVERIFY(manager.canChangeProfile());
    QCOMPARE(manager.currentProfile(), QStringLiteral("default"));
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
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("profilesAfter");

    const QStringList both{"default", "north"};
    QTest::newRow("add new") << "add" << "south" << "" << true << QStringList{"default", "north", "south"};
    QTest::newRow("add existing") << "add" << "north" << "" << false << both;
    QTest::newRow("remove other") << "remove" << "north" << "" << true << QStringList{"default"};
    QTest::newRow("remove current") << "remove" << "default" << "" << false << both;
    QTest::newRow("remove empty") << "remove" << "" << "" << false << both;
    QTest::newRow("remove missing") << "remove" << "west" << "" << false << both;
    QTest::newRow("copy") << "copy" << "north" << "south" << true << QStringList{"default", "north", "south"};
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

void TestProfilesManager::operations()
{
    QFETCH(QString, operation);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, result);
    QFETCH(QStringList, profilesAfter);

    TestSupport::ScopedDataHome home;
    touch(root(home) + "/default/" + ProfilesManager::databaseFileName());
    touch(root(home) + "/north/" + ProfilesManager::databaseFileName());
    touch(root(home) + "/north/settings.json", "{}");
    ProfilesManager manager(QString(), nullptr);
    QCOMPARE(manager.currentProfile(), QStringLiteral("default"));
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
    QCOMPARE(changed.count(), result ? 1 : 0);

    QStringList names;
    for (const QVariant &entry : manager.profiles())
        names << entry.toMap().value("name").toString();
    std::sort(names.begin() + 1, names.end());
    QCOMPARE(names, profilesAfter);
    if (operation == "copy" && result)
        QVERIFY(QFile::exists(root(home) + "/south/" + ProfilesManager::databaseFileName()));
    if (operation == "remove" && result)
        QVERIFY(!QFileInfo::exists(root(home) + "/north"));
}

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

void TestProfilesManager::hostileNamesAreRefused()
{
    QFETCH(QString, name);
    TestSupport::ScopedDataHome home;
    touch(root(home) + "/default/" + ProfilesManager::databaseFileName());
    touch(root(home) + "/north/" + ProfilesManager::databaseFileName());
    ProfilesManager manager(QString(), nullptr);
    const QStringList before = QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);

    QVERIFY(!manager.addProfile(name));
    QVERIFY(!manager.copyProfile("north", name));
    QVERIFY(!manager.renameProfile("north", name));
    if (!name.isEmpty()) // an empty source stands for "default"
        QVERIFY(!manager.copyProfile(name, "south"));
    QSignalSpy current(&manager, &ProfilesManager::currentProfileChanged);
    manager.setCurrentProfile(name);
    QCOMPARE(current.count(), 0);
    QCOMPARE(manager.currentProfile(), QStringLiteral("default"));

    QCOMPARE(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
    QCOMPARE(QDir(root(home)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             (QStringList{"default", "north"}));
    QVERIFY(!QFileInfo::exists(home.dataPath() + "/Dravin Skelvar/x"));
}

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

    manager.setDescription("north", "Северный район");
    QVERIFY(manager.copyProfile("north", "east"));
    QCOMPARE(readJson(root(home) + "/profiles.json").value("descriptions").toObject().value("east").toString(),
             QStringLiteral("Северный район"));

    // A file that cannot be copied makes the copy fail and leaves no partial profile: here a
    // second "settings.json" in a sub-folder, whose copy would overwrite the first.
    touch(root(home) + "/north/old/settings.json", "{}");
    QVERIFY(!manager.copyProfile("north", "west"));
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
    QCOMPARE(file.value("descriptions").toObject(), (QJsonObject{{"south", "N"}}));
    QCOMPARE(manager.profiles(), (QVariantList{QVariantMap{{"name", "south"}, {"description", "N"}}}));
}

void TestProfilesManager::setCurrentProfile()
{
    TestSupport::ScopedDataHome home;
    touch(root(home) + "/north/" + ProfilesManager::databaseFileName());
    ProfilesManager manager(QString(), nullptr);
    QSignalSpy current(&manager, &ProfilesManager::currentProfileChanged);

    manager.setCurrentProfile("default");
    QCOMPARE(current.count(), 0);
    QVERIFY(!QFile::exists(root(home) + "/profiles.json"));

    // The file is written after the receivers have run.
    bool fileExistedInReceiver = true;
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

void TestProfilesManager::scanFindsNestedProfileByInnerFolder()
{
    TestSupport::ScopedDataHome home;
    touch(root(home) + "/outer/inner/" + ProfilesManager::databaseFileName());
    touch(root(home) + "/" + ProfilesManager::databaseFileName());
    touch(root(home) + "/default/" + ProfilesManager::databaseFileName());
    QStringList names = ProfilesManager::scanProfiles(QDir(root(home)));
    QCOMPARE(names, (QStringList{"default", "inner"}));
}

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
    QCOMPARE(manager.currentProfile(), QStringLiteral("north"));
    QCOMPARE(manager.profiles().at(1).toMap().value("description").toString(), QStringLiteral("N"));

    QFile moved(root(home) + "/default/" + db);
    QVERIFY(moved.open(QIODevice::ReadOnly));
    QCOMPARE(moved.readAll(), QByteArray("legacy-db"));
    QVERIFY(QFile::exists(root(home) + "/default/" + db + "-wal"));
    QVERIFY(QFile::exists(root(home) + "/default/settings.json"));
    QVERIFY(QFile::exists(root(home) + "/north/settings.json"));
    QVERIFY(!QFileInfo::exists(home.dataPath() + "/.quillon/pirun"));
    QVERIFY(QFileInfo(legacyDb).isDir());
    QVERIFY(QDir(legacyDb).isEmpty());
}

void TestProfilesManager::legacyDatabaseBesideExistingDefault()
{
    TestSupport::ScopedDataHome home;
    const QString db = ProfilesManager::databaseFileName();
    touch(root(home) + "/default/" + db, "current");
    touch(root(home) + "/profiles.json", "{\"profile\": \"default\"}");
    touch(home.dataPath() + "/.quillon/db/" + db, "legacy-db");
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
    QCOMPARE(QDir(root(home)).entryList(QDir::Dirs | QDir::NoDotAndDotDot), (QStringList{"default", "default-1"}));
}

QTEST_GUILESS_MAIN(TestProfilesManager)
#include "tst_profilesmanager.moc"

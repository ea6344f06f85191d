/*
 * Checks how FileManager turns a base number and two folder names into a directory, creates it on
 * request and searches a tree by name patterns. Location tests run under a ScopedDataHome,
 * searches under a QTemporaryDir. The paths findFiles returns are relative to the searched root.
 */
#include "TestSupport.h"

#include "profile/FileManager.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

class TestFileManager : public QObject
{
    Q_OBJECT
private slots:
    void locationResolves_data();
    void locationResolves();
    void ensureExistsCreatesAndKeeps();
    void findFiles_data();
    void findFiles();
    void findFilesEndsOverLinkLoop();

private:
    static void touch(const QString &path);
};

// Makes the parent folders first, since QFile::open creates the file but not its folders. QVERIFY
// returns from this helper only; the caller runs on with the test marked failed.
void TestFileManager::touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x");
}

void TestFileManager::locationResolves_data()
{
    QTest::addColumn<int>("base");
    QTest::addColumn<QString>("appFolder");
    QTest::addColumn<QString>("subFolder");
    QTest::addColumn<QString>("expectedSuffix");

    // Base 0 lies in the "data" folder of the scoped home, with both names appended in order.
    QTest::newRow("profiles") << 0 << QStringLiteral("Dravin Skelvar") << QStringLiteral("profiles")
                              << QStringLiteral("/data/Dravin Skelvar/profiles");
    QTest::newRow("legacy") << 0 << QStringLiteral(".quillon") << QStringLiteral("pirun")
                            << QStringLiteral("/data/.quillon/pirun");
}

void TestFileManager::locationResolves()
{
    QFETCH(int, base);
    QFETCH(QString, appFolder);
    QFETCH(QString, subFolder);
    QFETCH(QString, expectedSuffix);

    TestSupport::ScopedDataHome home;
    const FileManager::Location location{base, appFolder, subFolder};
    QCOMPARE(location.toDir().path(), home.path() + expectedSuffix);
    // Working out the path must not create anything; that is left to ensureExists().
    QVERIFY(!location.toDir().exists());
}

void TestFileManager::ensureExistsCreatesAndKeeps()
{
    TestSupport::ScopedDataHome home;
    const FileManager::Location location{0, QStringLiteral("Dravin Skelvar"), QStringLiteral("profiles")};
    location.ensureExists();
    QVERIFY(location.toDir().exists());
    touch(location.toDir().filePath(QStringLiteral("keep.txt")));
    // A second call on an existing folder must leave its files alone.
    location.ensureExists();
    QVERIFY(QFileInfo::exists(location.toDir().filePath(QStringLiteral("keep.txt"))));

    // Base 1 is the program's own folder, and an empty appFolder adds no path segment.
    const FileManager::Location program{1, QString(), QStringLiteral("qml")};
    QCOMPARE(program.toDir().path(), QCoreApplication::applicationDirPath() + QStringLiteral("/qml"));
    // For base 7 the folder names are dropped: the result is the path of a QDir made from a null
    // string.
    const FileManager::Location unknown{7, QStringLiteral("a"), QStringLiteral("b")};
    QCOMPARE(unknown.toDir().path(), QDir(QString()).path());
}

void TestFileManager::findFiles_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("filters");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("empty root") << QStringList() << QStringList{QStringLiteral("*")} << QStringList();
    QTest::newRow("bare names at root")
        << QStringList{QStringLiteral("a.sqlite"), QStringLiteral("b.json")} << QStringList{QStringLiteral("*.sqlite")}
        << QStringList{QStringLiteral("a.sqlite")};
    QTest::newRow("two levels down")
        << QStringList{QStringLiteral("p/q/db.sqlite"), QStringLiteral("p/settings.json")}
        << QStringList{QStringLiteral("*.sqlite"), QStringLiteral("*.json")}
        << QStringList{QStringLiteral("p/settings.json"), QStringLiteral("p/q/db.sqlite")};
    // The folder x.sqlite matches the pattern itself, yet only y.sqlite inside it is expected.
    QTest::newRow("matching folder name is searched, not listed")
        << QStringList{QStringLiteral("x.sqlite/inner.txt"), QStringLiteral("x.sqlite/y.sqlite")}
        << QStringList{QStringLiteral("*.sqlite")} << QStringList{QStringLiteral("x.sqlite/y.sqlite")};
    QTest::newRow("question mark")
        << QStringList{QStringLiteral("a1.db"), QStringLiteral("a12.db")} << QStringList{QStringLiteral("a?.db")}
        << QStringList{QStringLiteral("a1.db")};
}

void TestFileManager::findFiles()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, filters);
    QFETCH(QStringList, expected);

    QTemporaryDir dir;
    for (const QString &file : files)
        touch(dir.filePath(file));
    const auto found = FileManager::findFiles(QDir(dir.path()), filters);
    // Depth is the number of slashes: p/settings.json has one and p/q/db.sqlite two, so the first
    // must be found earlier. Checked before sorting, which would lose the order found.
    QStringList result(found.begin(), found.end());
    // A folder's own files come first; the file system's order inside one folder is free.
    for (int i = 0; i + 1 < result.size(); ++i)
        QVERIFY(result.at(i).count(QLatin1Char('/')) <= result.at(i + 1).count(QLatin1Char('/')));
    result.sort();
    expected.sort();
    QCOMPARE(result, expected);

    // A root that does not exist gives an empty result.
    QVERIFY(FileManager::findFiles(QDir(dir.filePath(QStringLiteral("missing"))), filters).empty());
}

void TestFileManager::findFilesEndsOverLinkLoop()
{
    QTemporaryDir dir;
    touch(dir.filePath(QStringLiteral("a/b/file.sqlite")));
    // The link leads back to the root, so following it blindly would go a/b/up/a/b/up without end.
    QVERIFY(QFile::link(dir.path(), dir.filePath(QStringLiteral("a/b/up"))));
    const auto found = FileManager::findFiles(QDir(dir.path()), {QStringLiteral("*.sqlite")});
    QCOMPARE(std::count(found.begin(), found.end(), QStringLiteral("a/b/file.sqlite")), 1);
    // Also rules out the same file reached through the link, as a/b/up/a/b/file.sqlite.
    QCOMPARE(int(found.size()), 1);
}

QTEST_GUILESS_MAIN(TestFileManager)
#include "tst_filemanager.moc"

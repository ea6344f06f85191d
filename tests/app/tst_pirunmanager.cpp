/*
 * Starts the whole application manager on a temporary data folder and checks what it offers to
 * QML, how it switches profiles, what it does with damaged files and how it ends. Each test makes
 * the data folder first and then, where needed, stored files, since the manager reads them while
 * it is constructed. The test scene gathers its own failed checks in the property "failures" and
 * offers switchProfile, so the tests act through the scene's root object as well as directly on
 * the manager.
 */
#include "TestSupport.h"

#include "app/LogOutput.h"
#include "app/PIRUNManager.h"
#include "profile/ProfileDatabase.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QQmlContext>
#include <QtTest>

using namespace TestSupport;

// The application manager: what it publishes to QML, profile switches and a clean shutdown.
class TestPIRUNManager : public QObject
{
    Q_OBJECT

private:
    static QUrl checksScene()
    {
        return QUrl::fromLocalFile(sourceDir() + QStringLiteral("/tests/app/fixtures/manager_checks.qml"));
    }

    // value(0) gives null instead of failing when no scene was loaded.
    static QObject *root(PIRUNManager &manager) { return manager.engine().rootObjects().value(0); }

    // A file that cannot be opened reads as empty text, so a check for a missing message should
    // come with one for an expected message.
    static QString readLog(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        return QString::fromUtf8(file.readAll());
    }

private slots:
    // Qt Test calls this after every test function, failed ones included.
    void cleanup()
    {
        // The manager's handler writes in the program's format; later tests use Qt's own again.
        qInstallMessageHandler(nullptr);
        LogOutput::setLogFilePath(QString());
    }

    void publishesEverythingAndShutsDownCleanly()
    {
        ScopedDataHome home;
        QTemporaryDir logDir;
        const QString logPath = logDir.filePath(QStringLiteral("run.log"));
        // The manager reads the variable while it is constructed; it is removed right afterwards
        // so that later managers do not write to this file.
        qputenv("DRAVIN_LOGFILE", QFile::encodeName(logPath));
        {
            // The inner block destroys the manager before the log is read, so messages from the
            // shutdown are in it too.
            PIRUNManager manager(QCoreApplication::applicationDirPath(), QString(), true, nullptr, checksScene());
            qunsetenv("DRAVIN_LOGFILE");
            QVERIFY(manager.sceneLoaded());
            QCOMPARE(root(manager)->property("failures").toStringList(), QStringList());
            // Runs the event loop for a moment, so that work queued by the start-up can still log
            // its warnings.
            QTest::qWait(100);
        }
        const QString log = readLog(logPath);
        QVERIFY2(log.contains(QStringLiteral("qrc:/pirun")), qPrintable(log));
        QVERIFY(log.contains(QStringLiteral("/qml\"")));
        // Qt logs this text when a QThread object goes while its thread is running.
        QVERIFY(!log.contains(QStringLiteral("QThread: Destroyed")));
        // QML warnings start with the scene's file name and a colon, so this finds script errors
        // at run time and during the shutdown.
        QVERIFY2(!log.contains(QStringLiteral("manager_checks.qml:")), qPrintable(log));
    }

    void profileSwitchFromQml()
    {
        ScopedDataHome home;
        PIRUNManager manager(QCoreApplication::applicationDirPath(), QString(), true, nullptr, checksScene());
        QVERIFY(manager.sceneLoaded());
        // One station tells the profiles apart: the default one has a row, the new one has none.
        QVERIFY(manager.stationsList().addStation(QStringLiteral("Первая"), QStringLiteral("+7901"),
                                                  QStringLiteral("1"), 0));
        // Made after the station is added, so the count covers the switch alone; a second reset
        // would make views build their rows twice.
        QSignalSpy reset(&manager.stationsList(), &QAbstractItemModel::modelReset);
        // Parameters of a QML function are QVariants, so the name has to be wrapped for the call
        // to match.
        QVERIFY(QMetaObject::invokeMethod(root(manager), "switchProfile", Q_ARG(QVariant, QStringLiteral("second"))));
        QCOMPARE(reset.count(), 1);
        QCOMPARE(manager.stationsList().rowCount(), 0);
        const QDir profileDir(home.dataPath() + QStringLiteral("/Dravin Skelvar/profiles/second"));
        QVERIFY(profileDir.exists(QStringLiteral("com.dravin.skelvar.sqlite")));
        const QString profilesFile = readLog(home.dataPath() + QStringLiteral("/Dravin Skelvar/profiles/profiles.json"));
        QVERIFY2(profilesFile.contains(QStringLiteral("second")), qPrintable(profilesFile));

        // Going back must bring the station from the stored database, since the list was emptied
        // in between.
        manager.changeProfile(QStringLiteral("default"));
        QCOMPARE(manager.stationsList().rowCount(), 1);
    }

    void mapModelsMarkTheLocatedStationAtStart()
    {
        ScopedDataHome home;
        QString databasePath;
        {
            // The block closes this database before the manager opens the same file; the path is
            // kept for the query below.
            ProfilesManager profiles(QStringLiteral("default"));
            ProfileDatabase database(profiles);
            Station located;
            located.phone = QStringLiteral("+7901");
            // Both numbers are exact in binary (55 3/4 and 37 5/8), so the query prints them
            // without rounding.
            located.coordinates = Station::Coordinates(55.75, 37.625);
            Station unlocated;
            unlocated.phone = QStringLiteral("+7902");
            QVERIFY(database.addStation(located));
            QVERIFY(database.addStation(unlocated));
            databasePath = database.path();
        }
        PIRUNManager manager(QCoreApplication::applicationDirPath(), QString(), true, nullptr, checksScene());
        QVERIFY(manager.sceneLoaded());
        QCOMPARE(root(manager)->property("failures").toStringList(), QStringList());
        QProcess sqlite;
        sqlite.start(QStringLiteral("sqlite3"),
                     {databasePath, QStringLiteral("SELECT type, latitude, longitude, color FROM MapLamps")});
        QVERIFY(sqlite.waitForFinished(30000));
        // A single row of type 2, the station marker, shows that the station without coordinates
        // got none.
        QCOMPARE(QString::fromUtf8(sqlite.readAllStandardOutput()).trimmed(), QStringLiteral("2|55.75|37.625|#000000"));
    }

    void fixedProfileRefusesSwitching()
    {
        ScopedDataHome home;
        PIRUNManager manager(QCoreApplication::applicationDirPath(), QStringLiteral("x"), true, nullptr,
                             checksScene());
        // A profile named to the constructor is fixed, so neither this call from QML nor the
        // direct one below may move the manager away from it.
        QVERIFY(QMetaObject::invokeMethod(root(manager), "switchProfile", Q_ARG(QVariant, QStringLiteral("y"))));
        manager.changeProfile(QStringLiteral("y"));
        QCOMPARE(root(manager)->property("failures").toStringList(), QStringList());
        QCOMPARE(manager.engine().rootContext()->contextProperty("profilesManager").value<QObject *>()
                     ->property("currentProfile").toString(),
                 QStringLiteral("x"));
    }

    // A damaged database at start: the program starts without it, keeps it as it is, and tells
    // the operator which file it is (published for the start dialog, and in the log); so is a
    // settings file found damaged before the log existed.
    void damagedFilesAtStartAreTold()
    {
        ScopedDataHome home;
        const QString folder = home.dataPath() + QStringLiteral("/Dravin Skelvar/profiles/default");
        QVERIFY(QDir().mkpath(folder));
        const QString database = folder + QStringLiteral("/com.dravin.skelvar.sqlite");
        // Two pages' worth of one letter has no SQLite header, so the file cannot be taken for a
        // database.
        const QByteArray garbage(8192, 'q');
        for (const auto &[path, content] : {std::pair{database, garbage}, std::pair{folder + "/settings.json", QByteArray("{")}}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        PIRUNManager manager(QCoreApplication::applicationDirPath(), QString(), true, nullptr, checksScene());
        QVERIFY(manager.sceneLoaded());
        QVERIFY(manager.databaseError().contains(QDir::toNativeSeparators(database)));
        QCOMPARE(manager.engine().rootContext()->contextProperty("pirunManager").value<QObject *>()
                     ->property("databaseError").toString(),
                 manager.databaseError());
        QAbstractItemModel *log =
            qobject_cast<QAbstractItemModel *>(manager.engine().rootContext()->contextProperty("logListModel").value<QObject *>());
        QVERIFY(log);
        // A row counts only if its message holds the text and its type is "error". Roles are
        // looked up by name, as QML does, so their numbers may change.
        const auto logged = [log](const QString &part) {
            for (int row = 0; row < log->rowCount(); ++row) {
                const QModelIndex index = log->index(row, 0);
                if (log->data(index, log->roleNames().key("message")).toString().contains(part)
                    && log->data(index, log->roleNames().key("type")).toString() == QStringLiteral("error"))
                    return true;
            }
            return false;
        };
        // The database's error may reach the list only once the event loop runs, hence the wait;
        // the settings file's row must be there by then.
        QTRY_VERIFY_WITH_TIMEOUT(logged(manager.databaseError()), 10000);
        QVERIFY(logged(QStringLiteral("settings.json.damaged")));
        QFile file(database);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), garbage);
        // SQLite makes this side file when it works on a database in write-ahead mode; none may be
        // left beside the damaged one.
        QVERIFY(!QFile::exists(database + QStringLiteral("-wal")));
    }

    void sceneThatFailsEndsTheRun()
    {
        ScopedDataHome home;
        PIRUNManager manager(QCoreApplication::applicationDirPath(), QString(), true, nullptr,
                             QUrl::fromLocalFile(QStringLiteral("/nonexistent/main.qml")));
        QVERIFY(!manager.sceneLoaded());
        QEventLoop loop;
        // A fallback: if the manager does not end the application with code 1 within five seconds,
        // the loop ends with 99 and the comparison fails instead of hanging.
        QTimer::singleShot(5000, &loop, [&loop] { loop.exit(99); });
        QCOMPARE(loop.exec(), 1);
    }
};

QTEST_MAIN(TestPIRUNManager)
#include "tst_pirunmanager.moc"

// Leaving the program or the profile with changes the storage refuses, in the program itself
// (qrc:/main.qml over the real models): the operator is told of the refusal once, by the
// station's name, and asked before anything is given up. A termination signal ends the program
// as a closed window does, storing what waits: the executable runs itself as that program
// (a child with its own data home), and the test sends it SIGTERM or SIGINT.
#include "ObjectFinder.h"
#include "ProgramUnderTest.h"
#include "SqliteProbe.h"

#include "stations/StationObject.h"
#include "stations/StationsListModel.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <csignal>
#include <cstdio>

using namespace TestSupport;

namespace {

constexpr char childArgument[] = "--leave-child";
constexpr auto phone = "+79990000001";

QString databaseIn(const QString &dataHome)
{
    return dataHome + QStringLiteral("/Dravin Skelvar/profiles/default/com.dravin.skelvar.sqlite");
}

QString storedName(const QString &database)
{
    SqliteProbe probe(database);
    return probe.value(QStringLiteral("SELECT name FROM Stations WHERE phone_number = ?"), {QString::fromLatin1(phone)})
        .toString();
}

// The program as the child runs it: a station renamed (its change still waiting to be written),
// with the storage refusing it or not, or a station list being imported; then the event loop,
// until a signal ends it.
int runChild(const QString &mode, const QString &importFile)
{
    PIRUNManager manager(QCoreApplication::applicationDirPath(), QString(), true);
    if (!manager.sceneLoaded())
        return 3;
    StationsListModel &list = manager.stationsList();
    if (mode == QLatin1String("import")) {
        if (!list.importFromFile(QUrl::fromLocalFile(importFile)))
            return 4;
    } else {
        if (!list.addStation(QStringLiteral("Котельная"), QString::fromLatin1(phone), QStringLiteral("1234"), 0))
            return 5;
        if (mode == QLatin1String("refused")
            && !refuseStationWrites(databaseIn(qEnvironmentVariable("XDG_DATA_HOME")), true))
            return 6;
        list.getStationObject(QString::fromLatin1(phone))->setName(QStringLiteral("Котельная 2"));
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return QCoreApplication::exec();
}

} // namespace

class LeaveProgramChecks : public QObject
{
    Q_OBJECT

private:
    static QObject *find(ProgramUnderTest &program, const QString &name)
    {
        return findObject(program.window(), name);
    }

    // The station's name changed where the storage refuses it.
    static StationObject *renameRefused(ProgramUnderTest &program)
    {
        StationsListModel &list = program.manager().stationsList();
        if (!list.addStation(QStringLiteral("Котельная"), QString::fromLatin1(phone), QStringLiteral("1234"), 0)
            || !refuseStationWrites(program.databasePath(), true))
            return nullptr;
        StationObject *station = list.getStationObject(QString::fromLatin1(phone));
        station->setName(QStringLiteral("Котельная 2"));
        return station;
    }

private slots:
    // The refusal reaches the screen once, naming the station, however often it is tried again;
    // the change stays and is written when the storage takes it.
    void refusalIsToldOnceByName()
    {
        ProgramUnderTest program;
        QVERIFY(program.manager().sceneLoaded());
        QSignalSpy told(&program.manager(), &PIRUNManager::saveFailed);
        QVERIFY(renameRefused(program));
        QObject *dialog = find(program, QStringLiteral("errorDialog"));
        QVERIFY(dialog);
        QTRY_VERIFY_WITH_TIMEOUT(dialog->property("visible").toBool(), 15000);
        QCOMPARE(dialog->property("title").toString(), QStringLiteral("Ошибка сохранения"));
        QCOMPARE(dialog->property("label").toString(),
                 QStringLiteral("Не удалось сохранить изменения шкафа управления «Котельная 2». "
                                "Программа будет пытаться сохранить их снова."));
        StationDatabaseBatcher &writer = program.manager().stationsList().stationBatcher();
        for (int i = 0; i < 3; ++i)
            writer.drain();
        QCOMPARE(told.count(), 1);
        QCOMPARE(storedName(program.databasePath()), QStringLiteral("Котельная"));

        QVERIFY(refuseStationWrites(program.databasePath(), false));
        writer.drain();
        QCOMPARE(storedName(program.databasePath()), QStringLiteral("Котельная 2"));
        QCOMPARE(told.count(), 1);
    }

    // Closing the window (also by the pages' quit, the drawer's "Выход") or switching the profile
    // with a refused change asks first; staying keeps the window, the profile and the change,
    // leaving goes without the change.
    void leavingAsksFirst_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("leave");
        for (const char *how : {"close", "quit", "switch profile"}) {
            QTest::addRow("%s, stay", how) << QString::fromLatin1(how) << false;
            QTest::addRow("%s, leave", how) << QString::fromLatin1(how) << true;
        }
    }

    void leavingAsksFirst()
    {
        QFETCH(QString, how);
        QFETCH(bool, leave);
        const bool closing = how != QLatin1String("switch profile");
        ProgramUnderTest program;
        QVERIFY(program.manager().sceneLoaded());
        QObject *profiles = program.contextObject("profilesManager");
        QVERIFY(renameRefused(program));
        if (how == QLatin1String("close"))
            program.window()->close();
        else if (how == QLatin1String("quit")) // the drawer may be folded away in a narrow window
            QVERIFY(QMetaObject::invokeMethod(findObject(program.window(), QStringLiteral("exitItem")), "clicked"));
        else
            program.manager().changeProfile(QStringLiteral("second"));

        QObject *question = find(program, QStringLiteral("leaveQuestionDialog"));
        QVERIFY(question);
        QTRY_VERIFY_WITH_TIMEOUT(question->property("opened").toBool(), 10000);
        QVERIFY(program.window()->isVisible());
        QCOMPARE(profiles->property("currentProfile").toString(), QStringLiteral("default"));
        const QString text = findObject(question, QStringLiteral("leaveQuestionText"))->property("text").toString();
        QVERIFY2(text.startsWith(QStringLiteral("Не удалось сохранить изменения 1 шкафа управления. Если %1 сейчас, "
                                                "они будут потеряны.")
                                     .arg(closing ? QStringLiteral("закрыть программу") : QStringLiteral("сменить профиль"))),
                 qPrintable(text));
        // The refusal itself is told as well, behind the question.
        QVERIFY(find(program, QStringLiteral("errorDialog"))->property("visible").toBool());

        auto *button = qobject_cast<QQuickItem *>(
            findObject(question, leave ? QStringLiteral("dialogPositiveButton") : QStringLiteral("dialogNegativeButton")));
        QVERIFY(button);
        QCOMPARE(button->property("text").toString(), leave ? (closing ? QStringLiteral("Закрыть без сохранения")
                                                                       : QStringLiteral("Сменить профиль"))
                                                            : QStringLiteral("Остаться"));
        program.click(button);
        QTRY_VERIFY(!question->property("visible").toBool());
        StationDatabaseBatcher &writer = program.manager().stationsList().stationBatcher();
        if (!leave) {
            QVERIFY(program.window()->isVisible());
            QCOMPARE(profiles->property("currentProfile").toString(), QStringLiteral("default"));
            QCOMPARE(writer.unwrittenStations(), QStringList{QString::fromLatin1(phone)});
            QVERIFY(refuseStationWrites(program.databasePath(), false));
            writer.drain();
            QCOMPARE(storedName(program.databasePath()), QStringLiteral("Котельная 2"));
            return;
        }
        QVERIFY(writer.unwrittenStations().isEmpty());
        if (closing)
            QTRY_VERIFY(!program.window()->isVisible());
        else
            QCOMPARE(profiles->property("currentProfile").toString(), QStringLiteral("second"));
        // Given up: not written when the storage takes writes again.
        QVERIFY(refuseStationWrites(program.databasePath(), false));
        writer.drain();
        QCOMPARE(storedName(program.databasePath()), QStringLiteral("Котельная"));
    }

    // Closing while an import is still being stored, with the storage refusing the rest: the
    // window stays for the page to tell how many of how many were stored; closing again goes.
    void importCutShortIsToldBeforeLeaving_data()
    {
        QTest::addColumn<bool>("quit");
        QTest::newRow("close") << false;
        QTest::newRow("quit") << true;
    }

    void importCutShortIsToldBeforeLeaving()
    {
        QFETCH(bool, quit);
        ProgramUnderTest program;
        QVERIFY(program.manager().sceneLoaded());
        QTemporaryFile file;
        QVERIFY(file.open());
        for (int i = 0; i < 3000; ++i)
            file.write(QStringLiteral("gsm;+7955%1;1;Шкаф %2\n").arg(i, 7, 10, QLatin1Char('0')).arg(i).toUtf8());
        file.close();
        StationsListModel &list = program.manager().stationsList();
        QSignalSpy ended(&list, &StationsListModel::importEnded);
        QVERIFY(list.importFromFile(QUrl::fromLocalFile(file.fileName())));
        {
            SqliteProbe probe(program.databasePath());
            QVERIFY(probe.exec(QStringLiteral("CREATE TRIGGER refuse_inserts BEFORE INSERT ON Stations"
                                              " BEGIN SELECT RAISE(ABORT, 'attempt to write a readonly database'); END")));
        }
        const auto leave = [&] {
            if (quit) // the drawer may be folded away in a narrow window
                QVERIFY(QMetaObject::invokeMethod(findObject(program.window(), QStringLiteral("exitItem")), "clicked"));
            else
                program.window()->close();
        };
        leave();
        QTRY_COMPARE(ended.count(), 1);
        QVERIFY(ended.at(0).at(2).toBool());
        QVERIFY(program.window()->isVisible());
        // The pages' quit reaches the application only through the window: the engine's own
        // ending of the run is undone.
        QVERIFY(!QObject::disconnect(&program.manager().engine(), &QQmlEngine::quit, QCoreApplication::instance(),
                                     nullptr));
        QObject *dialog = find(program, QStringLiteral("errorDialog"));
        QVERIFY(dialog);
        QTRY_VERIFY_WITH_TIMEOUT(dialog->property("visible").toBool(), 10000);
        // Counts are grouped with a no-break space.
        QCOMPARE(dialog->property("label").toString(),
                 QStringLiteral("Добавлено шкафов управления: 0 из 3\u00a0000. Остальные не удалось записать, "
                                "нет места на диске или нет доступа к записи"));

        leave();
        QTRY_VERIFY(!program.window()->isVisible());
    }

    // A termination signal ends the program as closing its window does: what waits is stored
    // (a renamed station, the rest of an import), what the storage refuses is logged as lost, and
    // the exit code is 0.
    void signalEndsTheProgramStoringWhatWaits_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<QString>("mode");
        QTest::newRow("SIGTERM, renamed station") << int(SIGTERM) << QStringLiteral("rename");
        QTest::newRow("SIGINT, renamed station") << int(SIGINT) << QStringLiteral("rename");
        QTest::newRow("SIGTERM, import") << int(SIGTERM) << QStringLiteral("import");
        QTest::newRow("SIGTERM, refused") << int(SIGTERM) << QStringLiteral("refused");
    }

    void signalEndsTheProgramStoringWhatWaits()
    {
        QFETCH(int, signal);
        QFETCH(QString, mode);
        QTemporaryDir home(dataFolderTemplate());
        const QString data = home.filePath(QStringLiteral("data"));
        constexpr int listed = 20000;
        const QString importFile = home.filePath(QStringLiteral("stations.txt"));
        {
            QFile file(importFile);
            QVERIFY(file.open(QIODevice::WriteOnly));
            for (int i = 0; i < listed; ++i)
                file.write(QStringLiteral("gsm;+7950%1;1234;Шкаф %2\n").arg(i, 7, 10, QLatin1Char('0')).arg(i).toUtf8());
        }
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_HOME"), data);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        environment.remove(QStringLiteral("DRAVIN_LOGFILE"));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(childArgument), mode, importFile});
        QByteArray output;
        QTRY_VERIFY_WITH_TIMEOUT((output += child.readAllStandardOutput()).contains("ready\n")
                                     || child.state() == QProcess::NotRunning,
                                 timeLimit(60000));
        QVERIFY2(child.state() == QProcess::Running, child.readAllStandardError().constData());

        QElapsedTimer ending;
        ending.start();
        QCOMPARE(::kill(pid_t(child.processId()), signal), 0);
        QVERIFY(child.waitForFinished(timeLimit(60000)));
        qInfo("The program ended %lld ms after the signal", static_cast<long long>(ending.elapsed()));
        const QString console = QString::fromUtf8(output + child.readAllStandardOutput() + child.readAllStandardError());
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QVERIFY2(child.exitCode() == 0, qPrintable(console.right(2000)));

        if (mode == QLatin1String("import")) {
            SqliteProbe probe(databaseIn(data));
            QCOMPARE(probe.value(QStringLiteral("SELECT count(*) FROM Stations")).toInt(), listed);
        } else if (mode == QLatin1String("refused")) {
            QCOMPARE(storedName(databaseIn(data)), QStringLiteral("Котельная"));
            QVERIFY2(console.contains(QStringLiteral("are lost: row of %1").arg(QString::fromLatin1(phone))),
                     qPrintable(console.right(2000)));
        } else {
            QCOMPARE(storedName(databaseIn(data)), QStringLiteral("Котельная 2"));
        }
    }

    // The program's own executable ends on SIGTERM with exit code 0 once its window is up.
    void programEndsOnSigterm()
    {
        QTemporaryDir home(dataFolderTemplate());
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        program.setProcessEnvironment(environment);
        program.start(qEnvironmentVariable("DRAVIN_PROGRAM"), {QStringLiteral("--debug")});
        // Written once the handler is in place, before the window loads; the signal is read by
        // the event loop.
        QByteArray output;
        QTRY_VERIFY_WITH_TIMEOUT((output += program.readAllStandardOutput()).contains("QML import paths")
                                     || program.state() == QProcess::NotRunning,
                                 timeLimit(60000));
        QCOMPARE(program.state(), QProcess::Running);
        program.terminate();
        QVERIFY(program.waitForFinished(timeLimit(60000)));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
    }
};

int main(int argc, char *argv[])
{
    if (argc == 4 && qstrcmp(argv[1], childArgument) == 0) {
        QGuiApplication app(argc, argv);
        return runChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    QGuiApplication app(argc, argv);
    LeaveProgramChecks checks;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&checks, argc, argv);
}

#include "leave_program.moc"

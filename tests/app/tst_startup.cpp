/*
 * Checks how the program starts, partly by calling the Startup functions in this process and
 * partly by running the executable named in DRAVIN_PROGRAM and looking at its exit code, output
 * and files. A test with a matching _data function runs once for each row of that table. The
 * in-process tests change environment variables that belong to the whole process: the time zone
 * test puts TZ back, while environment() leaves its values set. Runs of the executable come after
 * a ScopedDataHome is made, so its folder can be searched for what the run left behind.
 */
#include "TestSupport.h"

#include "app/Startup.h"

#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <ctime>
#include <vector>

class TestStartup : public QObject
{
    Q_OBJECT
private slots:
    void prescanMesa_data();
    void prescanMesa();
    void environment();
    void pinnedTimeZoneKeepsLocalTime();
    void options_data();
    void options();
    void programCommandLine_data();
    void programCommandLine();
    void refusedProfileNameCreatesNothing_data();
    void refusedProfileNameCreatesNothing();
};

void TestStartup::prescanMesa_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("expected");
    // Here argc is 0 and the vector is empty, so the scan must not read argv[0].
    QTest::newRow("none") << QStringList() << false;
    QTest::newRow("program only") << QStringList{QStringLiteral("prog")} << false;
    QTest::newRow("last") << QStringList{QStringLiteral("prog"), QStringLiteral("--debug"), QStringLiteral("--mesa")}
                          << true;
    // The scan starts at argv[0], so the flag counts even in the program's own place.
    QTest::newRow("program path itself") << QStringList{QStringLiteral("--mesa")} << true;
    // The match is exact: another case, a single dash or an attached value leaves the flag unseen.
    QTest::newRow("case differs") << QStringList{QStringLiteral("prog"), QStringLiteral("--MESA")} << false;
    QTest::newRow("single dash") << QStringList{QStringLiteral("prog"), QStringLiteral("-mesa")} << false;
    QTest::newRow("with value") << QStringList{QStringLiteral("prog"), QStringLiteral("--mesa=1")} << false;
}

void TestStartup::prescanMesa()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, expected);
    // The byte arrays own the characters and argv just points into them, so they are all stored
    // before the first pointer is taken. No null pointer ends this argv, unlike the one main()
    // gets: argc is the scan's sole bound.
    std::vector<QByteArray> bytes;
    std::vector<char *> argv;
    for (const QString &argument : arguments)
        bytes.push_back(argument.toLocal8Bit());
    for (QByteArray &b : bytes)
        argv.push_back(b.data());
    QCOMPARE(Startup::prescanMesa(int(argv.size()), argv.data()), expected);
}

void TestStartup::environment()
{
    // Both variables start at "0" to tell two rules apart: a scale factor already set is kept, the
    // file-read permission is overwritten with "1".
    qputenv("QT_AUTO_SCREEN_SCALE_FACTOR", "0");
    qputenv("QML_XHR_ALLOW_FILE_READ", "0");
    Startup::setEnvironment();
    QCOMPARE(qgetenv("QT_AUTO_SCREEN_SCALE_FACTOR"), QByteArray("0"));
    QCOMPARE(qgetenv("QML_XHR_ALLOW_FILE_READ"), QByteArray("1"));

    // The default of "1" comes in once the variable is missing.
    qunsetenv("QT_AUTO_SCREEN_SCALE_FACTOR");
    Startup::setEnvironment();
    QCOMPARE(qgetenv("QT_AUTO_SCREEN_SCALE_FACTOR"), QByteArray("1"));
}

void TestStartup::pinnedTimeZoneKeepsLocalTime()
{
    // A zone already chosen stays.
    {
        TestSupport::ScopedTimeZone zone("Asia/Tokyo");
        Startup::pinTimeZone();
        QCOMPARE(qgetenv("TZ"), QByteArray("Asia/Tokyo"));
    }
    // Without one, the machine's zone is named: local times stay what they were.
    const QByteArray old = qgetenv("TZ");
    // Kept apart from the value, because qgetenv() returns an empty array both for an unset TZ and
    // for an empty one, and the two can mean different zones.
    const bool hadOld = qEnvironmentVariableIsSet("TZ");
    qunsetenv("TZ");
    // Makes the C library read TZ again, so that "before" is computed with the machine's own zone.
    tzset();
    // A fixed instant, so a daylight saving change during the run cannot make the two conversions
    // differ.
    const QDateTime instant = QDateTime::fromSecsSinceEpoch(1750000000, Qt::UTC);
    const QDateTime before = instant.toLocalTime();
    Startup::pinTimeZone();
    // The leading colon makes the C library take the rest as a zone file.
    QCOMPARE(qgetenv("TZ"), QByteArray(":/etc/localtime"));
    const QDateTime after = instant.toLocalTime();
    QCOMPARE(after.time(), before.time());
    QCOMPARE(after.offsetFromUtc(), before.offsetFromUtc());
    if (hadOld)
        qputenv("TZ", old);
    else
        qunsetenv("TZ");
    // The C library has to follow the restored variable too, or later tests would run in the
    // pinned zone.
    tzset();
}

void TestStartup::options_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("debug");
    QTest::addColumn<QString>("profile");
    QTest::newRow("nothing") << QStringList{QStringLiteral("prog")} << false << QString();
    QTest::newRow("profile next") << QStringList{QStringLiteral("prog"), QStringLiteral("--profile"),
                                                 QStringLiteral("Город")}
                                  << false << QStringLiteral("Город");
    QTest::newRow("profile equals") << QStringList{QStringLiteral("prog"), QStringLiteral("--profile=west"),
                                                   QStringLiteral("--debug")}
                                    << true << QStringLiteral("west");
    // The stray file name and --mesa must both parse without an error, though neither changes the
    // two options compared here.
    QTest::newRow("positional ignored") << QStringList{QStringLiteral("prog"), QStringLiteral("file.txt"),
                                                       QStringLiteral("--mesa")}
                                        << false << QString();
}

void TestStartup::options()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, debug);
    QFETCH(QString, profile);
    QCommandLineParser parser;
    Startup::setupParser(parser);
    Startup::Options options;
    QVERIFY(Startup::parseCommandLine(parser, arguments, options));
    QCOMPARE(options.debug, debug);
    // A null and an empty QString compare equal, so an empty expectation does not tell a missing
    // name from an empty one.
    QCOMPARE(options.profile, profile);
}

void TestStartup::programCommandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("stdoutHas");
    QTest::addColumn<QString>("stderrHas");
    // The version text is fixed here and has to change together with the program's. An empty text
    // column checks nothing, since every string contains the empty one: this row does not demand a
    // silent error stream.
    QTest::newRow("version") << QStringList{QStringLiteral("--version")} << 0 << QStringLiteral("1.10.1") << QString();
    QTest::newRow("help") << QStringList{QStringLiteral("--help")} << 0
                          << QStringLiteral("Use mock AT modem instead of the real one") << QString();
    // A refused command line ends with code 1 and its help on standard error, whereas a requested
    // help goes to standard output with code 0.
    QTest::newRow("unknown option") << QStringList{QStringLiteral("--bogus")} << 1 << QString()
                                    << QStringLiteral("Start the program with the profile chosen");
    QTest::newRow("profile without value") << QStringList{QStringLiteral("--profile")} << 1 << QString()
                                           << QStringLiteral("Use software OpenGL");
    QTest::newRow("value on a flag") << QStringList{QStringLiteral("--mesa=1")} << 1 << QString()
                                     << QStringLiteral("Usage:");
    QTest::newRow("mesa upper case") << QStringList{QStringLiteral("--MESA")} << 1 << QString()
                                     << QStringLiteral("Usage:");
}

void TestStartup::programCommandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, stdoutHas);
    QFETCH(QString, stderrHas);

    TestSupport::ScopedDataHome home;
    QProcess program;
    program.start(qEnvironmentVariable("DRAVIN_PROGRAM"), arguments);
    // Also false when the program could not be started, for example with DRAVIN_PROGRAM unset.
    QVERIFY(program.waitForFinished(30000));
    // Comes first because the exit code means nothing after a crash.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), exitCode);
    QVERIFY(QString::fromLocal8Bit(program.readAllStandardOutput()).contains(stdoutHas));
    QVERIFY(QString::fromLocal8Bit(program.readAllStandardError()).contains(stderrHas));
}

void TestStartup::refusedProfileNameCreatesNothing_data()
{
    QTest::addColumn<QString>("profile");
    QTest::newRow("up and out") << QStringLiteral("../../x");
    QTest::newRow("two folders") << QStringLiteral("a/b");
    // Passed as an argument of its own, so the option has a value, and that value is empty.
    QTest::newRow("empty") << QString();
    QTest::newRow("parent") << QStringLiteral("..");
    QTest::newRow("backslash") << QStringLiteral("a\\b");
}

// A profile name that is not one folder name ends the program before anything is made:
// no profile, no database, and above all nothing outside the profiles folder.
void TestStartup::refusedProfileNameCreatesNothing()
{
    QFETCH(QString, profile);
    TestSupport::ScopedDataHome home;
    QProcess program;
    program.start(qEnvironmentVariable("DRAVIN_PROGRAM"), {QStringLiteral("--profile"), profile});
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QVERIFY(program.exitCode() != 0);
    const QString error = QString::fromLocal8Bit(program.readAllStandardError());
    // The message quotes the name as it was given: a/b is reported as "a/b", the empty name as "".
    QVERIFY2(error.contains(QStringLiteral("Invalid profile name \"%1\"").arg(profile)), qPrintable(error));
    // Hidden entries and all levels are listed, so a file made deep inside the home shows up as
    // well.
    QDirIterator made(home.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                      QDirIterator::Subdirectories);
    QStringList entries;
    while (made.hasNext())
        entries << made.next();
    // The iterator promises no order, while the comparison below needs one.
    entries.sort();
    // Just the two bare folders may exist; a single file or folder inside either would lengthen
    // the list.
    QCOMPARE(entries, QStringList({home.path() + QStringLiteral("/config"), home.dataPath()}));
}

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"

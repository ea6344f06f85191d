/*
 * Checks the text of a log line directly and the message handler's console and file output through
 * child processes. The test program is its own child: main either runs the tests or, given the
 * child argument and a mode, installs the handler, logs and ends. A separate process is used
 * because a message handler serves the whole process and its output would mix with Qt Test's. The
 * log path travels in an environment variable that runChild sets and runChildMode reads, so both
 * must use the same name, as they must for the modes.
 */
#include "TestSupport.h"

#include "app/LogOutput.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <vector>

// When started with this argument the test program acts as a child that logs a few
// lines through the handler, so the parent can compare console and file.
static const char childArgument[] = "--log-child";

class TestLogOutput : public QObject
{
    Q_OBJECT
private slots:
    void format_data();
    void format();
    void percentInMessageStaysUnchanged();
    void timeStampIsUtc();
    void fileHoldsConsoleText();
    void fileInMissingFolderIsNotCreated();
    void linesFromThreadsStayWhole();

private:
    // The process comes back started and without a parent, so the caller owns it and must wait for
    // it.
    static QProcess *runChild(const QString &logFile, const QString &mode);
};

void TestLogOutput::format_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("line");
    QTest::addColumn<QByteArray>("category");
    QTest::addColumn<QString>("expected");

    // This is the time that format() sets on the clock, with hours and milliseconds padded: 9
    // becomes 09 and 42 becomes 042.
    const QString stamp = QStringLiteral("[09:05:03.042]");
    // An empty file or category in a row becomes a null pointer in format(). The category
    // "default" and a null one are both left out of the line.
    QTest::newRow("debug default") << int(QtDebugMsg) << QByteArray() << 0 << QByteArray("default")
                                   << stamp + QStringLiteral("[D] Ready\n");
    QTest::newRow("warning sql") << int(QtWarningMsg) << QByteArray() << 0 << QByteArray("dravin.sql")
                                 << stamp + QStringLiteral("[W][dravin.sql] Ready\n");
    QTest::newRow("critical") << int(QtCriticalMsg) << QByteArray() << 0 << QByteArray()
                              << stamp + QStringLiteral("[C] Ready\n");
    QTest::newRow("info") << int(QtInfoMsg) << QByteArray() << 0 << QByteArray("default")
                          << stamp + QStringLiteral("[I] Ready\n");
    // A type a later Qt may add: one past the last, as a value beyond the enum's range is undefined.
    QTest::newRow("unknown type") << int(QtInfoMsg) + 1 << QByteArray() << 0 << QByteArray("default")
                                  << stamp + QStringLiteral("[N] Ready\n");
    QTest::newRow("category case differs") << int(QtDebugMsg) << QByteArray() << 0 << QByteArray("Default")
                                           << stamp + QStringLiteral("[D][Default] Ready\n");
    // A known source position takes a line of its own before the stamp, with the path cut after
    // its last slash: "qrc:/main.qml" and 42 give "main.qml:42:".
    QTest::newRow("qml position") << int(QtDebugMsg) << QByteArray("qrc:/main.qml") << 42 << QByteArray("qml")
                                  << QStringLiteral("main.qml:42:\n") + stamp + QStringLiteral("[D][qml] Ready\n");
    QTest::newRow("line zero") << int(QtDebugMsg) << QByteArray("/src/a/b.cpp") << 0 << QByteArray("default")
                               << QStringLiteral("b.cpp:0:\n") + stamp + QStringLiteral("[D] Ready\n");
    // Nothing follows the last slash here, so the whole position line is left out, although the
    // line number is set.
    QTest::newRow("file without name") << int(QtDebugMsg) << QByteArray("/src/a/") << 7 << QByteArray("default")
                                       << stamp + QStringLiteral("[D] Ready\n");
}

void TestLogOutput::format()
{
    QFETCH(int, type);
    QFETCH(QByteArray, file);
    QFETCH(int, line);
    QFETCH(QByteArray, category);
    QFETCH(QString, expected);

    TestSupport::ScopedClock clock(QDateTime(QDate(2026, 3, 1), QTime(9, 5, 3, 42), Qt::UTC));
    // The context keeps bare pointers, so file and category must outlive it.
    QMessageLogContext context(file.isEmpty() ? nullptr : file.constData(), line, nullptr,
                               category.isEmpty() ? nullptr : category.constData());
    QCOMPARE(LogOutput::formatMessage(QtMsgType(type), context, QStringLiteral("Ready")), expected);
}

void TestLogOutput::percentInMessageStaysUnchanged()
{
    TestSupport::ScopedClock clock(QDateTime(QDate(2026, 3, 1), QTime(9, 5, 3, 42), Qt::UTC));
    QMessageLogContext context(nullptr, 0, nullptr, "default");
    // Placeholders in the message must not be filled in when the line is put together, as chained
    // arg() calls could do.
    QCOMPARE(LogOutput::formatMessage(QtDebugMsg, context, QStringLiteral("50% %1 %2 done")),
             QStringLiteral("[09:05:03.042][D] 50% %1 %2 done\n"));
}

void TestLogOutput::timeStampIsUtc()
{
    // Tokyo is nine hours ahead of UTC, so a local stamp would read 08:59:59.999 and fail the
    // check.
    TestSupport::ScopedTimeZone zone("Asia/Tokyo");
    TestSupport::ScopedClock clock(QDateTime(QDate(2026, 3, 1), QTime(23, 59, 59, 999), Qt::UTC));
    QMessageLogContext context(nullptr, 0, nullptr, "default");
    QVERIFY(LogOutput::formatMessage(QtDebugMsg, context, QStringLiteral("x")).startsWith(
        QStringLiteral("[23:59:59.999]")));
}

QProcess *TestLogOutput::runChild(const QString &logFile, const QString &mode)
{
    auto *process = new QProcess;
    // An environment given to QProcess replaces the inherited one, so the current one is copied
    // first; otherwise the child would start without its search paths.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DRAVIN_LOGFILE"), logFile);
    process->setProcessEnvironment(env);
    process->start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(childArgument), mode});
    return process;
}

void TestLogOutput::fileHoldsConsoleText()
{
    QTemporaryDir dir;
    const QString logFile = dir.filePath(QStringLiteral("run.log"));
    QFile existing(logFile);
    QVERIFY(existing.open(QIODevice::WriteOnly));
    // Text already in the file shows whether the handler appends or overwrites.
    existing.write("earlier line\n");
    existing.close();

    std::unique_ptr<QProcess> child(runChild(logFile, QStringLiteral("lines")));
    QVERIFY(child->waitForFinished(20000));
    QCOMPARE(child->exitCode(), 0);
    const QByteArray console = child->readAllStandardOutput();

    QVERIFY(existing.open(QIODevice::ReadOnly));
    const QByteArray content = existing.readAll();
    // The file must hold the child's standard output byte for byte after the earlier line, so both
    // outputs get the same encoding and line ends.
    QCOMPARE(content, QByteArray("earlier line\n") + console);
    QVERIFY(QString::fromUtf8(content).contains(QStringLiteral("Станция не отвечает")));
    QVERIFY(content.contains("[W][dravin.test] warning line"));
}

void TestLogOutput::fileInMissingFolderIsNotCreated()
{
    QTemporaryDir dir;
    const QString logFile = dir.filePath(QStringLiteral("missing/run.log"));
    std::unique_ptr<QProcess> child(runChild(logFile, QStringLiteral("lines")));
    QVERIFY(child->waitForFinished(20000));
    // A log file that cannot be opened must not stop the child: it still ends with 0 and writes to
    // the console.
    QCOMPARE(child->exitCode(), 0);
    QVERIFY(child->readAllStandardOutput().contains("warning line"));
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("missing"))));
}

void TestLogOutput::linesFromThreadsStayWhole()
{
    QTemporaryDir dir;
    const QString logFile = dir.filePath(QStringLiteral("threads.log"));
    std::unique_ptr<QProcess> child(runChild(logFile, QStringLiteral("threads")));
    QVERIFY(child->waitForFinished(60000));
    QCOMPARE(child->exitCode(), 0);

    QFile file(logFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    int counted = 0;
    // Where the build records source positions, each message has a line such as "name.cpp:12:"
    // before it; these are skipped so that only message lines are counted.
    const QRegularExpression position(QStringLiteral("^[^\\[]+:\\d+:$"));
    // Anchored at both ends, so a line cut short before its padding or joined with another
    // thread's text does not match.
    const QRegularExpression whole(QStringLiteral("^\\[\\d\\d:\\d\\d:\\d\\d\\.\\d{3}\\]\\[D\\] thread \\d+ line \\d+ x+$"));
    for (const QByteArray &line : lines) {
        if (line.isEmpty() || position.match(QString::fromUtf8(line)).hasMatch())
            continue;
        QVERIFY2(whole.match(QString::fromUtf8(line)).hasMatch(), line.constData());
        ++counted;
    }
    // Four threads of 200 lines each make 800, so lost lines are noticed as well as torn ones.
    QCOMPARE(counted, 4 * 200);
}

static int runChildMode(const QString &mode)
{
    // The path is set before the handler goes in, so the first message already reaches the file.
    LogOutput::setLogFilePath(qEnvironmentVariable("DRAVIN_LOGFILE"));
    qInstallMessageHandler(messageHandler);
    if (mode == QLatin1String("lines")) {
        qDebug() << "plain debug line";
        qDebug("%s", QStringLiteral("Станция не отвечает").toUtf8().constData());
        static const QLoggingCategory category("dravin.test");
        qCWarning(category) << "warning line";
        return 0;
    }
    std::vector<std::unique_ptr<QThread>> threads;
    // Long lines give the threads' output more room to interleave if writing is not serialised.
    const QByteArray padding(300, 'x');
    for (int t = 0; t < 4; ++t) {
        // The number and the padding are captured by value, because the loop variable changes
        // while the thread runs.
        threads.emplace_back(QThread::create([t, padding] {
            for (int i = 0; i < 200; ++i)
                qDebug("thread %d line %d %s", t, i, padding.constData());
        }));
        threads.back()->start();
    }
    // Each thread must end before its QThread is destroyed, since Qt aborts the program on
    // destroying a running one.
    for (auto &thread : threads)
        thread->wait();
    return 0;
}

int main(int argc, char *argv[])
{
    // Only the exact count of program name, argument and mode selects the child; any other command
    // line goes to Qt Test with its own options.
    if (argc == 3 && qstrcmp(argv[1], childArgument) == 0) {
        QCoreApplication app(argc, argv);
        return runChildMode(QString::fromLatin1(argv[2]));
    }
    QCoreApplication app(argc, argv);
    TestLogOutput test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_logoutput.moc"

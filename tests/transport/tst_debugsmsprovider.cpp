/*
 * Tests the simulated cabinets of DebugSMSProvider by the exact text of their replies. exchange()
 * sends one command, waits until it is sent and answered, and returns the replies in the order
 * they came. init() fixes what would otherwise vary: the delays are scaled down, the random
 * generator is seeded and the clock is set to one moment. Several tests also look at the cabinet's
 * stored state through simulatedStation() and compare it with what the reply claims. A cabinet
 * keeps its state between exchanges, so the order of commands within a test matters.
 */
#include "TestSupport.h"

#include "transport/DebugSMSProvider.h"

#include <QRegularExpression>
#include <QtEndian>
#include <QSignalSpy>
#include <QtTest>

// Replies come a hundred times faster than a real cabinet's, from a seeded generator.
class TestDebugSMSProvider : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void identity();
    void shapeFollowsPhone_data();
    void shapeFollowsPhone();
    void manualSwitchingShowsInStatus();
    void autoModeRefusesSwitching();
    void levelsInManualMode_data();
    void levelsInManualMode();
    void coordinatesRoundTrip();
    void schedules();
    void commandMatching_data();
    void commandMatching();
    void cabinetsKeyedByPhoneAsWritten();
    void lineZeroSwitchesNothing();
    void statisticsArriveInOrder_data();
    void statisticsArriveInOrder();

private:
    // Sends one command and returns the replies that come within the rows' longest delay.
    QList<QByteArray> exchange(const QByteArray &phone, const QByteArray &command, int expectedReplies);

    std::unique_ptr<DebugSMSProvider> m_provider;
    QRandomGenerator m_random;
    std::unique_ptr<TestSupport::ScopedClock> m_clock;
};

void TestDebugSMSProvider::init()
{
    m_random.seed(7);
    DebugSMSProvider::setTestSeams(0.01, &m_random);
    // The fixed moment lets the patterns spell out dates: 20.03.2026 as the cabinet's present day
    // and 17.03.2026, three days earlier, behind ON.
    m_clock = std::make_unique<TestSupport::ScopedClock>(QDateTime(QDate(2026, 3, 20), QTime(14, 0), Qt::UTC));
    m_provider = std::make_unique<DebugSMSProvider>(5, 600000);
}

void TestDebugSMSProvider::cleanup()
{
    // The provider goes before the clock and the seams are restored, so it never runs with the
    // normal delays or without its seeded generator.
    m_provider.reset();
    m_clock.reset();
    DebugSMSProvider::setTestSeams(1.0, nullptr);
}

// An expectedReplies of 0 means that silence is expected, and the call then waits long enough for
// a reply to show itself. The result may be empty, so callers that take the first reply ask for at
// least one.
QList<QByteArray> TestDebugSMSProvider::exchange(const QByteArray &phone, const QByteArray &command,
                                                 int expectedReplies)
{
    // Both spies are in place before send(), so not even the fastest reply is missed.
    QSignalSpy received(m_provider.get(), &AbstractSMSProvider::received);
    QSignalSpy sent(m_provider.get(), &AbstractSMSProvider::sent);
    m_provider->send(phone, QByteArray(), command);
    // On failure the QTRY macros execute a bare return, which does not compile in a function that
    // returns a value; the void lambda takes that return. A failed wait is thus recorded for the
    // test, yet exchange() carries on with what has arrived.
    [&] { QTRY_COMPARE_WITH_TIMEOUT(sent.count(), 1, 10000); }();
    if (expectedReplies > 0) {
        [&] { QTRY_COMPARE_WITH_TIMEOUT(received.count(), expectedReplies, 10000); }();
    } else {
        // Every reply is scheduled as the command is taken, at most 29 scaled seconds ahead:
        // a timer started once it was sent fires after any of them.
        bool settled = false;
        // At a scale of 0.01 the longest delay of 29 seconds becomes 290 ms, so 350 ms leaves 60
        // ms to spare.
        QTimer::singleShot(350, Qt::PreciseTimer, m_provider.get(), [&settled] { settled = true; });
        [&] { QTRY_VERIFY_WITH_TIMEOUT(settled, 10000); }();
    }
    QList<QByteArray> replies;
    for (const QList<QVariant> &arguments : received) {
        // A reply from another phone gives a warning but stays in the list, where it upsets the
        // comparison made by the caller.
        if (arguments.at(0).toByteArray() != phone)
            qWarning() << "reply from another phone" << arguments;
        replies << arguments.at(1).toByteArray();
    }
    return replies;
}

void TestDebugSMSProvider::identity()
{
    QCOMPARE(m_provider->name(), QStringLiteral("Debug Modem"));
    QVERIFY(m_provider->isAvailable());
    QCOMPARE(m_provider->modemType(), 0);
    QSignalSpy stopped(m_provider.get(), &AbstractSMSProvider::stopped);
    m_provider->stop();
    // No wait is needed, as the signal is given before stop() returns.
    QCOMPARE(stopped.count(), 1);
    // A stopped simulated cabinet still goes on answering what it has queued.
    QCOMPARE(exchange("+7100000", "MANUAL", 1), QList<QByteArray>{"MANUAL MODE"});

    // Created after the MANUAL exchange, so the two entries counted below belong to AUTO alone:
    // one for sending and one for the reply.
    QSignalSpy info(m_provider.get(), &AbstractSMSProvider::logInfo);
    exchange("+7100000", "AUTO", 1);
    QTRY_COMPARE_WITH_TIMEOUT(info.count(), 2, 10000);
    QCOMPARE(info.at(0).at(1).toString(), QStringLiteral("Отправлено DEBUG SMS: AUTO"));
    QCOMPARE(info.at(1).at(1).toString(), QStringLiteral("Получено DEBUG SMS: AUTO MODE"));
}

void TestDebugSMSProvider::shapeFollowsPhone_data()
{
    QTest::addColumn<QByteArray>("phone");
    QTest::addColumn<QString>("linePattern");
    QTest::addColumn<int>("lineScheduleReplies");
    // The pattern is put into the status expression in place of the line states. The last column
    // is the number of GETPLCSDL replies, one for each line of the cabinet.
    QTest::newRow("one relay line") << QByteArray("+7100000") << "R: (ON|OFF)" << 1;
    QTest::newRow("four relay lines") << QByteArray("+7100003") << "C4: [01] [01] [01] [01]" << 4;
    QTest::newRow("one dimmed line") << QByteArray("+7100009") << "PLC: (OFF|100|[5-9]0|0)" << 1;
    QTest::newRow("four dimmed lines") << QByteArray("+7100039") << "PLC: \\S+ \\S+ \\S+ \\S+" << 4;
}

void TestDebugSMSProvider::shapeFollowsPhone()
{
    QFETCH(QByteArray, phone);
    QFETCH(QString, linePattern);
    QFETCH(int, lineScheduleReplies);

    const QList<QByteArray> status = exchange(phone, "GETSTATUS", 1);
    // The expression is anchored at both ends, so the order of the fields and the line breaks
    // count too. Measured values are left open as digits, while the mode is fixed: a cabinet
    // addressed for the first time is in automatic mode.
    const QRegularExpression format(
        QStringLiteral("^MD: A\r\n%1\r\nP: \\d+\\.\\d\\d \\d+\\.\\d\\d \\d+\\.\\d\\d\r\nE: \\d+\\.\\d{3}\r\n"
                       "Temp: (1\\d|2\\d|3[0-4])\r\nRSSI: -64\r\nTime: 20\\.03\\.2026 \\d\\d:00:00 6\r\n"
                       "ON: 17\\.03\\.2026 \\d\\d:00\r\nTX: 100$")
            .arg(linePattern));
    QVERIFY2(format.match(QString::fromLatin1(status.at(0))).hasMatch(), status.at(0).constData());

    // Replies number their lines from 1, hence line + 1 for the list index.
    const QList<QByteArray> lines = exchange(phone, "GETPLCSDL", lineScheduleReplies);
    for (int line = 0; line < lines.size(); ++line)
        QVERIFY2(lines.at(line).startsWith("GETPLCSDL" + QByteArray::number(line + 1) + " #1 SS+00:"),
                 lines.at(line).constData());
}

void TestDebugSMSProvider::manualSwitchingShowsInStatus()
{
    const QByteArray phone = "+7100003";
    QCOMPARE(exchange(phone, "MANUAL", 1), QList<QByteArray>{"MANUAL MODE"});
    // The argument is a line number counted from 1, so 2 sets the second of the four places and
    // leaves the others at 0.
    QCOMPARE(exchange(phone, "SETRELE 2", 1), QList<QByteArray>{"CONTACT4 STATE (1..4): 0 1 0 0"});
    const Station *cabinet = m_provider->simulatedStation(QString::fromLatin1(phone));
    QVERIFY(cabinet);
    const QString status = QString::fromLatin1(exchange(phone, "GETSTATUS", 1).at(0));
    QVERIFY2(status.startsWith("MD: M\r\nC4: 0 1 0 0\r\n"), qPrintable(status));
    // The stored power of the second phase is shown in full, and the phases of the lines that are
    // off read 0.00.
    const QString powers = QStringLiteral("P: 0.00 %1 0.00").arg(cabinet->status.currentPower.at(1), 0, 'f', 2);
    QVERIFY2(status.contains(powers), qPrintable(status));
}

void TestDebugSMSProvider::autoModeRefusesSwitching()
{
    const QByteArray phone = "+7100003";
    // The first command brings the cabinet into being; without it there would be no station to
    // copy.
    exchange(phone, "GETSTATUS", 1);
    // A copy and not a pointer, so that the state before the refused commands can be compared with
    // the one after them.
    const Station before = *m_provider->simulatedStation(QString::fromLatin1(phone));
    QCOMPARE(exchange(phone, "SETRELE 1", 1), QList<QByteArray>{"SETRELE ERROR: AUTO MODE"});
    // The error repeats the command without the blanks around it.
    QCOMPARE(exchange(phone, " PLCSET 50 ", 1), QList<QByteArray>{"PLCSET 50 ERROR: AUTO MODE"});
    QVERIFY(*m_provider->simulatedStation(QString::fromLatin1(phone)) == before);
}

void TestDebugSMSProvider::levelsInManualMode_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<int>("state");
    QTest::addColumn<QByteArray>("powerPerCent"); // of each phase, in the status reply
    // The first number is used and words before it are passed over; 75 is then stored as the level
    // Power70.
    QTest::newRow("word skipped") << QByteArray("PLCSET OFF 75") << int(StationEnums::State::Power70) << QByteArray("70");
    QTest::newRow("above 100") << QByteArray("PLCSET 120") << int(StationEnums::State::On) << QByteArray("100");
    // Power0 is not the same as off: the status still shows one per cent of the stored power.
    QTest::newRow("below 50") << QByteArray("PLCSET 7") << int(StationEnums::State::Power0) << QByteArray("1");
}

void TestDebugSMSProvider::levelsInManualMode()
{
    QFETCH(QByteArray, command);
    QFETCH(int, state);
    QFETCH(QByteArray, powerPerCent);
    const QByteArray phone = "+7100009";
    exchange(phone, "MANUAL", 1);
    // The confirmation repeats the command as sent, even where the stored level differs from the
    // number in it.
    QCOMPARE(exchange(phone, command, 1), QList<QByteArray>{command + " OK"});
    const Station *cabinet = m_provider->simulatedStation(QString::fromLatin1(phone));
    QCOMPARE(int(cabinet->status.relayState.at(0)), state);

    const QString status = QString::fromLatin1(exchange(phone, "GETSTATUS", 1).at(0));
    // The cabinet keeps the full power, and the status shows the share that fits the level: a
    // stored 2.00 at 70 per cent would read 1.40.
    const double share = powerPerCent.toDouble() / 100.0;
    const QList<double> &stored = cabinet->status.currentPower;
    const QString powers = QStringLiteral("P: %1 %2 %3")
                               .arg(stored.at(0) * share, 0, 'f', 2)
                               .arg(stored.at(1) * share, 0, 'f', 2)
                               .arg(stored.at(2) * share, 0, 'f', 2);
    QVERIFY2(status.contains(powers), qPrintable(status + " / " + powers));
}

void TestDebugSMSProvider::coordinatesRoundTrip()
{
    const QByteArray phone = "+7100000";
    // A new cabinet makes up its own coordinates, so just the leading digits are fixed here.
    const QString generated = QString::fromLatin1(exchange(phone, "GETCONFIG1", 1).at(0));
    QVERIFY2(QRegularExpression("^GPS: Lat=48\\.7\\d{7}; Lon=44\\.5\\d{7}\r\n$").match(generated).hasMatch(),
             qPrintable(generated));
    QCOMPARE(exchange(phone, "SETGPS Lat=48.5; Lon=44.25;", 1), QList<QByteArray>{"SETGPS OK"});
    QCOMPARE(exchange(phone, "GETCONFIG1", 1), QList<QByteArray>{"GPS: Lat=48.50000000; Lon=44.25000000\r\n"});
    // A latitude without a decimal part is refused. The second GETCONFIG1 shows that the whole
    // command was dropped, and not just the bad half.
    QCOMPARE(exchange(phone, "SETGPS Lat=48; Lon=44.25;", 1), QList<QByteArray>{"SETGPS ERROR"});
    QCOMPARE(exchange(phone, "GETCONFIG1", 1), QList<QByteArray>{"GPS: Lat=48.50000000; Lon=44.25000000\r\n"});
}

void TestDebugSMSProvider::schedules()
{
    const QString oneLine = QString::fromLatin1(exchange("+7100000", "GETSDL", 1).at(0));
    QVERIFY2(QRegularExpression("^GETSDL #1 SS\\+00:[0-2]\\d:00 1; #2 SR\\+00:[0-2]\\d:00 ;$").match(oneLine).hasMatch(),
             qPrintable(oneLine));

    const QList<QByteArray> lines = exchange("+7100003", "GETPLCSDL", 4);
    // The level differs from line to line, so a reply mixed up with its neighbour is noticed: the
    // third must read GETPLCSDL3 with D=60.
    const QStringList levels{"80", "70", "60", "OFF"};
    for (int line = 0; line < 4; ++line) {
        const QRegularExpression expected(QStringLiteral("^GETPLCSDL%1 #1 SS\\+00:[0-2]\\d D=%2; #1 SR\\+00:[0-2]\\d D=OFF;$")
                                              .arg(line + 1)
                                              .arg(levels.at(line)));
        QVERIFY2(expected.match(QString::fromLatin1(lines.at(line))).hasMatch(), lines.at(line).constData());
    }
    const QString fourLines = QString::fromLatin1(exchange("+7100003", "GETSDL", 1).at(0));
    QVERIFY2(fourLines.contains(QRegularExpression(" #1 SS\\+00:[0-2]\\d:00 1 2 3; #2 SR")), qPrintable(fourLines));
}

void TestDebugSMSProvider::commandMatching_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QByteArray>("replyStart"); // empty: no reply
    // GETSTATUS begins with GETSTAT, the statistics command, so the longer word has to be tried
    // first.
    QTest::newRow("status before statistics") << QByteArray("GETSTATUS") << QByteArray("MD: A\r\n");
    // Both command words are present and the tariffs must win.
    QTest::newRow("tariffs before schedule") << QByteArray("GETTARIFFS GETSDL")
                                             << QByteArray("TARIFFS, kWh: Tsum=337285.44 T1=336214.06 T2=1071.39 "
                                                           "T3=0.00 T4=0.01");
    QTest::newRow("automatic") << QByteArray("AUTOMATIC") << QByteArray("AUTO MODE");
    QTest::newRow("manual must begin") << QByteArray("XMANUAL") << QByteArray();
    QTest::newRow("lower case") << QByteArray("getstatus") << QByteArray();
    QTest::newRow("time unanswered") << QByteArray("SETTIME 20.03.2026 14:00") << QByteArray();
}

void TestDebugSMSProvider::commandMatching()
{
    QFETCH(QByteArray, command);
    QFETCH(QByteArray, replyStart);
    const QList<QByteArray> replies = exchange("+7100000", command, replyStart.isEmpty() ? 0 : 1);
    if (replyStart.isEmpty()) {
        QVERIFY(replies.isEmpty());
        // An unanswered command stays at the head of the queue, marked as sent and still waiting
        // for its reply.
        QCOMPARE(m_provider->queue().front().state, int(AbstractSMSProvider::StateSent));
    } else {
        QCOMPARE(replies.size(), 1);
        QVERIFY2(replies.at(0).startsWith(replyStart), replies.at(0).constData());
    }
}

void TestDebugSMSProvider::cabinetsKeyedByPhoneAsWritten()
{
    exchange("+7100000", "MANUAL", 1);
    exchange("+7100000", "GETSTATUS", 1);
    QCOMPARE(m_provider->simulatedStation("+7100000")->status.mode, StationEnums::Mode::Manual);
    // Without the plus sign this is another key and so another cabinet, which starts in automatic
    // mode although the first one was set to manual.
    exchange("7100000", "GETSTATUS", 1);
    QVERIFY(m_provider->simulatedStation("7100000"));
    QCOMPARE(m_provider->simulatedStation("7100000")->status.mode, StationEnums::Mode::Auto);
}

void TestDebugSMSProvider::lineZeroSwitchesNothing()
{
    exchange("+7100003", "MANUAL", 1);
    // Lines run from 1 to 4. Both 0 and 99999999999, a number too large for 32 bits, are passed
    // over without an error, and the valid 4 between them still takes effect.
    QCOMPARE(exchange("+7100003", "SETRELE 0 4 99999999999", 1), QList<QByteArray>{"CONTACT4 STATE (1..4): 0 0 0 1"});
}

void TestDebugSMSProvider::statisticsArriveInOrder_data()
{
    QTest::addColumn<QByteArray>("phone");
    QTest::addColumn<QByteArray>("prefix");
    QTest::addColumn<int>("messages");
    // Cabinets with four lines and with one line use different prefixes and split the same day
    // into a different number of messages.
    QTest::newRow("four lines") << QByteArray("+7100003") << QByteArray("GETSTAT ") << 7;
    QTest::newRow("one line") << QByteArray("+7100000") << QByteArray("GSM206 ") << 5;
}

void TestDebugSMSProvider::statisticsArriveInOrder()
{
    QFETCH(QByteArray, phone);
    QFETCH(QByteArray, prefix);
    QFETCH(int, messages);
    const QList<QByteArray> replies =
        exchange(phone, "GETSTAT T1=19.03.2026;00:00; T2=20.03.2026;00:00; INT=3600;", messages);
    QCOMPARE(replies.size(), messages);
    // Starting from 0 also demands a real time in the first message; after that each message must
    // begin strictly later than the one before, so a repeated one fails as well.
    quint32 previousTime = 0;
    for (const QByteArray &reply : replies) {
        QVERIFY2(reply.startsWith(prefix), reply.constData());
        // Behind the prefix the message is base64. The decoded records start with a four-byte
        // time, high byte first, and that one is enough to check the order.
        const QByteArray records = QByteArray::fromBase64(reply.mid(prefix.size()));
        const quint32 firstTime = qFromBigEndian<quint32>(records.constData());
        QVERIFY(firstTime > previousTime);
        previousTime = firstTime;
    }
    // An unreadable period is never answered.
    QCOMPARE(exchange(phone, "GETSTAT T1=x T2=y INT=3600;", 0), QList<QByteArray>());
}

QTEST_GUILESS_MAIN(TestDebugSMSProvider)
#include "tst_debugsmsprovider.moc"

/*
 * Checks the simulated answers to hourly statistics requests, from the bare generators up to a
 * simulated cabinet asked through its SMS provider. cabinet() supplies a station with known powers
 * and stored energy, the generators turn it and a period into prefixed base64 messages, and
 * decodeAll() turns those back into readings whose times, counters and packing can be compared.
 * Phase messages hold four readings behind "GETSTAT ", meter messages six behind "GSM206 ".
 * Further tests cover reading the period out of a command and delivery through the event loop.
 * askSimulatedCabinet() changes static provider settings, so it puts them back before it returns.
 */
#include "protocol/CabinetCommands.h"
#include "protocol/StatisticsReplies.h"
#include "transport/DebugSMSProvider.h"
#include "transport/DebugStatistics.h"

#include "TestSupport.h"

#include <QtTest>

using State = StationEnums::State;

namespace {

// In milliseconds.
constexpr int minute = 60 * 1000;

// A cabinet near Volgograd, zone +4, lit from sunset to sunrise.
Station cabinet(int lines, State lit = State::On)
{
    Station station;
    station.phone = QStringLiteral("+79001112233");
    station.coordinates = Station::Coordinates(48.7, 44.5);
    // One state per line. With lit set to Off both schedule points switch everything off, which
    // gives a cabinet that is dark at every hour.
    QList<qint32> litStates(lines, qint32(lit));
    QList<qint32> offStates(lines, qint32(State::Off));
    station.schedule = QList<SchedulePoint>{SchedulePoint(1, 10 * minute, litStates),
                                            SchedulePoint(2, 5 * minute, offStates)};
    station.status.mode = StationEnums::Mode::Auto;
    // The relays are off throughout, so consumption seen in a test comes from the schedule and not
    // from the reported relay state.
    station.status.relayState = QList<State>(lines, State::Off);
    station.status.timezoneHours = 4.0;
    // The uneven powers tell the phases apart: the stored 15000 is split 1000:2000:3000, so the
    // counters start near 2500, 5000 and 7500.
    station.status.currentPower = {1000.0, 2000.0, 3000.0};
    station.status.accumulatedPower = 15000.0;
    return station;
}

const QDateTime dayStart(QDate(2026, 12, 1), QTime(0, 0), Qt::UTC);

// Joins the readings of all messages in order. A wrong prefix, an undecodable body or a badly
// filled message gives an empty vector, so callers must check the number of points before they use
// any of them.
std::vector<StatisticsPoint> decodeAll(const QList<QByteArray> &messages, const QByteArray &prefix, int perMessage)
{
    std::vector<StatisticsPoint> points;
    for (int k = 0; k < messages.size(); ++k) {
        if (!messages.at(k).startsWith(prefix))
            return {};
        const QByteArray body = messages.at(k).mid(prefix.size());
        // Any prefix other than "GETSTAT " is decoded as meter readings.
        const auto decoded = prefix == "GETSTAT " ? decodePhaseStatistics(body) : decodeMeterStatistics(body);
        if (!decoded)
            return {};
        // Full messages but for the last one, which is never empty.
        if (k + 1 < messages.size() ? int(decoded->size()) != perMessage : decoded->empty())
            return {};
        points.insert(points.end(), decoded->begin(), decoded->end());
    }
    return points;
}

} // namespace

class TestDebugStatistics : public QObject
{
    Q_OBJECT
private slots:
    void dayOfPhaseReadings();
    void dayOfMeterReadings();
    void singleReading();
    void unlitCabinet();
    void manualCabinetFollowsSchedule();
    void sameRequestSameCounters();
    void period_data();
    void period();
    void answeredOffTheGuiThread();
    void noAnswerForUnreadablePeriods();
    void simulatedCabinetAnswers_data();
    void simulatedCabinetAnswers();

private:
    static QList<QByteArray> askSimulatedCabinet(const QByteArray &phone, const QByteArray &command, int replies);
};

void TestDebugStatistics::dayOfPhaseReadings()
{
    const QList<QByteArray> messages =
        DebugStatistics::generatePhaseStatistics(cabinet(4), dayStart, dayStart.addSecs(24 * 3600));
    // Both ends of the period are read, so 24 hours give 25 readings: six messages of four and one
    // with the last reading.
    QCOMPARE(messages.size(), 7);
    // The prefix takes 8 characters; four readings of 16 bytes are 64 bytes, which base64 pads to
    // 88 characters.
    QCOMPARE(messages.first().size(), 8 + 88);
    const std::vector<StatisticsPoint> points = decodeAll(messages, "GETSTAT ", 4);
    QCOMPARE(points.size(), size_t(25));
    double consumed = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        QCOMPARE(points[i].time, dayStart.addSecs(qint64(i) * 3600));
        QCOMPARE(points[i].phases, quint8(3));
        if (i > 0) {
            QVERIFY(points[i].p1 >= points[i - 1].p1);
            QVERIFY(points[i].p2 >= points[i - 1].p2);
            QVERIFY(points[i].p3 >= points[i - 1].p3);
            consumed += points[i].p3 - points[i - 1].p3;
        }
    }
    // Lit in the night hours: phase 3 draws its 3000 per lit hour, plus at most 1 % noise.
    QVERIFY(consumed >= 3000 * 10);
    // 24 hourly steps of at most 3000 plus 1 %, with one unit of slack: 72721.
    QVERIFY(consumed <= 3030 * 24 + 1);
    // Counters start from the stored energy, shared by the phases' powers.
    QVERIFY(points[0].p1 >= 2500 - 1 && points[0].p1 <= 2500 + 1010);
}

void TestDebugStatistics::dayOfMeterReadings()
{
    const QList<QByteArray> messages =
        DebugStatistics::generateMeterStatistics(cabinet(1), dayStart, dayStart.addSecs(24 * 3600));
    // 25 readings at six per message make four full messages and one with a single reading.
    QCOMPARE(messages.size(), 5);
    // The prefix takes 7 characters; six readings of 8 bytes are 48 bytes, which is 64 characters
    // in base64.
    QCOMPARE(messages.first().size(), 7 + 64);
    const std::vector<StatisticsPoint> points = decodeAll(messages, "GSM206 ", 6);
    QCOMPARE(points.size(), size_t(25));
    for (size_t i = 1; i < points.size(); ++i) {
        QCOMPARE(points[i].time.toSecsSinceEpoch() - points[i - 1].time.toSecsSinceEpoch(), 3600);
        QVERIFY(points[i].p1 >= points[i - 1].p1);
    }
}

void TestDebugStatistics::singleReading()
{
    // A period that starts and ends at the same moment still holds one reading.
    const QList<QByteArray> phase = DebugStatistics::generatePhaseStatistics(cabinet(4), dayStart, dayStart);
    QCOMPARE(phase.size(), 1);
    // Decoding the body alone shows the packed size of one reading: 16 bytes for the phases, 8 for
    // the meter below.
    QCOMPARE(QByteArray::fromBase64(phase.first().mid(8)).size(), 16);
    const QList<QByteArray> meter = DebugStatistics::generateMeterStatistics(cabinet(1), dayStart, dayStart);
    QCOMPARE(meter.size(), 1);
    QCOMPARE(QByteArray::fromBase64(meter.first().mid(7)).size(), 8);
    // An end before the start gives no message at all, not an empty one.
    QVERIFY(DebugStatistics::generatePhaseStatistics(cabinet(4), dayStart, dayStart.addSecs(-1)).isEmpty());
}

void TestDebugStatistics::unlitCabinet()
{
    const Station dark = cabinet(4, State::Off);
    const auto phase = decodeAll(DebugStatistics::generatePhaseStatistics(dark, dayStart, dayStart.addSecs(12 * 3600)),
                                 "GETSTAT ", 4);
    QCOMPARE(phase.size(), size_t(13));
    // Phase 2 holds 2000 of the 6000 total power, so its share of 15000 is 5000. It must not move
    // in twelve dark hours, which shows that phase noise is added only while lit.
    QCOMPARE(phase.front().p2, 5000.0);
    QCOMPARE(phase.back().p2, 5000.0);

    // The meter's noise is drawn on the whole power, lit or not: up to 60 per hour, read as /10.
    const auto meter = decodeAll(DebugStatistics::generateMeterStatistics(cabinet(1, State::Off), dayStart,
                                                                          dayStart.addSecs(12 * 3600)),
                                 "GSM206 ", 6);
    QCOMPARE(meter.size(), size_t(13));
    QVERIFY(meter.back().p1 > meter.front().p1);
    // 13 readings with at most 60 each add 780 to the stored 15000; the last 10 is slack.
    QVERIFY(meter.back().p1 <= 15000 + 13 * 60 + 10);
}

void TestDebugStatistics::manualCabinetFollowsSchedule()
{
    Station manual = cabinet(4);
    manual.status.mode = StationEnums::Mode::Manual;
    const auto points = decodeAll(DebugStatistics::generatePhaseStatistics(manual, dayStart, dayStart.addSecs(24 * 3600)),
                                  "GETSTAT ", 4);
    // Manual mode must not stop the schedule from counting: phase 1 has to gain at least nine lit
    // hours of its 1000, although every relay is reported off.
    QVERIFY(points.back().p1 - points.front().p1 >= 1000 * 9);
}

void TestDebugStatistics::sameRequestSameCounters()
{
    QRandomGenerator first(7);
    QRandomGenerator second(7);
    const Station station = cabinet(4);
    // Two generators with the same seed are needed, because each call advances the one it is
    // given; a shared one would hand the second call different numbers.
    QCOMPARE(DebugStatistics::generatePhaseStatistics(station, dayStart, dayStart.addSecs(6 * 3600), &first),
             DebugStatistics::generatePhaseStatistics(station, dayStart, dayStart.addSecs(6 * 3600), &second));
}

void TestDebugStatistics::period_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QDateTime>("from");
    QTest::addColumn<QDateTime>("to");
    // The command carries the written date and time without their zone, so 06:30 at +4 must come
    // back as 06:30 UTC and not as 02:30.
    const QDateTime local(QDate(2026, 12, 1), QTime(6, 30), Qt::OffsetFromUTC, 4 * 3600);
    QTest::newRow("written dates read as UTC")
        << statisticsCommand(local, local.addDays(1), 3600).toLatin1()
        << QDateTime(QDate(2026, 12, 1), QTime(6, 30), Qt::UTC) << QDateTime(QDate(2026, 12, 2), QTime(6, 30), Qt::UTC);
    // An invalid expected start stands for "no period" in period().
    QTest::newRow("no such date") << QByteArray("GETSTAT T1=31.02.2026;00:00; T2=01.03.2026;00:00; INT=01:00;")
                                  << QDateTime() << QDateTime();
    QTest::newRow("no period") << QByteArray("GETSTAT") << QDateTime() << QDateTime();
}

void TestDebugStatistics::period()
{
    QFETCH(QByteArray, command);
    QFETCH(QDateTime, from);
    QFETCH(QDateTime, to);
    const auto period = DebugStatistics::parseStatisticsPeriod(command);
    QCOMPARE(period.has_value(), from.isValid());
    if (period) {
        QCOMPARE(period->from, from);
        // QDateTime compares moments, not zones, so an equal time in another zone would pass the
        // check above.
        QCOMPARE(period->from.timeSpec(), Qt::UTC);
        QCOMPARE(period->to, to);
    }
}

void TestDebugStatistics::answeredOffTheGuiThread()
{
    QObject context;
    Station station = cabinet(4);
    station.status.currentPower = {500.0};
    QList<int> indices;
    QList<QByteArray> messages;
    const QByteArray command = statisticsCommand(dayStart, dayStart.addDays(1), 3600).toLatin1();
    DebugStatistics::answerStatistics(&context, command, station, true, 1, [&](int index, const QByteArray &message) {
        // A mismatch leaves only this lambda, before anything is recorded, so the wait for the
        // indices below would fail as well.
        QCOMPARE(QThread::currentThread(), context.thread());
        indices << index;
        messages << message;
    });
    // Fewer than three powers are completed in the stored record at once.
    QCOMPARE(station.status.currentPower, (QList<double>{100.0, 100.0, 100.0}));
    // The wait runs the event loop, through which the answers reach this thread. The whole list is
    // compared, so the order of the messages counts too.
    QTRY_COMPARE_WITH_TIMEOUT(indices, (QList<int>{0, 1, 2, 3, 4, 5, 6}), 10000);
    QCOMPARE(decodeAll(messages, "GETSTAT ", 4).size(), size_t(25));

    // A year of readings is computed without holding up this thread.
    messages.clear();
    const QByteArray year = statisticsCommand(dayStart, dayStart.addDays(365), 3600).toLatin1();
    DebugStatistics::answerStatistics(&context, year, station, false, 1,
                                      [&](int, const QByteArray &message) { messages << message; });
    // No event has been processed since the call, so a message here would mean that the callback
    // ran inside answerStatistics().
    QVERIFY(messages.isEmpty());
    // Rounded up: 365 * 24 + 1 = 8761 readings at six per message need 1461 messages.
    QTRY_COMPARE_WITH_TIMEOUT(messages.size(), (365 * 24 + 1 + 5) / 6, 30000);
}

void TestDebugStatistics::noAnswerForUnreadablePeriods()
{
    QObject context;
    Station station = cabinet(1);
    int delivered = 0;
    const auto count = [&](int, const QByteArray &) { ++delivered; };
    DebugStatistics::answerStatistics(&context, "GETSTAT T1=xx; T2=yy; INT=01:00;", station, false, 1, count);
    // These dates can be read, but the period ends an hour before it starts.
    DebugStatistics::answerStatistics(&context, statisticsCommand(dayStart, dayStart.addSecs(-3600), 3600).toLatin1(),
                                      station, false, 1, count);
    // Every computation started for them has ended (its watcher is gone) and delivered nothing.
    QTRY_VERIFY_WITH_TIMEOUT(context.children().isEmpty(), 10000);
    QCOMPARE(delivered, 0);
}

// Sends one command to a fresh simulated cabinet whose replies come a hundred times faster.
QList<QByteArray> TestDebugStatistics::askSimulatedCabinet(const QByteArray &phone, const QByteArray &command,
                                                           int replies)
{
    // Seeded anew on each call, so that two calls meet identical cabinets and their replies can be
    // compared.
    QRandomGenerator random(11);
    DebugSMSProvider::setTestSeams(0.01, &random);
    QList<QByteArray> messages;
    {
        // The inner block ends the provider while the generator it draws from is still alive.
        DebugSMSProvider provider(5, 600000);
        QObject::connect(&provider, &AbstractSMSProvider::received,
                         [&](const QByteArray &, const QByteArray &data) { messages << data; });
        provider.send(phone, QByteArray(), command);
        // The cabinet schedules all its replies at once, reply i at most 3i + 3 scaled seconds
        // later. A timer started after the first one came fires after every reply the cabinet
        // sends for the command, a further one included.
        if (QTest::qWaitFor([&] { return !messages.isEmpty(); }, 10000)) {
            bool settled = false;
            // One reply more than expected is allowed for: with 7 replies, numbered 0 to 6, an
            // eighth would come at most 24 seconds later, scaled to 240 ms, and the timer runs (3
            // * 7 + 3) * 10 = 240 ms. The provider is its context, so a pending timer ends with
            // it.
            QTimer::singleShot((3 * replies + 3) * 10, Qt::PreciseTimer, &provider, [&settled] { settled = true; });
            if (!QTest::qWaitFor([&settled] { return settled; }, 10000))
                qWarning("the simulated cabinet's replies did not settle");
        }
    }
    // The seams are static and point to the local generator, so they must be reset before it goes
    // out of scope.
    DebugSMSProvider::setTestSeams(1.0, nullptr);
    return messages;
}

void TestDebugStatistics::simulatedCabinetAnswers_data()
{
    QTest::addColumn<QByteArray>("phone");
    QTest::addColumn<QByteArray>("prefix");
    QTest::addColumn<int>("messages");
    QTest::addColumn<int>("perMessage");
    // The phone number selects the simulated cabinet: the one with four lines answers with phase
    // readings, the one with a single line with meter readings.
    QTest::newRow("four lines") << QByteArray("+7100003") << QByteArray("GETSTAT ") << 7 << 4;
    QTest::newRow("one line") << QByteArray("+7100000") << QByteArray("GSM206 ") << 5 << 6;
}

void TestDebugStatistics::simulatedCabinetAnswers()
{
    QFETCH(QByteArray, phone);
    QFETCH(QByteArray, prefix);
    QFETCH(int, messages);
    QFETCH(int, perMessage);
    // Fixes the time at ten hours past the end of the requested day, so the whole period lies in
    // the past whenever the test runs.
    TestSupport::ScopedClock clock(QDateTime(QDate(2026, 12, 17), QTime(10, 0), Qt::UTC));
    const QDateTime from(QDate(2026, 12, 16), QTime(0, 0), Qt::UTC);
    const QByteArray command = statisticsCommand(from, from.addDays(1), 3600).toLatin1();

    const QList<QByteArray> replies = askSimulatedCabinet(phone, command, messages);
    // A surplus reply fails here too, since askSimulatedCabinet() waits long enough to collect it.
    QCOMPARE(replies.size(), messages);
    const std::vector<StatisticsPoint> points = decodeAll(replies, prefix, perMessage);
    QCOMPARE(points.size(), size_t(25));
    for (size_t i = 0; i < points.size(); ++i) {
        QCOMPARE(points[i].time, from.addSecs(qint64(i) * 3600));
        if (i > 0)
            QVERIFY(points[i].p1 >= points[i - 1].p1);
    }
    // The same request to the same (identically generated) cabinet gives the same counters.
    QCOMPARE(askSimulatedCabinet(phone, command, messages), replies);
}

QTEST_GUILESS_MAIN(TestDebugStatistics)
#include "tst_debugstatistics.moc"

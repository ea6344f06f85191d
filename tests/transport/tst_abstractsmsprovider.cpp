/*
 * Drives the outgoing queue by hand through FakeSMSProvider and checks what is handed over, in
 * what order and with which signals. Most tests follow one path: queueQuietly() fills the queue,
 * tick() hands a message over, a report call posts the transport's answer, deliverReports() lets
 * it arrive, and the next tick() acts on it. Without the delivery step the message would still
 * show its old state. Time comes from a clock fixed before each test and moved with
 * Clock::advance(), so time-outs need no waiting; a few tests run the event loop and real timers
 * instead.
 */
#include "FakeSMSProvider.h"
#include "TestSupport.h"

#include "core/Clock.h"

#include <QSignalSpy>
#include <QThread>
#include <QtTest>

using Message = AbstractSMSProvider::Message;

// The outgoing queue: hand-over pacing, re-queue of failures, expiry, removal, reply matching.
class TestAbstractSMSProvider : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void firstSendGoesOutAtOnce();
    void pacedByThreshold_data();
    void pacedByThreshold();
    void failedMessageGoesBehindTheOthers();
    void finishedMessagesStayOneTick_data();
    void finishedMessagesStayOneTick();
    void unansweredMessageExpiresOnce();
    void failingMessageIsNotRetriedForEver();
    void partsRestartTheTimeout();
    void stateSlotsIgnoreUnknownIds();
    void unknownReplyMatchesFirstSentOfStation();
    void unknownReplyComparesUnderModemType_data();
    void unknownReplyComparesUnderModemType();
    void unavailableTransportFreezesTheQueue();
    void stopEndsHandOvers();
    void initialQueueIsResumed();
    void reportsFromAWorkerThread();
    void realTimerPacesTheQueue();
    void settings();

private:
    // Sends the posted reports without running timers, so a delivery cannot bring along a tick the
    // test did not ask for.
    static void deliverReports() { QCoreApplication::sendPostedEvents(); }
    static int stateOf(const FakeSMSProvider &provider, const QUuid &id);
    // Queues messages while the transport is away, so only explicit ticks hand them over.
    static void queueQuietly(FakeSMSProvider &provider, const QList<QByteArray> &phones);

    // Held by pointer so that a test can drop the fixed clock early; cleanup() may then reset it a
    // second time without harm.
    std::unique_ptr<TestSupport::ScopedClock> m_clock;
};

// Qt Test calls this before each test function, so every test starts at the same noon, however far
// the one before moved the clock.
void TestAbstractSMSProvider::init()
{
    m_clock = std::make_unique<TestSupport::ScopedClock>(QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC));
}

void TestAbstractSMSProvider::cleanup()
{
    m_clock.reset();
}

int TestAbstractSMSProvider::stateOf(const FakeSMSProvider &provider, const QUuid &id)
{
    for (const Message &message : provider.queue()) {
        if (message.id == id)
            return message.state;
    }
    return -1; // erased
}

void TestAbstractSMSProvider::queueQuietly(FakeSMSProvider &provider, const QList<QByteArray> &phones)
{
    // The order matters: with the transport available, the first send would go out by itself and
    // the test's first tick would no longer be the first hand-over.
    provider.setAvailable(false);
    for (const QByteArray &phone : phones)
        provider.send(phone, "pass", "CMD " + phone);
    QCoreApplication::processEvents(); // the 0 ms tick finds the transport away
    provider.setAvailable(true);
}

// The interval of 60 s is longer than the 10 s waits, so the timer cannot hand over the second
// message during the test. Whatever goes out at first does so because of send() itself, and the
// second goes by the explicit tick.
void TestAbstractSMSProvider::firstSendGoesOutAtOnce()
{
    FakeSMSProvider provider(0, 60000);
    QSignalSpy queueChanged(&provider, &AbstractSMSProvider::queueChanged);
    provider.send("+7900", "pw", "GETSTATUS");
    provider.send("+7901", "pw", "GETSTATUS", 2);
    QTRY_COMPARE_WITH_TIMEOUT(provider.handedOver().size(), 1, 10000);
    const Message first = provider.handedOver().first();
    QCOMPARE(first.phone, QByteArray("+7900"));
    QCOMPARE(first.password, QByteArray("pw"));
    QCOMPARE(first.data, QByteArray("GETSTATUS"));
    QCOMPARE(first.state, int(AbstractSMSProvider::StateSending));
    // The hand-over stamps the message with the core's clock, here still the noon set by init().
    QCOMPARE(first.stateTime, QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC));
    QVERIFY(!first.id.isNull());
    QTRY_COMPARE_WITH_TIMEOUT(queueChanged.size(), 1, 10000);

    // The second waits for the interval and for the first to be sent.
    provider.reportSent(first.id);
    QCoreApplication::sendPostedEvents(); // the report arrives queued, as from a worker
    // A sent report makes room for the next message but does not hand it over; that takes a tick.
    QCOMPARE(provider.handedOver().size(), 1);
    provider.tick();
    QCOMPARE(provider.handedOver().size(), 2);
}

void TestAbstractSMSProvider::pacedByThreshold_data()
{
    QTest::addColumn<int>("modemType");
    QTest::addColumn<int>("reachedState"); // what the transport reports on the first message
    QTest::addColumn<bool>("nextGoes");

    // The rows pin down the state from which the next message may go. For GSM it lies above 1 and
    // no higher than 3, so being sent is enough. For LoRa state 5 still blocks and 6 passes, so
    // the message has to be answered or expired first.
    QTest::newRow("gsm: sending blocks") << 0 << 1 << false;
    QTest::newRow("gsm: sent lets the next go") << 0 << 3 << true;
    QTest::newRow("lora: sent still blocks") << 1 << 3 << false;
    QTest::newRow("lora: part received blocks") << 1 << 4 << false;
    QTest::newRow("lora: part lost blocks") << 1 << 5 << false;
    QTest::newRow("lora: answered lets the next go") << 1 << 6 << true;
    QTest::newRow("lora: expired lets the next go") << 1 << 7 << true;
}

void TestAbstractSMSProvider::pacedByThreshold()
{
    QFETCH(int, modemType);
    QFETCH(int, reachedState);
    QFETCH(bool, nextGoes);

    FakeSMSProvider provider(modemType);
    // Three messages leave a third one waiting, so a tick that handed over more than one would
    // show as a count of 3.
    queueQuietly(provider, {"1", "2", "3"});
    provider.tick();
    QCOMPARE(provider.handedOver().size(), 1);
    const QUuid first = provider.lastHandedOverId();
    provider.tick(); // one per tick, and not before the first moved on
    QCOMPARE(provider.handedOver().size(), 1);

    // State 1 needs no report: the hand-over itself put the message there.
    switch (reachedState) {
    case 3: provider.reportSent(first); break;
    case 4: provider.reportPart(first, "1", "part"); break;
    case 5: provider.reportPartTimeout(first); break;
    case 6: provider.reportReply(first, "1", "reply"); break;
    case 7: provider.reportTimeout(first); break;
    default: break;
    }
    deliverReports();
    QCOMPARE(stateOf(provider, first), reachedState);
    provider.tick();
    QCOMPARE(provider.handedOver().size(), nextGoes ? 2 : 1);
    if (nextGoes)
        QCOMPARE(provider.handedOver().last().phone, QByteArray("2"));
}

// A failed message loses its place but not its identity. With A and B queued and A failing, the
// queue becomes B, A; A is waiting again with no state time, and later goes out under its old id.
void TestAbstractSMSProvider::failedMessageGoesBehindTheOthers()
{
    FakeSMSProvider provider(0);
    queueQuietly(provider, {"A", "B"});
    provider.tick();
    const QUuid a = provider.lastHandedOverId();
    provider.reportError(a);
    deliverReports();
    QCOMPARE(stateOf(provider, a), int(AbstractSMSProvider::StateInternalError));

    // One tick: A goes behind B as queued, and B, now first, is handed over.
    provider.tick();
    const auto queue = provider.queue();
    QCOMPARE(int(queue.size()), 2);
    QCOMPARE(queue[0].phone, QByteArray("B"));
    QCOMPARE(queue[0].state, int(AbstractSMSProvider::StateSending));
    QCOMPARE(queue[1].id, a);
    QCOMPARE(queue[1].state, int(AbstractSMSProvider::StateQueued));
    QVERIFY(queue[1].stateTime.isNull());
    QCOMPARE(provider.handedOver().last().phone, QByteArray("B"));

    // B has to be reported sent first, since a GSM message still being sent holds back A.
    provider.reportSent(queue[0].id);
    deliverReports();
    provider.tick();
    QCOMPARE(provider.handedOver().last().id, a); // same identifier when sent again
}

void TestAbstractSMSProvider::finishedMessagesStayOneTick_data()
{
    QTest::addColumn<bool>("answered");
    QTest::newRow("answered") << true;
    QTest::newRow("expired by the transport") << false;
}

// Removal takes two ticks: the first marks the finished message, the second erases it. This leaves
// its final state visible in the queue for a while, whether it was answered or timed out.
void TestAbstractSMSProvider::finishedMessagesStayOneTick()
{
    QFETCH(bool, answered);
    FakeSMSProvider provider(0);
    queueQuietly(provider, {"A"});
    provider.tick();
    const QUuid a = provider.lastHandedOverId();
    provider.reportSent(a);
    if (answered)
        provider.reportReply(a, "A", "OK");
    else
        provider.reportTimeout(a);
    deliverReports();
    // The transport's time-out report gives the same final state as the queue's own expiry.
    const int finalState = answered ? AbstractSMSProvider::StateReceivedReply : AbstractSMSProvider::StateTimeout;
    provider.tick();
    QCOMPARE(stateOf(provider, a), finalState); // still shown
    QVERIFY(provider.queue().front().removeMark);
    provider.tick();
    QCOMPARE(stateOf(provider, a), -1);
}

// The time-out of 1000 ms must be exceeded, not just reached: at 1000 ms A is still being sent, at
// 1001 ms it expires. The 60 s interval keeps the provider's timer out of the way.
void TestAbstractSMSProvider::unansweredMessageExpiresOnce()
{
    FakeSMSProvider provider(0, 60000, 1000);
    QSignalSpy timeouts(&provider, &AbstractSMSProvider::timeout);
    queueQuietly(provider, {"A", "B"});
    provider.tick();
    const QUuid a = provider.lastHandedOverId();

    Clock::advance(1000); // exactly the time-out: not yet
    provider.tick();
    QCOMPARE(stateOf(provider, a), int(AbstractSMSProvider::StateSending));
    QCOMPARE(timeouts.size(), 0);

    Clock::advance(1);
    provider.tick();
    QCOMPARE(stateOf(provider, a), int(AbstractSMSProvider::StateTimeout));
    QCOMPARE(timeouts.size(), 1);
    QCOMPARE(timeouts.first().at(0).toByteArray(), QByteArray("A"));
    QCOMPARE(timeouts.first().at(1).toByteArray(), QByteArray("CMD A"));
    // Expiry lets the next one go in the same tick.
    QCOMPARE(provider.handedOver().last().phone, QByteArray("B"));

    // B was handed over at the present instant and the clock stands still, so these ticks can
    // erase A but cannot expire B. The count of one therefore shows that A is not announced again.
    provider.tick();
    provider.tick();
    QCOMPARE(stateOf(provider, a), -1);
    QCOMPARE(timeouts.size(), 1);
}

// Retries do not restart the time-out. Ticks come at 0, 1000, 2000 ms and so on, and each
// hand-over fails at once. Those at 0 to 5000 ms are within the 5000 ms limit, which makes six
// hand-overs; at 6000 ms the message expires, and the remaining ticks clear it away.
void TestAbstractSMSProvider::failingMessageIsNotRetriedForEver()
{
    FakeSMSProvider provider(0, 60000, 5000);
    QSignalSpy timeouts(&provider, &AbstractSMSProvider::timeout);
    queueQuietly(provider, {"A"});
    // The transport refuses every hand-over at once; ticks come once a second.
    for (int tick = 0; tick < 20; ++tick) {
        provider.tick();
        // The reports are queued, so the messages do not change while this loop walks over them.
        for (const Message &message : provider.queue()) {
            if (message.state == AbstractSMSProvider::StateSending)
                provider.reportError(message.id);
        }
        deliverReports();
        Clock::advance(1000);
    }
    QCOMPARE(timeouts.size(), 1);
    QVERIFY(provider.queue().empty());
    QCOMPARE(provider.handedOver().size(), 6); // sent again while the time-out allowed it
}

// Each part received starts the waiting time afresh. The part arrives at 900 ms; at 1800 ms only
// 900 ms have passed since then, so the message stays, although 1800 ms is beyond the limit
// counted from the hand-over. At 1901 ms the gap is 1001 ms and it expires.
void TestAbstractSMSProvider::partsRestartTheTimeout()
{
    FakeSMSProvider provider(1, 60000, 1000);
    queueQuietly(provider, {"A"});
    provider.tick();
    const QUuid a = provider.lastHandedOverId();
    Clock::advance(900);
    provider.reportPart(a, "A", "1/2");
    deliverReports();
    Clock::advance(900);
    provider.tick();
    QCOMPARE(stateOf(provider, a), int(AbstractSMSProvider::StateReceivedPart));
    Clock::advance(101);
    provider.tick();
    QCOMPARE(stateOf(provider, a), int(AbstractSMSProvider::StateTimeout));
}

void TestAbstractSMSProvider::stateSlotsIgnoreUnknownIds()
{
    FakeSMSProvider provider(0);
    queueQuietly(provider, {"A"});
    provider.tick();
    QSignalSpy sent(&provider, &AbstractSMSProvider::sent);
    QSignalSpy received(&provider, &AbstractSMSProvider::received);
    QSignalSpy timeouts(&provider, &AbstractSMSProvider::timeout);
    // A fresh id matches nothing in the queue, so the three reports must neither emit a signal nor
    // touch the message being sent, even though the reply names its phone.
    const QUuid other = QUuid::createUuid();
    provider.reportSent(other);
    provider.reportReply(other, "A", "x");
    provider.reportTimeout(other);
    deliverReports();
    QCOMPARE(sent.size() + received.size() + timeouts.size(), 0);
    QCOMPARE(stateOf(provider, provider.lastHandedOverId()), int(AbstractSMSProvider::StateSending));

    // The same report with the known id does work, which shows that the silence above came from
    // the id.
    provider.reportSent(provider.lastHandedOverId());
    deliverReports();
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().at(0).toByteArray(), QByteArray("A"));
    QCOMPARE(sent.first().at(1).toByteArray(), QByteArray("CMD A"));
}

// A reply without an id is given to one message: the earliest sent one for that phone. Two
// messages go to the same station here, so a match that took both, or the later one, would be
// noticed.
void TestAbstractSMSProvider::unknownReplyMatchesFirstSentOfStation()
{
    FakeSMSProvider provider(0);
    queueQuietly(provider, {"+79001112233", "+79001112233", "+79004445566"});
    QList<QUuid> ids;
    for (int i = 0; i < 3; ++i) {
        provider.tick();
        ids.append(provider.lastHandedOverId());
        // Each message is reported sent before the next tick, as the next would otherwise be held
        // back; all three end up waiting for a reply.
        provider.reportSent(ids.last());
        deliverReports();
    }
    QSignalSpy received(&provider, &AbstractSMSProvider::received);
    provider.reportUnknownReply("+7 900 111-22-33", "STATUS OK");
    deliverReports();
    QCOMPARE(stateOf(provider, ids[0]), int(AbstractSMSProvider::StateReceivedReply));
    QCOMPARE(stateOf(provider, ids[1]), int(AbstractSMSProvider::StateSent));
    QCOMPARE(stateOf(provider, ids[2]), int(AbstractSMSProvider::StateSent));
    QCOMPARE(received.size(), 1);
    // The signal carries the phone as the transport wrote it, blanks and dashes included, although
    // the matching ignored them.
    QCOMPARE(received.first().at(0).toByteArray(), QByteArray("+7 900 111-22-33"));
    QCOMPARE(received.first().at(1).toByteArray(), QByteArray("STATUS OK"));

    // A phone with nothing waiting: still announced, nothing changes.
    provider.reportUnknownReply("+70000000000", "ALARM");
    deliverReports();
    QCOMPARE(received.size(), 2);
    QCOMPARE(stateOf(provider, ids[1]), int(AbstractSMSProvider::StateSent));
}

void TestAbstractSMSProvider::unknownReplyComparesUnderModemType_data()
{
    QTest::addColumn<int>("modemType");
    QTest::addColumn<QByteArray>("queued");
    QTest::addColumn<QByteArray>("replying");
    QTest::addColumn<bool>("matches");
    // GSM numbers are compared without blanks, brackets and dashes, but a leading 8 is not taken
    // for +7. LoRa addresses are compared without blanks and semicolons, and upper and lower case
    // differ.
    QTest::newRow("gsm blanks and brackets") << 0 << QByteArray("+7 (900) 111-22-33") << QByteArray("+79001112233") << true;
    QTest::newRow("gsm national prefix differs") << 0 << QByteArray("89001112233") << QByteArray("+79001112233") << false;
    QTest::newRow("lora blanks and semicolons") << 1 << QByteArray(" 0030;") << QByteArray("0030") << true;
    QTest::newRow("lora case") << 1 << QByteArray("ab") << QByteArray("AB") << false;
}

void TestAbstractSMSProvider::unknownReplyComparesUnderModemType()
{
    QFETCH(int, modemType);
    QFETCH(QByteArray, queued);
    QFETCH(QByteArray, replying);
    QFETCH(bool, matches);
    FakeSMSProvider provider(modemType);
    queueQuietly(provider, {queued});
    provider.tick();
    const QUuid id = provider.lastHandedOverId();
    provider.reportSent(id);
    // Both reports are posted before either is delivered. They arrive in the order posted, so the
    // message is already sent when the reply looks for it.
    provider.reportUnknownReply(replying, "x");
    deliverReports();
    // State 6 is an answered message; 3 means the reply found no match and the message is still
    // just sent.
    QCOMPARE(stateOf(provider, id), matches ? 6 : 3);
}

// While the transport is away a tick neither expires nor hands over anything: A stays as it was
// after 5000 ms, five times its limit. The time still counts, so the first tick after the return
// expires A and hands over B at once.
void TestAbstractSMSProvider::unavailableTransportFreezesTheQueue()
{
    FakeSMSProvider provider(0, 60000, 1000);
    QSignalSpy timeouts(&provider, &AbstractSMSProvider::timeout);
    queueQuietly(provider, {"A", "B"});
    provider.tick();
    const QUuid a = provider.lastHandedOverId();
    provider.setAvailable(false);
    Clock::advance(5000);
    provider.tick();
    QCOMPARE(stateOf(provider, a), int(AbstractSMSProvider::StateSending));
    QCOMPARE(timeouts.size(), 0);
    QCOMPARE(provider.handedOver().size(), 1);

    provider.setAvailable(true);
    provider.tick();
    QCOMPARE(timeouts.size(), 1);
    QCOMPARE(provider.handedOver().size(), 2);
}

// After stop() the queue still accepts messages but never hands them over. Starting the queue,
// changing the interval and ticking by hand are tried in turn, as each could wake it again.
void TestAbstractSMSProvider::stopEndsHandOvers()
{
    FakeSMSProvider provider(0, 10);
    QSignalSpy stopped(&provider, &AbstractSMSProvider::stopped);
    QSignalSpy queueChanged(&provider, &AbstractSMSProvider::queueChanged);
    provider.stop();
    QCOMPARE(stopped.size(), 1);
    provider.send("A", "pw", "GETSTATUS");
    QTRY_COMPARE_WITH_TIMEOUT(queueChanged.size(), 1, 10000);
    provider.startSendQueue();
    provider.setSendInterval(5);
    provider.tick();
    // The wait covers several of the 5 ms and 10 ms intervals, so a timer left running would have
    // had time to hand the message over.
    QTest::qWait(60);
    QVERIFY(provider.handedOver().isEmpty());
    QCOMPARE(stateOf(provider, provider.queue().front().id), int(AbstractSMSProvider::StateQueued));
}

// A queue given at construction is put into a state it can go on from. Messages in states 0 to 2
// had not been sent, so they return to queued and lose their time. The one in state 3 keeps its
// state and time, and so goes on waiting for its reply from where it was.
void TestAbstractSMSProvider::initialQueueIsResumed()
{
    AbstractSMSProvider::Queue initial;
    const QDateTime earlier(QDate(2024, 5, 1), QTime(11, 59), Qt::UTC);
    for (int state : {0, 1, 2, 3}) {
        Message message;
        message.id = QUuid::createUuid();
        // The phone holds the original state number, which tells the messages apart.
        message.phone = QByteArray::number(state);
        message.state = state;
        message.stateTime = earlier;
        initial.push_back(message);
    }
    FakeSMSProvider provider(0, 60000, 60000, initial);
    const auto queue = provider.queue();
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(queue[i].state, 0);
        QVERIFY(queue[i].stateTime.isNull());
    }
    QCOMPARE(queue[3].state, 3);
    QCOMPARE(queue[3].stateTime, earlier);
}

// Reports may come from another thread. They are posted to the provider's thread and keep their
// order, so the sent report is handled before the reply that needs a sent message.
void TestAbstractSMSProvider::reportsFromAWorkerThread()
{
    FakeSMSProvider provider(0);
    queueQuietly(provider, {"+7900"});
    provider.tick();
    const QUuid a = provider.lastHandedOverId();
    QSignalSpy sent(&provider, &AbstractSMSProvider::sent);
    std::unique_ptr<QThread> worker(QThread::create([&] {
        provider.reportSent(a);
        provider.reportUnknownReply("+7900", "OK");
    }));
    worker->start();
    // The lambda uses the provider and the id by reference, so the thread has to end before they
    // do. Waiting blocks this thread's event loop, and the reports are handled in the QTRY check
    // that follows.
    worker->wait();
    QTRY_COMPARE_WITH_TIMEOUT(stateOf(provider, a), int(AbstractSMSProvider::StateReceivedReply), 10000);
    QCOMPARE(sent.size(), 1);
}

void TestAbstractSMSProvider::realTimerPacesTheQueue()
{
    m_clock.reset(); // real time for real timers
    FakeSMSProvider provider(0, 20);
    // Each hand-over counts as sent at once; otherwise the first message would stay in the sending
    // state and hold back the other two.
    provider.setReportSentOnHandOver(true);
    for (const QByteArray phone : {"1", "2", "3"})
        provider.send(phone, "pw", "GETSTATUS");
    QTRY_COMPARE_WITH_TIMEOUT(provider.handedOver().size(), 3, 10000);
    QCOMPARE(provider.handedOver().at(2).phone, QByteArray("3"));
    // Five more intervals of 20 ms pass, enough for a message handed over twice to show.
    QTest::qWait(100);
    QCOMPARE(provider.handedOver().size(), 3);
}

void TestAbstractSMSProvider::settings()
{
    FakeSMSProvider provider(0);
    QSignalSpy simChanged(&provider, &AbstractSMSProvider::simCardIndexChanged);
    QCOMPARE(provider.simCardIndex(), -1);
    provider.setSimCardIndex(-1);
    provider.setSimCardIndex(1);
    provider.setSimCardIndex(1);
    // Of the three calls one changes the value, from -1 to 1; setting the value already held emits
    // nothing.
    QCOMPARE(simChanged.size(), 1);
    provider.setResponseTimeoutSeconds(30);
    QCOMPARE(provider.responseTimeoutMs(), 30000);
    provider.setResponseTimeoutMs(1500);
    // Whole seconds are rounded down: 1500 ms reads as 1.
    QCOMPARE(provider.responseTimeoutSeconds(), 1);
    provider.setSendInterval(250);
    QCOMPARE(provider.sendInterval(), 250);
    QCOMPARE(provider.modemType(), 0);

    // ExpectedReplies travels through meta-object calls as an integer.
    QVERIFY(QMetaObject::invokeMethod(&provider, "send", Q_ARG(QByteArray, "A"), Q_ARG(QByteArray, "pw"),
                                      Q_ARG(QByteArray, "X"), Q_ARG(AbstractSMSProvider::ExpectedReplies, 2)));
    // The call without a reply count is found by name as well, because moc registers a method with
    // a default argument in both forms.
    QVERIFY(QMetaObject::invokeMethod(&provider, "send", Q_ARG(QByteArray, "B"), Q_ARG(QByteArray, "pw"),
                                      Q_ARG(QByteArray, "Y")));
    // Called from the provider's own thread, invokeMethod runs at once, so both messages are
    // already queued.
    QCOMPARE(int(provider.queue().size()), 2);
    const AbstractSMSProvider::ExpectedReplies two = 2;
    QCOMPARE(QVariant::fromValue(two).value<AbstractSMSProvider::ExpectedReplies>(), two);
}

// The tests need an event loop for timers and queued reports but no GUI, so a QCoreApplication is
// enough.
QTEST_GUILESS_MAIN(TestAbstractSMSProvider)
#include "tst_abstractsmsprovider.moc"

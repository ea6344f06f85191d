/*
 * Checks how AbstractStationSync tracks the message state of one station on a transport shared
 * with others. RecordingSync fills in the pure operations, and FakeSMSProvider plays the
 * transport. Most checks emit the provider's signals by hand and read the state straight away; one
 * sends through the provider's queue and waits for the event loop. The last test covers the signal
 * argument types, which must survive a thread change and be found by name.
 */
#include "FakeSMSProvider.h"

#include "protocol/AbstractStationSync.h"

#include <QSignalSpy>
#include <QThread>
#include <QtTest>

namespace {

// The base with its pure operations recording what would be sent.
class RecordingSync : public AbstractStationSync
{
public:
    using AbstractStationSync::AbstractStationSync;
    void requestConfig() override {}
    void requestStatus() override {}
    void requestSchedule(int) override {}
    void requestStatistics(QDateTime, QDateTime, int) override {}
    void requestTariffs() override {}
    void sendCommand(QByteArray command, AbstractSMSProvider::ExpectedReplies) override { commands.append(command); }
    QList<QByteArray> commands;
};

using State = AbstractStationSync::MessageState;

} // namespace

// The synchronisation base: following its own station's exchanges on a shared transport.
class TestAbstractStationSync : public QObject
{
    Q_OBJECT
private slots:
    void followsOwnAddressOnly_data();
    void followsOwnAddressOnly();
    void everyMatchingSignalIsAnnounced();
    void setProviderConnectsOnce();
    void emptyProviderDisconnects();
    void textsAreKept();
    void exchangeThroughTheQueue();
    void signalTypesTravelQueued();
};

// "stored" is the address as written in the station's settings and "signalled" the form the
// transport reports. With modem type 0, "+7 (900) 111-22-33" has to match "+79001112233", so
// blanks, brackets and hyphens do not count, but the leading plus does. With type 1, " 0030;" has
// to match "0030".
void TestAbstractStationSync::followsOwnAddressOnly_data()
{
    QTest::addColumn<int>("modemType");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QByteArray>("signalled");
    QTest::addColumn<bool>("matches");

    QTest::newRow("gsm written apart") << 0 << QStringLiteral("+7 (900) 111-22-33") << QByteArray("+79001112233") << true;
    QTest::newRow("gsm another station") << 0 << QStringLiteral("+7 (900) 111-22-33") << QByteArray("+79001112234") << false;
    QTest::newRow("gsm without plus") << 0 << QStringLiteral("+79001112233") << QByteArray("79001112233") << false;
    QTest::newRow("lora blank and semicolon") << 1 << QStringLiteral(" 0030;") << QByteArray("0030") << true;
    QTest::newRow("lora another address") << 1 << QStringLiteral(" 0030;") << QByteArray("0031") << false;
}

// Sends the three signals of an exchange in turn. A matching address moves the state with each of
// them; a foreign one leaves it at MessageNone and announces nothing.
void TestAbstractStationSync::followsOwnAddressOnly()
{
    QFETCH(int, modemType);
    QFETCH(QString, stored);
    QFETCH(QByteArray, signalled);
    QFETCH(bool, matches);

    auto provider = std::make_shared<FakeSMSProvider>(modemType);
    RecordingSync sync(provider, nullptr, QStringLiteral("Station"), stored, QStringLiteral("pw"));
    QSignalSpy changes(&sync, &AbstractStationSync::messageStateChanged);
    QCOMPARE(sync.messageState(), AbstractStationSync::MessageNone);

    emit provider->sent(signalled, "GETSTATUS");
    QCOMPARE(sync.messageState(), matches ? AbstractStationSync::MessageSent : AbstractStationSync::MessageNone);
    emit provider->received(signalled, "STATUS");
    QCOMPARE(sync.messageState(), matches ? AbstractStationSync::MessageReceived : AbstractStationSync::MessageNone);
    emit provider->timeout(signalled, "GETSTATUS", QStringLiteral("GETSTATUS"));
    QCOMPARE(sync.messageState(), matches ? AbstractStationSync::MessageTimeout : AbstractStationSync::MessageNone);

    QCOMPARE(changes.size(), matches ? 3 : 0);
    // Without a match the spy is empty, and at(0) would be out of range.
    if (matches) {
        QCOMPARE(changes.at(0).at(0).value<State>(), AbstractStationSync::MessageSent);
        QCOMPARE(changes.at(2).at(0).value<State>(), AbstractStationSync::MessageTimeout);
    }
}

void TestAbstractStationSync::everyMatchingSignalIsAnnounced()
{
    auto provider = std::make_shared<FakeSMSProvider>(0);
    RecordingSync sync(provider, nullptr, QString(), QStringLiteral("+7900"), QString());
    QSignalSpy changes(&sync, &AbstractStationSync::messageStateChanged);
    emit provider->received("+7900", "A");
    emit provider->received("+7900", "B");
    // The second signal leaves the state at MessageReceived and is announced all the same, so
    // receivers learn of each reply and not only of changes.
    QCOMPARE(changes.size(), 2);
    QCOMPARE(changes.at(1).at(0).value<State>(), AbstractStationSync::MessageReceived);
}

void TestAbstractStationSync::setProviderConnectsOnce()
{
    auto provider = std::make_shared<FakeSMSProvider>(0);
    RecordingSync sync(provider, nullptr, QString(), QStringLiteral("+7900"), QString());
    sync.setProvider(provider);
    sync.setProvider(provider);
    // One reference is held by the test and one by the sync; setting the same provider again must
    // not add another.
    QCOMPARE(provider.use_count(), 2);
    QSignalSpy changes(&sync, &AbstractStationSync::messageStateChanged);
    emit provider->sent("+7900", "x");
    emit provider->received("+7900", "x");
    emit provider->timeout("+7900", "x", QStringLiteral("x"));
    // If each of the two setProvider() calls connected again on top of the constructor, the three
    // signals would arrive nine times.
    QCOMPARE(changes.size(), 3);
}

void TestAbstractStationSync::emptyProviderDisconnects()
{
    auto provider = std::make_shared<FakeSMSProvider>(0);
    RecordingSync sync(provider, nullptr, QString(), QStringLiteral("+7900"), QString());
    sync.setProvider(nullptr);
    QVERIFY(!sync.provider());
    // Letting go of the provider has to release the shared ownership too, or the transport would
    // outlive its last real user.
    QCOMPARE(provider.use_count(), 1);
    QSignalSpy changes(&sync, &AbstractStationSync::messageStateChanged);
    emit provider->sent("+7900", "x");
    QCOMPARE(changes.size(), 0);

    // A new transport replaces the old one.
    auto other = std::make_shared<FakeSMSProvider>(0);
    sync.setProvider(provider);
    sync.setProvider(other);
    // The old provider is still alive and still emits, so silence here proves the connection was
    // cut and not that the object is gone.
    emit provider->sent("+7900", "x");
    QCOMPARE(changes.size(), 0);
    emit other->sent("+7900", "x");
    QCOMPARE(changes.size(), 1);

    // A sync may also be constructed without a transport and then simply stays at MessageNone.
    RecordingSync none(nullptr, nullptr, QString(), QStringLiteral("+7900"), QString());
    QVERIFY(!none.provider());
    QCOMPARE(none.messageState(), AbstractStationSync::MessageNone);
}

void TestAbstractStationSync::textsAreKept()
{
    RecordingSync sync(nullptr, nullptr, QStringLiteral("Name"), QStringLiteral("+7900"), QStringLiteral("pw"));
    QCOMPARE(sync.name(), QStringLiteral("Name"));
    QCOMPARE(sync.phone(), QStringLiteral("+7900"));
    QCOMPARE(sync.password(), QStringLiteral("pw"));
    QSignalSpy anything(&sync, &AbstractStationSync::messageStateChanged);
    sync.setName(QStringLiteral("Name"));
    sync.setName(QStringLiteral("Other"));
    sync.setPhone(QStringLiteral("+7901"));
    sync.setPassword(QStringLiteral("new"));
    QCOMPARE(sync.name(), QStringLiteral("Other"));
    QCOMPARE(sync.phone(), QStringLiteral("+7901"));
    QCOMPARE(sync.password(), QStringLiteral("new"));
    // Changing the name, phone or password must not look like progress in a message exchange.
    QCOMPARE(anything.size(), 0);
}

// Takes a message the whole way: send() queues it, the provider hands it over later from the event
// loop, and the reports then move the state. The second sync shares the transport under another
// number and must not react.
void TestAbstractStationSync::exchangeThroughTheQueue()
{
    auto provider = std::make_shared<FakeSMSProvider>(0, 60000, 1000);
    RecordingSync mine(provider, nullptr, QString(), QStringLiteral("+7 (900) 111-22-33"), QString());
    RecordingSync other(provider, nullptr, QString(), QStringLiteral("+79004445566"), QString());
    provider->send("+79001112233", "pw", "GETSTATUS");
    // lastHandedOverId() needs a message that has been handed over, so the test waits for that
    // first.
    QTRY_COMPARE_WITH_TIMEOUT(provider->handedOver().size(), 1, 10000);
    provider->reportSent(provider->lastHandedOverId());
    QTRY_COMPARE_WITH_TIMEOUT(mine.messageState(), AbstractStationSync::MessageSent, 10000);
    provider->reportUnknownReply("+79001112233", "STATUS");
    QTRY_COMPARE_WITH_TIMEOUT(mine.messageState(), AbstractStationSync::MessageReceived, 10000);
    QCOMPARE(other.messageState(), AbstractStationSync::MessageNone);
}

void TestAbstractStationSync::signalTypesTravelQueued()
{
    using Coordinates = std::tuple<double, double>;
    // The name has no blank after the comma. Lookups by name compare text, so the strings used
    // further down must be spelled the same way.
    QCOMPARE(QMetaType::fromType<Coordinates>().name(), "std::tuple<double,double>");
    QCOMPARE(QMetaType::fromType<std::vector<SchedulePoint>>().name(), "std::vector<SchedulePoint>");
    RecordingSync sync(nullptr, nullptr, QString(), QString(), QString());
    for (const char *name : {"std::tuple<double,double>", "std::vector<SchedulePoint>", "std::vector<StatisticsPoint>",
                             "std::vector<std::tuple<double,double>>", "std::vector<StationEnums::State>", "size_t",
                             "Station::Tarifficator", "AbstractStationSync::MessageState"})
        QVERIFY2(QMetaType::fromName(name).isValid(), name);

    // A receiver on another thread gets the compound values intact.
    QThread thread;
    QObject receiver;
    receiver.moveToThread(&thread);
    std::vector<SchedulePoint> schedule;
    size_t line = 0;
    std::vector<std::tuple<double, double>> targets;
    // The blocking connection holds the emitting thread until the lambda has finished on the other
    // one, so the captured locals need no lock. It would deadlock if the receiver lived in the
    // emitting thread.
    connect(&sync, &AbstractStationSync::scheduleByLineReceived, &receiver,
            [&](size_t index, std::vector<SchedulePoint> points) { line = index; schedule = points; },
            Qt::BlockingQueuedConnection);
    connect(&sync, &AbstractStationSync::alertTargetsReceived, &receiver,
            [&](std::vector<std::tuple<double, double>> values) { targets = values; }, Qt::BlockingQueuedConnection);
    // Has to run before the emits: with no event loop on the receiver's side, a blocking emit
    // would not return.
    thread.start();
    emit sync.scheduleByLineReceived(2, {SchedulePoint(1, -600000, {7})});
    emit sync.alertTargetsReceived({{10.0, 20.0}});
    thread.quit();
    // The thread must have ended before the locals are destroyed, as destroying a running QThread
    // aborts the program.
    thread.wait();
    QCOMPARE(line, size_t(2));
    QCOMPARE(int(schedule.size()), 1);
    QCOMPARE(schedule.front(), SchedulePoint(1, -600000, {7}));
    QCOMPARE(std::get<1>(targets.front()), 20.0);

    // And by name, as meta-object calls see them.
    const QMetaObject &meta = AbstractStationSync::staticMetaObject;
    // indexOfSignal() returns -1 unless the signature matches in normalized form, without blanks
    // after commas.
    QVERIFY(meta.indexOfSignal("scheduleByLineReceived(size_t,std::vector<SchedulePoint>)") >= 0);
    QVERIFY(meta.indexOfSignal("coordinatesReceived(std::tuple<double,double>)") >= 0);
    QVERIFY(meta.indexOfSignal("tarifficatorReceived(Station::Tarifficator)") >= 0);
    // Counts the signals, slots and invokable methods the class declares itself, leaving out
    // inherited ones. Adding or removing one means changing this number.
    QCOMPARE(meta.methodCount() - meta.methodOffset(), 27);
}

QTEST_GUILESS_MAIN(TestAbstractStationSync)
#include "tst_abstractstationsync.moc"

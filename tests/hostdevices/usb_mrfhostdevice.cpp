/*
 * Checks how MRFHostDevice shares one USB dongle among a list of radio identities, with a fake
 * hidapi taking the place of the hardware and recording what is written to it. Tests that need a
 * running dongle make the fake present, hand over identities and let attachedWith spin the event
 * loop until the first one is in use; only then do they compare writes and signals. The routing
 * tests call onPacketReceived and onPacketSent directly and need no dongle. AggregateLog collects
 * the resulting signals in order, and the fake's state is shared by the whole process, so it is
 * reset before each test.
 */
#include "hostdevices/MRFFrame.h"
#include "hostdevices/MRFHostDevice.h"
#include "hostdevices/RadioMetaTypes.h"
#include "hostdevices/USBHostDevice.h"

#include "DeviceSignalLog.h"
#include "FakeHidApi.h"

#include <QtTest>

using FakeHidApi::Call;

namespace {

// Upper limit in milliseconds for the waits on the dongle; they return as soon as their condition
// holds, so a passing run does not spend this time.
constexpr int kWait = 15000;

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// PAN and short address are given as integers, the extended address as hex text for its bytes. The
// defaults put identities on the same channel and let them hear only traffic meant for them.
MRFRadioConfig identity(quint16 pan, quint16 address, const char *mac, quint8 channel = 11, bool promiscuous = false)
{
    MRFRadioConfig config;
    config.pan = pan;
    config.address = address;
    config.mac = hex(mac);
    config.channel = channel;
    config.promiscuous = promiscuous;
    return config;
}

// Three identities; the third hears everything.
QList<MRFRadioConfig> threeIdentities()
{
    // The integers have two equal bytes each, so 0x2222 and hex("2222") match whatever the byte
    // order. That keeps the routing tables about matching alone; fillFrameAddresses covers byte
    // order.
    return {identity(0x1111, 0x0101, "A0A0A0A0A0A0A0A0"), identity(0x2222, 0x0202, "B1B1B1B1B1B1B1B1"),
            identity(0x3333, 0x0303, "C2C2C2C2C2C2C2C2", 11, true)};
}

// The length of destMac picks the frame type: 8 bytes give a long frame with an extended source
// address, anything else a short one. The source PAN 9999 belongs to none of the three identities,
// so only the destination can decide who receives the frame.
MRFFrame frameTo(const QByteArray &destPan, const QByteArray &destMac)
{
    MRFFrame frame(destMac.size() == 8 ? MRFFrame::Long : MRFFrame::Short);
    frame.seqNumber = 3;
    frame.destPan = destPan;
    frame.destMac = destMac;
    frame.srcPan = hex("9999");
    frame.srcMac = destMac.size() == 8 ? hex("0011223344556677") : hex("9999");
    frame.payload = "hello";
    return frame;
}

QByteArray rxImage(const MRFFrame &frame)
{
    // The two bytes after the air frame belong to the packet as received: dispatchReceived expects
    // them back unchanged in the forwarded data.
    return frame.toAirFrame() + char(0xFF) + char(0x80);
}

// The aggregate's signals, recorded in the test thread.
class AggregateLog : public DeviceSignalLog
{
public:
    // Passing this as context ties the connections to the log's lifetime. Tests declare the log
    // after the aggregate, so it is destroyed first. Signals emitted before the log exists are not
    // recorded, which the routing tests use to leave out those from configuring.
    explicit AggregateLog(MRFHostDevice &aggregate)
    {
        connect(&aggregate, &MRFHostDevice::deviceAttached, this, [this] { add(QStringLiteral("attached")); });
        connect(&aggregate, &MRFHostDevice::deviceDetached, this, [this] { add(QStringLiteral("detached")); });
        connect(&aggregate, &MRFHostDevice::configuredDevicesChanged, this, [this] { add(QStringLiteral("changed")); });
        connect(&aggregate, &MRFHostDevice::packetReceived, this, [this](const PacketData &packet, int rssi, int index) {
            add(QStringLiteral("received"), packet, rssi, index);
        });
        connect(&aggregate, &MRFHostDevice::packetSent, this,
                [this](const PacketData &packet, int index) { add(QStringLiteral("sent"), packet, 0, index); });
    }
};

// Keeps the order of emission, so comparing with a list also checks the order in which identities
// were served. An identity signalled twice would appear twice.
QList<int> indices(const DeviceSignalLog &log, const QString &name)
{
    QList<int> list;
    for (const DeviceSignal &entry : log.of(name))
        list.append(entry.index);
    return list;
}

// The dongle runs with the identity: its record was the last one written and the
// attach that followed has been forwarded.
bool attachedWith(MRFHostDevice &aggregate, const DeviceSignalLog &log, const MRFRadioConfig &config)
{
    // Only the start of the written record is compared, so whatever follows the config bytes does
    // not matter.
    const QByteArray record = hex("0002") + config.toBytes();
    return QTest::qWaitFor(
        [&] {
            const QList<QByteArray> records = FakeHidApi::writesOf(0x02);
            HostDeviceBase<MRFRadioConfig> *device = aggregate.hostDeviceFor(0);
            // All the conditions are needed together. The last record shows which identity was
            // written, isAttached the present state, and the last log entry that the signal has
            // arrived here. After a reconfiguration the last entry is "changed" or "detached"
            // until the new attach comes through, so an earlier attach cannot satisfy the wait.
            return !records.isEmpty() && records.last().startsWith(record) && device && device->isAttached()
                && !log.entries.isEmpty() && log.entries.last().name == QLatin1String("attached");
        },
        kWait);
}

} // namespace

// Runs the aggregate's dongle over the fake hidapi; the dongle lock is process-wide,
// so this executable is its only user.
class TestMRFHostDevice : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void configuredDevicesSequence();
    void statesFollowTheDongle();
    void dispatchReceived_data();
    void dispatchReceived();
    void attributeSent_data();
    void attributeSent();
    void fillFrameAddresses();
    void sendThroughTheDongle();
};

void TestMRFHostDevice::initTestCase()
{
    // Qt can only queue signal arguments between threads if their types are registered, so this
    // comes before any device exists.
    Radio::registerMetaTypes();
    // Device timing then follows the fake's clock instead of real time.
    USBHostDevice::setMonotonicClock(&FakeHidApi::now);
}

void TestMRFHostDevice::init()
{
    FakeHidApi::reset();
}

// Walks one aggregate through first list, same list, longer list, empty list and new list. The
// return value and the "changed" signal report whether the list differs, while the dongle is
// reconfigured even when it does not.
void TestMRFHostDevice::configuredDevicesSequence()
{
    FakeHidApi::setPresent(true);
    const MRFRadioConfig a = identity(0x1111, 0x0101, "A0A0A0A0A0A0A0A0");
    const MRFRadioConfig b = identity(0x2222, 0x0202, "B1B1B1B1B1B1B1B1");
    MRFHostDevice aggregate;
    AggregateLog log(aggregate);
    QVERIFY(!aggregate.hostDeviceFor(0));

    QVERIFY(aggregate.setConfiguredDevices({a}));
    QCOMPARE(log.count(QStringLiteral("changed")), 1);
    QVERIFY(attachedWith(aggregate, log, a));
    HostDeviceBase<MRFRadioConfig> *dongle = aggregate.hostDeviceFor(0);
    QCOMPARE(dongle->name(), QStringLiteral("USB device"));
    QVERIFY(dongle->config() == a);

    // The same list again reconfigures the dongle, whose worker reopens it.
    log.entries.clear();
    QVERIFY(!aggregate.setConfiguredDevices({a}));
    QTRY_COMPARE_WITH_TIMEOUT(log.names(), (QStringList{QStringLiteral("detached"), QStringLiteral("attached")}), kWait);
    // The device object survives a reconfiguration; only the connection beneath it is reopened.
    QCOMPARE(aggregate.hostDeviceFor(0), dongle);

    log.entries.clear();
    QVERIFY(aggregate.setConfiguredDevices({a, b}));
    // Compared before the event loop runs again, so the detach and attach caused by the new list
    // are not in the log yet. attachedWith then waits for them.
    QCOMPARE(log.names(), QStringList{QStringLiteral("changed")});
    QCOMPARE(aggregate.configuredDevices(), (QList<MRFRadioConfig>{a, b}));
    QVERIFY(attachedWith(aggregate, log, a));
    // Both indices lead to the same device object, since the identities share one dongle.
    QCOMPARE(aggregate.hostDeviceFor(1), dongle);

    log.entries.clear();
    QVERIFY(aggregate.setConfiguredDevices({}));
    QCOMPARE(log.names(), QStringList{QStringLiteral("changed")});
    QVERIFY(!aggregate.hostDeviceFor(0));
    QVERIFY(aggregate.configuredDevices().isEmpty());
    QVERIFY(aggregate.configuredDeviceStates().isEmpty());

    QVERIFY(!aggregate.setConfiguredDevices({}));
    // Still 1 from the step before: clearing an already empty list emits nothing.
    QCOMPARE(log.count(QStringLiteral("changed")), 1);

    // The dongle lock was given back: a new list makes a new, working dongle device.
    QVERIFY(aggregate.setConfiguredDevices({b}));
    QVERIFY(attachedWith(aggregate, log, b));
}

void TestMRFHostDevice::statesFollowTheDongle()
{
    MRFHostDevice aggregate;
    AggregateLog log(aggregate);
    const QList<MRFRadioConfig> identities = threeIdentities();
    QVERIFY(aggregate.setConfiguredDevices(identities));
    // Pairs of list index and attached state. With a single dongle the three entries change
    // together.
    const QList<QPair<std::size_t, bool>> detached{{0, false}, {1, false}, {2, false}};
    QCOMPARE(aggregate.configuredDeviceStates(), detached);
    // No dongle: the USB device is still the answer, and nothing goes out.
    QVERIFY(aggregate.hostDeviceFor(2) != nullptr);
    aggregate.send(PacketData(QUuid::createUuid(), QByteArray("x"), false), 0);

    FakeHidApi::setPresent(true);
    QVERIFY(attachedWith(aggregate, log, identities.first()));
    const QList<QPair<std::size_t, bool>> attached{{0, true}, {1, true}, {2, true}};
    QCOMPARE(aggregate.configuredDeviceStates(), attached);
    // The packet sent while the dongle was absent was dropped, not kept: nothing goes out even
    // after the attach.
    QVERIFY(FakeHidApi::writesOf(0x05).isEmpty());

    FakeHidApi::setPresent(false);
    QTRY_COMPARE_WITH_TIMEOUT(aggregate.configuredDeviceStates(), detached, kWait);
}

// An identity gets a frame when the destination PAN is its own or FFFF and the address is its
// short one, its extended one or FFFF. Both parts must fit: identity 0's extended address in PAN
// 2222 reaches neither 0 nor 1. Identity 2 is promiscuous and so is in each row, even for bytes
// that do not parse as a frame.
void TestMRFHostDevice::dispatchReceived_data()
{
    QTest::addColumn<QByteArray>("image");
    QTest::addColumn<QList<int>>("expected");
    QTest::newRow("broadcast in PAN FFFF") << rxImage(frameTo(hex("FFFF"), hex("FFFF"))) << QList<int>{0, 1, 2};
    QTest::newRow("identity 1's short address in its PAN") << rxImage(frameTo(hex("2222"), hex("0202")))
                                                           << QList<int>{1, 2};
    QTest::newRow("identity 1's short address in PAN FFFF") << rxImage(frameTo(hex("FFFF"), hex("0202")))
                                                            << QList<int>{1, 2};
    QTest::newRow("identity 0's extended address, another PAN")
        << rxImage(frameTo(hex("2222"), hex("A0A0A0A0A0A0A0A0"))) << QList<int>{2};
    QTest::newRow("identity 0's extended address in its PAN")
        << rxImage(frameTo(hex("1111"), hex("A0A0A0A0A0A0A0A0"))) << QList<int>{0, 2};
    QTest::newRow("broadcast in identity 0's PAN") << rxImage(frameTo(hex("1111"), hex("FFFF"))) << QList<int>{0, 2};
    QTest::newRow("nobody's address") << rxImage(frameTo(hex("1111"), hex("0909"))) << QList<int>{2};
    QTest::newRow("not a frame") << hex("0201") << QList<int>{2};
}

void TestMRFHostDevice::dispatchReceived()
{
    QFETCH(QByteArray, image);
    QFETCH(QList<int>, expected);
    MRFHostDevice aggregate;
    aggregate.setConfiguredDevices(threeIdentities());
    AggregateLog log(aggregate);
    const PacketData packet(QUuid::createUuid(), image);
    // Called directly, so the signals are in the log when it returns and no wait is needed. One
    // packet gives one signal per matching identity, with the same id, data and signal strength.
    aggregate.onPacketReceived(packet, -61);
    QCOMPARE(indices(log, QStringLiteral("received")), expected);
    for (const DeviceSignal &entry : log.of(QStringLiteral("received"))) {
        QCOMPARE(entry.value, -61);
        QCOMPARE(entry.packet.id, packet.id);
        QCOMPARE(entry.packet.data, image);
    }
}

// A sent packet is credited to the identity whose PAN and address both match the frame's source.
// Being promiscuous does not count here, so identity 2 is missing from rows that are not its own.
// If nothing matches, no signal is emitted.
void TestMRFHostDevice::attributeSent_data()
{
    QTest::addColumn<QByteArray>("txImage");
    QTest::addColumn<QList<int>>("expected");
    const QList<MRFRadioConfig> identities = threeIdentities();
    MRFFrame fromFirst = MRFFrame::fromConfig(identities.at(0), MRFFrame::Short);
    fromFirst.destMac = hex("FFFF");
    fromFirst.payload = "ping";
    QTest::newRow("identity 0's short address and PAN") << fromFirst.toTxFifo() << QList<int>{0};
    MRFFrame unknownPan = fromFirst;
    unknownPan.srcPan = hex("7777");
    QTest::newRow("a PAN nobody has") << unknownPan.toTxFifo() << QList<int>{};
    MRFFrame fromSecond = MRFFrame::fromConfig(identities.at(1), MRFFrame::Long);
    fromSecond.destMac = hex("0102030405060708");
    QTest::newRow("identity 1's extended address and PAN") << fromSecond.toTxFifo() << QList<int>{1};
    MRFFrame mixed = MRFFrame::fromConfig(identities.at(2), MRFFrame::Short);
    // The address is identity 2's and the PAN identity 0's. Matching each field against a
    // different identity must not be enough.
    mixed.srcPan = fromFirst.srcPan;
    mixed.destMac = hex("FFFF");
    QTest::newRow("identity 2's address in identity 0's PAN") << mixed.toTxFifo() << QList<int>{};
    QTest::newRow("empty") << QByteArray() << QList<int>{};
}

void TestMRFHostDevice::attributeSent()
{
    QFETCH(QByteArray, txImage);
    QFETCH(QList<int>, expected);
    MRFHostDevice aggregate;
    aggregate.setConfiguredDevices(threeIdentities());
    AggregateLog log(aggregate);
    aggregate.onPacketSent(PacketData(QUuid::createUuid(), txImage, false));
    QCOMPARE(indices(log, QStringLiteral("sent")), expected);
}

void TestMRFHostDevice::fillFrameAddresses()
{
    MRFHostDevice aggregate;
    MRFFrame frame(MRFFrame::Short);
    frame.destMac = hex("0909");
    frame.payload = "p";
    // Without an identity at that index the call returns false and leaves the frame's source
    // fields empty.
    QVERIFY(!aggregate.fillFrameAddresses(frame, 0));
    QVERIFY(frame.srcPan.isEmpty() && frame.srcMac.isEmpty());

    const MRFRadioConfig own = identity(0x1234, 0xABCD, "0102030405060708");
    // The default config only fills index 0, so the test shows that the index passed in selects
    // the identity.
    aggregate.setConfiguredDevices({MRFRadioConfig(), own});
    QVERIFY(aggregate.fillFrameAddresses(frame, 1));
    // Frames hold 16-bit values low byte first: 0x1234 becomes 34 12 and 0xABCD becomes CD AB. The
    // empty destination PAN is filled with the identity's own PAN, while the destination address
    // and payload stay as they were.
    QCOMPARE(frame.srcPan, hex("3412"));
    QCOMPARE(frame.destPan, hex("3412"));
    QCOMPARE(frame.srcMac, hex("CDAB"));
    QCOMPARE(frame.destMac, hex("0909"));
    QCOMPARE(frame.payload, QByteArray("p"));

    MRFFrame longFrame(MRFFrame::Long);
    QVERIFY(aggregate.fillFrameAddresses(longFrame, 1));
    // A long frame takes the extended address instead, with its bytes in the order the config
    // holds them.
    QCOMPARE(longFrame.srcMac, own.mac);
    MRFFrame unknown;
    unknown.srcMac = hex("5555");
    QVERIFY(aggregate.fillFrameAddresses(unknown, 1));
    // A source address already set on this default-constructed frame is kept, while the missing
    // PAN is still filled in.
    QCOMPARE(unknown.srcMac, hex("5555"));
    QCOMPARE(unknown.srcPan, hex("3412"));
    QVERIFY(!aggregate.fillFrameAddresses(unknown, 2));
}

void TestMRFHostDevice::sendThroughTheDongle()
{
    FakeHidApi::setPresent(true);
    MRFHostDevice aggregate;
    AggregateLog log(aggregate);
    const MRFRadioConfig first = identity(0x1111, 0x0101, "A0A0A0A0A0A0A0A0", 11);
    // A different channel from the first identity, so sending as the second forces the dongle to
    // be reconfigured.
    const MRFRadioConfig second = identity(0x2222, 0x0202, "B1B1B1B1B1B1B1B1", 15);
    aggregate.setConfiguredDevices({first, second});
    QVERIFY(attachedWith(aggregate, log, first));
    log.entries.clear();
    // Drops the writes made while attaching, so the counts below cover only what sending causes.
    FakeHidApi::clearEvents();

    // An index beyond the list sends nothing.
    aggregate.send(PacketData(QUuid::createUuid(), QByteArray("x"), false), 2);

    MRFFrame frame(MRFFrame::Short);
    frame.destMac = hex("0909");
    frame.payload = "to the field";
    QVERIFY(aggregate.fillFrameAddresses(frame, 1));
    const PacketData packet(QUuid::createUuid(), frame.toTxFifo(), false);
    aggregate.send(packet, 1);
    // Exactly one entry, for index 1, also shows that the earlier send to index 2 produced
    // nothing.
    QTRY_COMPARE_WITH_TIMEOUT(indices(log, QStringLiteral("sent")), QList<int>{1}, kWait);
    QCOMPARE(log.of(QStringLiteral("sent")).first().packet.id, packet.id);
    // The dongle switched to the second identity's channel before transmitting.
    QCOMPARE(FakeHidApi::writesOf(0x02).size(), 1);
    QVERIFY(FakeHidApi::writesOf(0x02).first().startsWith(hex("0002") + second.toBytes()));
    const QList<QByteArray> chunks = FakeHidApi::writesOf(0x05);
    QCOMPARE(chunks.size(), 1);
    // The frame starts after 4 leading bytes of the write and is short enough to fit in a single
    // one.
    QCOMPARE(chunks.first().mid(4, packet.data.size()), packet.data);

    // A broadcast heard by the dongle reaches both identities.
    const QByteArray broadcast = rxImage(frameTo(hex("FFFF"), hex("FFFF")));
    // The dongle still runs with the second identity's settings here, yet the first one is served
    // too, because the aggregate matches against the whole list.
    FakeHidApi::queueReports(FakeHidApi::packetReports(broadcast));
    QTRY_COMPARE_WITH_TIMEOUT(indices(log, QStringLiteral("received")), (QList<int>{0, 1}), kWait);
    QCOMPARE(log.of(QStringLiteral("received")).first().packet.data, broadcast);
}

// The guiless main still creates a QCoreApplication, whose event loop the waits need to deliver
// queued signals.
QTEST_GUILESS_MAIN(TestMRFHostDevice)
#include "usb_mrfhostdevice.moc"

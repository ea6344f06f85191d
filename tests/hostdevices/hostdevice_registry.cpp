/*
 * Tests how HostDevice shares devices among requests and how WirelessListener relays, stores and
 * waits for their packets. Most tests need no hardware: they request a device and emit its
 * packetReceived signal from a separate thread, then wait until the packet has travelled through
 * the queued connections. Where a USB dongle has to be attached, FakeHidApi plays it. For the
 * waiting tests, waitForPackets runs in a pool thread, and a Tested object shows the test's thread
 * which packets its predicate has seen.
 */
#include "hostdevices/HostDevice.h"
#include "hostdevices/MRFFrame.h"
#include "hostdevices/RS485HostDevice.h"
#include "hostdevices/RS485PortManager.h"
#include "hostdevices/RadioMetaTypes.h"
#include "hostdevices/SerialLoRaHostDevice.h"
#include "hostdevices/USBHostDevice.h"
#include "hostdevices/WirelessListener.h"

#include "FakeHidApi.h"

#include <QMutex>
#include <QPointer>
#include <QSet>
#include <QtConcurrent>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>

using ReceivedPacket = WirelessListener::ReceivedPacket;

namespace {

// Milliseconds allowed for things that should happen much sooner; it is used up only when a test
// fails.
constexpr int Patience = 20000;

// Two distinguishable configurations of each kind of link.
MRFRadioConfig mrfConfig(int which)
{
    // Everything but the channel keeps its default, so the two configurations differ in one field
    // and compare unequal.
    MRFRadioConfig config;
    config.channel = which ? 20 : 12;
    return config;
}

LoRaRadioConfig loraConfig(int which)
{
    LoRaRadioConfig config;
    config.frequency = which ? 869500000 : 868100000;
    return config;
}

RS485RadioConfig rs485Config(int which)
{
    RS485RadioConfig config;
    config.speed = which ? 19200 : 4800;
    return config;
}

// The dongle has no port, so portId is ignored for MRF. The result is held as the common base
// class, which lets one test body serve all three links.
std::shared_ptr<AbstractHostDevice> request(HostDevice &registry, Radio::RadioType type, const QString &portId,
                                            int which)
{
    switch (type) {
    case Radio::MRF:
        return registry.getUSBDevice(mrfConfig(which));
    case Radio::LoRa:
        return registry.getSerialLoRaDevice(portId, loraConfig(which));
    default:
        return registry.getRS485Device(portId, rs485Config(which));
    }
}

// Which of the two configurations the device holds; -1 for neither.
int configOf(Radio::RadioType type, AbstractHostDevice *device)
{
    // Generic because the three configuration types are unrelated; make is one of the functions
    // above and builds the value to compare with.
    const auto which = [](const auto &config, const auto &make) {
        return config == make(0) ? 0 : config == make(1) ? 1 : -1;
    };
    switch (type) {
    case Radio::MRF:
        // The casts are unchecked: type must be the one the device was requested with.
        return which(static_cast<USBHostDevice *>(device)->config(), mrfConfig);
    case Radio::LoRa:
        return which(static_cast<SerialLoRaHostDevice *>(device)->config(), loraConfig);
    default:
        return which(static_cast<RS485HostDevice *>(device)->config(), rs485Config);
    }
}

// Emits the device's report from a thread of its own, as a device worker does.
void reportFromWorker(AbstractHostDevice *device, const QList<PacketData> &packets, int rssidBm = -40)
{
    std::thread worker([&] {
        for (const PacketData &packet : packets)
            emit device->packetReceived(packet, rssidBm);
    });
    // Joining makes the captured references valid for the thread's whole life. On return all
    // signals have been emitted, but receivers in other threads may not have handled them yet.
    worker.join();
}

PacketData packet(const QByteArray &data)
{
    // A fresh id for each packet, so two packets with equal data can still be told apart.
    return PacketData(QUuid::createUuid(), data);
}

QByteArrayList dataOf(const std::vector<ReceivedPacket> &packets)
{
    QByteArrayList list;
    for (const ReceivedPacket &entry : packets)
        list.append(entry.packet.data);
    return list;
}

// What a waiter's predicate was shown, readable from the test's thread.
struct Tested
{
    // Mutable so that the const readers can lock it; add() runs in the waiter's thread while the
    // test reads.
    mutable QMutex mutex;
    QByteArrayList data;

    void add(const QByteArray &bytes)
    {
        QMutexLocker locker(&mutex);
        data.append(bytes);
    }
    QByteArray last() const
    {
        QMutexLocker locker(&mutex);
        // With nothing recorded the index is -1, for which value() returns an empty array instead
        // of failing.
        return data.value(data.size() - 1);
    }
    qsizetype size() const
    {
        QMutexLocker locker(&mutex);
        return data.size();
    }
    // A predicate that records what it is shown and accepts LoRa packets.
    WirelessListener::Predicate loraOnly()
    {
        // Holds a pointer to this object, which must therefore outlive the wait. Recording comes
        // before the decision, so rejected packets show up as well.
        return [this](const PacketData &packet, Radio::RadioType type, int) {
            add(packet.data);
            return type == Radio::LoRa;
        };
    }
};

// Feeds probes through the device until the waiter's predicate has seen one, so the
// waiter is known to be waiting; every probe has been relayed on return.
bool waiterListening(WirelessListener &listener, AbstractHostDevice *device, const Tested &tested)
{
    // The pool thread may not have entered waitForPackets yet, and packets relayed before that are
    // ignored, so one probe is not enough. The attempts add up to 20 seconds at 200 ms each.
    for (int attempt = 0; attempt < 100; ++attempt) {
        // With the loraOnly() predicate the device must not be a LoRa one, or the probe would be
        // collected as a result.
        reportFromWorker(device, {packet("probe " + QByteArray::number(attempt))});
        if (QTest::qWaitFor([&] { return tested.size() > 0; }, 200)) {
            const QByteArray lastProbe = "probe " + QByteArray::number(attempt);
            // The predicate may have been reached by an earlier probe while the last is still on
            // its way. If probe 2 was slow and probe 3 was sent as well, this waits until "probe
            // 3" is the newest stored packet, so that no straggler mixes with the packets the test
            // sends next.
            return QTest::qWaitFor([&] { return listener.storedPackets().back().packet.data == lastProbe; }, Patience);
        }
    }
    return false;
}

// Feeds one packet and waits until the waiter has tested it.
bool feedAndAwaitTest(AbstractHostDevice *device, const QByteArray &data, const Tested &tested)
{
    reportFromWorker(device, {packet(data)});
    // The data must differ from the packet tested last, otherwise the condition holds before the
    // new one arrives.
    return QTest::qWaitFor([&] { return tested.last() == data; }, Patience);
}

} // namespace

// Owns the dongle lock, a process-wide singleton: this executable is its only user.
class TestHostDeviceRegistry : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void requests_data();
    void requests();
    void releasedDeviceIsMadeAnew_data();
    void releasedDeviceIsMadeAnew();
    void rs485DeviceOutlivesRegistry();
    void packetsCarryTheLinkType_data();
    void packetsCarryTheLinkType();

    void listenerRelaysInItsThread();
    void dongleReportReachesListener();
    void ringKeepsTheNewest_data();
    void ringKeepsTheNewest();
    void waitCollectsMatchingPackets();
    void waitWithNothingToCollect_data();
    void waitWithNothingToCollect();
    void waitIgnoresStoredPackets();
    void emptyPacketWakesNoWaiter();
    void burstsNeverReturnAPacketTwice();
};

void TestHostDeviceRegistry::initTestCase()
{
    Radio::registerMetaTypes();
    // Puts the USB devices on the fake's clock, the one that reads without data move on; with the
    // real clock their time-outs would not agree with those reads.
    USBHostDevice::setMonotonicClock(&FakeHidApi::now);
}

void TestHostDeviceRegistry::init()
{
    // No dongle: the USB devices made here stay detached unless a test plugs one in.
    FakeHidApi::reset();
}

void TestHostDeviceRegistry::requests_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("portIds");
    // For each request, the index of the request whose device it returns.
    QTest::addColumn<QList<int>>("sameAs");
    // RS485: the holders of each request's port at the end.
    QTest::addColumn<QList<int>>("portUsers");

    const int lora = Radio::LoRa;
    const int rs485 = Radio::RS485;
    // The serial number identifies the module: AB12 moving from COM5 to COM7 is still device 0.
    // The bare name COM5 then matches that device through the port it was first requested on.
    QTest::newRow("lora: one serial on two ports, then the first name")
        << lora << QStringList{"COM5#AB12", "COM7#AB12", "COM5"} << QList<int>{0, 0, 0} << QList<int>{};
    QTest::newRow("lora: another serial on the same port")
        << lora << QStringList{"COM5#AB12", "COM5#CD34"} << QList<int>{0, 1} << QList<int>{};
    // The name-only entry and the one with a serial live side by side on COM5. The last request
    // finds device 1 by its serial although the port name is new.
    QTest::newRow("lora: a serial request never matches a name-only entry")
        << lora << QStringList{"COM5", "COM5#AB12", "COM5", "COM9#AB12"} << QList<int>{0, 1, 0, 1} << QList<int>{};
    // A1 sorts before B2, so the bare name gets device 1 even though B2 was requested first.
    QTest::newRow("lora: of several matches the smallest key")
        << lora << QStringList{"COM5#B2", "COM5#A1", "COM5"} << QList<int>{0, 1, 1} << QList<int>{};
    // Upper case sorts before lower case, so of the two serials on COM5 the bare name picks AB12,
    // device 1. The port name "com5" matches neither and gets a device of its own.
    QTest::newRow("lora: case matters")
        << lora << QStringList{"COM5#ab12", "COM5#AB12", "com5", "COM5"} << QList<int>{0, 1, 2, 1} << QList<int>{};
    // Four requests make two devices, each the single holder of its port; getting an existing
    // device again does not add a holder.
    QTest::newRow("rs485: a name and the name with a serial")
        << rs485 << QStringList{"COM3", "COM3#A1", "COM3", "COM3#A1"} << QList<int>{0, 1, 0, 1}
        << QList<int>{1, 1, 1, 1};
    // Exact keys make two devices; the manager addresses the port by its serial number.
    QTest::newRow("rs485: one serial on two names")
        << rs485 << QStringList{"COM3#A1", "COM4#A1"} << QList<int>{0, 1} << QList<int>{2, 2};
}

void TestHostDeviceRegistry::requests()
{
    QFETCH(int, type);
    QFETCH(QStringList, portIds);
    QFETCH(QList<int>, sameAs);
    QFETCH(QList<int>, portUsers);
    const auto radioType = Radio::RadioType(type);

    HostDevice registry;
    // Keeps each device alive to the end. Without these references a device could be gone before
    // the next request, which would then make a new one and spoil the comparison.
    std::vector<std::shared_ptr<AbstractHostDevice>> devices;
    for (int i = 0; i < portIds.size(); ++i) {
        // Later requests bring another configuration, which an existing device ignores.
        devices.push_back(request(registry, radioType, portIds.at(i), sameAs.at(i) == i ? 0 : 1));
        QVERIFY(devices.back());
    }
    for (int i = 0; i < portIds.size(); ++i) {
        const QByteArray what = portIds.at(i).toLatin1();
        QVERIFY2(devices.at(i) == devices.at(sameAs.at(i)), what.constData());
        for (int j = 0; j < i; ++j) {
            // Equality within a group is not enough: a registry returning one device for
            // everything would pass it. Requests of different groups must also give different
            // objects.
            if (sameAs.at(j) != sameAs.at(i))
                QVERIFY2(devices.at(i) != devices.at(j), what.constData());
        }
        // Devices are made with configuration 0 and requested again with 1, so finding 0 shows
        // that the later requests changed nothing.
        QCOMPARE(configOf(radioType, devices.at(i).get()), 0);
        QVERIFY(!devices.at(i)->isAttached());
        // The LoRa rows leave this list empty, as they do not use the RS485 port manager.
        if (!portUsers.isEmpty())
            QCOMPARE(registry.portManager().portUsers(portIds.at(i)), portUsers.at(i));
    }
}

void TestHostDeviceRegistry::releasedDeviceIsMadeAnew_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("portId");
    QTest::addColumn<QString>("laterPortId");
    QTest::newRow("usb") << int(Radio::MRF) << QString() << QString();
    // The later name differs but carries the same serial, so the second request must still find
    // the first device.
    QTest::newRow("lora") << int(Radio::LoRa) << "COM5#AB12" << "COM7#AB12";
    QTest::newRow("rs485") << int(Radio::RS485) << "COM3" << "COM3";
}

void TestHostDeviceRegistry::releasedDeviceIsMadeAnew()
{
    QFETCH(int, type);
    QFETCH(QString, portId);
    QFETCH(QString, laterPortId);
    const auto radioType = Radio::RadioType(type);
    HostDevice registry;

    // The first request makes the device with configuration 0, and the second asks for 1 but must
    // get the same object, unchanged.
    std::shared_ptr<AbstractHostDevice> first = request(registry, radioType, portId, 0);
    std::shared_ptr<AbstractHostDevice> again = request(registry, radioType, laterPortId, 1);
    QCOMPARE(again, first);
    QCOMPARE(configOf(radioType, again.get()), 0);

    // Observes the device's destruction without prolonging its life.
    const std::weak_ptr<AbstractHostDevice> released = first;
    first.reset();
    QVERIFY(!released.expired()); // still held
    again.reset();
    QVERIFY(released.expired()); // the registry kept it no longer

    // Configuration 1 now takes effect, which an old device kept by the registry would have
    // ignored.
    const std::shared_ptr<AbstractHostDevice> renewed = request(registry, radioType, laterPortId, 1);
    QVERIFY(renewed);
    QCOMPARE(configOf(radioType, renewed.get()), 1);
    // The renewed device is shared like the first one, and again the differing configuration is
    // ignored.
    QCOMPARE(request(registry, radioType, laterPortId, 0), renewed);
    // One holder means that the destroyed device gave up its claim on the port; had it not, the
    // renewed one would make two.
    if (radioType == Radio::RS485)
        QCOMPARE(registry.portManager().portUsers(portId), 1);
}

void TestHostDeviceRegistry::rs485DeviceOutlivesRegistry()
{
    auto registry = std::make_unique<HostDevice>();
    std::shared_ptr<RS485HostDevice> device = registry->getRS485Device(QStringLiteral("COM3"), rs485Config(0));
    // Turns null when the manager is destroyed but does not keep it alive, so the checks below see
    // its real lifetime.
    const QPointer<RS485PortManager> manager = &registry->portManager();
    QCOMPARE(manager->portUsers(QStringLiteral("COM3")), 1);

    registry.reset();
    QVERIFY(manager); // the device still needs it
    QCOMPARE(manager->portUsers(QStringLiteral("COM3")), 1);
    QVERIFY(!device->tryEnqueuePacket(packet("x"), device->config())); // detached, and says so
    // The device was the last to need the manager, so releasing it must end the manager too.
    device.reset();
    QVERIFY(!manager);
}

void TestHostDeviceRegistry::packetsCarryTheLinkType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("portId");
    QTest::newRow("usb") << int(Radio::MRF) << QString();
    QTest::newRow("lora") << int(Radio::LoRa) << "COM5";
    QTest::newRow("rs485") << int(Radio::RS485) << "COM3#A1";
}

void TestHostDeviceRegistry::packetsCarryTheLinkType()
{
    QFETCH(int, type);
    QFETCH(QString, portId);
    HostDevice registry;
    const std::shared_ptr<AbstractHostDevice> device = request(registry, Radio::RadioType(type), portId, 0);

    QList<ReceivedPacket> relayed;
    QList<QThread *> threads;
    // The receiver lives in the test's thread and the signal starts in a worker, so the capture
    // lists are filled while the wait below processes events.
    connect(&registry, &HostDevice::packetReceived, this,
            [&](const PacketData &data, int rssidBm, Radio::RadioType radioType) {
                relayed.append({data, radioType, rssidBm});
                threads.append(QThread::currentThread());
            });
    const PacketData sent = packet("reply");
    reportFromWorker(device.get(), {sent}, -71);
    QTRY_COMPARE_WITH_TIMEOUT(relayed.size(), 1, Patience);
    // Comparing the id as well shows that the packet was passed on, not rebuilt from its data.
    QCOMPARE(relayed.first().packet.id, sent.id);
    QCOMPARE(relayed.first().packet.data, sent.data);
    QCOMPARE(relayed.first().rssidBm, -71);
    QCOMPARE(int(relayed.first().type), type);
    QCOMPARE(threads.first(), registry.thread());
}

void TestHostDeviceRegistry::listenerRelaysInItsThread()
{
    WirelessListener listener;
    HostDevice &registry = listener.hostDevice();
    // The listener keeps its registry in another thread; the later comparison of threads would
    // prove nothing if both were the same.
    QVERIFY(registry.thread() != QThread::currentThread());
    const std::shared_ptr<AbstractHostDevice> usb = request(registry, Radio::MRF, QString(), 0);
    const std::shared_ptr<AbstractHostDevice> lora = request(registry, Radio::LoRa, QStringLiteral("COM5"), 0);
    const std::shared_ptr<AbstractHostDevice> rs485 = request(registry, Radio::RS485, QStringLiteral("COM3"), 0);

    QMutex mutex;
    QList<QThread *> emittedIn;
    // With a direct connection the lambda runs in whichever thread emits, which is what the test
    // wants to know. That is not the test's thread, hence the mutex.
    connect(&listener, &WirelessListener::wirelessDataReceived, &listener,
            [&] {
                QMutexLocker locker(&mutex);
                emittedIn.append(QThread::currentThread());
            },
            Qt::DirectConnection);
    // A receiver in the test's thread gets them queued.
    QList<ReceivedPacket> heard;
    connect(&listener, &WirelessListener::wirelessDataReceived, this,
            [&](const PacketData &data, Radio::RadioType type, int rssidBm) { heard.append({data, type, rssidBm}); });

    // Each call joins its worker before the next starts, so the four packets are emitted in a
    // fixed order.
    reportFromWorker(usb.get(), {packet("mrf")}, -50);
    reportFromWorker(lora.get(), {packet("lora")}, -60);
    reportFromWorker(rs485.get(), {packet(QByteArray())}, 0);
    reportFromWorker(rs485.get(), {packet("rs485")}, 0);
    QTRY_COMPARE_WITH_TIMEOUT(heard.size(), 4, Patience);

    QCOMPARE(dataOf(std::vector<ReceivedPacket>(heard.cbegin(), heard.cend())),
             (QByteArrayList{"mrf", "lora", QByteArray(), "rs485"}));
    QCOMPARE(heard.at(0).type, Radio::MRF);
    QCOMPARE(heard.at(0).rssidBm, -50);
    QCOMPARE(heard.at(1).type, Radio::LoRa);
    QCOMPARE(heard.at(1).rssidBm, -60);
    QCOMPARE(heard.at(2).type, Radio::RS485);
    QCOMPARE(heard.at(3).type, Radio::RS485);
    {
        QMutexLocker locker(&mutex);
        // One entry per announced packet, the empty one included, and each in the registry's
        // thread.
        QCOMPARE(emittedIn, QList<QThread *>(4, registry.thread()));
    }
    // The packet without data was announced but not kept.
    const std::vector<ReceivedPacket> stored = listener.storedPackets();
    // Three of the four remain, so the RS485 packet moves from index 3 in heard to index 2 here.
    QCOMPARE(dataOf(stored), (QByteArrayList{"mrf", "lora", "rs485"}));
    QCOMPARE(stored.at(0).type, Radio::MRF);
    QCOMPARE(stored.at(1).rssidBm, -60);
    QCOMPARE(stored.at(2).type, Radio::RS485);
}

void TestHostDeviceRegistry::dongleReportReachesListener()
{
    // init() takes the dongle away again before the next test.
    FakeHidApi::setPresent(true);
    WirelessListener listener;
    const std::shared_ptr<USBHostDevice> dongle = listener.hostDevice().getUSBDevice(MRFRadioConfig());
    QTRY_VERIFY_WITH_TIMEOUT(dongle->isAttached(), Patience);

    // A frame to the default short address 0x3000 on PAN 0, then LQI and RSSI.
    MRFFrame frame(MRFFrame::Short);
    frame.destPan = frame.srcPan = QByteArray::fromHex("0000");
    // Addresses are in air order with the low byte first, so 0x3000 is written as 00 30.
    frame.destMac = QByteArray::fromHex("0030");
    frame.srcMac = QByteArray::fromHex("0110");
    frame.payload = "from the field";
    const QByteArray image = frame.toAirFrame() + char(0xFF) + char(0x80);
    // Without a delay the reports are due at once, and the next read that finds no pending answer
    // gets the first of them.
    FakeHidApi::queueReports(FakeHidApi::packetReports(image));

    QTRY_COMPARE_WITH_TIMEOUT(listener.storedPackets().size(), std::size_t(1), Patience);
    const ReceivedPacket stored = listener.storedPackets().front();
    // The listener stores the whole image, with header and the two trailing bytes, not just the
    // payload.
    QCOMPARE(stored.packet.data, image);
    QCOMPARE(stored.type, Radio::MRF);
}

void TestHostDeviceRegistry::ringKeepsTheNewest_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("a few") << 5;
    // The row names fit a ring of 128 entries. The test takes the size from
    // WirelessListener::Capacity, so the expected result follows a change but the names do not.
    QTest::newRow("full") << 128;
    QTest::newRow("one more") << 129;
    QTest::newRow("many more") << 300;
}

void TestHostDeviceRegistry::ringKeepsTheNewest()
{
    QFETCH(int, count);
    WirelessListener listener;
    const std::shared_ptr<AbstractHostDevice> device = request(listener.hostDevice(), Radio::LoRa, "COM5", 0);
    QList<PacketData> packets;
    for (int i = 0; i < count; ++i)
        packets.append(packet(QByteArray::number(i)));
    reportFromWorker(device.get(), packets);
    // Waits for the last packet rather than for a number, since the size stops growing once the
    // ring is full. The test for empty comes first because back() needs an element.
    QTRY_VERIFY_WITH_TIMEOUT(!listener.storedPackets().empty()
                                 && listener.storedPackets().back().packet.data == QByteArray::number(count - 1),
                             Patience);

    const std::vector<ReceivedPacket> stored = listener.storedPackets();
    const int kept = qMin(count, int(WirelessListener::Capacity));
    QCOMPARE(int(stored.size()), kept);
    // Oldest first: with 300 packets and a capacity of 128 the stored ones run from 172 to 299.
    for (int i = 0; i < kept; ++i)
        QCOMPARE(stored.at(std::size_t(i)).packet.data, QByteArray::number(count - kept + i));
}

void TestHostDeviceRegistry::waitCollectsMatchingPackets()
{
    WirelessListener listener;
    const std::shared_ptr<AbstractHostDevice> usb = request(listener.hostDevice(), Radio::MRF, QString(), 0);
    const std::shared_ptr<AbstractHostDevice> lora = request(listener.hostDevice(), Radio::LoRa, "COM5", 0);
    // Matches the predicate but arrives before the wait, so it must not appear in the result.
    reportFromWorker(lora.get(), {packet("stored before")});
    QTRY_COMPARE_WITH_TIMEOUT(listener.storedPackets().size(), std::size_t(1), Patience);

    Tested tested;
    const WirelessListener::Predicate loraOnly = tested.loraOnly();
    // Runs in a pool thread, which leaves the test's thread free to feed packets. The lambda
    // refers to locals of this test, so they must last until the future has finished.
    QFuture<std::vector<ReceivedPacket>> waiting =
        QtConcurrent::run([&] { return listener.waitForPackets(60000, loraOnly, 2); });
    QVERIFY(waiterListening(listener, usb.get(), tested));

    // Packets are fed one at a time, each after the previous one was tested, because a waiter that
    // falls behind may skip some.
    QVERIFY(feedAndAwaitTest(lora.get(), "first", tested));
    QVERIFY(feedAndAwaitTest(usb.get(), "mrf 1", tested));
    QVERIFY(feedAndAwaitTest(usb.get(), "mrf 2", tested));
    // Only one of the two wanted packets has come; the MRF ones were tested but do not count.
    QVERIFY(!waiting.isFinished());
    reportFromWorker(lora.get(), {packet("second")}, -33);
    QTRY_VERIFY_WITH_TIMEOUT(waiting.isFinished(), Patience);

    const std::vector<ReceivedPacket> result = waiting.result();
    QCOMPARE(dataOf(result), (QByteArrayList{"first", "second"}));
    QCOMPARE(result.at(0).type, Radio::LoRa);
    QCOMPARE(result.at(1).type, Radio::LoRa);
    QCOMPARE(result.at(1).rssidBm, -33);
}

void TestHostDeviceRegistry::waitWithNothingToCollect_data()
{
    QTest::addColumn<int>("count");
    // Both rows must end at once with nothing. They differ from -1, which sets no limit on the
    // number.
    QTest::newRow("count 0") << 0;
    QTest::newRow("count -2") << -2;
}

void TestHostDeviceRegistry::waitWithNothingToCollect()
{
    QFETCH(int, count);
    WirelessListener listener;
    // A time-out of -1 never expires: only the count can end the call.
    QFuture<std::vector<ReceivedPacket>> waiting = QtConcurrent::run(
        [&] { return listener.waitForPackets(-1, [](const PacketData &, Radio::RadioType, int) { return true; }, count); });
    QTRY_VERIFY_WITH_TIMEOUT(waiting.isFinished(), Patience);
    QVERIFY(waiting.result().empty());
}

void TestHostDeviceRegistry::waitIgnoresStoredPackets()
{
    WirelessListener listener;
    const std::shared_ptr<AbstractHostDevice> lora = request(listener.hostDevice(), Radio::LoRa, "COM5", 0);
    // The wait's predicate accepts everything, so each of these would be returned if stored
    // packets were considered.
    reportFromWorker(lora.get(), {packet("one"), packet("two"), packet("three")});
    QTRY_COMPARE_WITH_TIMEOUT(listener.storedPackets().size(), std::size_t(3), Patience);

    // Count -1 collects until the time is up; nothing arrives meanwhile. An empty
    // predicate accepts everything.
    QVERIFY(listener.waitForPackets(300, {}, -1).empty());
    // With a count of 1 a single stored packet would have ended the call at once with a result.
    QVERIFY(listener.waitForPackets(300, {}, 1).empty());
}

void TestHostDeviceRegistry::emptyPacketWakesNoWaiter()
{
    WirelessListener listener;
    const std::shared_ptr<AbstractHostDevice> usb = request(listener.hostDevice(), Radio::MRF, QString(), 0);
    const std::shared_ptr<AbstractHostDevice> lora = request(listener.hostDevice(), Radio::LoRa, "COM5", 0);
    Tested tested;
    const WirelessListener::Predicate loraOnly = tested.loraOnly();
    QFuture<std::vector<ReceivedPacket>> waiting =
        QtConcurrent::run([&] { return listener.waitForPackets(60000, loraOnly, 1); });
    QVERIFY(waiterListening(listener, usb.get(), tested));
    const qsizetype testedBefore = tested.size();

    // Counted in the listener's thread and read in this one.
    std::atomic<int> announced{0};
    connect(&listener, &WirelessListener::wirelessDataReceived, &listener, [&] { ++announced; },
            Qt::DirectConnection);
    reportFromWorker(lora.get(), {packet(QByteArray())});
    // Once the announcement is seen, the empty packet has passed through the listener, so the
    // checks below do not run too early.
    QTRY_COMPARE_WITH_TIMEOUT(announced.load(), 1, Patience);
    // Gives a wrongly woken waiter time to run its predicate; without the pause the unchanged
    // count would prove little.
    QTest::qWait(300);
    QCOMPARE(tested.size(), testedBefore);
    QVERIFY(!waiting.isFinished());

    // Shows that the waiter was really still waiting, and that the empty packet is not part of its
    // result.
    reportFromWorker(lora.get(), {packet("data")});
    QTRY_VERIFY_WITH_TIMEOUT(waiting.isFinished(), Patience);
    QCOMPARE(dataOf(waiting.result()), QByteArrayList{"data"});
}

// Packets arriving faster than the waiter runs: some are never tested, but none is
// returned twice.
void TestHostDeviceRegistry::burstsNeverReturnAPacketTwice()
{
    WirelessListener listener;
    const std::shared_ptr<AbstractHostDevice> lora = request(listener.hostDevice(), Radio::LoRa, "COM5", 0);
    Tested tested;
    // Accepts the probes too, so they can be part of the result; they do not disturb the check for
    // duplicates, as their text differs from the numbers.
    const auto all = [&tested](const PacketData &data, Radio::RadioType, int) {
        tested.add(data.data);
        return true;
    };
    // A count of -1 leaves the end to the time-out of one second.
    QFuture<std::vector<ReceivedPacket>> waiting =
        QtConcurrent::run([&] { return listener.waitForPackets(1000, all, -1); });
    QVERIFY(waiterListening(listener, lora.get(), tested));
    // Feeds until the wait is over, at most 2000 times 50 packets.
    for (int burst = 0; burst < 2000 && !waiting.isFinished(); ++burst) {
        QList<PacketData> packets;
        for (int i = 0; i < 50; ++i)
            packets.append(packet(QByteArray::number(burst * 50 + i)));
        reportFromWorker(lora.get(), packets);
    }
    QTRY_VERIFY_WITH_TIMEOUT(waiting.isFinished(), Patience);
    const QByteArrayList returned = dataOf(waiting.result());
    QVERIFY(!returned.isEmpty());
    // A set drops duplicates: if any packet had been returned twice, it would be smaller than the
    // list.
    QCOMPARE(QSet<QByteArray>(returned.cbegin(), returned.cend()).size(), returned.size());
}

// Runs the tests under a QCoreApplication, whose event dispatching the queued signals need,
// without requiring a display.
QTEST_GUILESS_MAIN(TestHostDeviceRegistry)
#include "hostdevice_registry.moc"

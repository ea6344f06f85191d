/*
 * Tests the RS485 device on two levels. The static functions that work out the wait after a
 * packet, the bytes on the wire and whether a reply is accepted run from tables without any port.
 * The other tests, but for one with a port that does not exist, attach devices through a port
 * manager to a pty pair with a Python slave on the far end. The slave is told what to answer, the
 * device sends, and a signal log records what the device reports for comparison. Results arrive
 * asynchronously, so the tests wait for them with the QTRY macros, which keep the event loop
 * running.
 */
#include "hostdevices/RS485HostDevice.h"
#include "hostdevices/RadioMetaTypes.h"

#include "DeviceSignalLog.h"
#include "PtyPair.h"
#include "PythonCheck.h"
#include "PythonPeer.h"

#include <QJsonArray>
#include <QtTest>

#include <memory>

using TestSupport::PtyPair;
using TestSupport::PythonPeer;

namespace {

// Milliseconds, the upper limit of a single wait. The QTRY macros go on as soon as their condition
// holds, so a large value costs time only when a test fails.
constexpr int Patience = 15000;

// Two bytes each, sender first: a request starts 0a 31 0b 72 and its reply 0b 72 0a 31.
const QByteArray DeviceAddress = QByteArray::fromHex("0a31");
const QByteArray SlaveAddress = QByteArray::fromHex("0b72");

RS485RadioConfig busConfig()
{
    RS485RadioConfig config;
    config.address = DeviceAddress;
    config.replyWaitTime = 3000; // long enough for a python slave on a loaded machine
    return config;
}

// A request frame from the device to the slave, and a reply frame back (CRC added by the slave).
QByteArray request(const QByteArray &payload)
{
    return DeviceAddress + SlaveAddress + payload;
}
// Hex text, because the slave gets its instructions as JSON. The destination is a parameter so
// that a test can answer to an address other than the device's.
QString replyHex(const QByteArray &destination, const QByteArray &payload)
{
    return QString::fromLatin1((SlaveAddress + destination + payload).toHex());
}

QByteArray withCrc(const QByteArray &frame, bool highFirst)
{
    // The CRC is cut from the end of wireData, which works only while a default configuration has
    // autoCrc on and raw mode off. Otherwise these would be the last two bytes of the frame
    // itself. The wireData test checks that function against crcmod.
    const QByteArray crc = RS485HostDevice::wireData(RS485RadioConfig(), frame).right(2);
    return highFirst ? frame + crc : frame + crc.at(1) + crc.at(0);
}

// A slave on a pty pair, and a device on the other end, attached.
struct Bus
{
    // Members are destroyed in reverse order: the manager, then the slave, then the pty it talks
    // through. The tests declare their devices after the Bus, so those are gone before the manager
    // they point to.
    PtyPair pty;
    // Null until start() has got past the pty check, so requests() may be called only after
    // start() returned true.
    std::unique_ptr<PythonPeer> slave;
    RS485PortManager manager;

    // Failure is only returned, so each caller wraps the call in QVERIFY to stop its test there.
    bool start()
    {
        if (!pty.isReady())
            return false;
        slave = std::make_unique<PythonPeer>(QStringLiteral("tests/hostdevices/rs485_slave.py"),
                                             QStringList{pty.peerPath()});
        return slave->isRunning();
    }
    QStringList requests() const
    {
        QStringList found;
        for (const QJsonObject &report : slave->reportsWith(QStringLiteral("rx")))
            found.append(report.value(QStringLiteral("rx")).toString());
        return found;
    }
};

} // namespace

class TestRS485HostDevice : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void replyWaitTime_data();
    void replyWaitTime();
    void wireData_data();
    void wireData();
    void acceptsReply_data();
    void acceptsReply();

    void detachedDeviceQueuesNothing();
    void replies_data();
    void replies();
    void twoDevicesOnOnePortKeepTheirReplies();
    void silenceAndPacketsWithoutId();
    void setPortMovesTheDevice();
};

void TestRS485HostDevice::initTestCase()
{
    Radio::registerMetaTypes();
}

void TestRS485HostDevice::replyWaitTime_data()
{
    QTest::addColumn<int>("duty");
    QTest::addColumn<uint>("replyWaitTime");
    QTest::addColumn<bool>("replyExpected");
    QTest::addColumn<int>("wait");
    using namespace RadioDutyCycle;
    // The expected wait is replyWaitTime times a factor: 1 for Duty50, 2 for Duty33, 3 for Duty25,
    // 9 for Duty10 and 99 for Duty1, so 50 becomes 4950 in the last case.
    QTest::newRow("duty50") << int(Duty50) << 50u << true << 50;
    QTest::newRow("duty50 no reply") << int(Duty50) << 50u << false << 50;
    // At Duty100 the reply flag decides: the full wait if a reply is expected, none if not. The
    // Duty50 rows give 50 either way.
    QTest::newRow("duty100 reply") << int(Duty100) << 70u << true << 70;
    QTest::newRow("duty100 no reply") << int(Duty100) << 70u << false << 0;
    QTest::newRow("duty33") << int(Duty33) << 40u << false << 80;
    QTest::newRow("duty25") << int(Duty25) << 40u << true << 120;
    QTest::newRow("duty10") << int(Duty10) << 25u << true << 225;
    QTest::newRow("duty1") << int(Duty1) << 50u << false << 4950;
    // A number that is no enumerator can still be cast to DutyCycle. It has to give the plain
    // replyWaitTime.
    QTest::newRow("outside the enumeration") << 17 << 33u << true << 33;
    QTest::newRow("zero wait") << int(Duty1) << 0u << true << 0;
}

void TestRS485HostDevice::replyWaitTime()
{
    QFETCH(int, duty);
    QFETCH(uint, replyWaitTime);
    QFETCH(bool, replyExpected);
    QFETCH(int, wait);
    RS485RadioConfig config;
    config.dutyCycle = RadioDutyCycle::DutyCycle(duty);
    config.replyWaitTime = replyWaitTime;
    QCOMPARE(RS485HostDevice::replyWaitTime(config, PacketData(QUuid::createUuid(), "x", replyExpected)), wait);
}

void TestRS485HostDevice::wireData_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("autoCrc");
    QTest::addColumn<bool>("rawMode");
    QTest::addColumn<bool>("crcAppended");
    QTest::newRow("abc") << QByteArray("abc") << true << false << true;
    QTest::newRow("frame") << QByteArray::fromHex("0a310b7201020304") << true << false << true;
    QTest::newRow("one byte") << QByteArray::fromHex("ff") << true << false << true;
    // Empty data gets a CRC too. It is the start value ffff, so the wire form is two bytes long.
    QTest::newRow("empty") << QByteArray() << true << false << true;
    QTest::newRow("autoCrc off") << QByteArray("abc") << false << false << false;
    // Raw mode wins over autoCrc: the bytes go out as they are.
    QTest::newRow("raw mode") << QByteArray("abc") << true << true << false;
    QTest::newRow("raw mode, autoCrc off") << QByteArray("abc") << false << true << false;
}

void TestRS485HostDevice::wireData()
{
    QFETCH(QByteArray, data);
    QFETCH(bool, autoCrc);
    QFETCH(bool, rawMode);
    QFETCH(bool, crcAppended);
    RS485RadioConfig config;
    config.autoCrc = autoCrc;
    config.rawMode = rawMode;
    const QByteArray wire = RS485HostDevice::wireData(config, data);
    if (!crcAppended) {
        QCOMPARE(wire, data);
        return;
    }
    // CRC-16/MODBUS by python3-crcmod, high byte first.
    const QJsonValue expected = TestSupport::runPythonCheck(
        QStringLiteral("import json, sys, crcmod.predefined\n"
                       "d = bytes.fromhex(json.load(sys.stdin)['v'])\n"
                       "c = crcmod.predefined.mkCrcFun('modbus')(d)\n"
                       "print(json.dumps({'v': (d + bytes([c >> 8, c & 0xff])).hex()}))\n"),
        QString::fromLatin1(data.toHex()));
    // Should the helper return no string, toString() is empty and the comparison fails, since wire
    // holds at least the two CRC bytes.
    QCOMPARE(QString::fromLatin1(wire.toHex()), expected.toString());
    // A fixed value beside the computed one: the CRC of "abc" is 0x5749, sent as 57 49.
    if (data == "abc")
        QCOMPARE(wire.right(2), QByteArray::fromHex("5749"));
}

void TestRS485HostDevice::acceptsReply_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("autoCrc");
    QTest::addColumn<bool>("rawMode");
    QTest::addColumn<bool>("promiscuous");
    QTest::addColumn<bool>("accepted");
    // A frame put here needs two different CRC bytes. With equal ones the "exchanged" rows would
    // hold the same bytes as the good ones.
    const QByteArray toDevice = SlaveAddress + DeviceAddress + QByteArray::fromHex("c0ffee");
    // Differs from the device address 0a31 in the last byte only, so comparing just the first byte
    // would let it through.
    const QByteArray toOther = SlaveAddress + QByteArray::fromHex("0a32") + QByteArray::fromHex("c0ffee");
    QTest::newRow("good crc, own address") << withCrc(toDevice, true) << true << false << false << true;
    QTest::newRow("crc bytes exchanged") << withCrc(toDevice, false) << true << false << false << false;
    QTest::newRow("crc bytes exchanged, autoCrc off") << withCrc(toDevice, false) << false << false << false << true;
    QTest::newRow("no crc, autoCrc off") << toDevice << false << false << false << true;
    QTest::newRow("other address") << withCrc(toOther, true) << true << false << false << false;
    QTest::newRow("other address, promiscuous") << withCrc(toOther, true) << true << false << true << true;
    // Promiscuous lifts the address check, not the CRC check.
    QTest::newRow("other address, bad crc, promiscuous") << withCrc(toOther, false) << true << false << true << false;
    // Raw mode skips both checks and the minimum length: one byte is enough.
    QTest::newRow("raw mode takes anything") << QByteArray::fromHex("01") << true << true << false << true;
    // The addresses are right and the CRC is not checked, but there is no payload byte, so the
    // reply is refused.
    QTest::newRow("four bytes") << QByteArray::fromHex("0b720a31") << false << false << false << false;
}

void TestRS485HostDevice::acceptsReply()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, autoCrc);
    QFETCH(bool, rawMode);
    QFETCH(bool, promiscuous);
    QFETCH(bool, accepted);
    RS485RadioConfig config;
    config.address = DeviceAddress;
    config.autoCrc = autoCrc;
    config.rawMode = rawMode;
    config.promiscuous = promiscuous;
    QCOMPARE(RS485HostDevice::acceptsReply(config, reply), accepted);
}

void TestRS485HostDevice::detachedDeviceQueuesNothing()
{
    RS485PortManager manager;
    QTemporaryDir dir;
    // Nothing creates this path in the fresh directory, so the port cannot be opened.
    const QString portId = dir.path() + QStringLiteral("/absent");
    {
        // Held by pointer so that the device can be destroyed while the log lives on to record its
        // last signal.
        auto device = std::make_unique<RS485HostDevice>(&manager, portId, busConfig());
        DeviceSignalLog recorder(device.get());
        QCOMPARE(device->name(), QStringLiteral("RS485 (%1)").arg(portId));
        // The device counts as a user of the port from construction on, attached or not.
        QCOMPARE(manager.portUsers(portId), 1);
        QVERIFY(!device->isAttached());
        // Both ways of handing over a packet report the refusal by returning false, so the caller
        // knows the packet was not queued.
        QVERIFY(!device->send(PacketData(QUuid::createUuid(), "x")));
        QVERIFY(!device->tryEnqueuePacket(PacketData(QUuid::createUuid(), "x"), busConfig()));
        device.reset();
        // Destroyed without ever attaching: still reported detached, and the port released.
        QTRY_COMPARE_WITH_TIMEOUT(recorder.count(QStringLiteral("detached")), 1, Patience);
        QCOMPARE(recorder.count(QStringLiteral("attached")), 0);
    }
    QCOMPARE(manager.portUsers(portId), 0);
}

void TestRS485HostDevice::replies_data()
{
    QTest::addColumn<bool>("autoCrc");
    QTest::addColumn<bool>("rawMode");
    QTest::addColumn<bool>("promiscuous");
    QTest::addColumn<QByteArray>("destination");
    // Tells the slave in which order to add the CRC to its reply, or with "none" to leave it out.
    QTest::addColumn<QString>("replyCrc");
    QTest::addColumn<bool>("delivered");
    QTest::newRow("good crc") << true << false << false << DeviceAddress << "high-first" << true;
    QTest::newRow("crc exchanged") << true << false << false << DeviceAddress << "low-first" << false;
    QTest::newRow("crc exchanged, autoCrc off") << false << false << false << DeviceAddress << "low-first" << true;
    QTest::newRow("other address") << true << false << false << QByteArray::fromHex("7777") << "high-first" << false;
    QTest::newRow("other address, promiscuous") << true << false << true << QByteArray::fromHex("7777") << "high-first"
                                                << true;
    // The reply has a foreign address and an exchanged CRC, so it arrives only if raw mode drops
    // both checks.
    QTest::newRow("raw mode") << true << true << false << QByteArray::fromHex("7777") << "low-first" << true;
}

void TestRS485HostDevice::replies()
{
    QFETCH(bool, autoCrc);
    QFETCH(bool, rawMode);
    QFETCH(bool, promiscuous);
    QFETCH(QByteArray, destination);
    QFETCH(QString, replyCrc);
    QFETCH(bool, delivered);
    Bus bus;
    QVERIFY(bus.start());
    RS485RadioConfig config = busConfig();
    config.autoCrc = autoCrc;
    config.rawMode = rawMode;
    config.promiscuous = promiscuous;
    RS485HostDevice device(&bus.manager, bus.pty.devicePath(), config);
    // Set up before the event loop runs again, so that the attached signal awaited next is not
    // missed.
    DeviceSignalLog recorder(&device);
    QTRY_COMPARE_WITH_TIMEOUT(recorder.count(QStringLiteral("attached")), 1, Patience);
    QVERIFY(device.isAttached());

    const QByteArray payload = QByteArray::fromHex("4c414d5031");
    const QByteArray replyPayload = QByteArray::fromHex("0155aa");
    // The slave must know its answer before the request goes out, or it could hear the request
    // with nothing to say.
    bus.slave->send({{"replies", QJsonArray{QJsonObject{{"hex", replyHex(destination, replyPayload)},
                                                        {"crc", replyCrc}}}}});
    const PacketData packet(QUuid::createUuid(), request(payload));
    QVERIFY(device.send(packet));

    // The slave got the frame, with the CRC high byte first where one belongs.
    QTRY_COMPARE_WITH_TIMEOUT(bus.requests().size(), 1, Patience);
    const QJsonObject heard = bus.slave->reportsWith(QStringLiteral("rx")).first();
    // The same rule as in wireData: a CRC goes out with autoCrc on and raw mode off.
    const bool crcSent = autoCrc && !rawMode;
    QCOMPARE(heard.value(QStringLiteral("crcHighFirst")).toBool(), crcSent);
    // Four address bytes and five payload bytes make nine. Where a CRC was sent, it follows them
    // and is cut off here.
    QCOMPARE(QByteArray::fromHex(heard.value(QStringLiteral("rx")).toString().toLatin1()).left(9), request(payload));
    QTRY_COMPARE_WITH_TIMEOUT(recorder.count(QStringLiteral("sent")), 1, Patience);
    QCOMPARE(recorder.of(QStringLiteral("sent")).first().packet.id, packet.id);
    // The sent signal carries the wire form, not the packet as handed in: 9 bytes plus 2 for the
    // CRC.
    QCOMPARE(recorder.of(QStringLiteral("sent")).first().packet.data.size(), crcSent ? 11 : 9);

    // A reference exchange that passes every check, so the first one had its time.
    const PacketData marker(QUuid::createUuid(), request("M"));
    // The marker's reply has the device's own address, and a CRC only in the configurations that
    // check it, so it is accepted in each row.
    bus.slave->send({{"replies", QJsonArray{QJsonObject{{"hex", replyHex(DeviceAddress, "ok")},
                                                        {"crc", rawMode || !autoCrc ? "none" : "high-first"}}}}});
    QVERIFY(device.send(marker));
    // The count is tested first because last() must not be called on an empty list.
    QTRY_VERIFY_WITH_TIMEOUT(recorder.count(QStringLiteral("received")) > 0 && recorder.of(QStringLiteral("received")).last().packet.id == marker.id, Patience);

    // The marker's reply is one of these, so a refused first reply leaves one and an accepted one
    // makes two.
    QCOMPARE(recorder.count(QStringLiteral("received")), delivered ? 2 : 1);
    // A refused reply is no timeout either: something came back in time, and the device dropped it
    // without a signal of its own.
    QCOMPARE(recorder.count(QStringLiteral("timedOut")), 0);
    if (delivered) {
        const DeviceSignal reply = recorder.of(QStringLiteral("received")).first();
        QCOMPARE(reply.packet.id, packet.id);
        QCOMPARE(reply.value, 0);
        // The packet carries the bytes as they came, addresses and CRC included.
        QCOMPARE(reply.packet.data.left(7), SlaveAddress + destination + replyPayload);
        // Two addresses of two bytes and three payload bytes make 7, and the CRC added by the
        // slave makes 9.
        QCOMPARE(reply.packet.data.size(), replyCrc == QLatin1String("none") ? 7 : 9);
    }
}

void TestRS485HostDevice::twoDevicesOnOnePortKeepTheirReplies()
{
    Bus bus;
    QVERIFY(bus.start());
    // Both devices have the same address, so the address in a reply cannot tell whose it is. The
    // id of the packet it answers has to.
    RS485HostDevice first(&bus.manager, bus.pty.devicePath(), busConfig());
    RS485HostDevice second(&bus.manager, bus.pty.devicePath(), busConfig());
    DeviceSignalLog firstRecorder(&first);
    DeviceSignalLog secondRecorder(&second);
    QTRY_VERIFY_WITH_TIMEOUT(first.isAttached() && second.isAttached(), Patience);
    QCOMPARE(bus.manager.portUsers(bus.pty.devicePath()), 2);
    QVERIFY(first.id() != second.id());

    bool allSent = true;
    const auto exchange = [&](RS485HostDevice &device, const QByteArray &payload) {
        bus.slave->send({{"replies", QJsonArray{QJsonObject{{"hex", replyHex(DeviceAddress, payload)},
                                                            {"crc", "high-first"}}}}});
        const PacketData packet(QUuid::createUuid(), request(payload));
        // send() stands first so that it is called even after an earlier failure. The flag gathers
        // the results, since QVERIFY does not work in a lambda that returns a value.
        allSent = device.send(packet) && allSent;
        return packet.id;
    };
    const QUuid firstId = exchange(first, "one");
    // Each reply is awaited before the next request, so the answer given to the slave belongs to
    // the request on the bus. Going back to the first device shows that the second did not take
    // over the port.
    QTRY_COMPARE_WITH_TIMEOUT(firstRecorder.count(QStringLiteral("received")), 1, Patience);
    const QUuid secondId = exchange(second, "two");
    QTRY_COMPARE_WITH_TIMEOUT(secondRecorder.count(QStringLiteral("received")), 1, Patience);
    const QUuid thirdId = exchange(first, "three");
    QTRY_COMPARE_WITH_TIMEOUT(firstRecorder.count(QStringLiteral("received")), 2, Patience);

    QVERIFY(allSent);
    QCOMPARE(firstRecorder.of(QStringLiteral("received")).at(0).packet.id, firstId);
    QCOMPARE(firstRecorder.of(QStringLiteral("received")).at(1).packet.id, thirdId);
    QCOMPARE(secondRecorder.count(QStringLiteral("received")), 1);
    QCOMPARE(secondRecorder.of(QStringLiteral("received")).at(0).packet.id, secondId);
    QCOMPARE(firstRecorder.count(QStringLiteral("sent")), 2);
    QCOMPARE(secondRecorder.count(QStringLiteral("sent")), 1);
}

void TestRS485HostDevice::silenceAndPacketsWithoutId()
{
    Bus bus;
    QVERIFY(bus.start());
    RS485RadioConfig config = busConfig();
    // No answer is coming for the first packet, so a short wait only makes the test quicker.
    config.replyWaitTime = 200;
    // A port id ending in "#" names the port alone; the device still knows its port.
    RS485HostDevice device(&bus.manager, bus.pty.devicePath() + QStringLiteral("#"), config);
    DeviceSignalLog recorder(&device);
    QTRY_COMPARE_WITH_TIMEOUT(recorder.count(QStringLiteral("attached")), 1, Patience);
    // The port's reports on the device's own id, in the test's thread: they arrive after the
    // device's signals on the same report.
    QList<QByteArray> repliesToDevice;
    // With the log as context object the lambda runs in the thread the log lives in, and the
    // connection ends when the log is destroyed.
    connect(&bus.manager, &RS485PortManager::dataReceived, &recorder,
            [&](const QString &, const QUuid &id, const QByteArray &data) {
                if (id == device.id())
                    repliesToDevice.append(data);
            });

    const PacketData unanswered(QUuid::createUuid(), request("?"));
    QVERIFY(device.send(unanswered));
    QTRY_COMPARE_WITH_TIMEOUT(recorder.count(QStringLiteral("timedOut")), 1, Patience);
    QCOMPARE(recorder.of(QStringLiteral("timedOut")).first().packet.id, unanswered.id);
    // Like sent, timedOut carries the wire form with the CRC, while the id and the reply flag are
    // those of the packet handed in.
    QCOMPARE(recorder.of(QStringLiteral("timedOut")).first().packet.data, RS485HostDevice::wireData(config, unanswered.data));
    QVERIFY(recorder.of(QStringLiteral("timedOut")).first().packet.replyExpected);
    // The slave has framed it, so the next request cannot run into it.
    QTRY_COMPARE_WITH_TIMEOUT(bus.requests().size(), 1, Patience);

    // Without an id the packet goes under the device's own; what comes back for it meets no
    // recorded configuration and is dropped. The answered one listens long enough for any
    // slave, and its reply is read before the silent one goes out with the short wait again.
    bus.slave->send({{"replies", QJsonArray{QJsonObject{{"hex", replyHex(DeviceAddress, "x")}, {"crc", "high-first"}}}}});
    RS485RadioConfig answered = busConfig();
    // 60000 ms, four times what the test itself waits, so a slow slave cannot turn this exchange
    // into a timeout.
    answered.replyWaitTime = 4 * Patience;
    device.setConfig(answered);
    QVERIFY(device.send(PacketData(QUuid(), request("anon"))));
    QTRY_COMPARE_WITH_TIMEOUT(repliesToDevice.size(), 1, Patience);
    // Two address pairs and the "x" are five bytes; the CRC after them is left out of the
    // comparison.
    QCOMPARE(repliesToDevice.first().left(5), SlaveAddress + DeviceAddress + "x");
    QCOMPARE(recorder.count(QStringLiteral("received")), 0);
    QCOMPARE(recorder.count(QStringLiteral("sent")), 2);
    // Index 0 is the unanswered packet from before.
    QCOMPARE(recorder.of(QStringLiteral("sent")).at(1).packet.id, device.id());

    device.setConfig(config);
    QVERIFY(device.send(PacketData(QUuid(), request("anon2"))));
    // A timeout is reported even for a packet without an id, under the device's id, whereas the
    // reply above was dropped.
    QTRY_COMPARE_WITH_TIMEOUT(recorder.count(QStringLiteral("timedOut")), 2, Patience);
    QCOMPARE(recorder.of(QStringLiteral("timedOut")).last().packet.id, device.id());
    QCOMPARE(recorder.of(QStringLiteral("timedOut")).last().packet.data, RS485HostDevice::wireData(config, request("anon2")));
    QCOMPARE(recorder.count(QStringLiteral("sent")), 3);
    QCOMPARE(recorder.count(QStringLiteral("received")), 0);
    // Still the one reply to "anon": the timeout brought no data for this id.
    QCOMPARE(repliesToDevice.size(), 1);
    // The slave reports what it heard from its own process, in its own time.
    QTRY_COMPARE_WITH_TIMEOUT(bus.requests().size(), 3, Patience);
}

void TestRS485HostDevice::setPortMovesTheDevice()
{
    Bus first;
    Bus second;
    QVERIFY(first.start());
    QVERIFY(second.start());
    // One manager serves both ports. The second Bus only lends its pty and slave.
    RS485PortManager &manager = first.manager;
    RS485HostDevice device(&manager, first.pty.devicePath(), busConfig());
    DeviceSignalLog recorder(&device);
    QTRY_COMPARE_WITH_TIMEOUT(recorder.count(QStringLiteral("attached")), 1, Patience);

    device.setPort(second.pty.devicePath());
    // Checked without running the event loop: leaving the old port and giving up its use take
    // effect inside setPort, while attaching to the new port is awaited.
    QVERIFY(!device.isAttached());
    QCOMPARE(manager.portUsers(first.pty.devicePath()), 0);
    QCOMPARE(device.name(), QStringLiteral("RS485 (%1)").arg(second.pty.devicePath()));
    QTRY_COMPARE_WITH_TIMEOUT(recorder.count(QStringLiteral("attached")), 2, Patience);
    QCOMPARE(recorder.count(QStringLiteral("detached")), 1);
    // No reply is expected, so the slave needs no instructions and the test only looks at who
    // heard the frame.
    QVERIFY(device.send(PacketData(QUuid::createUuid(), request("moved"), false)));
    QTRY_COMPARE_WITH_TIMEOUT(second.requests().size(), 1, Patience);
    QVERIFY(first.requests().isEmpty());

    // An empty port id leaves the device without a port: it detaches, refuses packets, and is no
    // longer counted on the second port.
    device.setPort(QString());
    QVERIFY(!device.isAttached());
    QVERIFY(!device.send(PacketData(QUuid::createUuid(), request("nowhere"))));
    QCOMPARE(manager.portUsers(second.pty.devicePath()), 0);
}

QTEST_GUILESS_MAIN(TestRS485HostDevice)
#include "tst_rs485hostdevice.moc"

/*
 * Runs a networked radio device against a real WebSocket host, a Python process that the tests
 * steer with JSON lines on its standard input and watch through JSON lines on its output. A test
 * usually starts a host, sets its answers, creates a device with a signal log and calls reinit(),
 * which opens the connection; the device counts as attached once the host says its radio is open.
 * The device's socket works in a thread of its own, so tests wait on conditions with time limits
 * instead of expecting results at once. The slots cover address parsing, the open state,
 * configuration and packet sending, reconnection and destruction. One spare host process is shared
 * by the whole run and must be ended in cleanupTestCase().
 */
#include "hostdevices/NetworkedMRFHostDevice.h"
#include "hostdevices/RadioMetaTypes.h"

#include "DeviceSignalLog.h"
#include "LogCapture.h"
#include "PythonCheck.h"
#include "TestSupport.h"

#include <QDataStream>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaEnum>
#include <QProcess>
#include <QtTest>

#include <atomic>
#include <functional>
#include <memory>

namespace {

// Upper limit in milliseconds for waits that should succeed. They end as soon as their condition
// holds, so a generous value costs time just when a test fails.
constexpr int kWait = 15000;

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// Status checks that come quickly, in the program's proportions; the open-state answer
// keeps the program's wait, as a busy machine may take long to answer.
NetworkedMRFTimings quickChecks()
{
    NetworkedMRFTimings timings;
    timings.firstCheckMs = 50;
    timings.secondCheckMs = 100;
    timings.longCheckMs = 1000;
    return timings;
}

// The python3-websockets stand-in for the remote radio host, on 127.0.0.1. Python takes a
// good part of a second to start it: a host on an ephemeral port is started ahead, while the
// test before runs.
class RadioHost
{
public:
    // Ends the process with the object, so a test that fails halfway leaves no host running.
    ~RadioHost() { stop(); }

    // With a port, a new process is spawned for exactly that port. Without one, the spare process
    // is taken over and the next spare is started. Both ways then wait for the "listening" event,
    // which carries the actual port; a false return means no usable host.
    bool start(quint16 port = 0)
    {
        if (port) {
            m_process = spawn(port);
        } else {
            // Does nothing when a spare already exists. It matters when initTestCase() has not
            // prepared one.
            startNext();
            m_process = std::move(s_next);
            // The move left s_next null, so this call really spawns a new process.
            startNext();
        }
        if (!m_process->waitForStarted(10000))
            return false;
        if (!waitFor([this] { return count(QStringLiteral("listening")) == 1; }))
            return false;
        m_port = quint16(of(QStringLiteral("listening")).first().value(QStringLiteral("port")).toInt());
        return m_port != 0;
    }
    // Ends the host process; its port is free again afterwards.
    void stop() { finish(m_process.get()); }
    // Starts the next host ahead, or ends it.
    static void startNext()
    {
        if (!s_next)
            s_next = spawn(0);
    }
    // Has to run before the program ends: s_next is static, so a process left in it would be
    // destroyed after main() has returned and the application object is gone.
    static void stopNext()
    {
        finish(s_next.get());
        s_next.reset();
    }

    quint16 port() const { return m_port; }
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }

    void command(const QJsonObject &command)
    {
        // The newline ends the command, and the compact format keeps it on one line.
        m_process->write(QJsonDocument(command).toJson(QJsonDocument::Compact) + '\n');
        // Pushes the bytes out now, as no event loop may run before the next step. It does not
        // wait until the host has acted on the command.
        m_process->waitForBytesWritten(10000);
    }
    // How the host answers IsOpen (hex payload, or none) and Command (after a delay, or never).
    void setAnswers(const QVariant &isOpen, const QVariant &confirmDelay = QVariant())
    {
        // A default-constructed QVariant becomes JSON null, which is how "none" and "never" reach
        // the host.
        command({{QStringLiteral("op"), QStringLiteral("answers")},
                 {QStringLiteral("isOpen"), QJsonValue::fromVariant(isOpen)},
                 {QStringLiteral("confirmDelay"), QJsonValue::fromVariant(confirmDelay)}});
    }
    void send(const QByteArray &bytes)
    {
        command({{QStringLiteral("op"), QStringLiteral("send")},
                 {QStringLiteral("hex"), QString::fromLatin1(bytes.toHex())}});
    }

    // Reads whatever output has arrived, adds each complete line to the history and returns the
    // whole history, not just the new part. Counts taken from it therefore grow over the life of
    // the object.
    QList<QJsonObject> events()
    {
        if (m_process)
            m_buffer += m_process->readAllStandardOutput();
        int end;
        // A read can end in the middle of a line. The tail without a newline stays in the buffer
        // until a later call completes it.
        while ((end = m_buffer.indexOf('\n')) >= 0) {
            m_events.append(QJsonDocument::fromJson(m_buffer.left(end)).object());
            m_buffer.remove(0, end + 1);
        }
        return m_events;
    }
    QList<QJsonObject> of(const QString &event)
    {
        QList<QJsonObject> matching;
        for (const QJsonObject &object : events()) {
            if (object.value(QStringLiteral("event")).toString() == event)
                matching.append(object);
        }
        return matching;
    }
    int count(const QString &event) { return int(of(event).size()); }
    // Binary messages the host received, in order.
    QList<QByteArray> messages()
    {
        QList<QByteArray> list;
        for (const QJsonObject &object : of(QStringLiteral("message")))
            list.append(QByteArray::fromHex(object.value(QStringLiteral("hex")).toString().toLatin1()));
        return list;
    }
    // Looks at the first byte, the tag. An empty message has none and matches no tag.
    QList<QByteArray> messagesTagged(char tag)
    {
        QList<QByteArray> list;
        for (const QByteArray &message : messages()) {
            if (message.startsWith(tag))
                list.append(message);
        }
        return list;
    }

    // Needs a started process, since it reads from m_process. Between checks QTest::qWaitFor also
    // runs the test thread's event loop, so queued device signals are delivered while the test
    // waits for the host.
    bool waitFor(const std::function<bool()> &condition, int timeout = kWait)
    {
        return QTest::qWaitFor(
            [&] {
                // Gives the host's output up to 10 ms to arrive before the condition looks at the
                // events.
                m_process->waitForReadyRead(10);
                return condition();
            },
            timeout);
    }

private:
    // Returns without waiting for the process to start; start() does that later. This is what
    // allows a spare to launch in the background.
    static std::unique_ptr<QProcess> spawn(quint16 port)
    {
        const QString script = TestSupport::sourceDir() + QStringLiteral("/tests/hostdevices/radio_host_server.py");
        QStringList arguments{script};
        if (port)
            arguments.append(QString::number(port));
        auto process = std::make_unique<QProcess>();
        process->start(QStringLiteral("/usr/bin/python3"), arguments);
        return process;
    }
    // Closing the input channel asks the host to leave by itself; it is killed if it is still
    // there after 10 seconds. Null and already ended processes are accepted, so stop() followed by
    // the destructor does no harm.
    static void finish(QProcess *process)
    {
        if (!process || process->state() == QProcess::NotRunning)
            return;
        process->closeWriteChannel();
        if (!process->waitForFinished(10000)) {
            process->kill();
            process->waitForFinished(10000);
        }
    }

    // Shared by all RadioHost objects: at most one process is kept ahead.
    static inline std::unique_ptr<QProcess> s_next;
    std::unique_ptr<QProcess> m_process;
    QByteArray m_buffer;
    QList<QJsonObject> m_events;
    quint16 m_port = 0;
};

// The device's signals, and the messages it received, in the test thread.
class NetworkLog : public DeviceSignalLog
{
public:
    explicit NetworkLog(NetworkedMRFHostDevice *device)
        : DeviceSignalLog(device)
    {
        // With this object as context, a signal emitted in the socket thread is queued to the
        // thread the log lives in. Such entries appear just when the event loop runs, so tests
        // have to poll for them.
        connect(device, &NetworkedMRFHostDevice::messageReceived, this,
                [this](NetworkedMRFHostDevice::CommandHeader tag, const QByteArray &data) {
                    // A message has no packet id, so the id stays null. The tag goes into the
                    // entry's value, where messages() looks for it.
                    add(QStringLiteral("message"), PacketData(QUuid(), data, false), tag);
                });
    }
    int messages(NetworkedMRFHostDevice::CommandHeader tag) const
    {
        int found = 0;
        for (const DeviceSignal &entry : of(QStringLiteral("message")))
            found += entry.value == tag;
        return found;
    }
};

// A port a host listened on and left: connections to it are refused (0 on failure).
quint16 vacatedPort()
{
    RadioHost gone;
    // The result is computed before the destructor of gone runs, and the destructor waits for the
    // process to end. The caller thus gets a port that is already free.
    return gone.start() ? gone.port() : 0;
}

// A device attached to a host whose radio says it is open.
struct AttachedDevice
{
    // Members are destroyed in reverse order: the log, then the device, then the host. The device
    // can so close its link while the host is still running.
    RadioHost host;
    std::unique_ptr<NetworkedMRFHostDevice> device;
    std::unique_ptr<NetworkLog> log;

    // Without a confirmDelay the host never confirms a packet. A false return means that the host
    // did not start or the device did not attach in time.
    bool start(const QVariant &confirmDelay = QVariant())
    {
        if (!host.start())
            return false;
        host.setAnswers(QStringLiteral("0102"), confirmDelay);
        device = std::make_unique<NetworkedMRFHostDevice>(host.address());
        // Created before reinit(), so that it sees the first signals of the connection.
        log = std::make_unique<NetworkLog>(device.get());
        device->reinit();
        return QTest::qWaitFor([this] { return device->isAttached(); }, kWait);
    }
};

} // namespace

class TestNetworkedMRFHostDevice : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void commandHeaderMetaType();
    void makeUrl_data();
    void makeUrl();
    void nothingBeforeReinit();
    void openAnswers_data();
    void openAnswers();
    void configurationWritten();
    void confirmedPacket();
    void unconfirmedPacket();
    void storedConfirmation();
    void oversizedMessageClosesTheLink();
    void refusesWhileNotAttached();
    void reconnectionSchedule();
    void reconnectsByItself();
    void destructionWaitsForTheSocketThread();
};

void TestNetworkedMRFHostDevice::initTestCase()
{
    Radio::registerMetaTypes();
    // Python can launch while the first slots run, as they need no host.
    RadioHost::startNext();
}

void TestNetworkedMRFHostDevice::cleanupTestCase()
{
    RadioHost::stopNext();
}

void TestNetworkedMRFHostDevice::commandHeaderMetaType()
{
    using Header = NetworkedMRFHostDevice::CommandHeader;
    // The tag takes one byte at the front of a message, so the enumeration must not grow wider.
    QCOMPARE(sizeof(Header), size_t(1));
    const QMetaType type = QMetaType::fromName("NetworkedMRFHostDevice::CommandHeader");
    QVERIFY(type.isValid());
    QCOMPARE(type, QMetaType::fromType<Header>());

    const QMetaEnum enumeration = QMetaEnum::fromType<Header>();
    QStringList keys;
    QList<int> values;
    for (int i = 0; i < enumeration.keyCount(); ++i) {
        keys.append(QLatin1String(enumeration.key(i)));
        values.append(enumeration.value(i));
    }
    // QMetaEnum lists the keys in the order of their declaration, which is not the order of their
    // numbers. Both lists belong together position by position: Empty is 0, ConfigWrite is 4,
    // WirelessCommand is 1.
    QCOMPARE(keys, (QStringList{"Empty", "ConfigWrite", "Version", "Promiscuous", "IsOpen", "Command",
                                "SendSuccessfull", "WirelessCommand", "Receive", "Raw", "ConfigRead"}));
    QCOMPARE(values, (QList<int>{0, 4, 5, 7, 8, 9, 10, 1, 2, 3, 6}));

    const Header isOpen = NetworkedMRFHostDevice::IsOpen;
    const Header configWrite = NetworkedMRFHostDevice::ConfigWrite;
    QVERIFY(type.equals(&isOpen, &isOpen));
    QCOMPARE(type.compare(&configWrite, &isOpen), QPartialOrdering::Less);
    QString printed;
    QDebug(&printed) << QVariant::fromValue(isOpen);
    QVERIFY2(printed.contains(QLatin1String("IsOpen")), qPrintable(printed));

    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    QVERIFY(type.save(out, &isOpen));
    QCOMPARE(bytes, hex("08"));
    Header read = NetworkedMRFHostDevice::Empty;
    QDataStream in(hex("F6"));
    QVERIFY(type.load(in, &read));
    // 0xF6 is 246 unsigned; read as a signed byte it is 246 - 256 = -10. Loading does not check
    // that the number belongs to a key.
    QCOMPARE(int(read), -10); // one signed byte

    // The meta-object can make one with no address and no parent.
    std::unique_ptr<QObject> made(NetworkedMRFHostDevice::staticMetaObject.newInstance());
    auto *device = qobject_cast<NetworkedMRFHostDevice *>(made.get());
    QVERIFY(device);
    QVERIFY(!device->parent());
    QVERIFY(!device->isAttached());
}

void TestNetworkedMRFHostDevice::makeUrl_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("url");
    QTest::newRow("address and port") << "192.0.2.1:9000" << "ws://192.0.2.1:9000";
    // Port 23100 is filled in when the text names none, for ws and wss alike.
    QTest::newRow("address alone") << "192.0.2.1" << "ws://192.0.2.1:23100";
    QTest::newRow("host name and path") << "radio-host.lan/bridge" << "ws://radio-host.lan:23100/bridge";
    QTest::newRow("ws, no port") << "ws://192.0.2.1" << "ws://192.0.2.1:23100";
    QTest::newRow("ws with port") << "ws://radio-host.lan:8080" << "ws://radio-host.lan:8080";
    QTest::newRow("wss kept") << "wss://radio-host.lan:8443/bridge" << "wss://radio-host.lan:8443/bridge";
    QTest::newRow("wss, no port") << "wss://radio-host.lan" << "wss://radio-host.lan:23100";
    QTest::newRow("IPv6") << "[2001:db8::1]:9000" << "ws://[2001:db8::1]:9000";
    // The prefix test minds the case: an upper-case scheme gets "ws://" in front of it all.
    QTest::newRow("upper-case scheme") << "WS://192.0.2.1" << "ws://ws:23100//192.0.2.1";
}

void TestNetworkedMRFHostDevice::makeUrl()
{
    QFETCH(QString, text);
    QFETCH(QString, url);
    QCOMPARE(NetworkedMRFHostDevice::makeUrl(text).toString(), url);
    // Building a device opens no connection, so the hosts in the table are never contacted. The
    // name shows the completed URL, not the text as typed.
    NetworkedMRFHostDevice device(text);
    QCOMPARE(device.name(), QStringLiteral("Networked device (%1)").arg(url));
}

void TestNetworkedMRFHostDevice::nothingBeforeReinit()
{
    RadioHost host;
    QVERIFY(host.start());
    host.setAnswers(QStringLiteral("0102"));
    NetworkedMRFHostDevice device(host.address(), quickChecks());
    NetworkLog log(&device);
    // Setting a configuration must not open the link by itself; that is left to reinit().
    device.setConfig(MRFRadioConfig());
    // Long enough for many status checks, had anything started them.
    QTest::qWait(10 * quickChecks().firstCheckMs);
    QCOMPARE(host.count(QStringLiteral("connected")), 0);
    QVERIFY(!device.isAttached());
    QVERIFY(!device.queryIsOpen());

    device.reinit();
    QVERIFY(host.waitFor([&] { return !host.messages().isEmpty(); }));
    // The first thing the device sends after connecting is the bare IsOpen tag, 8, without a
    // payload.
    QCOMPARE(host.messages().first(), hex("08"));
    QTRY_VERIFY_WITH_TIMEOUT(device.isAttached(), kWait);
    QCOMPARE(log.count(QStringLiteral("attached")), 1);
    QCOMPARE(log.count(QStringLiteral("detached")) + log.count(QStringLiteral("error")), 0);
    QVERIFY(device.queryIsOpen());
}

void TestNetworkedMRFHostDevice::openAnswers_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("open");
    // The rows describe the rule for an open radio: the first byte is not zero and the second is
    // 2. Further bytes are ignored, and an answer shorter than two bytes counts as not open.
    QTest::newRow("01 02") << "0102" << true;
    QTest::newRow("FF 02 with more") << "ff020304" << true;
    QTest::newRow("00 02") << "0002" << false;
    QTest::newRow("01 01") << "0101" << false;
    QTest::newRow("01 alone") << "01" << false;
    QTest::newRow("empty") << "" << false;
}

void TestNetworkedMRFHostDevice::openAnswers()
{
    QFETCH(QString, answer);
    QFETCH(bool, open);
    RadioHost host;
    QVERIFY(host.start());
    host.setAnswers(answer);
    NetworkedMRFHostDevice device(host.address());
    NetworkLog log(&device);
    device.reinit();
    const QString kind = open ? QStringLiteral("attached") : QStringLiteral("detached");
    // A negative answer is signalled as detached even though the device was never attached.
    QTRY_VERIFY_WITH_TIMEOUT(log.count(kind) >= 1, kWait);
    QCOMPARE(device.isAttached(), open);
    QCOMPARE(device.queryIsOpen(), open);

    // Every answer is announced, also when nothing changed.
    host.send(hex("08") + QByteArray::fromHex(answer.toLatin1()));
    host.send(hex("08") + QByteArray::fromHex(answer.toLatin1()));
    // Two of the four messages come from the sends above, the others answer the device's own
    // questions. The count may go higher, as the device can ask again. Comparing both counts shows
    // one signal for each answer.
    QTRY_VERIFY_WITH_TIMEOUT(log.messages(NetworkedMRFHostDevice::IsOpen) >= 4
                                 && log.count(kind) == log.messages(NetworkedMRFHostDevice::IsOpen),
                             kWait);
    QCOMPARE(log.count(open ? QStringLiteral("detached") : QStringLiteral("attached")), 0);
    QCOMPARE(device.isAttached(), open);
}

void TestNetworkedMRFHostDevice::configurationWritten()
{
    RadioHost host;
    QVERIFY(host.start());
    host.setAnswers(QStringLiteral("0102"));
    NetworkedMRFHostDevice device(host.address());
    MRFRadioConfig before;
    before.channel = 12;
    // Channel 12 differs from the 20 written later, so the two configurations could be told apart
    // at the host.
    device.setConfig(before); // not connected: nothing goes out
    device.reinit();
    QTRY_VERIFY_WITH_TIMEOUT(device.isAttached(), kWait);

    MRFRadioConfig config;
    config.mac = hex("0102030405060708");
    config.pan = 0xABCD;
    config.address = 0x1234;
    config.channel = 20;
    config.promiscuous = true;
    config.dutyCycle = RadioDutyCycle::Duty33;
    device.setConfig(config);
    QVERIFY(host.waitFor([&] { return !host.messagesTagged(0x04).isEmpty(); }));
    QCOMPARE(host.messages().first(), hex("08"));
    const QList<QByteArray> written = host.messagesTagged(0x04);
    // Exactly one write shows that the earlier configuration was dropped and not held back until
    // the connection was up.
    QCOMPARE(written.size(), 1);

    // The host's own rendering of Qt's indented JSON of the configuration's map.
    const QJsonObject expected{{"mac", "0102030405060708"}, {"pan", 0xABCD},       {"address", 0x1234},
                               {"channel", 20},                {"promiscuous", true}, {"dutyCycle", "duty33"}};
    // Four spaces of indentation, sorted keys and a final newline reproduce the indented layout of
    // QJsonDocument, so the payload can be compared byte for byte.
    const QJsonValue rendered = TestSupport::runPythonCheck(QStringLiteral(R"(
import json, sys
config = json.load(sys.stdin)['v']
print(json.dumps({'v': json.dumps(config, indent=4, sort_keys=True) + '\n'}))
)"),
                                                            expected);
    QVERIFY2(rendered.isString(), "python3 did not answer");
    QCOMPARE(written.first(), hex("04") + rendered.toString().toUtf8());
}

void TestNetworkedMRFHostDevice::confirmedPacket()
{
    AttachedDevice attached;
    // The host confirms each packet 0.3 seconds after receiving it.
    QVERIFY(attached.start(0.3));
    NetworkedMRFHostDevice &device = *attached.device;
    NetworkLog &log = *attached.log;
    RadioHost &host = attached.host;
    device.setConfirmationTimeout(30000);

    const PacketData packet(QUuid::createUuid(), hex("0B0D018807341200303412CDAB4142"));
    QElapsedTimer timer;
    timer.start();
    // The call blocks until the confirmation or the time-out. It returns false here although the
    // packet is confirmed, so the "sent" signal is what tells success, not the return value.
    QVERIFY(!device.enqueuePacket(packet, MRFRadioConfig()));
    const qint64 waited = timer.elapsed();
    // The lower limit leaves 50 ms of slack below the 300 ms delay. The upper one lies below the
    // 30-second time-out, which proves that the confirmation ended the wait.
    QVERIFY2(waited >= 250 && waited < 20000, qPrintable(QString::number(waited)));
    QCOMPARE(log.count(QStringLiteral("sent")), 1);
    QCOMPARE(log.of(QStringLiteral("sent")).first().packet.id, packet.id);
    QVERIFY(host.waitFor([&] { return !host.messagesTagged(0x09).isEmpty(); }));
    // The packet goes out once, as the Command tag 9 followed by its data unchanged.
    QCOMPARE(host.messagesTagged(0x09), QList<QByteArray>{hex("09") + packet.data});
}

void TestNetworkedMRFHostDevice::unconfirmedPacket()
{
    AttachedDevice attached;
    QVERIFY(attached.start());
    NetworkedMRFHostDevice &device = *attached.device;
    NetworkLog &log = *attached.log;
    RadioHost &host = attached.host;
    device.setConfirmationTimeout(250);

    QElapsedTimer timer;
    timer.start();
    // No confirmation ever comes, so the wait runs its full 250 ms. The check below allows it to
    // end up to 25 ms early.
    QVERIFY(!device.send(PacketData(QUuid::createUuid(), hex("0102"))));
    const qint64 waited = timer.elapsed();
    QVERIFY2(waited >= 225 && waited < 15000, qPrintable(QString::number(waited)));
    QCOMPARE(log.count(QStringLiteral("sent")), 0);
    // The missing "sent" signal does not mean that nothing was sent: the packet did reach the
    // host.
    QVERIFY(host.waitFor([&] { return host.messagesTagged(0x09).size() == 1; }));
}

void TestNetworkedMRFHostDevice::storedConfirmation()
{
    AttachedDevice attached;
    QVERIFY(attached.start());
    NetworkedMRFHostDevice &device = *attached.device;
    NetworkLog &log = *attached.log;
    RadioHost &host = attached.host;

    // A confirmation nobody waited for is kept for the next packet.
    host.send(hex("0A"));
    // The confirmation has to be received before the packet is sent. Otherwise it could arrive
    // during the wait, and the test would pass without anything having been stored.
    QTRY_COMPARE_WITH_TIMEOUT(log.messages(NetworkedMRFHostDevice::SendSuccessfull), 1, kWait);
    const PacketData packet(QUuid::createUuid(), hex("0A0B"));
    QElapsedTimer timer;
    timer.start();
    QVERIFY(!device.enqueuePacket(packet, MRFRadioConfig()));
    QVERIFY2(timer.elapsed() < 20000, "the stored confirmation ends the wait at once");
    // This host confirms nothing by itself, so the signal can come just from the stored
    // confirmation.
    QCOMPARE(log.count(QStringLiteral("sent")), 1);
    // Taken once: the next packet waits its time-out.
    device.setConfirmationTimeout(250);
    QVERIFY(!device.enqueuePacket(packet, MRFRadioConfig()));
    QCOMPARE(log.count(QStringLiteral("sent")), 1);
}

void TestNetworkedMRFHostDevice::oversizedMessageClosesTheLink()
{
    AttachedDevice attached;
    QVERIFY(attached.start());
    NetworkedMRFHostDevice &device = *attached.device;
    NetworkLog &log = *attached.log;
    RadioHost &host = attached.host;
    const int limit = 64 * 1024;

    // A message of the largest allowed size, tag included, arrives whole.
    host.send(hex("0A") + QByteArray(limit - 1, 'a'));
    QTRY_COMPARE_WITH_TIMEOUT(log.messages(NetworkedMRFHostDevice::SendSuccessfull), 1, kWait);
    QCOMPARE(log.of(QStringLiteral("message")).last().packet.data.size(), limit - 1);
    QCOMPARE(log.count(QStringLiteral("detached")), 0);

    // One byte more is refused unread: the link closes and the device connects again.
    host.send(hex("0A") + QByteArray(limit, 'b'));
    QVERIFY(host.waitFor([&] { return host.count(QStringLiteral("disconnected")) == 1; }));
    QTRY_VERIFY_WITH_TIMEOUT(log.count(QStringLiteral("detached")) >= 1, kWait);
    // The events add up over the host's life, so a count of 2 means the first connection and one
    // reconnection.
    QVERIFY(host.waitFor([&] { return host.count(QStringLiteral("connected")) == 2; }));
    QTRY_VERIFY_WITH_TIMEOUT(device.isAttached(), kWait);
    // Still the one message from before: no part of the oversized one was passed on.
    QCOMPARE(log.messages(NetworkedMRFHostDevice::SendSuccessfull), 1);
}

void TestNetworkedMRFHostDevice::refusesWhileNotAttached()
{
    RadioHost host;
    QVERIFY(host.start());
    // The radio answers as not open, but the host would confirm a packet at once. A packet that
    // slipped through would therefore show up as "sent".
    host.setAnswers(QStringLiteral("0002"), 0.0);
    NetworkedMRFHostDevice device(host.address());
    NetworkLog log(&device);
    const PacketData packet(QUuid::createUuid(), hex("5151"));
    QElapsedTimer timer;
    timer.start();
    QVERIFY(!device.enqueuePacket(packet, MRFRadioConfig())); // not even connected

    device.reinit();
    QTRY_VERIFY_WITH_TIMEOUT(log.count(QStringLiteral("detached")) >= 1, kWait);
    QVERIFY(!device.enqueuePacket(packet, MRFRadioConfig())); // connected, radio not open
    QVERIFY2(timer.elapsed() < 10000, "a detached device refuses without waiting");

    host.setAnswers(QStringLiteral("0102"), 0.0);
    // Changes the state without waiting for the device to ask, since unasked answers count too.
    host.send(hex("080102"));
    QTRY_VERIFY_WITH_TIMEOUT(device.isAttached(), kWait);
    // Refused even though the device is attached now: this call sends nothing over the network.
    QVERIFY(!device.tryEnqueuePacket(packet, MRFRadioConfig()));

    // A configuration posted afterwards arrives with nothing before it.
    device.setConfig(MRFRadioConfig());
    QVERIFY(host.waitFor([&] { return !host.messagesTagged(0x04).isEmpty(); }));
    // Messages of one connection arrive in order. Once the configuration is there, a packet sent
    // earlier would have to be in the list as well.
    QVERIFY(host.messagesTagged(0x09).isEmpty());
    QCOMPARE(log.count(QStringLiteral("sent")), 0);
}

void TestNetworkedMRFHostDevice::reconnectionSchedule()
{
    const quint16 port = vacatedPort();
    QVERIFY(port != 0);
    NetworkedMRFHostDevice device(QStringLiteral("127.0.0.1:%1").arg(port));
    std::atomic<int> errors{0};
    // The handler runs directly in the emitting thread, because the test thread does not run its
    // event loop here and a queued call would never arrive. That is why the counter is atomic.
    connect(&device, &AbstractHostDevice::deviceError, this, [&errors] { ++errors; }, Qt::DirectConnection);
    LogCapture capture;

    // Each check is one reconnection attempt; the timer's interval after it sets when the
    // next comes. Driven by hand, with the event loop idle so that the timer stays out.
    QList<int> intervals;
    for (int check = 1; check <= 13; ++check) {
        device.onStatusCheck();
        intervals.append(device.statusCheckInterval());
        QElapsedTimer timer;
        timer.start();
        // Sleeps instead of using a Qt wait: running the event loop would let the status timer
        // fire and add attempts of its own.
        while (errors < check && timer.elapsed() < kWait)
            QThread::msleep(5);
        // Exactly one error per check means that a check makes one attempt and that none overlap.
        QCOMPARE(int(errors), check);
    }
    // The first attempt comes one interval (500 ms) after the error that started the timer.
    QList<int> attempts{500};
    // The interval after the last check is left out, as no further attempt follows it. The steps
    // are three of 500 ms, seven of 1000 ms and two of 10000 ms: 500 + 1500 = 2000, then 9000,
    // then 29000.
    for (int i = 0; i + 1 < intervals.size(); ++i)
        attempts.append(attempts.last() + intervals.at(i));
    QCOMPARE(attempts, (QList<int>{500, 1000, 1500, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000, 19000, 29000}));
    QVERIFY(capture.contains(QtWarningMsg, QStringLiteral("Network host device error: ConnectionRefusedError")));
}

void TestNetworkedMRFHostDevice::reconnectsByItself()
{
    const quint16 port = vacatedPort();
    QVERIFY(port != 0);
    NetworkedMRFHostDevice device(QStringLiteral("127.0.0.1:%1").arg(port), quickChecks());
    NetworkLog log(&device);
    device.reinit();
    // The error starts the status timer, which keeps trying.
    QTRY_VERIFY_WITH_TIMEOUT(log.count(QStringLiteral("error")) >= 3, kWait);
    // Failed attempts do not stop the timer; just a successful connection does, as checked further
    // down.
    QVERIFY(device.statusCheckActive());

    RadioHost host;
    // Uses the port the device has been trying all along, so a new process is spawned instead of
    // taking the spare. The device's attempts keep failing until it listens.
    QVERIFY(host.start(port));
    host.setAnswers(QStringLiteral("0102"));
    QTRY_VERIFY_WITH_TIMEOUT(device.isAttached(), 30000);
    // Usable again after failures: the count starts afresh and the checks stop.
    QTRY_VERIFY_WITH_TIMEOUT(!device.statusCheckActive(), kWait);
    // Back at the first interval of 50 ms, so a later loss of the link starts with quick attempts
    // again.
    QCOMPARE(device.statusCheckInterval(), quickChecks().firstCheckMs);
    QVERIFY(device.isAttached());
}

void TestNetworkedMRFHostDevice::destructionWaitsForTheSocketThread()
{
    AttachedDevice attached;
    QVERIFY(attached.start());
    std::unique_ptr<NetworkedMRFHostDevice> &device = attached.device;
    RadioHost &host = attached.host;
    const int stopWarningDelay = 100;
    // Shortens the time before the destructor warns to 100 ms, so the test need not sit out the
    // normal delay.
    device->setStopWarningDelay(stopWarningDelay);

    // A receiver in the socket thread that keeps it busy past the destructor's first wait,
    // until the destructor has warned.
    const QString warning = QStringLiteral("Networked host device: the socket thread did not stop in time, still waiting");
    LogCapture capture;
    std::atomic<bool> busy{false};
    std::atomic<bool> done{false};
    connect(
        device.get(), &NetworkedMRFHostDevice::messageReceived, this,
        [&](NetworkedMRFHostDevice::CommandHeader tag) {
            if (tag == NetworkedMRFHostDevice::Raw) {
                busy = true;
                // Ends the loop even if the warning never appears, so a failure shows as a failed
                // check and not as a hang.
                const QDeadlineTimer deadline(kWait);
                while (!capture.contains(QtWarningMsg, warning) && !deadline.hasExpired())
                    QThread::msleep(5);
                done = true;
            }
        },
        Qt::DirectConnection);
    // Tag 3 is Raw, the one the receiver above reacts to; it needs no payload.
    host.send(hex("03"));
    // The receiver must already be holding the socket thread. If the device were destroyed
    // earlier, its thread could stop at once and no warning would come.
    QTRY_VERIFY_WITH_TIMEOUT(busy, kWait);
    QElapsedTimer timer;
    timer.start();
    // Blocks until the socket thread has ended. The receiver uses local variables by reference, so
    // the thread must not outlive this call.
    device.reset();
    QVERIFY(timer.elapsed() >= stopWarningDelay);
    // The flag is set after the receiver's loop has ended, so seeing it here shows that
    // destruction did not return while the thread was still busy.
    QVERIFY(done); // it waited on after the warning
    QVERIFY(capture.contains(QtWarningMsg, warning));
    // The socket was closed on the way out.
    QVERIFY(host.waitFor([&] { return host.count(QStringLiteral("disconnected")) == 1; }));
}

QTEST_GUILESS_MAIN(TestNetworkedMRFHostDevice)
#include "tst_networkedmrfhostdevice.moc"

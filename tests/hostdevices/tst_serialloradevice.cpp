#include "hostdevices/LoRaModemLine.h"
#include "hostdevices/RadioMetaTypes.h"
#include "hostdevices/SerialLoRaHostDevice.h"

#include "DeviceSignalLog.h"
#include "LogCapture.h"
#include "PtyPair.h"
#include "PythonCheck.h"
#include "PythonPeer.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QSerialPort>
#include <QtTest>

#include <memory>
#include <optional>

using TestSupport::PtyPair;
using TestSupport::PythonPeer;

namespace {

constexpr int Patience = 15000;

// Debug lines that contain `text`.
int countLines(const LogCapture &log, const QString &text)
{
    return int(log.messages(QtDebugMsg).filter(text).size());
}

// 250 kHz, SF12: a 64-byte frame is about 1.4 s on the air, so a blocking sender
// waits up to about 7 s and the listen window after a cycle is about 1.4 s.
LoRaRadioConfig sendingConfig()
{
    LoRaRadioConfig config;
    config.frequency = 868100000;
    config.power = 14;
    config.bandwidth = 8;
    config.spreadingFactor = 12;
    config.codingRate = 1;
    config.preambleLength = 8;
    return config;
}

// Short pauses between searches and between transmit attempts; the wait for "READY" stays
// the product's, so that a slow machine never misses one.
SerialLoRaTimings quickTimings()
{
    SerialLoRaTimings timings;
    timings.searchIntervalMs = 100;
    timings.retryPauseMs = 10;
    return timings;
}

// For the tests that hear nothing between transmissions: the listen after a cycle, 1.4 s with
// the sending configuration, no longer holds up the next packet. A blocking sender still
// waits as long as the radio makes it.
SerialLoRaTimings shortListens()
{
    SerialLoRaTimings timings = quickTimings();
    timings.listenPercent = 5;
    return timings;
}

QString hex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex());
}

// Switches the traffic trace on for devices made during its lifetime.
class ScopedDebug
{
public:
    ScopedDebug() { qputenv("DRAVIN_LORA_DEBUG", "1"); }
    ~ScopedDebug() { qunsetenv("DRAVIN_LORA_DEBUG"); }
};

// A python modem on the far end of a pty pair.
struct Modem
{
    PtyPair pty;
    std::unique_ptr<PythonPeer> peer;

    bool start()
    {
        if (!pty.isReady())
            return false;
        peer = std::make_unique<PythonPeer>(QStringLiteral("tests/hostdevices/lora_modem.py"),
                                            QStringList{pty.peerPath()});
        return peer->isRunning();
    }
    QList<QJsonObject> commands() const { return peer->reportsWith(QStringLiteral("cmd")); }
    QStringList kinds() const
    {
        QStringList found;
        for (const QJsonObject &command : commands())
            found.append(command.value(QStringLiteral("cmd")).toString());
        return found;
    }
    QList<QJsonObject> setRfs() const
    {
        QList<QJsonObject> found;
        for (const QJsonObject &command : commands()) {
            if (command.value(QStringLiteral("cmd")) == QLatin1String("SETRF"))
                found.append(command);
        }
        return found;
    }
    QStringList transmitted() const
    {
        QStringList found;
        for (const QJsonObject &command : commands()) {
            if (command.value(QStringLiteral("cmd")) == QLatin1String("TX"))
                found.append(command.value(QStringLiteral("hex")).toString());
        }
        return found;
    }
    bool sawSetRfWithFrequency(quint64 frequency) const
    {
        for (const QJsonObject &setRf : setRfs()) {
            if (setRf.value(QStringLiteral("fields")).toObject().value(QStringLiteral("FREQ")).toString()
                == QString::number(frequency))
                return true;
        }
        return false;
    }
};

// Gives the device the configuration and waits until the modem has it and the
// device is attached with it, the recorder included: the attachment's signal comes queued
// after the device says it is attached, and counts taken before it arrives would be one short.
bool attachWith(SerialLoRaHostDevice &device, const DeviceSignalLog &recorder, const Modem &modem,
                const LoRaRadioConfig &config)
{
    device.setConfig(config);
    return QTest::qWaitFor(
        [&] {
            const QStringList heard = recorder.names();
            return modem.sawSetRfWithFrequency(config.frequency) && device.isAttached() && !heard.isEmpty()
                   && heard.last() == QLatin1String("attached");
        },
        Patience);
}

QString listenWindowInPython()
{
    // Time on air after Semtech's SX127x formula (explicit header, CRC on), written
    // out afresh, and the duty cycle's off-time; for a list of cases at once.
    return QStringLiteral(
        "import json, math, sys\n"
        "def toa(bw, sf, cr, prl, pl):\n"
        "    hz = {6: 62500, 7: 125000, 8: 250000, 9: 500000}.get(bw, 0)\n"
        "    if hz == 0 or sf == 0:\n"
        "        return 0\n"
        "    ts = 1000.0 / (hz / 2 ** sf)\n"
        "    de = 1 if ts > 16 else 0\n"
        "    x = (8 * pl - 4 * sf + 28 + 16) / (4 * (sf - 2 * de))\n"
        "    c = math.ceil(x) * (cr + 4)\n"
        "    n = 8 + c if c > 0 else 8\n"
        "    return math.ceil(ts * n + (prl + 4.25) * ts)\n"
        "def window(v):\n"
        "    t = toa(v['bw'], v['sf'], v['cr'], v['prl'], v['reply']) + 5\n"
        "    share = {'duty50': 0.5, 'duty33': 1 / 3, 'duty25': 0.25, 'duty10': 0.1, 'duty1': 0.01}\n"
        "    if v['duty'] == 'duty100':\n"
        "        return 0 if v['sentWithoutReply'] else t\n"
        "    return t * round(1 / share[v['duty']] - 1)\n"
        "print(json.dumps({'v': [window(v) for v in json.load(sys.stdin)['v']]}))\n");
}

} // namespace

class TestSerialLoRaDevice : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void listenWindow_data();
    void listenWindow();
    void constructedByTypeName();
    void modemLineSteps();

    void attachesWithTheDefaultConfiguration();
    void sendsQueuedPackets();
    void failedTransmissionReconnects();
    void reception_data();
    void reception();
    void repliesAndTimeOuts();
    void queueHoldsSixteenAndDestructionIsPrompt();
    void rewritesTheConfigurationAfter1025Packets();
    void newConfigurationOrPortReconnects();
    void silentModemIsDroppedAndFoundAgain();
};

void TestSerialLoRaDevice::initTestCase()
{
    Radio::registerMetaTypes();
}

void TestSerialLoRaDevice::listenWindow_data()
{
    struct Case
    {
        QByteArray name;
        uint bandwidth, spreadingFactor, codingRate, preamble, replyLength;
        QString duty;
        bool sentWithoutReply;
    };
    QList<Case> cases;
    const QStringList duties{"duty50", "duty100", "duty33", "duty25", "duty10", "duty1"};
    for (const QString &duty : duties) {
        const QByteArray name = duty.toLatin1();
        cases.append({"bw7 sf12 cr1 64 " + name, 7, 12, 1, 8, 64, duty, false});
        cases.append({"bw9 sf7 cr2 20 " + name, 9, 7, 2, 12, 20, duty, false});
        cases.append({"bw6 sf11 cr4 255 " + name + " sent without reply", 6, 11, 4, 8, 255, duty, true});
    }
    cases.append({"bw8 sf9 cr3 0 bytes", 8, 9, 3, 6, 0, "duty10", false});
    cases.append({"bw7 sf6 cr1 16 bytes", 7, 6, 1, 8, 16, "duty25", true});
    cases.append({"bw8 sf10 cr2 100 bytes", 8, 10, 2, 30, 100, "duty33", false});
    cases.append({"default configuration", 0, 0, 0, 8, 64, "duty50", false});
    cases.append({"default configuration duty1", 0, 0, 0, 8, 64, "duty1", false});

    // One python run computes every case's window.
    QJsonArray inputs;
    for (const Case &c : std::as_const(cases)) {
        inputs.append(QJsonObject{{"bw", int(c.bandwidth)}, {"sf", int(c.spreadingFactor)}, {"cr", int(c.codingRate)},
                                  {"prl", int(c.preamble)}, {"reply", int(c.replyLength)}, {"duty", c.duty},
                                  {"sentWithoutReply", c.sentWithoutReply}});
    }
    const QJsonArray windows = TestSupport::runPythonCheck(listenWindowInPython(), inputs).toArray();

    QTest::addColumn<uint>("bandwidth");
    QTest::addColumn<uint>("spreadingFactor");
    QTest::addColumn<uint>("codingRate");
    QTest::addColumn<uint>("preamble");
    QTest::addColumn<uint>("replyLength");
    QTest::addColumn<QString>("duty");
    QTest::addColumn<bool>("sentWithoutReply");
    QTest::addColumn<QJsonValue>("expected"); // undefined when python failed
    for (qsizetype i = 0; i < cases.size(); ++i) {
        const Case &c = cases.at(i);
        QTest::newRow(c.name.constData()) << c.bandwidth << c.spreadingFactor << c.codingRate << c.preamble
                                          << c.replyLength << c.duty << c.sentWithoutReply << windows.at(i);
    }
}

void TestSerialLoRaDevice::listenWindow()
{
    QFETCH(uint, bandwidth);
    QFETCH(uint, spreadingFactor);
    QFETCH(uint, codingRate);
    QFETCH(uint, preamble);
    QFETCH(uint, replyLength);
    QFETCH(QString, duty);
    QFETCH(bool, sentWithoutReply);
    QFETCH(QJsonValue, expected);
    LoRaRadioConfig config;
    config.bandwidth = bandwidth;
    config.spreadingFactor = spreadingFactor;
    config.codingRate = codingRate;
    config.preambleLength = preamble;
    config.maximumReplyLength = replyLength;
    config.dutyCycle = RadioDutyCycle::fromName(duty);
    QVERIFY(expected.isDouble());
    QCOMPARE(SerialLoRaHostDevice::listenWindowMs(config, sentWithoutReply), qint64(expected.toDouble()));
    if (bandwidth == 7 && spreadingFactor == 12 && duty == QLatin1String("duty1"))
        QCOMPARE(SerialLoRaHostDevice::listenWindowMs(config, false), qint64(277101));
}

void TestSerialLoRaDevice::constructedByTypeName()
{
    const QMetaType type = QMetaType::fromName("SerialLoRaHostDevice");
    QVERIFY(type.isValid());
    void *created = type.create();
    QVERIFY(created);
    auto *device = static_cast<SerialLoRaHostDevice *>(created);
    QCOMPARE(device->name(), QStringLiteral("Serial LoRa ()"));
    QVERIFY(!device->isAttached());
    QVERIFY(!device->tryEnqueuePacket(PacketData(QUuid::createUuid(), "x"), LoRaRadioConfig()));
    type.destroy(created);
}

void TestSerialLoRaDevice::modemLineSteps()
{
    QSerialPort closed;
    QVERIFY(!LoRaModemLine::writeToPort(closed, "GETRF"));

    Modem modem;
    QVERIFY(modem.start());
    QSerialPort port;
    port.setPortName(modem.pty.devicePath());
    QVERIFY(port.open(QIODevice::ReadWrite));
    QVERIFY(LoRaModemLine::writeToPort(port, QByteArray()));
    QVERIFY(LoRaModemLine::probeModem(port));
    QTRY_COMPARE_WITH_TIMEOUT(modem.kinds(), QStringList{"GETRF"}, Patience);

    const std::optional<QByteArray> ready = LoRaModemLine::exchange(port, "TX[cd]", 5000);
    QVERIFY(ready);
    QCOMPARE(*ready, QByteArray("READY"));

    // The longest pause inside the answer to "GETRF", and not the silence after it (some 900 ms
    // of the window). A reader that a busy machine holds up hears less of a pause, or more.
    modem.peer->send({{"getrfPieces", QJsonArray{"GETRF FREQ=1;", "PWR=2;", "BW=7;SF=9;CR=1;PRL=8;\r\n"}},
                      {"pieceGap", 0.3}});
    const int gap = LoRaModemLine::measureReplyGap(port, 1500);
    QVERIFY2(gap >= 150 && gap < 800, qPrintable(QString::number(gap)));

    // A request without time to answer is written, and nothing is read.
    QVERIFY(!LoRaModemLine::exchange(port, "TX[ab]", 0));
    QTRY_COMPARE_WITH_TIMEOUT(modem.transmitted(), (QStringList{hex("cd"), hex("ab")}), Patience);

    modem.peer->send({{"silent", true}});
    QTest::qWait(100); // the answer to "TX[ab]" lands and is cleared by the probe
    QVERIFY(!LoRaModemLine::probeModem(port));
    QTRY_COMPARE_WITH_TIMEOUT(modem.kinds().count(QStringLiteral("GETRF")), 3, Patience);
}

void TestSerialLoRaDevice::attachesWithTheDefaultConfiguration()
{
    Modem modem;
    QVERIFY(modem.start());
    SerialLoRaHostDevice device(modem.pty.devicePath());
    DeviceSignalLog recorder(&device);
    QTRY_COMPARE_WITH_TIMEOUT(recorder.count(QStringLiteral("attached")), 1, Patience);
    QCOMPARE(device.name(), QStringLiteral("Serial LoRa (%1)").arg(modem.pty.devicePath()));
    QCOMPARE(device.currentPortName(), modem.pty.devicePath());

    QTRY_COMPARE_WITH_TIMEOUT(modem.kinds(), (QStringList{"GETRF", "SETRF"}), Patience);
    const QJsonObject setRf = modem.setRfs().first();
    QVERIFY(setRf.value(QStringLiteral("crlf")).toBool());
    QVERIFY(setRf.value(QStringLiteral("endsWithSemicolon")).toBool());
    QCOMPARE(setRf.value(QStringLiteral("order")).toArray(),
             (QJsonArray{"FREQ", "PWR", "BW", "SF", "CR", "PRL", "MODE", "ADDR"}));
    const QJsonObject fields = setRf.value(QStringLiteral("fields")).toObject();
    QCOMPARE(fields, (QJsonObject{{"FREQ", "0"}, {"PWR", "0"}, {"BW", "0"}, {"SF", "0"}, {"CR", "0"},
                                  {"PRL", "8"}, {"MODE", "N"}, {"ADDR", "EMPTY"}}));
    QCOMPARE(recorder.count(QStringLiteral("detached")), 0);
}

void TestSerialLoRaDevice::sendsQueuedPackets()
{
    Modem modem;
    QVERIFY(modem.start());
    SerialLoRaHostDevice device(modem.pty.devicePath(), shortListens());
    DeviceSignalLog recorder(&device);
    QVERIFY(attachWith(device, recorder, modem, sendingConfig()));
    const QJsonObject fields = modem.setRfs().last().value(QStringLiteral("fields")).toObject();
    QCOMPARE(fields.value(QStringLiteral("BW")).toString(), QStringLiteral("8"));
    QCOMPARE(fields.value(QStringLiteral("SF")).toString(), QStringLiteral("12"));
    const int setRfsBefore = modem.setRfs().size();
    const int detachedBefore = recorder.count(QStringLiteral("detached"));

    // Raw bytes go out unchanged, brackets and zeros included.
    const PacketData first(QUuid::createUuid(), QByteArray::fromHex("00305d5b00ff41"), false);
    QVERIFY(device.enqueuePacket(first, device.config()));
    QTRY_COMPARE_WITH_TIMEOUT(modem.transmitted(), QStringList{hex(first.data)}, Patience);
    QTRY_COMPARE_WITH_TIMEOUT(recorder.count(QStringLiteral("sent")), 1, Patience);
    QCOMPARE(recorder.of(QStringLiteral("sent")).first().packet.id, first.id);
    QCOMPARE(recorder.of(QStringLiteral("sent")).first().packet.data, first.data);

    // Empty data: nothing reaches the modem, and the packet counts as sent.
    const PacketData empty(QUuid::createUuid(), QByteArray());
    QVERIFY(device.send(empty));
    QTRY_COMPARE_WITH_TIMEOUT(recorder.count(QStringLiteral("sent")), 2, Patience);
    QCOMPARE(recorder.of(QStringLiteral("sent")).last().packet.id, empty.id);

    // Another configuration goes to the modem before its packet; the same one again does not.
    LoRaRadioConfig other = sendingConfig();
    other.frequency = 869525000;
    other.power = 20;
    const PacketData third(QUuid::createUuid(), QByteArray("third"), false);
    const PacketData fourth(QUuid::createUuid(), QByteArray("fourth"), false);
    QVERIFY(device.enqueuePacket(third, other));
    QVERIFY(device.enqueuePacket(fourth, other));
    QTRY_COMPARE_WITH_TIMEOUT(recorder.count(QStringLiteral("sent")), 4, Patience);
    // The modem's record comes on its own: the last transmission's report ends it.
    QTRY_COMPARE_WITH_TIMEOUT(modem.transmitted().mid(1), (QStringList{hex("third"), hex("fourth")}), Patience);
    QCOMPARE(modem.kinds().mid(modem.kinds().size() - 4), (QStringList{"TX", "SETRF", "TX", "TX"}));
    QCOMPARE(modem.setRfs().size(), setRfsBefore + 1);
    QVERIFY(modem.sawSetRfWithFrequency(869525000));
    QCOMPARE(recorder.count(QStringLiteral("timedOut")), 0);
    QCOMPARE(recorder.count(QStringLiteral("detached")), detachedBefore);
}

void TestSerialLoRaDevice::failedTransmissionReconnects()
{
    LogCapture log;
    ScopedDebug debug;
    Modem modem;
    QVERIFY(modem.start());
    SerialLoRaHostDevice device(modem.pty.devicePath(), shortListens());
    DeviceSignalLog recorder(&device);
    QVERIFY(attachWith(device, recorder, modem, sendingConfig()));
    const int attachedBefore = recorder.count(QStringLiteral("attached"));
    const int getRfsBefore = modem.kinds().count(QStringLiteral("GETRF"));

    QJsonArray refusals;
    for (int i = 0; i < 10; ++i)
        refusals.append(QStringLiteral("ERR:BUSY"));
    modem.peer->send({{"txAnswers", refusals}});
    const PacketData packet(QUuid::createUuid(), QByteArray("lost"), false);
    QVERIFY(!device.enqueuePacket(packet, device.config()));
    QTRY_COMPARE_WITH_TIMEOUT(modem.transmitted(), QStringList(10, hex("lost")), Patience);
    // The device reads the modem's last refusal after the modem reported the attempt.
    QTRY_COMPARE_WITH_TIMEOUT(countLines(log, QStringLiteral("TX_ERR: ERR:BUSY")), 10, Patience);

    // The worker gives up the modem, searches anew and comes back.
    QTRY_VERIFY_WITH_TIMEOUT(recorder.count(QStringLiteral("detached")) >= 1, Patience);
    QTRY_VERIFY_WITH_TIMEOUT(recorder.count(QStringLiteral("attached")) > attachedBefore, Patience);
    QTRY_VERIFY_WITH_TIMEOUT(modem.kinds().count(QStringLiteral("GETRF")) > getRfsBefore, Patience);
    QCOMPARE(recorder.count(QStringLiteral("sent")), 0);
    QCOMPARE(recorder.count(QStringLiteral("timedOut")), 0);

    // The failed packet is not sent later; the next one goes out.
    QTRY_VERIFY_WITH_TIMEOUT(device.isAttached(), Patience);
    const PacketData next(QUuid::createUuid(), QByteArray("next"), false);
    QVERIFY(device.enqueuePacket(next, device.config()));
    QTRY_COMPARE_WITH_TIMEOUT(modem.transmitted().mid(10), QStringList{hex("next")}, Patience);
}

void TestSerialLoRaDevice::reception_data()
{
    QTest::addColumn<QByteArray>("heard");
    QTest::addColumn<bool>("promiscuous");
    QTest::addColumn<QByteArray>("frame"); // empty: dropped
    QTest::addColumn<int>("rssi");
    const QByteArray toUs = QByteArray::fromHex("12340030c0ffee");
    const QByteArray toOther = QByteArray::fromHex("12340031c0ffee");
    QTest::newRow("rssi") << "RX[" + toUs + "]RSSI=-87" << false << toUs << -87;
    QTest::newRow("positive rssi, line end") << "RX[" + toUs + "]RSSI=12\r\n" << false << toUs << 12;
    QTest::newRow("text around rssi") << "RX[" + toUs + "] SNR=7 RSSI=-120;" << false << toUs << -120;
    QTest::newRow("no rssi") << "RX[" + toUs + "]" << false << toUs << 0;
    QTest::newRow("no closing bracket") << "RX[" + toUs << false << toUs << 0;
    QTest::newRow("bracket inside the frame") << "RX[" + toUs + "]]RSSI=-3" << false << toUs + "]" << -3;
    QTest::newRow("rssi inside the brackets") << "RX[" + toUs + "RSSI=-5]" << false << toUs + "RSSI=-5" << 0;
    QTest::newRow("rssi too large") << "RX[" + toUs + "]RSSI=99999999999" << false << toUs << 0;
    QTest::newRow("other address") << "RX[" + toOther + "]RSSI=-60" << false << QByteArray() << 0;
    QTest::newRow("other address, promiscuous") << "RX[" + toOther + "]RSSI=-60" << true << toOther << -60;
    QTest::newRow("four bytes") << "RX[" + QByteArray::fromHex("12340030") + "]RSSI=-1" << false << QByteArray() << 0;
    QTest::newRow("not a reception") << "ERROR " + toUs << false << QByteArray() << 0;
}

void TestSerialLoRaDevice::reception()
{
    QFETCH(QByteArray, heard);
    QFETCH(bool, promiscuous);
    QFETCH(QByteArray, frame);
    QFETCH(int, rssi);
    LogCapture log;
    ScopedDebug debug;
    Modem modem;
    QVERIFY(modem.start());
    SerialLoRaHostDevice device(modem.pty.devicePath());
    device.setId(QUuid::createUuid());
    DeviceSignalLog recorder(&device);
    LoRaRadioConfig config = sendingConfig();
    config.promiscuous = promiscuous;
    config.dutyCycle = RadioDutyCycle::Duty1; // long listens: no idle probe in the way
    QVERIFY(attachWith(device, recorder, modem, config));

    modem.peer->send({{"write", hex(heard)}});
    // Then a frame that is always taken, so the first one has had its turn. It goes out once
    // the device has read the first line on its own, so that the two never arrive as one;
    // the trace shows every line read as a reception, a pause covers the others.
    const QByteArray sentinel = QByteArray::fromHex("9999003001");
    if (heard.startsWith("RX["))
        QTRY_COMPARE_WITH_TIMEOUT(countLines(log, QStringLiteral(" RX<< ")), 1, Patience);
    else
        QTest::qWait(200);
    modem.peer->send({{"write", hex("RX[" + sentinel + "]RSSI=-1")}});
    QTRY_VERIFY_WITH_TIMEOUT(recorder.count(QStringLiteral("received")) > 0 && recorder.of(QStringLiteral("received")).last().packet.data == sentinel,
                             Patience);
    QCOMPARE(recorder.count(QStringLiteral("received")), frame.isEmpty() ? 1 : 2);
    if (!frame.isEmpty()) {
        const DeviceSignal received = recorder.of(QStringLiteral("received")).first();
        QCOMPARE(received.packet.data, frame);
        QCOMPARE(received.value, rssi);
        QCOMPARE(received.packet.id, device.id()); // idle: no request answered
        QVERIFY(received.packet.replyExpected);
    }
}

void TestSerialLoRaDevice::repliesAndTimeOuts()
{
    Modem modem;
    QVERIFY(modem.start());
    // The default configuration listens 5 ms a cycle, so the device takes the packets at once;
    // queued together, they go out one after the other, each followed by the sending
    // configuration's listen of about 1.4 s.
    SerialLoRaHostDevice device(modem.pty.devicePath());
    DeviceSignalLog recorder(&device);
    QTRY_VERIFY_WITH_TIMEOUT(device.isAttached(), Patience);
    const PacketData asked(QUuid::createUuid(), QByteArray("asked"));
    const PacketData unanswered(QUuid::createUuid(), QByteArray("unanswered"));
    const PacketData misaddressed(QUuid::createUuid(), QByteArray("misaddressed"));
    const PacketData last(QUuid::createUuid(), QByteArray("last"), false);
    for (const PacketData &packet : {asked, unanswered, misaddressed, last})
        QVERIFY(device.tryEnqueuePacket(packet, sendingConfig()));

    // A frame goes out once its packet is reported sent, so the device has read "READY": the
    // modem frames nothing, and "READY" and a frame that meet in the port are read as one.
    const QByteArray reply = QByteArray::fromHex("77010030a1a2");
    QTRY_COMPARE_WITH_TIMEOUT(recorder.count(QStringLiteral("sent")), 1, Patience);
    modem.peer->send({{"write", hex("RX[" + reply + "]RSSI=-91")}});
    QTRY_COMPARE_WITH_TIMEOUT(recorder.count(QStringLiteral("received")), 1, Patience);
    QCOMPARE(recorder.of(QStringLiteral("received")).first().packet.id, asked.id);
    QCOMPARE(recorder.of(QStringLiteral("received")).first().packet.data, reply);
    QCOMPARE(recorder.of(QStringLiteral("received")).first().value, -91);

    // Unanswered, and answered only by a frame for someone else: one time-out, for the first.
    QTRY_COMPARE_WITH_TIMEOUT(recorder.count(QStringLiteral("sent")), 3, Patience);
    modem.peer->send({{"write", hex("RX[" + QByteArray::fromHex("770100ffa1a2") + "]RSSI=-91")}});
    QTRY_COMPARE_WITH_TIMEOUT(recorder.count(QStringLiteral("sent")), 4, Patience);
    QCOMPARE(recorder.count(QStringLiteral("timedOut")), 1);
    QCOMPARE(recorder.of(QStringLiteral("timedOut")).first().packet.id, unanswered.id);
    QCOMPARE(recorder.count(QStringLiteral("received")), 1);
    QTRY_COMPARE_WITH_TIMEOUT(modem.transmitted(),
                              (QStringList{hex("asked"), hex("unanswered"), hex("misaddressed"), hex("last")}),
                              Patience);
}

void TestSerialLoRaDevice::queueHoldsSixteenAndDestructionIsPrompt()
{
    Modem modem;
    QVERIFY(modem.start());
    auto device = std::make_unique<SerialLoRaHostDevice>(modem.pty.devicePath());
    QTRY_VERIFY_WITH_TIMEOUT(device->isAttached(), Patience);

    // 62.5 kHz, SF12: one attempt at a 200-byte frame waits some 16 s for its answer.
    LoRaRadioConfig slow = sendingConfig();
    slow.bandwidth = 6;
    QJsonArray silence;
    for (int i = 0; i < 10; ++i)
        silence.append(QJsonValue::Null);
    modem.peer->send({{"txAnswers", silence}});
    QVERIFY(device->tryEnqueuePacket(PacketData(QUuid::createUuid(), QByteArray(200, 'L')), slow));
    QTRY_COMPARE_WITH_TIMEOUT(modem.transmitted().size(), 1, Patience);

    // The packet being sent still counts: 14 more make 15, the 16th fits, the 17th not.
    for (int i = 0; i < 14; ++i)
        QVERIFY(device->tryEnqueuePacket(PacketData(QUuid::createUuid(), "q"), slow));
    QVERIFY(device->tryEnqueuePacket(PacketData(QUuid::createUuid(), "sixteenth"), slow));
    QVERIFY(!device->tryEnqueuePacket(PacketData(QUuid::createUuid(), "seventeenth"), slow));
    QCOMPARE(modem.transmitted().size(), 1);

    QElapsedTimer elapsed;
    elapsed.start();
    device.reset();
    QVERIFY2(elapsed.elapsed() < 8000, "destruction waited for the transmission");
}

void TestSerialLoRaDevice::rewritesTheConfigurationAfter1025Packets()
{
    Modem modem;
    QVERIFY(modem.start());
    // The default configuration has no time on air: a 1 ms margin makes each cycle's listen
    // 1 ms rather than 5, so the 1025 cycles pass quickly.
    SerialLoRaTimings timings;
    timings.listenMarginMs = 1;
    SerialLoRaHostDevice device(modem.pty.devicePath(), timings);
    DeviceSignalLog recorder(&device);
    QTRY_VERIFY_WITH_TIMEOUT(device.isAttached(), Patience);
    QTRY_COMPARE_WITH_TIMEOUT(modem.setRfs().size(), 1, Patience);

    // Packets without data go through the whole cycle but put nothing on the line.
    const LoRaRadioConfig config = device.config();
    int queued = 0;
    const auto queueUpTo = [&](int total) {
        while (queued < total && device.tryEnqueuePacket(PacketData(QUuid::createUuid(), QByteArray()), config))
            ++queued;
        return recorder.count(QStringLiteral("sent")) >= total;
    };
    QVERIFY(QTest::qWaitFor([&] { return queueUpTo(1025); }, 120000));
    QCOMPARE(recorder.count(QStringLiteral("sent")), 1025);
    QCOMPARE(modem.setRfs().size(), 1);
    QVERIFY(QTest::qWaitFor([&] { return queueUpTo(1026); }, Patience));
    QTRY_COMPARE_WITH_TIMEOUT(modem.setRfs().size(), 2, Patience);
    QVERIFY(modem.transmitted().isEmpty());
    QCOMPARE(recorder.count(QStringLiteral("detached")), 0);
}

void TestSerialLoRaDevice::newConfigurationOrPortReconnects()
{
    Modem first;
    Modem second;
    QVERIFY(first.start());
    QVERIFY(second.start());
    SerialLoRaHostDevice device(first.pty.devicePath());
    DeviceSignalLog recorder(&device);
    LoRaRadioConfig listening = sendingConfig();
    listening.dutyCycle = RadioDutyCycle::Duty1; // listens about 140 s per cycle
    QVERIFY(attachWith(device, recorder, first, listening));
    const int detachedBefore = recorder.count(QStringLiteral("detached"));
    const int attachedBefore = recorder.count(QStringLiteral("attached"));

    // A new configuration cuts the listen short and is written on reconnecting.
    LoRaRadioConfig next = listening;
    next.frequency = 433175000;
    device.setConfig(next);
    QTRY_COMPARE_WITH_TIMEOUT(recorder.count(QStringLiteral("detached")), detachedBefore + 1, Patience);
    QTRY_COMPARE_WITH_TIMEOUT(recorder.count(QStringLiteral("attached")), attachedBefore + 1, Patience);
    // The device announces the modem before its configuration has reached the modem.
    QTRY_VERIFY_WITH_TIMEOUT(first.sawSetRfWithFrequency(433175000), Patience);
    QCOMPARE(first.setRfs().last().value(QStringLiteral("fields")).toObject().value(QStringLiteral("FREQ")).toString(),
             QStringLiteral("433175000"));

    // A new port: the device leaves the first modem for the second.
    device.setPortId(second.pty.devicePath());
    QTRY_COMPARE_WITH_TIMEOUT(recorder.count(QStringLiteral("attached")), attachedBefore + 2, Patience);
    QCOMPARE(recorder.count(QStringLiteral("detached")), detachedBefore + 2);
    QCOMPARE(device.currentPortName(), second.pty.devicePath());
    QCOMPARE(device.name(), QStringLiteral("Serial LoRa (%1)").arg(second.pty.devicePath()));
    QTRY_VERIFY_WITH_TIMEOUT(second.sawSetRfWithFrequency(433175000), Patience);
    QVERIFY(device.tryEnqueuePacket(PacketData(QUuid::createUuid(), QByteArray("moved"), false), next));
    // The packet waits for the listen of the present cycle; another setConfig cuts it short.
    device.setConfig(next);
    QTRY_COMPARE_WITH_TIMEOUT(second.transmitted(), QStringList{hex("moved")}, Patience);
    QVERIFY(first.transmitted().isEmpty());
}

void TestSerialLoRaDevice::silentModemIsDroppedAndFoundAgain()
{
    LogCapture log;
    ScopedDebug debug;
    Modem modem;
    QVERIFY(modem.start());
    // Whether the device was attached, and its name, as it first let the modem go: it finds the
    // modem again at once.
    std::optional<std::pair<bool, QString>> whenDetached;
    // The default configuration listens 5 ms a cycle: 101 idle cycles pass quickly.
    SerialLoRaHostDevice device(modem.pty.devicePath(), quickTimings());
    // Connected before the log, so that it is written before the log hears of the detachment.
    connect(&device, &AbstractHostDevice::deviceDetached, &device, [&] {
        if (!whenDetached)
            whenDetached.emplace(device.isAttached(), device.name());
    }, Qt::DirectConnection);
    DeviceSignalLog recorder(&device);
    QTRY_COMPARE_WITH_TIMEOUT(recorder.count(QStringLiteral("attached")), 1, Patience);

    // The idle probe goes unanswered; the search after it is answered.
    modem.peer->send({{"unansweredGetrfs", 1}});
    QTRY_COMPARE_WITH_TIMEOUT(recorder.count(QStringLiteral("detached")), 1, Patience);
    QCOMPARE(countLines(log, QStringLiteral("open port check failed")), 1);
    QVERIFY(whenDetached);
    QVERIFY(!whenDetached->first);
    QCOMPARE(whenDetached->second, QStringLiteral("Serial LoRa ()"));

    QTRY_COMPARE_WITH_TIMEOUT(recorder.count(QStringLiteral("attached")), 2, Patience);
    QVERIFY(device.isAttached());
    QTRY_COMPARE_WITH_TIMEOUT(modem.kinds().count(QStringLiteral("GETRF")), 3, Patience);
}

QTEST_GUILESS_MAIN(TestSerialLoRaDevice)
#include "tst_serialloradevice.moc"

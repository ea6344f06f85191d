/*
 * Drives USBHostDevice against a fake HID layer and checks what its worker writes, when it reads
 * and which signals reach the application. A typical test obtains an attached device from
 * attachedDongle(), queues packets or reports, waits for the signal log and then inspects the
 * fake's event list. Holding the fake's reads stalls the worker, which lets a test queue several
 * things before the worker acts. The fake also supplies the clock, so listening windows are
 * measured in its time rather than real time. The fake's state and the device timings are shared
 * by the whole process, so init() and cleanup() reset them around each test.
 */
#include "hostdevices/MRFFrame.h"
#include "hostdevices/RadioMetaTypes.h"
#include "hostdevices/USBHostDevice.h"

#include "DeviceSignalLog.h"
#include "FakeHidApi.h"
#include "LogCapture.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <memory>
#include <thread>

using FakeHidApi::Call;
using FakeHidApi::Event;

namespace {

// Upper limit in milliseconds for a wait. The waits end as soon as their condition holds, so a
// large value costs time only in a failing test.
constexpr int kWait = 15000;

// The worker tries the dongle again soon and the fake takes a configuration record at
// once; enqueuePacket keeps the program's wait, as a busy machine may take long to
// transmit, except where a test waits for it to run out.
USBHostDevice::Timings testTimings()
{
    USBHostDevice::Timings timings;
    timings.reopenDelayMs = 250;
    timings.configSettleMs = 0;
    return timings;
}

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// Fills up with zeros to the length of a full report. A 15-byte configuration record behind its
// two leading bytes thus gets 47 zeros.
QByteArray padded(QByteArray bytes, int size = 64)
{
    bytes.append(size - bytes.size(), '\0');
    return bytes;
}

// The receive image the transceiver hands over: the air frame, then LQI and RSSI.
QByteArray rxImage(const MRFFrame &frame, quint8 rssi = 0x80)
{
    return frame.toAirFrame() + char(0xFF) + char(rssi);
}

// Addresses are given in wire order, low byte first, so 0x3000 is written as 0030. The payload
// size doubles as the sequence number, which makes frames of different sizes differ in the header
// too.
MRFFrame shortFrame(const QByteArray &destPan, const QByteArray &destMac, int payloadSize = 4)
{
    MRFFrame frame(MRFFrame::Short);
    frame.seqNumber = quint8(payloadSize);
    frame.destPan = destPan;
    frame.destMac = destMac;
    frame.srcPan = destPan;
    frame.srcMac = hex("0110");
    for (int i = 0; i < payloadSize; ++i)
        frame.payload.append(char('a' + i % 26));
    return frame;
}

// Same as shortFrame but with eight-byte addresses, for the checks on the extended address.
MRFFrame longFrame(const QByteArray &destPan, const QByteArray &destMac)
{
    MRFFrame frame(MRFFrame::Long);
    frame.seqNumber = 42;
    frame.destPan = destPan;
    frame.destMac = destMac;
    frame.srcPan = destPan;
    frame.srcMac = hex("1122334455667788");
    frame.payload = "long";
    return frame;
}

// Receive images of every size class: within one report (up to 63 bytes), one byte
// over, two full reports, and the largest frame the radio carries.
QList<std::pair<QString, QByteArray>> sizedImages()
{
    QList<std::pair<QString, QByteArray>> images;
    // Sixteen bytes of each image are not payload, so size - 16 gives an image of exactly size
    // bytes: 130 carries 114 payload bytes. With 63 image bytes to a report, 63 needs one report,
    // 64 and 126 need two, 127 and 130 need three.
    for (int size : {20, 62, 63, 64, 126, 127, 130})
        images.append({QStringLiteral("image of %1 bytes").arg(size), rxImage(shortFrame(hex("0000"), hex("0030"), size - 16))});
    return images;
}

// Frames for the host filter, seen by a device with the default identity
// (short address 0x3000, PAN 0x0000, the default extended address).
struct FilterCase
{
    const char *name;
    QByteArray image;
    bool filtered; // accepted when not promiscuous
};

// The first five are addressed to the device itself or broadcast, in its own PAN or in PAN FFFF.
// Of the others, two have a foreign address and one has the right address in a foreign PAN.
QList<FilterCase> filterCases()
{
    return {
        {"own short address", rxImage(shortFrame(hex("0000"), hex("0030"))), true},
        {"own extended address", rxImage(longFrame(hex("0000"), MRFRadioConfig().mac)), true},
        {"broadcast in PAN FFFF", rxImage(shortFrame(hex("FFFF"), hex("FFFF"))), true},
        {"broadcast in own PAN", rxImage(shortFrame(hex("0000"), hex("FFFF"))), true},
        {"own address in PAN FFFF", rxImage(shortFrame(hex("FFFF"), hex("0030"))), true},
        {"another address", rxImage(shortFrame(hex("0000"), hex("AABB"))), false},
        {"own address in another PAN", rxImage(shortFrame(hex("3412"), hex("0030"))), false},
        {"another extended address", rxImage(longFrame(hex("0000"), hex("0102030405060708"))), false},
    };
}

// tshark's verdict on each image's frame check sequence (link type 195 carries the
// frame without the PHY length byte, FCS included).
QStringList tsharkFcsVerdicts(const QList<QByteArray> &images)
{
    QByteArray pcap;
    // Appends a number low byte first on any machine, the order in which this capture file is
    // written throughout.
    const auto put32 = [&pcap](quint32 value) {
        char bytes[4];
        qToLittleEndian(value, bytes);
        pcap.append(bytes, 4);
    };
    // The file header. The second value packs version 2.4 into one number: 2 in the low half and 4
    // in the high half.
    for (quint32 value : {0xa1b2c3d4u, 2u | 4u << 16, 0u, 0u, 65535u, 195u})
        put32(value);
    for (const QByteArray &image : images) {
        // Byte 0 is the length, so this takes the frame with its check sequence and leaves out the
        // two trailing bytes for LQI and RSSI.
        const QByteArray frame = image.mid(1, quint8(image.at(0)));
        for (quint32 value : {0u, 0u, quint32(frame.size()), quint32(frame.size())})
            put32(value);
        pcap += frame;
    }
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("frames.pcap")));
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(pcap);
    // Closing flushes the data to disk before tshark opens the file.
    file.close();
    QProcess tshark;
    // Prints one line per frame holding only the verdict on its check sequence. The 6LoWPAN
    // dissector is switched off so that the made-up payloads are not interpreted.
    tshark.start(QStringLiteral("/usr/bin/tshark"),
                 {QStringLiteral("-r"), file.fileName(), QStringLiteral("--disable-protocol"), QStringLiteral("6lowpan"),
                  QStringLiteral("-T"), QStringLiteral("fields"), QStringLiteral("-e"), QStringLiteral("wpan.fcs_ok")});
    if (!tshark.waitForFinished(60000) || tshark.exitCode() != 0)
        return {};
    // Dropping empty parts removes the piece after the last newline. A frame without a verdict
    // disappears as well, and the caller notices that by comparing the counts.
    return QString::fromLatin1(tshark.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// One dongle device over the fake, with its signals logged from the start.
struct Dongle
{
    // Members are destroyed in reverse order, so the device goes first and its log is still there
    // while it shuts down.
    std::unique_ptr<DeviceSignalLog> log;
    std::unique_ptr<USBHostDevice> device;
};

// A device attached with the given identity; its log is cleared once it is, so a
// test sees only what it does itself.
std::unique_ptr<Dongle> attachedDongle(const MRFRadioConfig &config = MRFRadioConfig())
{
    FakeHidApi::setPresent(true);
    auto dongle = std::make_unique<Dongle>();
    // The worker stops at its first read until the log listens.
    FakeHidApi::setReadsHeld(true);
    dongle->device = std::make_unique<USBHostDevice>();
    dongle->log = std::make_unique<DeviceSignalLog>(dongle->device.get());
    DeviceSignalLog *log = dongle->log.get();
    int attaches = 1;
    // A new device starts with the default identity. For another one the worker must first reach a
    // read, that is, finish its first attach; setConfig then starts it again, so two attach
    // signals are expected and not one.
    if (config != MRFRadioConfig()) {
        if (!QTest::qWaitFor([] { return FakeHidApi::heldReaders() == 1; }, kWait))
            return nullptr;
        dongle->device->setConfig(config);
        attaches = 2;
    }
    // setConfig above is called while the read is still held and must return without waiting for
    // the worker. Letting go here allows the worker to notice the restart.
    FakeHidApi::setReadsHeld(false);
    const auto attached = [&] { return log->count(QStringLiteral("attached")) == attaches; };
    // Both the logged signal and the device state must agree. On a timeout the result is null, so
    // callers verify the pointer before using it.
    if (!QTest::qWaitFor(attached, kWait) || !dongle->device->isAttached())
        return nullptr;
    log->entries.clear();
    return dongle;
}

// Stalls the worker inside a read, so that what is queued meanwhile waits.
bool stallWorker()
{
    // The hold stays in place on return. The test releases it once everything is queued, and
    // cleanup() does so in any case.
    FakeHidApi::setReadsHeld(true);
    return QTest::qWaitFor([] { return FakeHidApi::heldReaders() == 1; }, kWait);
}

// Index of the first event at or after from that matches.
template <typename Predicate>
int indexOf(const QList<Event> &events, int from, Predicate predicate)
{
    // A negative start counts as 0, so passing on the -1 of an earlier failed search starts at the
    // beginning instead of indexing out of range.
    for (int i = qMax(0, from); i < events.size(); ++i) {
        if (predicate(events.at(i)))
            return i;
    }
    return -1;
}

// Byte 0 of a report is a leading zero and byte 1 the command, as in 00 0C 01. The size test keeps
// short reports from being indexed too far.
bool isWrite(const Event &event, quint8 command)
{
    return event.call == Call::Write && event.bytes.size() > 1 && quint8(event.bytes.at(1)) == command;
}

// A chunk report whose data starts with the given byte.
bool isChunkOf(const Event &event, char first)
{
    // A chunk is laid out as 00, 05, offset, length and then the data, so the first data byte is
    // at index 4. Tests use one-letter packets and recognise each by it.
    return isWrite(event, 0x05) && event.bytes.size() > 4 && event.bytes.at(4) == first;
}

// Counts strictly between the two events; the events at from and to are left out.
int readsBetween(const QList<Event> &events, int from, int to)
{
    int reads = 0;
    for (int i = from + 1; i < to; ++i)
        reads += events.at(i).call == Call::Read;
    return reads;
}

// Builds an identity that differs from the default in address, PAN, channel and extended address.
// The remaining settings stay at their defaults.
MRFRadioConfig identity(quint16 pan, quint16 address, quint8 channel)
{
    MRFRadioConfig config;
    config.pan = pan;
    config.address = address;
    config.channel = channel;
    config.mac = QByteArray::fromHex("0102030405060708");
    return config;
}

} // namespace

// Owns the dongle lock, a process-wide singleton: this executable is its only user.
class TestUSBHostDevice : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void versionRule_data();
    void versionRule();
    void unsupportedVersionRetried();
    void configurationFailures_data();
    void configurationFailures();
    void chunking_data();
    void chunking();
    void oversizeRefused();
    void detachedRefuses();
    void transmitFailures_data();
    void transmitFailures();
    void queueLimitAndWithdrawal();
    void frameImagesPassTshark();
    void receivedImages_data();
    void receivedImages();
    void hostFilter_data();
    void hostFilter();
    void signalStrength_data();
    void signalStrength();
    void identitySwitch();
    void listeningWindows_data();
    void listeningWindows();
    void lateReplyTimesOut();
    void setConfigRestarts();
    void unplugDetaches();
    void debugTrace_data();
    void debugTrace();
    void secondDeviceNeverOpens();
};

// The clock and timings are static and set before a device exists, so the first worker already
// runs on the fake clock.
void TestUSBHostDevice::initTestCase()
{
    Radio::registerMetaTypes();
    USBHostDevice::setMonotonicClock(&FakeHidApi::now);
    USBHostDevice::setTimings(testTimings());
}

// Runs before each row as well as each test, so no events, queued reports or forced results carry
// over.
void TestUSBHostDevice::init()
{
    FakeHidApi::reset();
}

// Runs even when a test returned early on a failure, so neither a stalled read nor a changed
// timing reaches the next one.
void TestUSBHostDevice::cleanup()
{
    FakeHidApi::setReadsHeld(false);
    USBHostDevice::setTimings(testTimings());
}

// Accepted is the word "ver" in either case, one space and a number of at least 2, anywhere in the
// answer. The length 8 is given because the text contains a zero byte. 4294967298 is 2 to the
// power of 32 plus 2, which would pass as 2 if it were cut to 32 bits.
void TestUSBHostDevice::versionRule_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("ver 2") << QByteArray("MRF24J40 dongle ver 2") << true;
    QTest::newRow("upper case, two digits") << QByteArray("VER 12") << true;
    QTest::newRow("leading zeros, mixed case") << QByteArray("fw Ver 0003 build") << true;
    QTest::newRow("behind a zero byte") << QByteArray("id\0ver 2", 8) << true;
    QTest::newRow("ver 1") << QByteArray("ver 1") << false;
    QTest::newRow("VER 0") << QByteArray("VER 0") << false;
    QTest::newRow("no space") << QByteArray("ver2") << false;
    QTest::newRow("version word") << QByteArray("version 5") << false;
    QTest::newRow("beyond 32 bits") << QByteArray("ver 4294967298") << false;
    QTest::newRow("no answer") << QByteArray() << false;
}

void TestUSBHostDevice::versionRule()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, accepted);
    FakeHidApi::setVersionAnswer(answer);
    FakeHidApi::setPresent(true);
    // Set up before the device, whose worker starts with it and may log at once.
    LogCapture capture;
    USBHostDevice device;
    DeviceSignalLog log(&device);
    if (!accepted) {
        // Waits for the close, so the refusal is complete before the test checks that the mode
        // command 0C was not sent.
        QTRY_VERIFY_WITH_TIMEOUT(FakeHidApi::count(Call::Close) >= 1, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(capture.contains(QtDebugMsg, QStringLiteral("USB MRF unsupported device version")),
                                 kWait);
        QVERIFY(!device.isAttached());
        QVERIFY(FakeHidApi::writesOf(0x0C).isEmpty());
        QCOMPARE(log.count(QStringLiteral("attached")), 0);
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(device.isAttached(), kWait);
    QList<QByteArray> writes;
    for (const Event &event : FakeHidApi::events()) {
        if (event.call == Call::Write)
            writes.append(event.bytes);
    }
    const QByteArray record = MRFRadioConfig().toBytes();
    QCOMPARE(record.size(), 15);
    // The full opening sequence in order: the version request, mode 1, the configuration record
    // padded to 64 bytes, and one register write. Comparing the whole list also rules out
    // additional writes.
    const QList<QByteArray> expected{hex("000B"), hex("000C01"), padded(hex("0002") + record), hex("00070001")};
    QCOMPARE(writes, expected);
    // The signal reaches the log through the event loop, so it may be seen a little later than
    // isAttached().
    QTRY_COMPARE_WITH_TIMEOUT(log.names(), QStringList{QStringLiteral("attached")}, kWait);
}

void TestUSBHostDevice::unsupportedVersionRetried()
{
    FakeHidApi::setVersionAnswer("ver 1");
    FakeHidApi::setPresent(true);
    USBHostDevice device;
    QTRY_VERIFY_WITH_TIMEOUT(FakeHidApi::count(Call::Open) >= 2, kWait);
    QVERIFY(!device.isAttached());
    QList<qint64> opens;
    for (const Event &event : FakeHidApi::events()) {
        if (event.call == Call::Open)
            opens.append(event.realMs);
    }
    const qint64 gap = opens.at(1) - opens.at(0);
    // Uses real time, since the delay between tries really elapses. Nine tenths of the 250 ms,
    // that is 225, allow for timer tolerance.
    QVERIFY2(gap >= testTimings().reopenDelayMs * 9 / 10 && gap < kWait, qPrintable(QString::number(gap)));
    QVERIFY(FakeHidApi::count(Call::Close) >= 1);

    // A newer firmware is taken at the next try.
    FakeHidApi::setVersionAnswer("ver 2");
    QTRY_VERIFY_WITH_TIMEOUT(device.isAttached(), kWait);
}

// A failing command of 0 means that the mode answer is at fault and not a write. The first row
// answers mode 2 where mode 1 was asked for. The write rows cover an error, -1, and short writes
// such as 63 of 64 bytes.
void TestUSBHostDevice::configurationFailures_data()
{
    QTest::addColumn<QByteArray>("modeAnswer");
    QTest::addColumn<int>("failingCommand");
    QTest::addColumn<int>("writeResult");
    QTest::addColumn<QString>("warning");
    QTest::newRow("wrong mode answered") << padded(QByteArray("OK\0\x02", 4)) << 0 << 0 << QString();
    QTest::newRow("mode answer without a zero byte") << QByteArray(64, 'x') << 0 << 0 << QString();
    QTest::newRow("SetMode write fails") << QByteArray() << 0x0C << -1
                                         << "SetMode: Hid write failed! -1 bytes written instead of 3";
    QTest::newRow("host config written short") << QByteArray() << 0x02 << 63
                                               << "WriteHostConfig: Hid write failed! 63 bytes written instead of 64";
    QTest::newRow("register write fails") << QByteArray() << 0x07 << 2
                                          << "WriteShort: Hid write failed, 2 bytes written instead of 4";
}

void TestUSBHostDevice::configurationFailures()
{
    QFETCH(QByteArray, modeAnswer);
    QFETCH(int, failingCommand);
    QFETCH(int, writeResult);
    QFETCH(QString, warning);
    FakeHidApi::setModeAnswer(modeAnswer);
    if (failingCommand)
        FakeHidApi::setWriteResult(quint8(failingCommand), writeResult);
    FakeHidApi::setPresent(true);
    LogCapture capture;
    USBHostDevice device;
    DeviceSignalLog log(&device);
    // Each failure ends the worker, which is started again and tries at once.
    QTRY_VERIFY_WITH_TIMEOUT(log.count(QStringLiteral("detached")) >= 3, kWait);
    QVERIFY(FakeHidApi::count(Call::Open) >= 3);
    // The device signals detached after each failed start although it was never attached, so the
    // detach count works as a count of tries.
    QCOMPARE(log.count(QStringLiteral("attached")), 0);
    QVERIFY(!device.isAttached());
    if (!warning.isEmpty())
        QVERIFY(capture.contains(QtWarningMsg, warning));

    // With an empty answer the fake replies normally again. The same device then recovers without
    // being created anew, and it attaches exactly once.
    FakeHidApi::setModeAnswer({});
    FakeHidApi::clearWriteResults();
    QTRY_VERIFY_WITH_TIMEOUT(device.isAttached(), kWait);
    QTRY_COMPARE_WITH_TIMEOUT(log.count(QStringLiteral("attached")), 1, kWait);
}

// A 64-byte report has four leading bytes, which leaves 60 for data. So 61 bytes need a second
// chunk with a single byte, and the limit of 128 splits into 60, 60 and 8.
void TestUSBHostDevice::chunking_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QList<int>>("chunks");
    QTest::newRow("one byte") << 1 << QList<int>{1};
    QTest::newRow("one chunk") << 60 << QList<int>{60};
    QTest::newRow("one byte over a chunk") << 61 << QList<int>{60, 1};
    QTest::newRow("two chunks") << 120 << QList<int>{60, 60};
    QTest::newRow("three chunks") << 121 << QList<int>{60, 60, 1};
    QTest::newRow("the limit") << 128 << QList<int>{60, 60, 8};
}

void TestUSBHostDevice::chunking()
{
    QFETCH(int, size);
    QFETCH(QList<int>, chunks);
    auto dongle = attachedDongle();
    QVERIFY(dongle);
    QByteArray data;
    for (int i = 0; i < size; ++i)
        data.append(char(i * 7 + 1));
    const PacketData packet(QUuid::createUuid(), data, false);
    FakeHidApi::clearEvents();
    // enqueuePacket returns true once the packet is out, so the writes can be read straight after
    // it. The sent signal needs a wait.
    QVERIFY(dongle->device->enqueuePacket(packet, dongle->device->config()));

    const QList<QByteArray> written = FakeHidApi::writesOf(0x05);
    QCOMPARE(written.size(), chunks.size());
    int offset = 0;
    for (int i = 0; i < chunks.size(); ++i) {
        const QByteArray chunk = written.at(i);
        QCOMPARE(chunk.size(), 64);
        // The leading bytes are 00, 05, the offset of the chunk in the packet and its data length.
        // For 121 bytes the offsets are 0, 60 and 120. The explicit length 2 is needed because the
        // literal begins with a zero byte.
        QCOMPARE(chunk.left(4), QByteArray("\x00\x05", 2) + char(offset) + char(chunks.at(i)));
        QCOMPARE(chunk.mid(4, chunks.at(i)), data.mid(offset, chunks.at(i)));
        offset += chunks.at(i);
    }
    // One commit follows however many chunks were written.
    QCOMPARE(FakeHidApi::writesOf(0x06), QList<QByteArray>{hex("0006")});
    QTRY_COMPARE_WITH_TIMEOUT(dongle->log.get()->count(QStringLiteral("sent")), 1, kWait);
    QCOMPARE(dongle->log->of(QStringLiteral("sent")).first().packet.id, packet.id);
    QCOMPARE(dongle->log->of(QStringLiteral("sent")).first().packet.data, data);
}

void TestUSBHostDevice::oversizeRefused()
{
    auto dongle = attachedDongle();
    QVERIFY(dongle);
    const PacketData oversize(QUuid::createUuid(), QByteArray(129, 'x'), false);
    QTest::ignoreMessage(QtWarningMsg, "Command length > 128! Ignoring");
    QVERIFY(!dongle->device->enqueuePacket(oversize, dongle->device->config()));
    // Announced again because each ignoreMessage covers a single message.
    QTest::ignoreMessage(QtWarningMsg, "Command length > 128! Ignoring");
    QVERIFY(!dongle->device->tryEnqueuePacket(oversize, dongle->device->config()));

    // A packet after them goes out alone.
    const PacketData next(QUuid::createUuid(), QByteArray("n"), false);
    QVERIFY(dongle->device->enqueuePacket(next, dongle->device->config()));
    QTRY_COMPARE_WITH_TIMEOUT(dongle->log->count(QStringLiteral("sent")), 1, kWait);
    QCOMPARE(dongle->log->of(QStringLiteral("sent")).first().packet.id, next.id);
    // Counts from the opening of the dongle onwards, which uses neither 05 nor 06, so a part of
    // the refused packets would show up here.
    QCOMPARE(FakeHidApi::writesOf(0x05).size(), 1);
    QCOMPARE(FakeHidApi::writesOf(0x06).size(), 1);
}

void TestUSBHostDevice::detachedRefuses()
{
    USBHostDevice device; // no dongle plugged in
    // Once an open has been tried, the worker is running and the refusals below are not merely a
    // matter of an early call.
    QTRY_VERIFY_WITH_TIMEOUT(FakeHidApi::count(Call::Open) >= 1, kWait);
    const PacketData packet(QUuid::createUuid(), QByteArray("x"));
    QElapsedTimer timer;
    timer.start();
    QVERIFY(!device.enqueuePacket(packet, device.config()));
    QVERIFY(!device.send(packet));
    QVERIFY(!device.tryEnqueuePacket(packet, device.config()));
    // The limit covers the three refused calls together.
    QVERIFY2(timer.elapsed() < 4000, "a detached device refuses without waiting");
    QCOMPARE(device.name(), QStringLiteral("USB device"));
}

// The result is what the fake reports for the write: -1 for an error, 10 for a report written in
// part. Both stages are covered, the data chunks and the commit after them.
void TestUSBHostDevice::transmitFailures_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("warning");
    QTest::newRow("chunk write fails") << 0x05 << -1 << "SendRawCommand: Hid write failed! -1 bytes written instead of 64";
    QTest::newRow("chunk written short") << 0x05 << 10 << "SendRawCommand: Hid write failed! 10 bytes written instead of 64";
    QTest::newRow("commit fails") << 0x06 << -1 << "SendRawCommand: Hid write failed! -1 bytes written instead of 2";
}

void TestUSBHostDevice::transmitFailures()
{
    QFETCH(int, command);
    QFETCH(int, result);
    QFETCH(QString, warning);
    auto dongle = attachedDongle();
    QVERIFY(dongle);
    LogCapture capture;
    FakeHidApi::setWriteResult(quint8(command), result);
    const PacketData lost(QUuid::createUuid(), QByteArray("lost"), false);
    // The failure reaches the caller as false, so enqueuePacket must wait for the outcome and not
    // just for a place in the queue.
    QVERIFY(!dongle->device->enqueuePacket(lost, dongle->device->config()));
    QVERIFY(capture.contains(QtWarningMsg, warning));

    // The worker starts again and reopens the dongle; the lost packet is not reported.
    FakeHidApi::clearWriteResults();
    // Opening the dongle writes neither chunks nor commits, so the forced result does not hinder
    // the new attach, even if the worker reopens before it is cleared.
    QTRY_COMPARE_WITH_TIMEOUT(dongle->log->names(), (QStringList{QStringLiteral("detached"), QStringLiteral("attached")}),
                              kWait);
    const PacketData next(QUuid::createUuid(), QByteArray("next"), false);
    QVERIFY(dongle->device->enqueuePacket(next, dongle->device->config()));
    QTRY_COMPARE_WITH_TIMEOUT(dongle->log->count(QStringLiteral("sent")), 1, kWait);
    // The single sent signal belongs to the second packet, which shows that the lost one was not
    // tried again after the restart.
    QCOMPARE(dongle->log->of(QStringLiteral("sent")).first().packet.id, next.id);
}

void TestUSBHostDevice::queueLimitAndWithdrawal()
{
    auto dongle = attachedDongle();
    QVERIFY(dongle);
    USBHostDevice *device = dongle->device.get();
    // With the worker held in a read nothing leaves the queue, so its limit can be reached
    // exactly.
    QVERIFY(stallWorker());
    USBHostDevice::Timings timings = testTimings();
    timings.enqueueWaitMs = 500;
    USBHostDevice::setTimings(timings);

    // A caller that waits in vain gets false, and its packet is withdrawn.
    bool result = true;
    QElapsedTimer timer;
    timer.start();
    // Called from a second thread, as a caller other than the main thread would. The result is
    // read only after join(), so the two threads do not touch it at the same time.
    std::thread waiter([&] { result = device->enqueuePacket(PacketData(QUuid(), QByteArray("W"), false), device->config()); });
    waiter.join();
    QVERIFY(!result);
    QVERIFY2(timer.elapsed() >= timings.enqueueWaitMs * 9 / 10, qPrintable(QString::number(timer.elapsed())));

    QList<QUuid> ids;
    // Sixteen packets, a to p, fit. If the withdrawn W still held a place, the sixteenth would be
    // refused here.
    for (int i = 0; i < 16; ++i) {
        ids.append(QUuid::createUuid());
        QVERIFY(device->tryEnqueuePacket(PacketData(ids.last(), QByteArray(1, char('a' + i)), false), device->config()));
    }
    // The queue is full now, and both calls refuse a seventeenth packet: the first at once, the
    // second although it may wait.
    QVERIFY(!device->tryEnqueuePacket(PacketData(QUuid::createUuid(), QByteArray("q"), false), device->config()));
    QVERIFY(!device->enqueuePacket(PacketData(QUuid::createUuid(), QByteArray("q"), false), device->config()));

    FakeHidApi::setReadsHeld(false);
    QTRY_COMPARE_WITH_TIMEOUT(dongle->log->count(QStringLiteral("sent")), 16, kWait);
    QList<QUuid> sent;
    for (const DeviceSignal &entry : dongle->log->of(QStringLiteral("sent")))
        sent.append(entry.packet.id);
    // Packets leave in the order in which they were queued.
    QCOMPARE(sent, ids);
    // Byte 4 is the first data byte. Neither the withdrawn packet nor the refused ones may have
    // reached the dongle.
    for (const QByteArray &chunk : FakeHidApi::writesOf(0x05))
        QVERIFY(chunk.at(4) != 'W' && chunk.at(4) != 'q');
}

// Verifies the test's own frames with an outside tool first. The receive tests depend on good
// check sequences, and a mistake shared by the frame builder and the parser would otherwise stay
// hidden.
void TestUSBHostDevice::frameImagesPassTshark()
{
    QVERIFY2(QFile::exists(QStringLiteral("/usr/bin/tshark")), "tshark is not installed");
    QList<QByteArray> images;
    for (const auto &[name, image] : sizedImages())
        images.append(image);
    for (const FilterCase &filterCase : filterCases())
        images.append(filterCase.image);
    const QStringList verdicts = tsharkFcsVerdicts(images);
    // Compared before the contents, because a failed tshark run returns an empty list.
    QCOMPARE(verdicts.size(), images.size());
    QCOMPARE(verdicts, QStringList(images.size(), QStringLiteral("1")));
    for (const QByteArray &image : images)
        QVERIFY(MRFFrame::fromRxBuffer(image).crcOk);
}

void TestUSBHostDevice::receivedImages_data()
{
    QTest::addColumn<QByteArray>("image");
    QTest::addColumn<int>("reports");
    // Adding 62 before dividing by 63 rounds up: 63 bytes give 1 report, 64 give 2 and 127 give 3.
    for (const auto &[name, image] : sizedImages())
        QTest::newRow(qPrintable(name)) << image << int((image.size() + 62) / 63);
}

void TestUSBHostDevice::receivedImages()
{
    QFETCH(QByteArray, image);
    QFETCH(int, reports);
    auto dongle = attachedDongle();
    QVERIFY(dongle);
    const QList<QByteArray> split = FakeHidApi::packetReports(image);
    QCOMPARE(split.size(), reports);
    // The first byte of the first report is the size of the whole image, which tells the device
    // how many reports belong to it.
    QCOMPARE(quint8(split.first().at(0)), quint8(image.size()));

    const PacketData request(QUuid::createUuid(), QByteArray("ask"), true);
    // Armed before the packet is queued, because the answer is tied to the next commit.
    FakeHidApi::answerNextCommit(split);
    QVERIFY(dongle->device->enqueuePacket(request, dongle->device->config()));
    QTRY_COMPARE_WITH_TIMEOUT(dongle->log->count(QStringLiteral("received")), 1, kWait);
    const DeviceSignal received = dongle->log->of(QStringLiteral("received")).first();
    QCOMPARE(received.packet.data, image);
    // A frame that arrives inside the listening window is reported under the request's id, which
    // is how a caller matches a reply to its request.
    QCOMPARE(received.packet.id, request.id);
    QVERIFY(received.packet.replyExpected);
    QCOMPARE(dongle->log->names(), (QStringList{QStringLiteral("sent"), QStringLiteral("received")}));
}

void TestUSBHostDevice::hostFilter_data()
{
    QTest::addColumn<QByteArray>("image");
    QTest::addColumn<bool>("promiscuous");
    QTest::addColumn<bool>("accepted");
    for (const FilterCase &filterCase : filterCases()) {
        // Each case yields two rows. With promiscuous set, all eight are accepted, whatever their
        // address.
        QTest::addRow("%s", filterCase.name) << filterCase.image << false << filterCase.filtered;
        QTest::addRow("%s, promiscuous", filterCase.name) << filterCase.image << true << true;
    }
    QByteArray damaged = filterCases().first().image;
    // One bit is flipped and the check sequence left as it was. Being promiscuous lifts the
    // address rules but not this check, and the last row shows the same for a frame that is not a
    // data frame.
    damaged[12] = char(damaged.at(12) ^ 0x20);
    QTest::newRow("bad FCS") << damaged << false << false;
    QTest::newRow("bad FCS, promiscuous") << damaged << true << false;
    QTest::newRow("not a data frame") << hex("0A0302FFFF") << true << false;
}

void TestUSBHostDevice::hostFilter()
{
    QFETCH(QByteArray, image);
    QFETCH(bool, promiscuous);
    QFETCH(bool, accepted);
    MRFRadioConfig config;
    config.promiscuous = promiscuous;
    auto dongle = attachedDongle(config);
    QVERIFY(dongle);
    const QUuid ownId = QUuid::createUuid();
    // Without a waiting request, received packets carry the device's own id, so it is set to a
    // known value.
    dongle->device->setId(ownId);

    // A frame every identity takes follows, so that its arrival closes the wait.
    const QByteArray marker = rxImage(shortFrame(hex("FFFF"), hex("FFFF"), 9));
    FakeHidApi::queueReports(FakeHidApi::packetReports(image) + FakeHidApi::packetReports(marker));
    // Reports are handled in order, so once the marker has arrived the verdict on the image before
    // it is final. This avoids a fixed delay for the rejected cases. The marker's nine-byte
    // payload keeps it distinct from the four-byte frames.
    QTRY_VERIFY_WITH_TIMEOUT(!dongle->log->of(QStringLiteral("received")).isEmpty()
                                 && dongle->log->of(QStringLiteral("received")).last().packet.data == marker,
                             kWait);
    const QList<DeviceSignal> received = dongle->log->of(QStringLiteral("received"));
    QCOMPARE(received.size(), accepted ? 2 : 1);
    if (accepted)
        QCOMPARE(received.first().packet.data, image);
    for (const DeviceSignal &entry : received)
        QCOMPARE(entry.packet.id, ownId); // no request was waiting
}

// The rows fit rssi / 5 - 88 with the fraction cut toward zero: 1 gives -87.8 and so -87, 128
// gives -62.4 and so -62. Rounding down would give -88 and -63 instead.
void TestUSBHostDevice::signalStrength_data()
{
    QTest::addColumn<int>("rssi");
    QTest::addColumn<int>("dBm");
    QTest::newRow("0") << 0 << -88;
    QTest::newRow("1 truncates toward zero") << 1 << -87;
    QTest::newRow("4") << 4 << -87;
    QTest::newRow("5") << 5 << -87;
    QTest::newRow("6") << 6 << -86;
    QTest::newRow("15") << 15 << -85;
    QTest::newRow("128") << 128 << -62;
    QTest::newRow("254") << 254 << -37;
    QTest::newRow("255") << 255 << -37;
}

void TestUSBHostDevice::signalStrength()
{
    QFETCH(int, rssi);
    QFETCH(int, dBm);
    auto dongle = attachedDongle();
    QVERIFY(dongle);
    FakeHidApi::queueReports(FakeHidApi::packetReports(rxImage(shortFrame(hex("0000"), hex("0030")), quint8(rssi))));
    QTRY_COMPARE_WITH_TIMEOUT(dongle->log->count(QStringLiteral("received")), 1, kWait);
    QCOMPARE(dongle->log->of(QStringLiteral("received")).first().value, dBm);
}

// Sends two packets under identities other than the configured one. The radio is reconfigured only
// when the channel changes, but the address filter must follow in both cases.
void TestUSBHostDevice::identitySwitch()
{
    const MRFRadioConfig first = identity(0x1111, 0x0101, 11);
    auto dongle = attachedDongle(first);
    QVERIFY(dongle);
    USBHostDevice *device = dongle->device.get();
    const MRFRadioConfig otherChannel = identity(0x2222, 0x0202, 15);
    const MRFRadioConfig sameChannel = identity(0x3333, 0x0303, 15);
    FakeHidApi::clearEvents();

    QVERIFY(device->enqueuePacket(PacketData(QUuid::createUuid(), QByteArray("A"), false), otherChannel));
    QVERIFY(device->enqueuePacket(PacketData(QUuid::createUuid(), QByteArray("B"), false), sameChannel));
    QList<QByteArray> writes;
    for (const Event &event : FakeHidApi::events()) {
        // Chunks are cut to their four leading bytes and the first data byte, which leaves out the
        // rest of the report. Other writes are compared whole.
        if (event.call == Call::Write)
            writes.append(event.bytes.left(isWrite(event, 0x05) ? 5 : 64));
    }
    // Packet A moves from channel 11 to 15, so the record and the register write precede it.
    // Packet B stays on channel 15 and goes out with its chunk and commit alone.
    const QList<QByteArray> expected{padded(hex("0002") + otherChannel.toBytes()),
                                     hex("00070001"),
                                     hex("0005000141"),
                                     hex("0006"),
                                     hex("0005000142"),
                                     hex("0006")};
    QCOMPARE(writes, expected);

    // The filter follows the last packet's identity although the record was not rewritten.
    const QByteArray toSame = rxImage(shortFrame(hex("3333"), hex("0303")));
    const QByteArray toOther = rxImage(shortFrame(hex("2222"), hex("0202")));
    const QByteArray toFirst = rxImage(shortFrame(hex("1111"), hex("0101")));
    // The frame that must pass is queued last. When it is the single one received, those for the
    // other two identities have already been dropped.
    FakeHidApi::queueReports(FakeHidApi::packetReports(toOther) + FakeHidApi::packetReports(toFirst)
                             + FakeHidApi::packetReports(toSame));
    QTRY_COMPARE_WITH_TIMEOUT(dongle->log->count(QStringLiteral("received")), 1, kWait);
    QCOMPARE(dongle->log->of(QStringLiteral("received")).first().packet.data, toSame);
}

// The factor is the number of 30 ms listening reads for each packet, the share of silence to
// sending: 25 % gives 75 / 25 = 3 and 1 % gives 99. At 100 % there is no silence, so it is 0.
void TestUSBHostDevice::listeningWindows_data()
{
    QTest::addColumn<RadioDutyCycle::DutyCycle>("dutyCycle");
    QTest::addColumn<int>("factor");
    QTest::newRow("50 %") << RadioDutyCycle::Duty50 << 1;
    QTest::newRow("100 %") << RadioDutyCycle::Duty100 << 0;
    QTest::newRow("33 %") << RadioDutyCycle::Duty33 << 2;
    QTest::newRow("25 %") << RadioDutyCycle::Duty25 << 3;
    QTest::newRow("10 %") << RadioDutyCycle::Duty10 << 9;
    QTest::newRow("1 %") << RadioDutyCycle::Duty1 << 99;
}

void TestUSBHostDevice::listeningWindows()
{
    QFETCH(RadioDutyCycle::DutyCycle, dutyCycle);
    QFETCH(int, factor);
    MRFRadioConfig config;
    config.dutyCycle = dutyCycle;
    auto dongle = attachedDongle(config);
    QVERIFY(dongle);
    USBHostDevice *device = dongle->device.get();

    QVERIFY(stallWorker());
    const PacketData request(QUuid::createUuid(), QByteArray("R"), true);
    const PacketData quiet(QUuid::createUuid(), QByteArray("Q"), false);
    const PacketData last(QUuid::createUuid(), QByteArray("L"), false);
    // All three are queued while the worker is stalled, so they go out one after another and the
    // gaps between them come from the duty cycle alone.
    for (const PacketData &packet : {request, quiet, last})
        QVERIFY(device->tryEnqueuePacket(packet, config));
    FakeHidApi::setReadsHeld(false);
    QTRY_COMPARE_WITH_TIMEOUT(dongle->log->count(QStringLiteral("sent")), 3, kWait);
    // Only the request can time out. The other two expect no reply, so their windows pass without
    // a signal.
    QCOMPARE(dongle->log->names(), (QStringList{QStringLiteral("sent"), QStringLiteral("timedOut"),
                                                QStringLiteral("sent"), QStringLiteral("sent")}));
    QCOMPARE(dongle->log->entries.at(1).packet.id, request.id);

    const QList<Event> events = FakeHidApi::events();
    const int requestChunk = indexOf(events, 0, [](const Event &e) { return isChunkOf(e, 'R'); });
    int attach = requestChunk;
    // Walks back from the first chunk to the latest register write, the last step of opening.
    // Searching forwards could find an earlier opening, since a changed configuration opens the
    // dongle twice.
    while (attach > 0 && !isWrite(events.at(attach), 0x07))
        --attach;
    const int requestCommit = indexOf(events, requestChunk, [](const Event &e) { return isWrite(e, 0x06); });
    const int quietChunk = indexOf(events, requestCommit, [](const Event &e) { return isChunkOf(e, 'Q'); });
    const int quietCommit = indexOf(events, quietChunk, [](const Event &e) { return isWrite(e, 0x06); });
    const int lastChunk = indexOf(events, quietCommit, [](const Event &e) { return isChunkOf(e, 'L'); });
    // A search that found nothing leaves -1, so the positions are checked before they are used to
    // index the list.
    QVERIFY(attach >= 0 && lastChunk > 0);

    // Idle rounds before the first packet each read for one window (one read at least).
    const int round = 30 * qMax(factor, 1);
    const qint64 idle = events.at(requestChunk).fakeMs - events.at(attach).fakeMs;
    QVERIFY2(idle % round == 0, qPrintable(QStringLiteral("%1 ms idle").arg(idle)));
    // Each read advances the fake clock by 30 ms, so the idle time divided by 30 must equal the
    // number of reads.
    QCOMPARE(readsBetween(events, attach, requestChunk), int(idle / 30));
    // A packet awaiting a reply gets the window; at 100 % a packet that awaits none gets no read.
    QCOMPARE(readsBetween(events, requestCommit, quietChunk), qMax(factor, 1));
    QCOMPARE(events.at(quietChunk).fakeMs - events.at(requestCommit).fakeMs, qint64(round));
    // Here the bare factor applies: at 100 % the next packet follows the commit with no read
    // between them.
    QCOMPARE(readsBetween(events, quietCommit, lastChunk), factor);
}

void TestUSBHostDevice::lateReplyTimesOut()
{
    auto dongle = attachedDongle();
    QVERIFY(dongle);
    const QUuid ownId = QUuid::createUuid();
    dongle->device->setId(ownId);
    const QByteArray reply = rxImage(shortFrame(hex("0000"), hex("0030")));
    // The 30 ms window has long closed when the answer comes.
    FakeHidApi::answerNextCommit(FakeHidApi::packetReports(reply), 1000);
    const PacketData request(QUuid::createUuid(), QByteArray("ask"), true);
    QVERIFY(dongle->device->enqueuePacket(request, dongle->device->config()));
    QTRY_COMPARE_WITH_TIMEOUT(dongle->log->count(QStringLiteral("received")), 1, kWait);
    QCOMPARE(dongle->log->names(),
             (QStringList{QStringLiteral("sent"), QStringLiteral("timedOut"), QStringLiteral("received")}));
    QCOMPARE(dongle->log->entries.at(1).packet.id, request.id);
    // After the timeout the request is closed. The late frame is still delivered, but under the
    // device's own id and not under the request's.
    QCOMPARE(dongle->log->entries.at(2).packet.id, ownId);
}

void TestUSBHostDevice::setConfigRestarts()
{
    auto dongle = attachedDongle();
    QVERIFY(dongle);
    USBHostDevice *device = dongle->device.get();
    const MRFRadioConfig next = identity(0x4444, 0x0404, 20);

    QVERIFY(stallWorker());
    // Queued before the restart, this packet must survive it and be sent by the worker that starts
    // afterwards.
    const PacketData meanwhile(QUuid::createUuid(), QByteArray("M"), false);
    QVERIFY(device->tryEnqueuePacket(meanwhile, next));
    // Cleared while the worker is stalled, so that the list below starts with the restart.
    FakeHidApi::clearEvents();
    device->setConfig(next);
    FakeHidApi::setReadsHeld(false);

    QTRY_COMPARE_WITH_TIMEOUT(dongle->log->names(), (QStringList{QStringLiteral("detached"), QStringLiteral("attached"),
                                                                 QStringLiteral("sent")}),
                              kWait);
    QCOMPARE(dongle->log->entries.last().packet.id, meanwhile.id);
    QVERIFY(device->config() == next);
    // Reopened with the new identity before the packet went out.
    const QList<Event> events = FakeHidApi::events();
    const int reopen = indexOf(events, 0, [](const Event &e) { return e.call == Call::Open; });
    const int record = indexOf(events, reopen, [](const Event &e) { return isWrite(e, 0x02); });
    const int chunk = indexOf(events, record, [](const Event &e) { return isChunkOf(e, 'M'); });
    QVERIFY(reopen >= 0 && record > reopen && chunk > record);
    QCOMPARE(events.at(record).bytes, padded(hex("0002") + next.toBytes()));
    // The packet's identity equals the new configuration, so the record written on opening is
    // enough and is not repeated for the packet.
    QCOMPARE(FakeHidApi::writesOf(0x02).size(), 1);
}

void TestUSBHostDevice::unplugDetaches()
{
    auto dongle = attachedDongle();
    QVERIFY(dongle);
    FakeHidApi::clearEvents();
    FakeHidApi::setPresent(false);
    QTRY_COMPARE_WITH_TIMEOUT(dongle->log->names(), QStringList{QStringLiteral("detached")}, kWait);
    QVERIFY(!dongle->device->isAttached());
    // The failed read closes the dongle instead of being retried in a tight loop.
    int failedReads = 0;
    for (const Event &event : FakeHidApi::events())
        failedReads += event.call == Call::Read && event.result < 0;
    QCOMPARE(failedReads, 1);

    // Plugging in again is enough: the same device finds the dongle by itself and attaches.
    FakeHidApi::setPresent(true);
    QTRY_VERIFY_WITH_TIMEOUT(dongle->device->isAttached(), kWait);
    QTRY_COMPARE_WITH_TIMEOUT(dongle->log->names(), (QStringList{QStringLiteral("detached"), QStringLiteral("attached")}),
                              kWait);
}

// Only a number other than 0 may switch the trace on; text that is not a number counts as off.
void TestUSBHostDevice::debugTrace_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("traced");
    QTest::newRow("1") << QByteArray("1") << true;
    QTest::newRow("0") << QByteArray("0") << false;
    QTest::newRow("not a number") << QByteArray("yes") << false;
}

void TestUSBHostDevice::debugTrace()
{
    QFETCH(QByteArray, value);
    QFETCH(bool, traced);
    qputenv("DRAVIN_MRF_DEBUG", value);
    LogCapture capture;
    auto dongle = attachedDongle();
    // Removed once the worker runs and before the first check that can leave the function, so the
    // setting does not reach later tests. The device goes on tracing, so it does not look the
    // variable up for each packet.
    qunsetenv("DRAVIN_MRF_DEBUG");
    QVERIFY(dongle);
    const QByteArray reply = rxImage(shortFrame(hex("0000"), hex("0030")));
    FakeHidApi::answerNextCommit(FakeHidApi::packetReports(reply));
    QVERIFY(dongle->device->enqueuePacket(PacketData(QUuid::createUuid(), hex("0B0D01")), dongle->device->config()));
    QTRY_COMPARE_WITH_TIMEOUT(dongle->log->count(QStringLiteral("received")), 1, kWait);

    const QStringList debug = capture.messages(QtDebugMsg);
    QVERIFY(debug.contains(QStringLiteral("USB RX thread started")));
    // The JSON text is logged as a quoted string, which puts a backslash before each of its inner
    // quotes. The expected text is built the same way.
    QVERIFY(debug.contains(QStringLiteral("Writing USB-host config \"%1\"")
                               .arg(MRFRadioConfig().toJson().replace(QLatin1String("\""), QLatin1String("\\\"")))));
    // The outer quotes belong to the logged text. The check demands the exact line when tracing is
    // on and its absence when it is off.
    QCOMPARE(debug.contains(QStringLiteral("\"MRF TX>> 0b0d01\"")), traced);
    QCOMPARE(debug.contains(QStringLiteral("\"MRF RX<< %1\"").arg(QString::fromLatin1(reply.toHex()))), traced);
    if (!traced) {
        // Looks for any trace line and not just the two expected ones, so tracing in another form
        // would be found as well.
        for (const QString &line : debug)
            QVERIFY2(!line.contains(QLatin1String("MRF TX")) && !line.contains(QLatin1String("MRF RX")), qPrintable(line));
    }
}

void TestUSBHostDevice::secondDeviceNeverOpens()
{
    auto owner = attachedDongle();
    QVERIFY(owner);
    // A device that held the dongle would try it many times over while this test waits.
    USBHostDevice::Timings timings = testTimings();
    timings.reopenDelayMs = 50;
    // Set before the second device exists, so its worker would already use the shorter delay.
    USBHostDevice::setTimings(timings);
    // From here on the number of opens must not change until the second device is gone, so one
    // open by it would be noticed.
    const int opens = FakeHidApi::count(Call::Open);
    auto second = std::make_unique<USBHostDevice>();
    DeviceSignalLog log(second.get());
    QVERIFY(!second->enqueuePacket(PacketData(QUuid::createUuid(), QByteArray("x")), second->config()));

    // The owner keeps serving; the second device never gets the dongle, not even once
    // the owner is gone.
    QVERIFY(owner->device->enqueuePacket(PacketData(QUuid::createUuid(), QByteArray("o"), false),
                                         owner->device->config()));
    owner.reset();
    const int opensAfterOwner = FakeHidApi::count(Call::Open);
    QCOMPARE(opensAfterOwner, opens);
    // Ten times the delay between tries gives a waiting worker ample chance to open the dongle.
    // setConfig then shows that a restart does not make the device claim it either.
    QTest::qWait(10 * timings.reopenDelayMs);
    second->setConfig(MRFRadioConfig());
    QTest::qWait(5 * timings.reopenDelayMs);
    QCOMPARE(FakeHidApi::count(Call::Open), opens);
    QVERIFY(!second->isAttached());
    QVERIFY(log.entries.isEmpty());

    // The lock is free again for the next device.
    second.reset();
    FakeHidApi::setPresent(true);
    auto third = attachedDongle();
    QVERIFY(third);
}

QTEST_GUILESS_MAIN(TestUSBHostDevice)
#include "usb_hostdevice.moc"

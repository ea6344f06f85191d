/*
 * Tests the MRFFrame codec, which turns a frame into its transmit FIFO form or its on-air form and
 * parses both back. Two fixed example frames, one with short and one with long addresses, serve
 * most tests, and describe() turns all fields into one text so that whole frames compare at once.
 * Round trips alone would miss an error made alike in writing and reading, so the air form is also
 * checked by tshark and its checksum by Python's crcmod. The remaining tests cover size limits,
 * truncated buffers and frame types that the parser does not take apart.
 */
#include "hostdevices/MRFFrame.h"
#include "hostdevices/MRFRadioConfig.h"

#include "PythonCheck.h"

#include <QJsonArray>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

Q_DECLARE_METATYPE(MRFFrame::AddressMode)

class TestMRFFrame : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls a slot ending in _data first and then runs the slot of the same name once for
    // each row it added.
    void fromConfig_data();
    void fromConfig();
    void shortExample();
    void txFifoLimit_data();
    void txFifoLimit();
    void tsharkReadsAirFrames_data();
    void tsharkReadsAirFrames();
    void fcsAgreesWithCrcmod();
    void fromRxBuffer_data();
    void fromRxBuffer();
    void headerCutShort();
    void fromTxBuffer_data();
    void fromTxBuffer();
};

// fromHex skips characters that are not hex digits, so a space inside a literal changes nothing.
static QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// Fields hold their bytes in on-air order, low byte first: 3412 is PAN 0x1234 and CDAB is address
// 0xABCD. The payload is the text "AB".
static MRFFrame shortExample()
{
    MRFFrame frame(MRFFrame::Short);
    frame.seqNumber = 7;
    frame.destPan = hex("3412");
    frame.destMac = hex("FFFF");
    frame.srcPan = hex("3412");
    frame.srcMac = hex("CDAB");
    frame.payload = hex("4142");
    return frame;
}

// The eight-byte addresses are in on-air order as well, so tshark shows them reversed. This header
// takes 23 bytes, against 11 for the short example.
static MRFFrame longExample()
{
    MRFFrame frame(MRFFrame::Long);
    frame.seqNumber = 9;
    frame.destPan = hex("3412");
    frame.destMac = hex("0011223344556677");
    frame.srcPan = hex("3412");
    frame.srcMac = hex("000000FEFFA30400");
    frame.payload = QByteArray("Hello");
    return frame;
}

// Fields as parsed, for comparing frames in one go.
static QString describe(const MRFFrame &frame)
{
    // Byte fields appear as hex and crcOk as 0 or 1. fromTxBuffer_data relies on the "crc 0"
    // wording when it builds its expected text.
    return QStringLiteral("mode %1 seq %2 dpan %3 dmac %4 span %5 smac %6 payload %7 rssi %8 lqi %9 crc %10")
        .arg(frame.addressMode)
        .arg(frame.seqNumber)
        .arg(QString::fromLatin1(frame.destPan.toHex()), QString::fromLatin1(frame.destMac.toHex()),
             QString::fromLatin1(frame.srcPan.toHex()), QString::fromLatin1(frame.srcMac.toHex()),
             QString::fromLatin1(frame.payload.toHex()))
        .arg(frame.rssi)
        .arg(frame.lqi)
        .arg(frame.crcOk);
}

// A little-endian pcap file holding one packet of the given link type.
static QByteArray pcapOf(const QByteArray &packet, quint32 linkType)
{
    QByteArray file;
    const auto put32 = [&file](quint32 value) {
        char bytes[4];
        qToLittleEndian(value, bytes);
        file.append(bytes, 4);
    };
    // The byte order in which this number is stored tells the reader that the whole file is
    // little-endian.
    put32(0xa1b2c3d4);
    // Two 16-bit fields written as one value: the bytes come out as 02 00 04 00, major version
    // first.
    put32(2 | 4 << 16); // version 2.4
    put32(0);           // time zone
    put32(0);           // time stamp accuracy
    put32(65535);       // snapshot length
    put32(linkType);
    // The packet record starts here, with a zero time stamp in two parts, followed by the captured
    // length and the original length. They are equal because nothing was cut off.
    put32(0);
    put32(0);
    put32(quint32(packet.size()));
    put32(quint32(packet.size()));
    return file + packet;
}

void TestMRFFrame::fromConfig_data()
{
    QTest::addColumn<MRFFrame::AddressMode>("mode");
    QTest::addColumn<QByteArray>("srcMac");
    QTest::newRow("short") << MRFFrame::Short << hex("CDAB");
    QTest::newRow("long") << MRFFrame::Long << hex("0102030405060708");
    QTest::newRow("none") << MRFFrame::None << QByteArray();
}

void TestMRFFrame::fromConfig()
{
    QFETCH(MRFFrame::AddressMode, mode);
    QFETCH(QByteArray, srcMac);
    MRFRadioConfig config;
    config.pan = 0x1234;
    config.address = 0xABCD;
    config.mac = hex("0102030405060708");
    // The PAN is stored low byte first and used for both source and destination. The source is
    // config.address for short mode (0xABCD becomes CD AB) and config.mac, in unchanged order, for
    // long mode.
    const MRFFrame frame = MRFFrame::fromConfig(config, mode);
    QCOMPARE(frame.addressMode, mode);
    // Validity follows the address mode here: a short or long frame counts as valid although its
    // destination is still empty.
    QCOMPARE(frame.isValid(), mode != MRFFrame::None);
    QCOMPARE(frame.seqNumber, quint8(0));
    QCOMPARE(frame.srcPan, hex("3412"));
    QCOMPARE(frame.destPan, hex("3412"));
    QCOMPARE(frame.srcMac, srcMac);
    // The destination is left for the caller to fill in, as txFifoLimit does.
    QVERIFY(frame.destMac.isEmpty());
    QVERIFY(frame.payload.isEmpty());
    QVERIFY(!frame.crcOk);
}

void TestMRFFrame::shortExample()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    // The leading :: is needed because inside this class the plain name means the test slot, which
    // returns nothing.
    const MRFFrame frame = ::shortExample();
    QCOMPARE(frame.frameControl(), quint16(0x8801));
    // The first byte, 0B, is the header length of 11. The second, 0D, is header plus payload, 11 +
    // 2 = 13. Frame control 0x8801 follows low byte first, as 01 88.
    QCOMPARE(frame.toTxFifo(), hex("0B0D01880734 12FFFF3412CDAB4142"));
    const QByteArray air = frame.toAirFrame();
    // The air form has a single length byte that also counts the checksum: 11 + 2 + 2 = 15, or 0F.
    // The checksum 0x0AC5 closes the frame low byte first, as C5 0A.
    QCOMPARE(air, hex("0F0188073412FFFF3412CDAB4142C50A"));

    MRFFrame parsed = MRFFrame::fromRxBuffer(air);
    MRFFrame expected = frame;
    // A freshly built frame has crcOk false. Parsing sets it once the checksum matches, and that
    // is the only difference expected.
    expected.crcOk = true;
    QCOMPARE(describe(parsed), describe(expected));

    QByteArray damaged = air;
    // Index 0 is the length and 1 to 11 the header, so 13 is the second payload byte, 'B'. The
    // checksum stays as it was and no longer fits.
    damaged[13] = 'C';
    parsed = MRFFrame::fromRxBuffer(damaged);
    expected.crcOk = false;
    // A checksum mismatch does not discard the frame: the fields are still parsed, and callers
    // have to look at crcOk.
    expected.payload = QByteArray("AC");
    QCOMPARE(describe(parsed), describe(expected));

    const QVariantMap map = frame.toVariant().toMap();
    // The map shows frame control as hex in on-air order, so 0x8801 reads "0188".
    QCOMPARE(map.value(QStringLiteral("controlFrame")), QVariant(QStringLiteral("0188")));
    QCOMPARE(map.value(QStringLiteral("seqNumber")), QVariant(7));
    QCOMPARE(map.value(QStringLiteral("srcMac")), QVariant(QStringLiteral("cdab")));
    QCOMPARE(map.value(QStringLiteral("destPan")), QVariant(QStringLiteral("3412")));
    QCOMPARE(map.value(QStringLiteral("payload")), QVariant(QStringLiteral("4142")));
    QCOMPARE(map.value(QStringLiteral("rssi")), QVariant(0));
    // Pins the number of keys, so adding one to toVariant() means changing this line.
    QCOMPARE(map.size(), 9);
    // A length byte of 0 gives a frame with no address mode, whose frame control is 0.
    QCOMPARE(MRFFrame::fromRxBuffer(hex("0000")).toVariant().toMap().value(QStringLiteral("controlFrame")),
             QVariant(QStringLiteral("0000")));
    QCOMPARE(longExample().toVariant().toMap().value(QStringLiteral("controlFrame")),
             QVariant(QStringLiteral("01cc")));
}

void TestMRFFrame::txFifoLimit_data()
{
    QTest::addColumn<MRFFrame::AddressMode>("mode");
    QTest::addColumn<int>("payloadSize");
    QTest::addColumn<int>("fifoSize"); // 0: refused
    // The 128-byte FIFO holds two length bytes, the header (11 or 23 bytes) and the payload.
    for (const auto &[mode, header] : {std::pair{MRFFrame::Short, 11}, std::pair{MRFFrame::Long, 23}}) {
        // That leaves 128 - 2 - 11 = 115 payload bytes for short addresses and 128 - 2 - 23 = 103
        // for long ones.
        const int largest = 128 - 2 - header;
        // An empty payload and the sizes around the limit: with short addresses 114 and 115 fit,
        // while 116 and 117 are refused.
        for (int payload : {0, largest - 1, largest, largest + 1, largest + 2}) {
            const int size = 2 + header + payload;
            QTest::addRow("%s payload %d", mode == MRFFrame::Short ? "short" : "long", payload)
                << mode << payload << (size <= 128 ? size : 0);
        }
    }
}

void TestMRFFrame::txFifoLimit()
{
    QFETCH(MRFFrame::AddressMode, mode);
    QFETCH(int, payloadSize);
    QFETCH(int, fifoSize);
    MRFRadioConfig config;
    MRFFrame frame = MRFFrame::fromConfig(config, mode);
    frame.destMac = mode == MRFFrame::Short ? hex("FFFF") : hex("1122334455667788");
    frame.payload = QByteArray(payloadSize, 'x');
    if (fifoSize == 0) {
        // Must be set before the call that warns. The test also fails if the message does not
        // come, so this proves that the warning carries the refused payload.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^Packet is too big! Ignoring QVariant\\(QVariantMap.*"
                                                               "\"payload\".*\"%1\"")
                                                    .arg(QString::fromLatin1(frame.payload.toHex()))));
        QCOMPARE(frame.toTxFifo(), QByteArray());
        // One ignoreMessage covers one message, and toAirFrame warns again. The air form is
        // refused at the same payload size as the FIFO form.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Packet is too big")));
        QCOMPARE(frame.toAirFrame(), QByteArray());
        return;
    }
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    const QByteArray fifo = frame.toTxFifo();
    QCOMPARE(fifo.size(), fifoSize);
    QCOMPARE(int(quint8(fifo.at(0))), mode == MRFFrame::Short ? 11 : 23);
    // The second length leaves out the two length bytes themselves, so a full FIFO of 128 bytes
    // says 126.
    QCOMPARE(int(quint8(fifo.at(1))), fifoSize - 2);
    QCOMPARE(fifo.right(payloadSize), frame.payload);
    QCOMPARE(MRFFrame::fromTxBuffer(fifo).payload, frame.payload);
}

void TestMRFFrame::tsharkReadsAirFrames_data()
{
    QTest::addColumn<QByteArray>("air");
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QString>("expected");
    // The order of these names sets the order of the tab-separated values in the expected text.
    const QString shortFields = QStringLiteral("wpan.fcf wpan.seq_no wpan.dst_pan wpan.dst16 wpan.src_pan wpan.src16 "
                                               "wpan.fcs wpan.fcs_ok data.data");
    const QString longFields = QStringLiteral("wpan.fcf wpan.seq_no wpan.dst_pan wpan.dst64 wpan.src_pan wpan.src64 "
                                              "wpan.fcs_ok data.data");
    const QByteArray shortAir = ::shortExample().toAirFrame();
    QTest::newRow("short") << shortAir << shortFields
                           << "0x8801\t7\t0x1234\t0xffff\t0x1234\t0xabcd\t0x0ac5\t1\t4142";
    QByteArray damaged = shortAir;
    // Flips the lowest bit of the first payload byte, 0x41 to 0x40. The checksum bytes are
    // untouched, so tshark still prints 0x0ac5 but reports it as not matching.
    damaged[12] = char(damaged.at(12) ^ 0x01);
    QTest::newRow("short, payload changed")
        << damaged << shortFields << "0x8801\t7\t0x1234\t0xffff\t0x1234\t0xabcd\t0x0ac5\t0\t4042";
    // tshark prints extended addresses most significant byte first, the reverse of on-air order.
    const QString longLine = QStringLiteral("0xcc01\t9\t0x1234\t77:66:55:44:33:22:11:00\t0x1234\t"
                                            "00:04:a3:ff:fe:00:00:00\t%1\t48656c6c6f");
    const QByteArray longAir = longExample().toAirFrame();
    QTest::newRow("long") << longAir << longFields << longLine.arg(1);
    damaged = longAir;
    // The last two bytes are the checksum, so the third from the end is the last payload byte: 'o'
    // (6f) becomes 'O' (4f).
    damaged[damaged.size() - 3] = 'O';
    QTest::newRow("long, payload changed") << damaged << longFields
                                           << QStringLiteral("0xcc01\t9\t0x1234\t77:66:55:44:33:22:11:00\t0x1234\t"
                                                             "00:04:a3:ff:fe:00:00:00\t0\t48656c6c4f");
}

void TestMRFFrame::tsharkReadsAirFrames()
{
    QFETCH(QByteArray, air);
    QFETCH(QString, fields);
    QFETCH(QString, expected);
    // A missing tshark fails the test instead of skipping it.
    QVERIFY2(QFile::exists(QStringLiteral("/usr/bin/tshark")), "tshark is not installed");
    QTemporaryDir dir;
    QFile pcap(dir.filePath(QStringLiteral("f.pcap")));
    QVERIFY(pcap.open(QIODevice::WriteOnly));
    // Link type 195: IEEE 802.15.4 with FCS; the PHY length byte is not part of it.
    pcap.write(pcapOf(air.mid(1), 195));
    // Closing flushes the buffered data, so tshark finds a complete file.
    pcap.close();

    // With the 6lowpan dissector disabled, the payload is left undecoded and can be read from
    // data.data.
    QStringList arguments{QStringLiteral("-r"), pcap.fileName(), QStringLiteral("--disable-protocol"),
                          QStringLiteral("6lowpan"), QStringLiteral("-T"), QStringLiteral("fields")};
    for (const QString &field : fields.split(QLatin1Char(' ')))
        arguments << QStringLiteral("-e") << field;
    QProcess tshark;
    tshark.start(QStringLiteral("/usr/bin/tshark"), arguments);
    // This is also false when tshark could not be started, so the exit code below belongs to a
    // real run.
    QVERIFY(tshark.waitForFinished(60000));
    QCOMPARE(tshark.exitCode(), 0);
    // Trimming removes the line break that tshark puts after the fields.
    QCOMPARE(QString::fromLatin1(tshark.readAllStandardOutput()).trimmed(), expected);
}

void TestMRFFrame::fcsAgreesWithCrcmod()
{
    // The fixed seed gives the same frames on every run, so a failure can be repeated.
    QRandomGenerator random(802154);
    QList<QByteArray> airFrames;
    QJsonArray texts;
    for (int i = 0; i < 40; ++i) {
        // Even rounds use short addresses and odd ones long, 20 frames of each.
        MRFFrame frame(i % 2 ? MRFFrame::Long : MRFFrame::Short);
        frame.seqNumber = quint8(random.bounded(256));
        const auto bytes = [&random](int size) {
            QByteArray result(size, '\0');
            for (char &byte : result)
                byte = char(random.bounded(256));
            return result;
        };
        const int addressSize = frame.addressMode == MRFFrame::Long ? 8 : 2;
        frame.destPan = bytes(2);
        frame.destMac = bytes(addressSize);
        frame.srcPan = bytes(2);
        frame.srcMac = bytes(addressSize);
        // From 0 to 59 bytes. Even with the 23-byte long header that is at most 82, well below the
        // limit, so toAirFrame returns a frame in each round.
        frame.payload = bytes(random.bounded(60));
        airFrames.append(frame.toAirFrame());
        // Sent as hex text because JSON strings cannot carry arbitrary bytes.
        texts.append(QString::fromLatin1(airFrames.last().toHex()));
    }
    // The FCS covers the MAC header and payload: the air form less its length byte and FCS.
    const QJsonValue crcs = TestSupport::runPythonCheck(QStringLiteral(R"(
import json, sys
import crcmod.predefined
crc = crcmod.predefined.mkCrcFun('kermit')
frames = json.load(sys.stdin)['v']
print(json.dumps({'v': [crc(bytes.fromhex(f)[1:-2]) for f in frames]}))
)"),
                                                        texts);
    QVERIFY2(crcs.isArray(), "python3-crcmod did not answer");
    for (int i = 0; i < airFrames.size(); ++i) {
        const QByteArray air = airFrames.at(i);
        // The script answers in the order of its input, so index i is the checksum of frame i.
        const quint16 crc = quint16(crcs.toArray().at(i).toInt());
        QCOMPARE(quint8(air.at(air.size() - 2)), quint8(crc & 0xFF));
        QCOMPARE(quint8(air.at(air.size() - 1)), quint8(crc >> 8));
        QVERIFY(MRFFrame::fromRxBuffer(air).crcOk);
        QByteArray exchanged = air;
        std::swap(exchanged[air.size() - 2], exchanged[air.size() - 1]);
        // Exchanged checksum bytes must be rejected, which shows that the byte order matters. When
        // both bytes happen to be equal the exchange changes nothing, and the frame must still
        // pass.
        QCOMPARE(MRFFrame::fromRxBuffer(exchanged).crcOk, (crc >> 8) == (crc & 0xFF));
    }
}

void TestMRFFrame::fromRxBuffer_data()
{
    QTest::addColumn<QByteArray>("buffer");
    QTest::addColumn<MRFFrame::AddressMode>("mode");
    QTest::addColumn<int>("seqNumber");
    QTest::addColumn<int>("lqi");
    QTest::addColumn<int>("rssi");
    QTest::addColumn<bool>("crcOk");
    QTest::addColumn<QByteArray>("payload");
    const QByteArray air = ::shortExample().toAirFrame();
    QTest::newRow("air form") << air << MRFFrame::Short << 7 << 0 << 0 << true << hex("4142");
    // Two bytes after the air form are link quality first and signal strength second: D2, then B4.
    QTest::newRow("lqi and rssi") << air + hex("D2B4") << MRFFrame::Short << 7 << 0xD2 << 0xB4 << true
                                  << hex("4142");
    // A single extra byte is not used, so both values stay 0, and the frame itself still parses.
    QTest::newRow("one trailing byte") << air + hex("D2") << MRFFrame::Short << 7 << 0 << 0 << true << hex("4142");
    QTest::newRow("long") << longExample().toAirFrame() + hex("0102") << MRFFrame::Long << 9 << 1 << 2 << true
                          << QByteArray("Hello");

    QByteArray beyond = air;
    // The air form is 16 bytes with 15 after the length byte. Claiming 16 is one too many, and the
    // result is an empty frame with not even the sequence number set.
    beyond[0] = char(air.size());
    QTest::newRow("length beyond the buffer") << beyond << MRFFrame::None << 0 << 0 << 0 << false << QByteArray();
    // Lengths 0 and 1 cannot hold the two checksum bytes, so nothing is parsed although the buffer
    // is longer.
    QTest::newRow("length 0") << hex("00FFFF") << MRFFrame::None << 0 << 0 << 0 << false << QByteArray();
    QTest::newRow("length 1") << hex("01FFFF") << MRFFrame::None << 0 << 0 << 0 << false << QByteArray();
    QTest::newRow("two bytes") << hex("0200") << MRFFrame::None << 0 << 0 << 0 << false << QByteArray();
    QTest::newRow("empty") << QByteArray() << MRFFrame::None << 0 << 0 << 0 << false << QByteArray();

    // Acknowledgement requested (0x8821): a form this codec does not parse, with a correct FCS.
    QByteArray ackRequested = air;
    // Index 1 is the low byte of frame control, so 0x8801 becomes 0x8821.
    ackRequested[1] = char(0x21);
    const quint16 fcs = 0xBF65; // CRC-16/KERMIT of the changed header and payload
    ackRequested[air.size() - 2] = char(fcs & 0xFF);
    ackRequested[air.size() - 1] = char(fcs >> 8);
    // The length is sound here, so the sequence number, both trailing values and the checksum
    // result are still filled in. Only addresses and payload stay empty, unlike in the rows with a
    // bad length.
    QTest::newRow("other frame control") << ackRequested + hex("0506") << MRFFrame::None << 7 << 5 << 6 << true
                                         << QByteArray();
}

void TestMRFFrame::fromRxBuffer()
{
    QFETCH(QByteArray, buffer);
    QFETCH(MRFFrame::AddressMode, mode);
    QFETCH(int, seqNumber);
    QFETCH(int, lqi);
    QFETCH(int, rssi);
    QFETCH(bool, crcOk);
    QFETCH(QByteArray, payload);
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    const MRFFrame frame = MRFFrame::fromRxBuffer(buffer);
    QCOMPARE(frame.addressMode, mode);
    QCOMPARE(int(frame.seqNumber), seqNumber);
    QCOMPARE(int(frame.lqi), lqi);
    QCOMPARE(int(frame.rssi), rssi);
    QCOMPARE(frame.crcOk, crcOk);
    QCOMPARE(frame.payload, payload);
    if (mode == MRFFrame::None) {
        QVERIFY(frame.srcMac.isEmpty() && frame.destMac.isEmpty());
        QVERIFY(frame.srcPan.isEmpty() && frame.destPan.isEmpty());
    } else {
        QCOMPARE(frame.srcMac.size(), mode == MRFFrame::Long ? 8 : 2);
    }
}

void TestMRFFrame::headerCutShort()
{
    // A length byte too small for the header: the missing fields are logged and left empty.
    const QByteArray buffer = hex("06018807341200000000");
    const QByteArray warning("Byte consumer trying to consume 2 bytes when only 1 bytes are left in: \"0601880734\"");
    // Four fields want two bytes each: both PANs and both addresses. Each failed read logs the
    // same text, which shows that it consumed nothing.
    for (int field = 0; field < 4; ++field)
        QTest::ignoreMessage(QtWarningMsg, warning.constData());
    const MRFFrame frame = MRFFrame::fromRxBuffer(buffer);
    QCOMPARE(frame.addressMode, MRFFrame::Short);
    QCOMPARE(frame.seqNumber, quint8(7));
    QCOMPARE(frame.destPan, QByteArray());
    QCOMPARE(frame.destMac, QByteArray());
    QCOMPARE(frame.srcPan, QByteArray());
    QCOMPARE(frame.srcMac, QByteArray());
    // The byte that the failed reads left behind ends up as the payload.
    QCOMPARE(frame.payload, hex("34"));
}

void TestMRFFrame::fromTxBuffer_data()
{
    QTest::addColumn<QByteArray>("buffer");
    QTest::addColumn<QString>("expected");
    MRFFrame shortFrame = ::shortExample();
    MRFFrame longFrame = longExample();
    // The FIFO form carries no checksum, and fromTxBuffer reports crcOk as true, while the built
    // frame has false. The expected text is changed to match.
    const QString shortText = describe(shortFrame).replace(QStringLiteral("crc 0"), QStringLiteral("crc 1"));
    const QString longText = describe(longFrame).replace(QStringLiteral("crc 0"), QStringLiteral("crc 1"));
    QTest::newRow("short") << shortFrame.toTxFifo() << shortText;
    QTest::newRow("long") << longFrame.toTxFifo() << longText;
    // One byte cannot hold both length bytes, so the result equals a default frame, with crcOk
    // still false.
    QTest::newRow("one byte") << hex("0B") << describe(MRFFrame());
    QTest::newRow("empty") << QByteArray() << describe(MRFFrame());
}

void TestMRFFrame::fromTxBuffer()
{
    QFETCH(QByteArray, buffer);
    QFETCH(QString, expected);
    QCOMPARE(describe(MRFFrame::fromTxBuffer(buffer)), expected);
}

QTEST_GUILESS_MAIN(TestMRFFrame)
#include "tst_mrfframe.moc"

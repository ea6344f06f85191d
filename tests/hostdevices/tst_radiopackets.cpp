/*
 * Checks the byte-level pieces below the radio devices: a packet with its id and data, a frame
 * split into two 2-byte addresses and a payload, the CRC at its end, and a reader that takes
 * values off a buffer. No port is opened. A function ending in _data fills a table, and the
 * function of the same name runs once per row and fetches the columns by name. CRCs are also
 * compared with python3-crcmod, so the code is not measured against fixed values alone.
 */
#include "core/ByteConsumer.h"
#include "hostdevices/PacketData.h"
#include "hostdevices/RadioFrame.h"
#include "hostdevices/RadioMetaTypes.h"
#include "hostdevices/RadioType.h"

#include "PythonCheck.h"

#include <QJsonArray>
#include <QRandomGenerator>
#include <QtTest>

class TestRadioPackets : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void packetData();
    void radioFrameFromBytes_data();
    void radioFrameFromBytes();
    void radioFrameCrc_data();
    void radioFrameCrc();
    void radioFrameCrcAgreesWithCrcmod();
    void shortReads_data();
    void shortReads();
    void fittingReads();
    void consumeU16_data();
    void consumeU16();
    void radioType();
};

static QByteArray hex(const char *text)
{
    // QByteArray::fromHex skips characters that are not hex digits, so a typo in a literal gives
    // different bytes, not an error.
    return QByteArray::fromHex(text);
}

// The RS485 bus stores the MODBUS CRC high byte first.
static QByteArray withCrc(const QByteArray &data, quint16 crc, bool highFirst)
{
    QByteArray bytes = data;
    // For 0xE177 the high byte is E1 and the low byte 77: the result ends in E1 77 with highFirst,
    // in 77 E1 without.
    const char high = char(crc >> 8);
    const char low = char(crc & 0xFF);
    bytes.append(highFirst ? high : low);
    bytes.append(highFirst ? low : high);
    return bytes;
}

void TestRadioPackets::initTestCase()
{
    // QMetaType::fromName finds registered names only. Qt Test runs initTestCase before the other
    // tests, so packetData and radioType can look types up by name.
    Radio::registerMetaTypes();
}

void TestRadioPackets::packetData()
{
    const QUuid id = QUuid::createUuid();
    // The two ways to build a packet differ in their default: an empty one expects no reply, one
    // built from id and data does unless the third argument is false.
    const PacketData none;
    QVERIFY(none.id.isNull());
    QVERIFY(!none.hasData());
    QVERIFY(!none.replyExpected);

    const PacketData request(id, hex("0102"));
    QCOMPARE(request.id, id);
    QCOMPARE(request.data, hex("0102"));
    QVERIFY(request.hasData());
    QVERIFY(request.replyExpected);

    const PacketData notice(id, hex("03"), false);
    QVERIFY(!notice.replyExpected);
    QVERIFY(!PacketData(id, QByteArray()).hasData());

    const QVariant carried = QVariant::fromValue(request);
    QCOMPARE(carried.metaType(), QMetaType::fromName("PacketData"));
    QCOMPARE(carried.value<PacketData>().data, request.data);
}

void TestRadioPackets::radioFrameFromBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("srcMac");
    QTest::addColumn<QString>("destMac");
    QTest::addColumn<QString>("payload");
    QTest::newRow("empty") << QByteArray() << "" << "" << "";
    // Four bytes would fill both addresses but leave no payload, and then all three fields stay
    // empty. Five bytes are the least that get split: 01 02, 03 04 and 05.
    QTest::newRow("addresses only") << hex("01020304") << "" << "" << "";
    QTest::newRow("one payload byte") << hex("0102030405") << "0102" << "0304" << "05";
    QTest::newRow("two payload bytes") << hex("010203040506") << "0102" << "0304" << "0506";
    QTest::newRow("upper bytes") << hex("ABCDEF00FF7F80") << "abcd" << "ef00" << "ff7f80";
}

void TestRadioPackets::radioFrameFromBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, srcMac);
    QFETCH(QString, destMac);
    QFETCH(QString, payload);
    // Short input is an ordinary case for fromBytes, so a warning with any text fails the row.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));

    const RadioFrame frame = RadioFrame::fromBytes(bytes);
    QCOMPARE(QString::fromLatin1(frame.srcMac.toHex()), srcMac);
    QCOMPARE(QString::fromLatin1(frame.destMac.toHex()), destMac);
    QCOMPARE(QString::fromLatin1(frame.payload.toHex()), payload);
    QCOMPARE(frame.hasPayload(), !payload.isEmpty());
    // Joining the fields gives the input back, except for input of up to four bytes, which was
    // dropped: 01020304 comes back empty.
    QCOMPARE(frame.toBytes(), bytes.size() > 4 ? bytes : QByteArray());

    const QVariantMap map = frame.toVariant().toMap();
    QCOMPARE(map.size(), 3);
    QCOMPARE(map.value(QStringLiteral("srcMac")), QVariant(srcMac));
    QCOMPARE(map.value(QStringLiteral("destMac")), QVariant(destMac));
    QCOMPARE(map.value(QStringLiteral("payload")), QVariant(payload));
}

void TestRadioPackets::radioFrameCrc_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("valid");
    const QByteArray data = hex("11223344556677");
    const quint16 crc = 0xE177; // CRC-16/MODBUS of the data above
    QTest::newRow("high byte first") << withCrc(data, crc, true) << true;
    QTest::newRow("low byte first") << withCrc(data, crc, false) << false;
    // The CRC still belongs to the data ending in 77, so a single changed byte has to be noticed.
    QTest::newRow("data changed") << withCrc(hex("11223344556678"), crc, true) << false;
    QTest::newRow("one data byte") << withCrc(hex("01"), 0x807E, true) << true;
    // CRC-16/MODBUS starts from 0xFFFF, so ffff is the correct CRC of no data at all. A CRC with
    // nothing in front of it must be refused all the same.
    QTest::newRow("two bytes") << hex("ffff") << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void TestRadioPackets::radioFrameCrc()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, valid);
    RadioFrame frame;
    // crcValid looks at the wire form, however the bytes are split among the fields.
    frame.payload = bytes;
    QCOMPARE(frame.crcValid(), valid);
    // The three bytes of the "one data byte" row are a valid wire form, yet fromBytes would drop
    // them, so only longer rows are checked after splitting.
    if (bytes.size() > 4)
        QCOMPARE(RadioFrame::fromBytes(bytes).crcValid(), valid);
}

void TestRadioPackets::radioFrameCrcAgreesWithCrcmod()
{
    // The fixed seed gives the same frames on each run, so a failure can be repeated.
    QRandomGenerator random(46);
    QList<QByteArray> frames;
    QJsonArray texts;
    // Three data bytes and two CRC bytes make five, the shortest input that fromBytes splits. A
    // smaller start would fail on the split, not on the CRC.
    for (int size = 3; size <= 42; ++size) {
        QByteArray data(size, '\0');
        for (char &byte : data)
            byte = char(random.bounded(256));
        frames.append(data);
        texts.append(QString::fromLatin1(data.toHex()));
    }
    // The script answers with one CRC per frame in the order given, so index i means the same
    // frame in both lists.
    const QJsonValue crcs = TestSupport::runPythonCheck(QStringLiteral(R"(
import json, sys
import crcmod.predefined
crc = crcmod.predefined.mkCrcFun('modbus')
frames = json.load(sys.stdin)['v']
print(json.dumps({'v': [crc(bytes.fromhex(f)) for f in frames]}))
)"),
                                                        texts);
    QVERIFY2(crcs.isArray(), "python3-crcmod did not answer");
    for (int i = 0; i < frames.size(); ++i) {
        const quint16 crc = quint16(crcs.toArray().at(i).toInt());
        const RadioFrame stored = RadioFrame::fromBytes(withCrc(frames.at(i), crc, true));
        const RadioFrame exchanged = RadioFrame::fromBytes(withCrc(frames.at(i), crc, false));
        QVERIFY2(stored.crcValid(), frames.at(i).toHex().constData());
        // Exchanging the CRC bytes changes nothing when they are equal, as in 0x4141, so the
        // exchanged frame must be valid in just that case.
        QCOMPARE(exchanged.crcValid(), (crc >> 8) == (crc & 0xFF));
    }
}

void TestRadioPackets::shortReads_data()
{
    QTest::addColumn<QByteArray>("buffer");
    // The first skip bytes are read without trouble before the read under test. For the u8 and u16
    // rows count does not set the size read, only the number expected in the warning.
    QTest::addColumn<int>("skip");
    QTest::addColumn<QString>("read");
    QTest::addColumn<int>("count");
    const QByteArray eight = hex("0102030405060708");
    QTest::newRow("consume past the rest") << eight << 5 << "consume" << 8;
    QTest::newRow("consume one too many") << eight << 0 << "consume" << 9;
    QTest::newRow("consume at the end") << eight << 8 << "consume" << 1;
    QTest::newRow("consume from nothing") << QByteArray() << 0 << "consume" << 2;
    QTest::newRow("u8 at the end") << hex("ABCD") << 2 << "u8" << 1;
    QTest::newRow("u16 with one left") << hex("ABCDEF") << 2 << "u16" << 2;
    QTest::newRow("u16 from nothing") << QByteArray() << 0 << "u16" << 2;
}

void TestRadioPackets::shortReads()
{
    QFETCH(QByteArray, buffer);
    QFETCH(int, skip);
    QFETCH(QString, read);
    QFETCH(int, count);
    ByteConsumer consumer(buffer);
    QCOMPARE(consumer.consume(skip), buffer.left(skip));
    QVERIFY(!consumer.failed());

    const int left = int(buffer.size()) - skip;
    // The message has to be announced before the read, and the test also fails if it never comes.
    // It quotes the whole buffer, not just the rest: with 5 of 8 bytes taken it says 8 wanted, 3
    // left.
    QTest::ignoreMessage(QtWarningMsg, QStringLiteral("Byte consumer trying to consume %1 bytes when only %2 "
                                                      "bytes are left in: \"%3\"")
                                           .arg(count)
                                           .arg(left)
                                           .arg(QString::fromLatin1(buffer.toHex()))
                                           .toUtf8()
                                           .constData());
    if (read == QLatin1String("consume"))
        QCOMPARE(consumer.consume(count), QByteArray());
    else if (read == QLatin1String("u8"))
        QCOMPARE(consumer.consumeU8(), quint8(0));
    else
        QCOMPARE(consumer.consumeU16(true), quint16(0));
    // An empty array or a zero can also be a proper result, so failed() is what tells a short read
    // apart.
    QVERIFY(consumer.failed());
    QCOMPARE(consumer.position(), skip);

    // A failed read leaves the position, so the next read starts at the same byte.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    if (left > 0)
        QCOMPARE(consumer.consumeU8(), quint8(buffer.at(skip)));
    // One byte less is left if consumeU8 ran above. With skip 5 of eight bytes it took 06, and the
    // rest is 07 08.
    QCOMPARE(consumer.consumeRest(), buffer.mid(skip + qMin(left, 1)));
    // Later reads that fit do not clear the failure, so one check after a series of reads is
    // enough.
    QVERIFY(consumer.failed());
}

void TestRadioPackets::fittingReads()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    const QByteArray buffer = hex("010203A0B0C0D0");
    ByteConsumer consumer(buffer);
    QCOMPARE(consumer.consume(0), QByteArray());
    QCOMPARE(consumer.position(), 0);
    // The second argument reverses the bytes taken, 01 02 03 to 03 02 01; without it they keep
    // their order.
    QCOMPARE(consumer.consume(3, true), hex("030201"));
    QCOMPARE(consumer.consume(1, true), hex("A0"));
    QCOMPARE(consumer.consumeU8(), quint8(0xB0));
    QCOMPARE(consumer.consume(2), hex("C0D0"));
    QCOMPARE(consumer.consumeRest(), QByteArray());
    QCOMPARE(consumer.position(), buffer.size());
    QVERIFY(!consumer.failed());

    ByteConsumer rest(buffer);
    rest.consumeU16(false);
    QCOMPARE(rest.consumeRest(), buffer.mid(2));
    QCOMPARE(rest.remaining(), 0);
}

void TestRadioPackets::consumeU16_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("bigEndian");
    QTest::addColumn<int>("value");
    QTest::newRow("12 34 big") << hex("1234") << true << 0x1234;
    QTest::newRow("12 34 little") << hex("1234") << false << 0x3412;
    QTest::newRow("ff 00 big") << hex("ff00") << true << 0xff00;
    QTest::newRow("ff 00 little") << hex("ff00") << false << 0x00ff;
    // A low byte of 80 shows up sign extension: or-ed in as a signed char it would give 0xff80.
    QTest::newRow("80 7f little") << hex("807f") << false << 0x7f80;
}

void TestRadioPackets::consumeU16()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, bigEndian);
    QFETCH(int, value);
    // The extra EE shows that exactly two bytes are taken, whatever the byte order.
    const QByteArray buffer = bytes + hex("EE");
    ByteConsumer consumer(buffer);
    QCOMPARE(int(consumer.consumeU16(bigEndian)), value);
    QCOMPARE(consumer.position(), 2);
    QCOMPARE(consumer.consumeU8(), quint8(0xEE));
}

void TestRadioPackets::radioType()
{
    QCOMPARE(QMetaType::fromName("Radio::RadioType"), QMetaType::fromType<Radio::RadioType>());
    QVERIFY(Radio::MRF < Radio::RS485);

    QString text;
    // QDebug puts a space after each item, hence the one at the end of the expected text.
    QDebug(&text) << Radio::None << Radio::MRF << Radio::LoRa << Radio::RS485 << Radio::Raw;
    QCOMPARE(text, QStringLiteral("None MRF LoRa RS485 Raw "));

    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << Radio::RS485 << Radio::Raw;
    }
    // QDataStream writes big endian by default, four bytes per value here: 3 for RS485 and 4 for
    // Raw. Renumbering the enumeration would change these bytes.
    QCOMPARE(bytes, hex("0000000300000004"));
    QDataStream in(bytes);
    // Both start as None, so a read that stores nothing cannot pass.
    Radio::RadioType first = Radio::None;
    Radio::RadioType second = Radio::None;
    in >> first >> second;
    QCOMPARE(first, Radio::RS485);
    QCOMPARE(second, Radio::Raw);
}

QTEST_GUILESS_MAIN(TestRadioPackets)
#include "tst_radiopackets.moc"

/*
 * Decodes byte strings with StationPacket, ChannelPacket and StationAck and compares the resulting
 * fields with expected values. Each _data function fills a table and the test of the same name
 * runs once per row, setting its rule for warnings before it decodes. Both packet types hold a
 * checksum as the MODBUS value with its two bytes swapped, whichever order the bytes travel in, so
 * 0x58CE appears as 0xCE58. The last test leaves the hand-written rows and has Python's crcmod
 * build packets from seeded random bodies, which the same decoders must then accept.
 */
#include "hostdevices/RadioMetaTypes.h"
#include "hostdevices/StationPacket.h"

#include "PythonCheck.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QtTest>

namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// QByteArray::toHex writes lower-case digits, so the expected text in the tables has to be lower
// case as well.
QString hexText(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex());
}

// A version-2 channel packet: header with length 3, the 64-byte area holding "ABC",
// then the checksum bytes given.
QByteArray fixedAreaPacket(int areaSize, const QByteArray &crc)
{
    QByteArray area = QByteArray("ABC");
    // Zeros fill the area after the three letters: areaSize 64 adds 61 of them, and with six
    // header bytes and two checksum bytes the packet has 72 bytes. The size must be at least 3.
    area.append(areaSize - area.size(), '\0');
    return hex("050220123403") + area + crc;
}

// Decoding a short read logs the byte consumer's warning; nothing else may warn.
void expectShortRead(bool shortRead)
{
    // This has to run before the decoder does. ignoreMessage also fails the test when the
    // announced warning does not come, so a row marked as a short read proves that the read was
    // really tried.
    if (shortRead)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Byte consumer trying to consume")));
    else
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

// Random bodies of the given sizes, with the bytes the caller fixes up front.
QByteArray randomBody(QRandomGenerator &random, const QByteArray &head, int size)
{
    QByteArray body = head;
    // Bytes are added behind the head until the total is size, so size counts the head too. A head
    // that is already that long comes back unchanged.
    while (body.size() < size)
        body.append(char(random.bounded(256)));
    return body;
}

} // namespace

// The slots without a _data partner run once; the others run once for each row of their table.
class TestStationPackets : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void stationPacket_data();
    void stationPacket();
    void channelPacket_data();
    void channelPacket();
    void stationAck_data();
    void stationAck();
    void toVariant();
    void checksumsAgreeWithCrcmod();
};

// Runs once before the other slots, so the radio types are registered before a packet is decoded
// or turned into a variant.
void TestStationPackets::initTestCase()
{
    Radio::registerMetaTypes();
}

// The payload column holds everything behind the six header bytes, the checksum included:
// 010203041003aace58 gives mac 01020304, command 0x10, version 3 and payload aace58. The checksum
// is the last two bytes of the input, and realCRC is computed over all the bytes before them.
void TestStationPackets::stationPacket_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("mac");
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("payload");
    QTest::addColumn<int>("reportedCRC");
    QTest::addColumn<int>("realCRC");
    QTest::addColumn<bool>("shortRead");
    // MODBUS 0x58CE of 01020304 10 03 AA travels low byte first from version 3 on.
    QTest::newRow("version 3") << hex("010203041003aace58") << "01020304" << 0x10 << 3 << "aace58" << 0xCE58
                               << 0xCE58 << false;
    // MODBUS 0xC8CF of 01020304 10 02 AA travels high byte first up to version 2.
    QTest::newRow("version 2") << hex("010203041002aac8cf") << "01020304" << 0x10 << 2 << "aac8cf" << 0xCFC8
                               << 0xCFC8 << false;
    // A checksum in the wrong order is no decoding error. The fields are filled as usual, and only
    // the difference between reportedCRC 0x58CE and realCRC 0xCE58 shows the mismatch.
    QTest::newRow("version 3 with the version-2 order")
        << hex("010203041003aa58ce") << "01020304" << 0x10 << 3 << "aa58ce" << 0x58CE << 0xCE58 << false;
    // One payload bit differs from the first row, AA becoming AB, so the reported value stays
    // 0xCE58 while the computed one moves to 0x0F98.
    QTest::newRow("payload changed") << hex("010203041003abce58") << "01020304" << 0x10 << 3 << "abce58" << 0xCE58
                                     << 0x0F98 << false;
    // The checksum bytes are the command and version themselves; MODBUS of 01020304 is 0x2BA1.
    QTest::newRow("six bytes") << hex("010203041003") << "01020304" << 0x10 << 3 << "" << 0x1003 << 0xA12B << false;
    // The version read fails; the checksum bytes 04 10 are read low byte first.
    QTest::newRow("five bytes") << hex("0102030410") << "01020304" << 0x10 << 0 << "" << 0x1004 << 0x6161 << true;
    // Below five bytes nothing is read: the fields keep their defaults, realCRC keeps 0xFFFF, and
    // no warning is logged. Four bytes therefore do not even yield a mac.
    QTest::newRow("four bytes") << hex("01020304") << "" << 0 << 0 << "" << 0 << 0xFFFF << false;
    QTest::newRow("empty") << QByteArray() << "" << 0 << 0 << "" << 0 << 0xFFFF << false;
}

// The casts to int match the table's int columns and make a failure print numbers. Input that is
// too short still returns a packet, so the test reads the fields without first asking whether
// decoding worked.
void TestStationPackets::stationPacket()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, mac);
    QFETCH(int, command);
    QFETCH(int, version);
    QFETCH(QString, payload);
    QFETCH(int, reportedCRC);
    QFETCH(int, realCRC);
    QFETCH(bool, shortRead);
    expectShortRead(shortRead);

    const StationPacket packet = StationPacket::fromBytes(bytes);
    QCOMPARE(hexText(packet.mac), mac);
    QCOMPARE(int(packet.command), command);
    QCOMPARE(int(packet.version), version);
    QCOMPARE(hexText(packet.payload), payload);
    QCOMPARE(int(packet.reportedCRC), reportedCRC);
    QCOMPARE(int(packet.realCRC), realCRC);
}

// In 05012012340241420630 the header is channel 05, version 01, command 20, address 1234 and
// length 02; then come the payload 4142 and the checksum 0630. Unlike a station packet, the
// payload here excludes the checksum.
void TestStationPackets::channelPacket_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("address");
    QTest::addColumn<QString>("payload");
    QTest::addColumn<int>("reportedCRC");
    QTest::addColumn<int>("realCRC");
    // MODBUS 0x0630 of the first eight bytes, carried high byte first.
    QTest::newRow("version 1") << hex("05012012340241420630") << 5 << 1 << 0x20 << 0x1234 << "4142" << 0x3006
                               << 0x3006;
    // The checksum is found by counting from the header's length and not from the end of the
    // input, so the trailing ffff changes nothing.
    QTest::newRow("version 1, bytes after the checksum")
        << hex("05012012340241420630ffff") << 5 << 1 << 0x20 << 0x1234 << "4142" << 0x3006 << 0x3006;
    QTest::newRow("version 1, checksum low byte first")
        << hex("05012012340241423006") << 5 << 1 << 0x20 << 0x1234 << "4142" << 0x0630 << 0x3006;
    // The header and payload are complete, so they are decoded and realCRC is computed. With fewer
    // than two bytes left for the checksum, reportedCRC stays 0, as the next row shows for a
    // single byte.
    QTest::newRow("ends with the payload") << hex("0501201234024142") << 5 << 1 << 0x20 << 0x1234 << "4142" << 0
                                           << 0x3006;
    QTest::newRow("one checksum byte") << hex("050120123402414206") << 5 << 1 << 0x20 << 0x1234 << "4142" << 0
                                       << 0x3006;
    // MODBUS 0x5207 over the header and the whole area.
    QTest::newRow("version 2, full area") << fixedAreaPacket(64, hex("5207")) << 5 << 2 << 0x20 << 0x1234 << "414243"
                                          << 0x0752 << 0x0752;
    // With 69 bytes the header and the 64-byte area, 70 together, do not fit. The whole packet
    // keeps its defaults, although the three payload bytes announced by the length are there.
    QTest::newRow("version 2, area one byte short") << fixedAreaPacket(63, QByteArray()) << 0 << 0 << 0 << 0 << ""
                                                    << 0 << 0xFFFF;
    // The same layout with version 1 would hold its three payload bytes. Version 2 needs the full
    // area whatever the length says, so this is refused.
    QTest::newRow("version 2, small length, no area") << hex("05022012340341424352") << 0 << 0 << 0 << 0 << ""
                                                      << 0 << 0xFFFF;
    // Length 5 is announced but only three bytes follow. The decoder checks this before it reads,
    // so no field is set and no short-read warning appears.
    QTest::newRow("length beyond the input") << hex("050120123405414206") << 0 << 0 << 0 << 0 << "" << 0 << 0xFFFF;
    QTest::newRow("five bytes") << hex("0501201234") << 0 << 0 << 0 << 0 << "" << 0 << 0xFFFF;
    QTest::newRow("empty") << QByteArray() << 0 << 0 << 0 << 0 << "" << 0 << 0xFFFF;
}

// No row expects a short read, so a warning from the decoder fails the row even when the fields
// match.
void TestStationPackets::channelPacket()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, channel);
    QFETCH(int, version);
    QFETCH(int, command);
    QFETCH(int, address);
    QFETCH(QString, payload);
    QFETCH(int, reportedCRC);
    QFETCH(int, realCRC);
    expectShortRead(false);

    const ChannelPacket packet = ChannelPacket::fromBytes(bytes);
    QCOMPARE(int(packet.channel), channel);
    QCOMPARE(int(packet.version), version);
    QCOMPARE(int(packet.command), command);
    QCOMPARE(int(packet.address), address);
    QCOMPARE(hexText(packet.payload), payload);
    QCOMPARE(int(packet.reportedCRC), reportedCRC);
    QCOMPARE(int(packet.realCRC), realCRC);
}

// The coded column picks the decoder. Both forms begin with a four-byte address and a command
// byte. The text form then needs three characters, while the coded form has one flag byte and a
// checksum sent high byte first.
void TestStationPackets::stationAck_data()
{
    QTest::addColumn<bool>("coded");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("command");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("valid");
    QTest::newRow("text ok") << false << hex("0102030410") + "OK " << "01020304" << 0x10 << true << true;
    // Only the first three characters after the command count, so text that runs on after "OK " is
    // still a yes.
    QTest::newRow("text ok, more bytes") << false << hex("0102030410") + "OK and more" << "01020304" << 0x10 << true
                                         << true;
    QTest::newRow("text refused") << false << hex("0102030410") + "NO " << "01020304" << 0x10 << false << true;
    // The comparison is exact. A text answer that is long enough is valid even when it says
    // something else; ok alone carries the meaning.
    QTest::newRow("text lower case") << false << hex("0102030410") + "ok " << "01020304" << 0x10 << false << true;
    QTest::newRow("text without the space") << false << hex("0102030410") + "OKx" << "01020304" << 0x10 << false
                                            << true;
    // Five bytes plus "OK" is one short of the eight that the text form needs, so address and
    // command stay empty too.
    QTest::newRow("text of seven bytes") << false << hex("0102030410") + "OK" << "" << 0 << false << false;
    QTest::newRow("text empty") << false << QByteArray() << "" << 0 << false << false;
    // MODBUS 0x0F74 of 0102030410FF, carried high byte first.
    QTest::newRow("coded ok") << true << hex("0102030410ff0f74") << "01020304" << 0x10 << true << true;
    // The flag and the checksum are judged separately: ok is true because the flag is FF, valid is
    // false because 740F is not 0F74.
    QTest::newRow("coded ok, checksum low byte first") << true << hex("0102030410ff740f") << "01020304" << 0x10
                                                       << true << false;
    // FE is not taken as a yes: ok needs exactly FF. The checksum, made for FF, fails as well.
    QTest::newRow("coded ok, flag damaged") << true << hex("0102030410fe0f74") << "01020304" << 0x10 << false
                                            << false;
    // MODBUS 0x4F34 of 010203041000.
    QTest::newRow("coded refused") << true << hex("0102030410004f34") << "01020304" << 0x10 << false << true;
    // The command and flag bytes double as the checksum of 01020304 (0x2BA1).
    QTest::newRow("coded six bytes") << true << hex("010203042ba1") << "01020304" << 0x2B << false << true;
    // Six bytes are enough to fill the fields. Here 10FF is read both as command and flag and as
    // the checksum of 01020304, which would have to be 2BA1, so ok is true and valid is false.
    QTest::newRow("coded six bytes, no checksum") << true << hex("0102030410ff") << "01020304" << 0x10 << true
                                                  << false;
    QTest::newRow("coded five bytes") << true << hex("0102030410") << "" << 0 << false << false;
}

void TestStationPackets::stationAck()
{
    QFETCH(bool, coded);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, address);
    QFETCH(int, command);
    QFETCH(bool, ok);
    QFETCH(bool, valid);
    expectShortRead(false);

    const StationAck ack = coded ? StationAck::fromCoded(bytes) : StationAck::fromText(bytes);
    QCOMPARE(hexText(ack.address), address);
    QCOMPARE(int(ack.command), command);
    QCOMPARE(ack.ok, ok);
    QCOMPARE(ack.valid, valid);
}

void TestStationPackets::toVariant()
{
    // The bytes are those of a good packet with another mac, so the computed checksum changes to
    // 0x239C while the carried one stays 0xCE58, and the map must show both.
    const QVariant station = StationPacket::fromBytes(hex("0a0b0c0d1003aace58")).toVariant();
    QCOMPARE(station.metaType(), QMetaType::fromType<QVariantMap>());
    const QVariantMap stationMap = station.toMap();
    // The whole map is compared, so an extra key would fail too: the payload is not part of it.
    // The mac is stored as hex text, not as the four raw bytes.
    QCOMPARE(stationMap,
             (QVariantMap{{QStringLiteral("mac"), QByteArray("0a0b0c0d")},
                          {QStringLiteral("command"), 16},
                          {QStringLiteral("version"), 3},
                          {QStringLiteral("realCRC"), 0x239C},
                          {QStringLiteral("reportedCRC"), 0xCE58}}));
    QCOMPARE(stationMap.value(QStringLiteral("mac")).metaType(), QMetaType::fromType<QByteArray>());
    // A default packet reports 0xFFFF, the starting value of the MODBUS checksum, and not 0.
    QCOMPARE(StationPacket().toVariant().toMap().value(QStringLiteral("realCRC")), QVariant(0xFFFF));

    const QVariantMap channel = ChannelPacket::fromBytes(hex("05012012340241420630")).toVariant();
    QCOMPARE(channel, (QVariantMap{{QStringLiteral("channel"), 5},
                                   {QStringLiteral("version"), 1},
                                   {QStringLiteral("command"), 0x20},
                                   {QStringLiteral("address"), 0x1234},
                                   {QStringLiteral("realCRC"), 0x3006},
                                   {QStringLiteral("reportedCRC"), 0x3006}}));
}

// crcmod computes each checksum and appends it in the form's wire order, so both the
// computed checksum and the byte order the decoders read are checked independently.
void TestStationPackets::checksumsAgreeWithCrcmod()
{
    // A fixed seed gives the same bodies on each run, so a failure can be repeated.
    QRandomGenerator random(105);
    QJsonArray bodies;
    const auto add = [&bodies](const QString &form, int version, const QByteArray &body) {
        bodies.append(QJsonObject{{QStringLiteral("form"), form},
                                  {QStringLiteral("version"), version},
                                  {QStringLiteral("body"), hexText(body)}});
    };
    for (int version : {0, 1, 2, 3, 4, 255}) {
        for (int payloadSize : {0, 1, 7, 30, 90}) {
            // The head has six bytes: four for the mac, the command 42 and the version. Versions 2
            // and 3 lie on either side of the change in byte order, and 255 tests the top of the
            // byte.
            const QByteArray head = hex("a1b2c3d442") + char(version);
            add(QStringLiteral("station"), version, randomBody(random, head, head.size() + payloadSize));
        }
    }
    for (int version : {1, 0, 2, 9}) {
        for (int length : {0, 1, 20, 64}) {
            const QByteArray head = hex("07") + char(version) + hex("33beef") + char(length);
            // Only version 1 sizes its area by the length. For the others all 64 bytes are random,
            // so a checksum that skipped the bytes behind the payload would not match.
            const int area = version == 1 ? length : 64;
            add(QStringLiteral("channel"), version, randomBody(random, head, head.size() + area));
        }
    }
    // With two checksum bytes added these become 6, 8, 11 and 26 bytes, starting at the shortest
    // coded answer that is accepted.
    for (int size : {4, 6, 9, 24})
        add(QStringLiteral("ack"), 0, randomBody(random, QByteArray(), size));

    const QJsonValue packets = TestSupport::runPythonCheck(QStringLiteral(R"(
import json, sys
import crcmod.predefined
crc = crcmod.predefined.mkCrcFun('modbus')
out = []
for item in json.load(sys.stdin)['v']:
    body = bytes.fromhex(item['body'])
    value = crc(body)
    low_first = item['form'] == 'station' and item['version'] >= 3
    tail = value.to_bytes(2, 'little' if low_first else 'big')
    out.append({'packet': (body + tail).hex(), 'held': ((value & 0xFF) << 8) | (value >> 8)})
print(json.dumps({'v': out}))
)"),
                                                          bodies);
    QVERIFY2(packets.isArray(), "python3-crcmod did not answer");
    // Answers are matched to bodies by position, so the counts must agree before the loop indexes
    // both arrays.
    QCOMPARE(packets.toArray().size(), bodies.size());
    for (int i = 0; i < bodies.size(); ++i) {
        const QString form = bodies.at(i).toObject().value(QStringLiteral("form")).toString();
        const QJsonObject answer = packets.toArray().at(i).toObject();
        const QByteArray packet = QByteArray::fromHex(answer.value(QStringLiteral("packet")).toString().toLatin1());
        const int held = answer.value(QStringLiteral("held")).toInt();
        // Kept in a named variable because QVERIFY2 receives a plain pointer into it. It shows the
        // failing packet as hex.
        const QByteArray what = (form + QLatin1Char(' ') + hexText(packet)).toLatin1();
        if (form == QLatin1String("station")) {
            const StationPacket decoded = StationPacket::fromBytes(packet);
            QVERIFY2(decoded.realCRC == held && decoded.reportedCRC == held, what.constData());
            QCOMPARE(decoded.payload, packet.mid(6));
        } else if (form == QLatin1String("channel")) {
            const ChannelPacket decoded = ChannelPacket::fromBytes(packet);
            QVERIFY2(decoded.realCRC == held && decoded.reportedCRC == held, what.constData());
            // Byte 5 is the length in the header, so the payload must be cut to it even when the
            // area is longer.
            QCOMPARE(int(decoded.payload.size()), int(quint8(packet.at(5))));
        } else {
            QVERIFY2(StationAck::fromCoded(packet).valid, what.constData());
        }
    }
}

QTEST_GUILESS_MAIN(TestStationPackets)
#include "tst_stationpackets.moc"

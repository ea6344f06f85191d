/*
 * Checks how a radio configuration moves between the struct, its binary record, its variant map
 * and its JSON text, and when it counts as valid. Where a slot has a _data partner, Qt Test runs
 * the partner first to fill a table, then calls the slot once per row, which reads the row with
 * QFETCH. The special cases are numbers too wide for their field, mac texts written in several
 * styles, unknown duty cycle names and replies that are too short. One slot compares the JSON text
 * with Python's own rendering, so it needs a working python3.
 */
#include "hostdevices/MRFRadioConfig.h"

#include "PythonCheck.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

class TestMRFRadioConfig : public QObject
{
    Q_OBJECT
private slots:
    void defaultsAndEmpty();
    void validity_data();
    void validity();
    void record_data();
    void record();
    void fromBytes_data();
    void fromBytes();
    void jsonMatchesPython();
    void mapTruncation_data();
    void mapTruncation();
    void macTexts_data();
    void macTexts();
    void dutyNames_data();
    void dutyNames();
    void roundTrip_data();
    void roundTrip();
};

static QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// Each field differs from its default, so a field that a conversion drops shows up as a
// difference. The two bytes of pan and of address differ as well, so a swapped byte order cannot
// pass unnoticed.
static MRFRadioConfig customConfig()
{
    MRFRadioConfig config;
    config.mac = hex("0011223344556677");
    config.pan = 0x1234;
    config.address = 0xABCD;
    config.channel = 26;
    config.promiscuous = true;
    config.dutyCycle = RadioDutyCycle::Duty1;
    return config;
}

void TestMRFRadioConfig::defaultsAndEmpty()
{
    const MRFRadioConfig config;
    QCOMPARE(config.mac, hex("000000feffa30400"));
    QCOMPARE(config.pan, quint16(0));
    QCOMPARE(config.address, quint16(0x3000));
    QCOMPARE(config.channel, quint8(11));
    QVERIFY(!config.promiscuous);
    QCOMPARE(config.dutyCycle, RadioDutyCycle::Duty50);
    QVERIFY(config.isValid());

    const MRFRadioConfig empty = MRFRadioConfig::empty();
    QCOMPARE(empty.mac, QByteArray(8, '\0'));
    QCOMPARE(empty.address, quint16(0xFFFF));
    QCOMPARE(empty.channel, quint8(0));
    QCOMPARE(empty.pan, quint16(0));
    QVERIFY(!empty.isValid());
    // The record is 15 bytes: 8 of mac, 2 of address (FFFF), 2 of pan, 1 of channel and 2
    // reserved.
    QCOMPARE(empty.toBytes(), hex("0000000000000000FFFF0000000000"));
}

void TestMRFRadioConfig::validity_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("macSize");
    QTest::addColumn<bool>("valid");
    // Channels 11 and 26 are the two ends of the valid range, 10 and 27 their nearest neighbours
    // outside it. The mac rows use channel 15, so there only the mac length can decide the result.
    QTest::newRow("channel 11") << 11 << 8 << true;
    QTest::newRow("channel 26") << 26 << 8 << true;
    QTest::newRow("channel 10") << 10 << 8 << false;
    QTest::newRow("channel 27") << 27 << 8 << false;
    QTest::newRow("mac of 7") << 15 << 7 << false;
    QTest::newRow("mac of 9") << 15 << 9 << false;
    QTest::newRow("mac of 0") << 15 << 0 << false;
}

void TestMRFRadioConfig::validity()
{
    QFETCH(int, channel);
    QFETCH(int, macSize);
    QFETCH(bool, valid);
    MRFRadioConfig config;
    config.channel = quint8(channel);
    config.mac = QByteArray(macSize, '\x42');
    QCOMPARE(config.isValid(), valid);
}

void TestMRFRadioConfig::record_data()
{
    QTest::addColumn<MRFRadioConfig>("config");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QByteArray>("bytes");
    // Field by field: mac as stored, address and pan low byte first, channel, two zero bytes.
    const std::array<std::tuple<const char *, int, const char *, const char *>, 5> fields{{
        {"mac", 0, "000000feffa30400", "0011223344556677"},
        {"address", 8, "0030", "cdab"},
        {"pan", 10, "0000", "3412"},
        {"channel", 12, "0b", "1a"},
        {"reserved", 13, "0000", "0000"},
    }};
    // The offsets add up from the field widths: 8 bytes of mac put address at 8, then pan at 10,
    // channel at 12 and the reserved bytes at 13. The address 0x3000 is therefore expected as 00
    // 30.
    for (const auto &[name, offset, defaults, custom] : fields) {
        QTest::addRow("default %s", name) << MRFRadioConfig() << offset << hex(defaults);
        QTest::addRow("custom %s", name) << customConfig() << offset << hex(custom);
    }
}

void TestMRFRadioConfig::record()
{
    QFETCH(MRFRadioConfig, config);
    QFETCH(int, offset);
    QFETCH(QByteArray, bytes);
    const QByteArray record = config.toBytes();
    QCOMPARE(record.size(), 15);
    QCOMPARE(record.mid(offset, bytes.size()), bytes);

    // The record is not padded for an odd mac.
    config.mac = hex("010203040506");
    // A 6-byte mac gives 6 + 7 = 13 bytes, so the later fields move forward by two. Fixed offsets
    // hold just for an 8-byte mac.
    QCOMPARE(config.toBytes().size(), 13);
}

void TestMRFRadioConfig::fromBytes_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<MRFRadioConfig>("expected");
    MRFRadioConfig read = customConfig();
    // The record has no place for promiscuous and dutyCycle, so reading it back leaves both at
    // their defaults, whatever the written configuration held.
    read.promiscuous = false;
    read.dutyCycle = RadioDutyCycle::Duty50;
    const QByteArray record = customConfig().toBytes();
    QTest::newRow("record behind a prefix") << QByteArray(1, '\x7E') + record << read;
    QTest::newRow("trailing bytes ignored") << QByteArray(1, '\x7E') + record + hex("FFFF") << read;
    // The first byte of a reply is a prefix and not part of the record, so a usable reply has at
    // least 1 + 15 = 16 bytes. A bare record is one byte short and yields the defaults.
    QTest::newRow("exactly 15 bytes") << record << MRFRadioConfig();
    QTest::newRow("empty") << QByteArray() << MRFRadioConfig();
}

void TestMRFRadioConfig::fromBytes()
{
    QFETCH(QByteArray, reply);
    QFETCH(MRFRadioConfig, expected);
    // Short replies must be handled silently: a warning logged during the row fails it.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    // Comparing the texts first makes a failure print both configurations; the second check then
    // covers the equality operator itself.
    QCOMPARE(MRFRadioConfig::fromBytes(reply).toJson(), expected.toJson());
    QVERIFY(MRFRadioConfig::fromBytes(reply) == expected);
}

void TestMRFRadioConfig::jsonMatchesPython()
{
    const QList<MRFRadioConfig> configs{MRFRadioConfig(), MRFRadioConfig::empty(), customConfig()};
    QJsonArray maps;
    for (const MRFRadioConfig &config : configs)
        maps.append(QJsonObject::fromVariantMap(config.toVariant().toMap()));
    // Sorted keys and separators without spaces are the layout toJson() has to match byte for
    // byte. The maps go in as JSON, so Python formats the same values that toVariant() produced.
    const QJsonValue texts = TestSupport::runPythonCheck(QStringLiteral(R"(
import json, sys
maps = json.load(sys.stdin)['v']
print(json.dumps({'v': [json.dumps(m, sort_keys=True, separators=(',', ':')) for m in maps]}))
)"),
                                                         maps);
    QVERIFY2(texts.isArray(), "python3 did not answer");
    for (int i = 0; i < configs.size(); ++i)
        QCOMPARE(configs.at(i).toJson(), texts.toArray().at(i).toString());
    // A fixed text pins the format without help from Python, which would follow along if
    // toVariant() renamed a key. The address 12288 is 0x3000.
    QCOMPARE(MRFRadioConfig().toJson(),
             QStringLiteral(R"({"address":12288,"channel":11,"dutyCycle":"duty50","mac":"000000feffa30400",)"
                            R"("pan":0,"promiscuous":false})"));
}

void TestMRFRadioConfig::mapTruncation_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("stored");
    QTest::newRow("channel 20") << "channel" << QVariant(20) << 20;
    QTest::newRow("channel 255") << "channel" << QVariant(255) << 255;
    QTest::newRow("channel 256") << "channel" << QVariant(256) << 0;
    // The value is cut to the low 8 bits: 300 - 256 = 44. It is neither clamped to 255 nor
    // replaced by the default.
    QTest::newRow("channel 300") << "channel" << QVariant(300) << 44;
    // Numbers parsed from JSON reach the map as doubles and must be cut in the same way as
    // integers.
    QTest::newRow("channel from JSON") << "channel" << QVariant(300.0) << 44;
    QTest::newRow("channel text") << "channel" << QVariant(QStringLiteral("15")) << 15;
    // Text that is no number stores 0, not the default channel 11.
    QTest::newRow("channel not a number") << "channel" << QVariant(QStringLiteral("abc")) << 0;
    QTest::newRow("pan 65535") << "pan" << QVariant(65535) << 65535;
    QTest::newRow("pan 65536") << "pan" << QVariant(65536) << 0;
    // A 16-bit field keeps the low 16 bits: 70000 - 65536 = 4464.
    QTest::newRow("pan 70000") << "pan" << QVariant(70000) << 4464;
    QTest::newRow("address 0x1abcd") << "address" << QVariant(0x1ABCD) << 0xABCD;
    QTest::newRow("address 0x7fffffff") << "address" << QVariant(0x7FFFFFFF) << 0xFFFF;
}

void TestMRFRadioConfig::mapTruncation()
{
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    QFETCH(int, stored);
    // The map holds a single key, so the comparison also shows that missing keys keep their
    // defaults.
    const MRFRadioConfig config = MRFRadioConfig::fromVariant(QVariantMap{{key, value}});
    MRFRadioConfig expected;
    if (key == QLatin1String("channel"))
        expected.channel = quint8(stored);
    else if (key == QLatin1String("pan"))
        expected.pan = quint16(stored);
    else
        expected.address = quint16(stored);
    QCOMPARE(config.toJson(), expected.toJson());
}

void TestMRFRadioConfig::macTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("mac");
    QTest::addColumn<bool>("valid");
    QTest::newRow("plain") << "0011223344556677" << hex("0011223344556677") << true;
    QTest::newRow("colons") << "00:11:22:33:44:55:66:77" << hex("0011223344556677") << true;
    QTest::newRow("dashes, capitals") << "AA-BB-CC-DD-EE-FF-00-11" << hex("aabbccddeeff0011") << true;
    QTest::newRow("spaces") << "00 11 22 33 44 55 66 77" << hex("0011223344556677") << true;
    // A mac of the wrong length is stored as it is and makes the configuration invalid; it is not
    // padded to 8 bytes.
    QTest::newRow("two bytes") << "0011" << hex("0011") << false;
    // An empty text replaces the default mac with an empty one, unlike a missing key, which leaves
    // the default in place.
    QTest::newRow("empty") << "" << QByteArray() << false;
}

void TestMRFRadioConfig::macTexts()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, mac);
    QFETCH(bool, valid);
    const MRFRadioConfig config = MRFRadioConfig::fromVariant(QVariantMap{{QStringLiteral("mac"), text}});
    QCOMPARE(config.mac, mac);
    QCOMPARE(config.isValid(), valid);
    // Writing the mac back gives lower-case hex without separators, whichever style was read.
    QCOMPARE(config.toVariant().toMap().value(QStringLiteral("mac")).toString(), QString::fromLatin1(mac.toHex()));
}

void TestMRFRadioConfig::dutyNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<RadioDutyCycle::DutyCycle>("dutyCycle");
    QTest::newRow("DUTY1") << "DUTY1" << RadioDutyCycle::Duty1;
    QTest::newRow("Duty33") << "Duty33" << RadioDutyCycle::Duty33;
    QTest::newRow("duty100") << "duty100" << RadioDutyCycle::Duty100;
    QTest::newRow("dUtY10") << "dUtY10" << RadioDutyCycle::Duty10;
    // A name that matches no duty cycle falls back to Duty50, as does an empty one. Known names
    // match in any mix of cases.
    QTest::newRow("duty5") << "duty5" << RadioDutyCycle::Duty50;
    QTest::newRow("empty") << "" << RadioDutyCycle::Duty50;
}

void TestMRFRadioConfig::dutyNames()
{
    QFETCH(QString, name);
    QFETCH(RadioDutyCycle::DutyCycle, dutyCycle);
    MRFRadioConfig start = customConfig();
    QVariantMap map = start.toVariant().toMap();
    // Replaces the duty1 entry of the custom map. Since customConfig() uses Duty1, a fallback to
    // Duty50 can be told apart from a value left unchanged.
    map.insert(QStringLiteral("dutyCycle"), name);
    start.dutyCycle = dutyCycle;
    QVERIFY(MRFRadioConfig::fromVariant(map) == start);
}

void TestMRFRadioConfig::roundTrip_data()
{
    QTest::addColumn<MRFRadioConfig>("config");
    QTest::newRow("default") << MRFRadioConfig();
    QTest::newRow("empty") << MRFRadioConfig::empty();
    QTest::newRow("custom") << customConfig();
    // Counting from Duty50 up to Duty1 relies on the enumerators being consecutive numbers in that
    // order.
    for (int duty = RadioDutyCycle::Duty50; duty <= RadioDutyCycle::Duty1; ++duty) {
        MRFRadioConfig config = customConfig();
        config.dutyCycle = RadioDutyCycle::DutyCycle(duty);
        // Four bytes make the configuration invalid, yet the round trip must return it unchanged:
        // conversion does not validate or repair.
        config.mac = hex("01020304");
        config.channel = quint8(255 - duty);
        QTest::addRow("duty %d", duty) << config;
    }
}

void TestMRFRadioConfig::roundTrip()
{
    QFETCH(MRFRadioConfig, config);
    QVERIFY(MRFRadioConfig::fromVariant(config.toVariant()) == config);
    // Going through the text turns the numbers into doubles, a path that the direct variant round
    // trip above does not take.
    const QVariant json = QJsonDocument::fromJson(config.toJson().toUtf8()).object().toVariantMap();
    QVERIFY(MRFRadioConfig::fromVariant(json) == config);
    QVERIFY(MRFRadioConfig::fromVariant(QVariantMap()) == MRFRadioConfig());
    // A variant that holds no map is treated like an empty map and gives the defaults.
    QVERIFY(MRFRadioConfig::fromVariant(QStringLiteral("not a map")) == MRFRadioConfig());
}

QTEST_GUILESS_MAIN(TestMRFRadioConfig)
#include "tst_mrfradioconfig.moc"

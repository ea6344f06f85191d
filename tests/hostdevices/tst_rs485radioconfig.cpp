/*
 * Tests how RS485RadioConfig is turned into a QVariantMap and read back. Enum fields are stored as
 * names and the address as hex text, so most tests build a map, read it with fromVariant() and
 * compare the result or write it out again with toVariant(). Reading is lenient: case does not
 * matter, and missing or unknown entries fall back to defaults. The last test sends whole configs
 * through both directions and expects them back unchanged.
 */
#include "hostdevices/RS485RadioConfig.h"

#include <QtTest>

using namespace RS485PortSettings;

class TestRS485RadioConfig : public QObject
{
    Q_OBJECT
private slots:
    void defaults();
    void names_data();
    void names();
    void outOfRangeNames();
    void address_data();
    void address();
    void roundTrip_data();
    void roundTrip();
};

void TestRS485RadioConfig::defaults()
{
    const RS485RadioConfig config;
    QVERIFY(config.address.isEmpty());
    QCOMPARE(config.speed, 9600u);
    QVERIFY(!config.promiscuous);
    QVERIFY(config.autoCrc);
    QCOMPARE(config.replyWaitTime, 50u);
    QCOMPARE(config.delayAfterReceive, 0u);
    QCOMPARE(config.dutyCycle, RadioDutyCycle::Duty50);
    QCOMPARE(config.dataBits, DataBits8);
    QCOMPARE(config.stopBits, StopBits1);
    QCOMPARE(config.parity, ParityNone);
    QCOMPARE(config.flowControl, ControlNone);
    QVERIFY(!config.rawMode);

    const QVariantMap map = config.toVariant().toMap();
    // One key for each of the twelve fields checked above. A field added to the map changes this
    // number.
    QCOMPARE(map.size(), 12);
    // The type is checked apart from the value, because a missing key would also convert to an
    // empty byte array.
    QCOMPARE(map.value(QStringLiteral("address")).metaType(), QMetaType::fromType<QByteArray>());
    QCOMPARE(map.value(QStringLiteral("address")).toByteArray(), QByteArray());
    QCOMPARE(map.value(QStringLiteral("speed")), QVariant::fromValue<quint32>(9600));
    QCOMPARE(map.value(QStringLiteral("dataBits")), QVariant(QStringLiteral("8bits")));
    QCOMPARE(map.value(QStringLiteral("stopBits")), QVariant(QStringLiteral("1stop")));
    QCOMPARE(map.value(QStringLiteral("parity")), QVariant(QStringLiteral("none")));
    QCOMPARE(map.value(QStringLiteral("flowControl")), QVariant(QStringLiteral("none")));
    QCOMPARE(map.value(QStringLiteral("dutyCycle")), QVariant(QStringLiteral("duty50")));
    QCOMPARE(map.value(QStringLiteral("autoCrc")), QVariant(true));

    // Missing keys leave the defaults in place, and a variant that holds no map at all is read
    // like an empty one.
    QVERIFY(RS485RadioConfig::fromVariant(QVariantMap()) == config);
    QVERIFY(RS485RadioConfig::fromVariant(QVariant(42)) == config);
}

void TestRS485RadioConfig::names_data()
{
    // The map key to overwrite, the text put there, and the enumerator expected after reading. The
    // last four rows use names that do not exist and expect the first enumerator of their kind.
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("value");
    QTest::newRow("1.5STOP") << "stopBits" << "1.5STOP" << int(StopBits1andHalf);
    QTest::newRow("2Stop") << "stopBits" << "2Stop" << int(StopBits2);
    QTest::newRow("Even") << "parity" << "Even" << int(ParityEven);
    QTest::newRow("MARK") << "parity" << "MARK" << int(ParityMark);
    QTest::newRow("sPaCe") << "parity" << "sPaCe" << int(ParitySpace);
    QTest::newRow("HARDWARE") << "flowControl" << "HARDWARE" << int(ControlHardware);
    QTest::newRow("Software") << "flowControl" << "Software" << int(ControlSoftware);
    QTest::newRow("7Bits") << "dataBits" << "7Bits" << int(DataBits7);
    QTest::newRow("5BITS") << "dataBits" << "5BITS" << int(DataBits5);
    QTest::newRow("DUTY10") << "dutyCycle" << "DUTY10" << int(RadioDutyCycle::Duty10);
    QTest::newRow("unknown 9bits") << "dataBits" << "9bits" << int(DataBits8);
    QTest::newRow("unknown 3stop") << "stopBits" << "3stop" << int(StopBits1);
    QTest::newRow("empty parity") << "parity" << "" << int(ParityNone);
    QTest::newRow("unknown flow") << "flowControl" << "xonxoff" << int(ControlNone);
}

void TestRS485RadioConfig::names()
{
    QFETCH(QString, key);
    QFETCH(QString, name);
    QFETCH(int, value);
    // Start from values other than the fall-back so an unknown name visibly resets to 0.
    RS485RadioConfig start;
    start.dataBits = DataBits6;
    start.stopBits = StopBits2;
    start.parity = ParityOdd;
    start.flowControl = ControlSoftware;
    start.dutyCycle = RadioDutyCycle::Duty25;
    QVariantMap map = start.toVariant().toMap();
    // Replaces the valid name written by toVariant(), so exactly one entry differs from the
    // starting config.
    map.insert(key, name);
    const RS485RadioConfig config = RS485RadioConfig::fromVariant(map);
    // Collects the enum fields by map key, so one compare can pick the field this row is about.
    const QMap<QString, int> read{{QStringLiteral("dataBits"), config.dataBits},
                                  {QStringLiteral("stopBits"), config.stopBits},
                                  {QStringLiteral("parity"), config.parity},
                                  {QStringLiteral("flowControl"), config.flowControl},
                                  {QStringLiteral("dutyCycle"), config.dutyCycle}};
    QCOMPARE(read.value(key), value);
    // The other fields keep what the map says.
    map.insert(key, config.toVariant().toMap().value(key));
    QVERIFY(RS485RadioConfig::fromVariant(map) == config);
}

void TestRS485RadioConfig::outOfRangeNames()
{
    RS485RadioConfig config;
    // Values that have no name. Parity 5, flow control 3 and duty cycle 6 lie just past their last
    // enumerators, and the stop bits cover the negative side. Each must be written as the name of
    // enumerator 0, so the map never holds an empty name.
    config.dataBits = DataBits(7);
    config.stopBits = StopBits(-1);
    config.parity = Parity(5);
    config.flowControl = FlowControl(3);
    config.dutyCycle = RadioDutyCycle::DutyCycle(6);
    const QVariantMap map = config.toVariant().toMap();
    QCOMPARE(map.value(QStringLiteral("dataBits")).toString(), QStringLiteral("8bits"));
    QCOMPARE(map.value(QStringLiteral("stopBits")).toString(), QStringLiteral("1stop"));
    QCOMPARE(map.value(QStringLiteral("parity")).toString(), QStringLiteral("none"));
    QCOMPARE(map.value(QStringLiteral("flowControl")).toString(), QStringLiteral("none"));
    QCOMPARE(map.value(QStringLiteral("dutyCycle")).toString(), QStringLiteral("duty50"));
}

void TestRS485RadioConfig::address_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QByteArray>("address");
    // The text that toVariant() stores: lower-case hex without separators, two characters per
    // byte. "0a1B" is read as the bytes 0a 1b and written as "0a1b".
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("mixed case text") << QVariant(QStringLiteral("0a1B")) << QByteArray("\x0a\x1b") << QByteArray("0a1b");
    QTest::newRow("byte array text") << QVariant(QByteArray("FFEE")) << QByteArray("\xff\xee") << QByteArray("ffee");
    // The explicit length is needed because the address starts with a zero byte, where a plain C
    // string would end.
    QTest::newRow("separators skipped") << QVariant(QStringLiteral("00:30")) << QByteArray("\x00\x30", 2)
                                        << QByteArray("0030");
    QTest::newRow("empty") << QVariant(QString()) << QByteArray() << QByteArray();
}

void TestRS485RadioConfig::address()
{
    QFETCH(QVariant, value);
    QFETCH(QByteArray, address);
    QFETCH(QByteArray, written);
    const RS485RadioConfig config = RS485RadioConfig::fromVariant(QVariantMap{{QStringLiteral("address"), value}});
    QCOMPARE(config.address, address);
    const QVariant stored = config.toVariant().toMap().value(QStringLiteral("address"));
    // The address stays a byte array in the map, even when it was read from a string.
    QCOMPARE(stored.metaType(), QMetaType::fromType<QByteArray>());
    QCOMPARE(stored.toByteArray(), written);
}

void TestRS485RadioConfig::roundTrip_data()
{
    QTest::addColumn<RS485RadioConfig>("config");
    QTest::newRow("default") << RS485RadioConfig();
    // Every enumerator appears in some row.
    for (int i = 0; i < 6; ++i) {
        RS485RadioConfig config;
        // One to three equal bytes, all above 0x7f, so the hex conversion also meets chars that
        // are negative where char is signed. For i = 4 the address is a4 a4 and the speed 1200 <<
        // 4 = 19200.
        config.address = QByteArray(i % 3 + 1, char(0xA0 + i));
        config.speed = 1200u << i;
        config.promiscuous = i % 2;
        config.autoCrc = i % 3;
        config.replyWaitTime = 10u * quint32(i);
        config.delayAfterReceive = 5u * quint32(i);
        config.dutyCycle = RadioDutyCycle::DutyCycle(i);
        // The remainders keep each value within its enum: four data bit settings, three stop bit
        // settings, five parities and three kinds of flow control. Six rows are enough to reach
        // them all.
        config.dataBits = DataBits(i % 4);
        config.stopBits = StopBits(i % 3);
        config.parity = Parity(i % 5);
        config.flowControl = FlowControl(i % 3);
        config.rawMode = i % 2 == 0;
        QTest::addRow("values %d", i) << config;
    }
    // Changes a single field, so a failure in this row points straight at parity.
    RS485RadioConfig last;
    last.parity = ParityMark;
    QTest::newRow("mark parity") << last;
}

void TestRS485RadioConfig::roundTrip()
{
    QFETCH(RS485RadioConfig, config);
    // A field that either direction leaves out would come back as its default, which the rows with
    // other values bring to light.
    QVERIFY(RS485RadioConfig::fromVariant(config.toVariant()) == config);
}

// Only values are converted here, so the tests run without a display.
QTEST_GUILESS_MAIN(TestRS485RadioConfig)
#include "tst_rs485radioconfig.moc"

/*
 * Pins down how a LoRa radio configuration is checked, timed and converted. The table-driven slots
 * take their rows from the function of the same name ending in _data, which Qt Test runs first,
 * and build a fresh LoRaRadioConfig per row, so no state passes between rows. Conversions are
 * checked by going through them: a modem reply becomes a config and is written back as a command,
 * and a config becomes a map and is read again. Many cases feed absent, malformed or out-of-range
 * input and expect a default or zero.
 */
#include "core/LoRaRadioConfig.h"

#include <QtTest>

class TestLoRaRadioConfig : public QObject
{
    Q_OBJECT
private slots:
    void defaults();
    void validity_data();
    void validity();
    void bandwidthHz_data();
    void bandwidthHz();
    void timeOnAir_data();
    void timeOnAir();
    void setRfCommand();
    void getRfReply_data();
    void getRfReply();
    void mapForm();
    void mapRoundTrip_data();
    void mapRoundTrip();
    void json();
};

// Baseline that passes isValid(), so a test can spoil one field and know that this field decides
// the outcome. It sets the five fields whose default is zero and leaves the preamble at 8, inside
// the accepted 1 to 255.
static LoRaRadioConfig validConfig()
{
    LoRaRadioConfig config;
    config.frequency = 868000000;
    config.power = 20;
    config.bandwidth = 7;
    config.spreadingFactor = 12;
    config.codingRate = 1;
    return config;
}

void TestLoRaRadioConfig::defaults()
{
    const LoRaRadioConfig config;
    QCOMPARE(config.frequency, 0u);
    QCOMPARE(config.power, 0u);
    QCOMPARE(config.bandwidth, 0u);
    QCOMPARE(config.spreadingFactor, 0u);
    QCOMPARE(config.codingRate, 0u);
    QCOMPARE(config.preambleLength, 8u);
    // The length is passed because the first byte is zero; without it the constructor would stop
    // there and give an empty array.
    QCOMPARE(config.address, QByteArray("\x00\x30", 2));
    QCOMPARE(config.promiscuous, false);
    QCOMPARE(config.dutyCycle, RadioDutyCycle::Duty50);
    QCOMPARE(config.maximumReplyLength, 64u);
    QVERIFY(!config.isValid());
    QVERIFY(validConfig().isValid());
}

void TestLoRaRadioConfig::validity_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<quint64>("value");
    QTest::addColumn<bool>("valid");
    // Rows sit on both ends of a range and one step beyond: power 10 to 30, preamble 1 to 255,
    // spreading factor 6 to 12, coding rate 1 to 4, bandwidth index 6 to 9. Frequency has just its
    // zero case.
    const QList<std::tuple<const char *, quint64, bool>> rows{
        {"frequency", 0, false}, {"power", 10, true}, {"power", 30, true}, {"power", 9, false},
        {"power", 31, false}, {"preambleLength", 1, true}, {"preambleLength", 255, true},
        {"preambleLength", 0, false}, {"preambleLength", 256, false}, {"spreadingFactor", 6, true},
        {"spreadingFactor", 12, true}, {"spreadingFactor", 5, false}, {"spreadingFactor", 13, false},
        {"codingRate", 1, true}, {"codingRate", 4, true}, {"codingRate", 0, false}, {"codingRate", 5, false},
        {"bandwidth", 6, true}, {"bandwidth", 9, true}, {"bandwidth", 5, false}, {"bandwidth", 10, false}};
    for (const auto &[field, value, valid] : rows)
        QTest::addRow("%s %llu", field, value) << QString::fromLatin1(field) << value << valid;
}

// Overwrites the one field that the row names. A name that matches no branch would leave the
// baseline untouched and valid, so a row for a new field needs a branch here as well.
void TestLoRaRadioConfig::validity()
{
    QFETCH(QString, field);
    QFETCH(quint64, value);
    QFETCH(bool, valid);
    LoRaRadioConfig config = validConfig();
    if (field == "frequency") config.frequency = value;
    if (field == "power") config.power = quint32(value);
    if (field == "preambleLength") config.preambleLength = quint32(value);
    if (field == "spreadingFactor") config.spreadingFactor = quint32(value);
    if (field == "codingRate") config.codingRate = quint32(value);
    if (field == "bandwidth") config.bandwidth = quint32(value);
    QCOMPARE(config.isValid(), valid);
}

void TestLoRaRadioConfig::bandwidthHz_data()
{
    QTest::addColumn<quint32>("index");
    QTest::addColumn<qint64>("hz");
    // Indexes 6 to 9 double from 62500 Hz up to 500000 Hz; an index on either side of them gives
    // 0.
    for (quint32 i = 0; i <= 5; ++i)
        QTest::addRow("%u", i) << i << qint64(0);
    QTest::newRow("6") << 6u << qint64(62500);
    QTest::newRow("7") << 7u << qint64(125000);
    QTest::newRow("8") << 8u << qint64(250000);
    QTest::newRow("9") << 9u << qint64(500000);
    QTest::newRow("10") << 10u << qint64(0);
}

void TestLoRaRadioConfig::bandwidthHz()
{
    QFETCH(quint32, index);
    QFETCH(qint64, hz);
    LoRaRadioConfig config;
    config.bandwidth = index;
    QCOMPARE(config.bandwidthHz(), hz);
}

// Expected times follow the usual LoRa formula with explicit header, CRC and the default preamble
// of 8. For 64 bytes at 125 kHz and factor 12, a symbol lasts 4096 / 125000 s = 32.768 ms. The
// preamble takes 12.25 symbols and the payload 8 + ceil((8*64 - 4*12 + 28 + 16) / (4*10)) * 5 =
// 73, so 85.25 symbols last 2793.47 ms, rounded up to 2794.
void TestLoRaRadioConfig::timeOnAir_data()
{
    QTest::addColumn<quint32>("bandwidth");
    QTest::addColumn<quint32>("spreadingFactor");
    QTest::addColumn<quint32>("codingRate");
    QTest::addColumn<quint64>("payload");
    QTest::addColumn<qint64>("milliseconds");
    QTest::newRow("bw7 sf12 0 bytes") << 7u << 12u << 1u << quint64(0) << qint64(664);
    QTest::newRow("bw7 sf12 64 bytes") << 7u << 12u << 1u << quint64(64) << qint64(2794);
    QTest::newRow("bw7 sf12 255 bytes") << 7u << 12u << 1u << quint64(255) << qint64(9020);
    // With this 8.192 ms symbol the divisor is the full 4*10, while the 32.768 ms symbols above
    // use 4*(12-2), the low data rate setting. Both 64-byte rows reach 73 payload symbols, so the
    // time is a quarter: 698.37 ms, rounded up.
    QTest::newRow("bw7 sf10 64 bytes") << 7u << 10u << 1u << quint64(64) << qint64(699);
    QTest::newRow("bw6 sf11 64 bytes") << 6u << 11u << 1u << quint64(64) << qint64(3122);
    QTest::newRow("bw9 sf7 10 bytes") << 9u << 7u << 1u << quint64(10) << qint64(11);
    QTest::newRow("bw9 sf7 255 bytes") << 9u << 7u << 1u << quint64(255) << qint64(100);
    // Coding rate 4 costs 8 symbols per block instead of 5: 15 blocks give 8 + 120 payload
    // symbols, and 140.25 symbols of 2.048 ms make 287.23 ms.
    QTest::newRow("bw8 sf9 cr4 64 bytes") << 8u << 9u << 4u << quint64(64) << qint64(288);
    // A result of 0 means that a parameter is out of range. It cannot be mistaken for a short
    // packet, since even an empty payload has a duration, 664 ms in the first row.
    QTest::newRow("unknown bandwidth") << 5u << 12u << 1u << quint64(64) << qint64(0);
    QTest::newRow("spreading factor 0") << 7u << 0u << 1u << quint64(64) << qint64(0);
    // Values from a hostile settings file: 2^80 symbols would overflow the conversion.
    QTest::newRow("spreading factor 80") << 7u << 80u << 1u << quint64(64) << qint64(0);
    QTest::newRow("spreading factor 13") << 7u << 13u << 1u << quint64(64) << qint64(0);
    QTest::newRow("coding rate 0") << 7u << 12u << 0u << quint64(64) << qint64(0);
    QTest::newRow("coding rate 4000000000") << 7u << 12u << 4000000000u << quint64(64) << qint64(0);
    // Eight bits times 2^62 bytes does not fit in 64 bits, so the sum must not wrap. The result is
    // capped at the largest signed 32-bit number although it is returned as 64 bits.
    QTest::newRow("huge payload") << 6u << 12u << 4u << (quint64(1) << 62) << qint64(2147483647);
}

void TestLoRaRadioConfig::timeOnAir()
{
    QFETCH(quint32, bandwidth);
    QFETCH(quint32, spreadingFactor);
    QFETCH(quint32, codingRate);
    QFETCH(quint64, payload);
    QFETCH(qint64, milliseconds);
    LoRaRadioConfig config;
    config.bandwidth = bandwidth;
    config.spreadingFactor = spreadingFactor;
    config.codingRate = codingRate;
    QCOMPARE(config.timeOnAir(payload), milliseconds);
}

// Values are written without a validity check, as the zeros of the first case show. ADDR=EMPTY
// appears although the default address holds two bytes, and the closing CR LF is part of the
// command.
void TestLoRaRadioConfig::setRfCommand()
{
    QCOMPARE(LoRaRadioConfig().toSetRfCommand(),
             QByteArray("SETRF FREQ=0;PWR=0;BW=0;SF=0;CR=0;PRL=8;MODE=N;ADDR=EMPTY;\r\n"));
    QCOMPARE(validConfig().toSetRfCommand(),
             QByteArray("SETRF FREQ=868000000;PWR=20;BW=7;SF=12;CR=1;PRL=8;MODE=N;ADDR=EMPTY;\r\n"));
}

void TestLoRaRadioConfig::getRfReply_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QByteArray>("expectedSetRf"); // the parsed values, written back as a command
    QTest::newRow("plain") << QByteArray("GETRF FREQ=434000000;PWR=20;BW=6;SF=12;CR=4;PRL=8;\r\n")
                           << QByteArray("SETRF FREQ=434000000;PWR=20;BW=6;SF=12;CR=4;PRL=8;MODE=N;ADDR=EMPTY;\r\n");
    // Key order, text before GETRF and a doubled space do not matter, and an extra key without a
    // closing semicolon does no harm.
    QTest::newRow("other order, noise before")
        << QByteArray("OK\r\nGETRF  PRL=12;CR=2;SF=7;BW=9;PWR=14;FREQ=868100000;MODE=N\r\n")
        << QByteArray("SETRF FREQ=868100000;PWR=14;BW=9;SF=7;CR=2;PRL=12;MODE=N;ADDR=EMPTY;\r\n");
    // One absent key discards the whole reply: the five values that were present are dropped too,
    // so no half-filled config comes out.
    QTest::newRow("key missing") << QByteArray("GETRF FREQ=434000000;PWR=20;BW=6;SF=12;CR=4;\r\n")
                                 << LoRaRadioConfig().toSetRfCommand();
    // Reading ends with the GETRF line, so PRL on the next line counts as missing.
    QTest::newRow("key on a later line") << QByteArray("GETRF FREQ=434000000;PWR=20;BW=6;SF=12;CR=4;\r\nPRL=8\r\n")
                                         << LoRaRadioConfig().toSetRfCommand();
    // 99999999999 does not fit in 32 bits. The key is present, so the other values are kept and
    // power alone becomes 0, which is below the valid minimum of 10.
    QTest::newRow("power too long") << QByteArray("GETRF FREQ=434000000;PWR=99999999999;BW=6;SF=12;CR=4;PRL=8;")
                                    << QByteArray("SETRF FREQ=434000000;PWR=0;BW=6;SF=12;CR=4;PRL=8;MODE=N;ADDR=EMPTY;\r\n");
    QTest::newRow("no reply") << QByteArray("ERROR") << LoRaRadioConfig().toSetRfCommand();
}

void TestLoRaRadioConfig::getRfReply()
{
    QFETCH(QByteArray, reply);
    QFETCH(QByteArray, expectedSetRf);
    const LoRaRadioConfig config = LoRaRadioConfig::fromGetRfReply(reply);
    QCOMPARE(config.toSetRfCommand(), expectedSetRf);
    QCOMPARE(config.address, LoRaRadioConfig().address);
    QCOMPARE(config.maximumReplyLength, 64u);
}

void TestLoRaRadioConfig::mapForm()
{
    const QVariantMap map = LoRaRadioConfig().toVariant().toMap();
    QCOMPARE(map.size(), 10);
    QCOMPARE(map.value("address").toString(), QStringLiteral("0030"));
    QCOMPARE(map.value("dutyCycle").toString(), QStringLiteral("duty50"));
    QCOMPARE(map.value("preambleLength").toUInt(), 8u);
    // The stored type counts as well as the value: frequency travels as 64 bits, which
    // mapRoundTrip() needs for a number above 32 bits.
    QCOMPARE(map.value("frequency").typeId(), QMetaType::ULongLong);
    QCOMPARE(map.value("power").typeId(), QMetaType::UInt);

    // The pages give only five keys: the rest keep the defaults.
    const LoRaRadioConfig five = LoRaRadioConfig::fromVariant(QVariantMap{
        {"frequency", 434000000}, {"power", 20}, {"bandwidth", 6}, {"spreadingFactor", 12}, {"codingRate", 4}});
    LoRaRadioConfig expected;
    expected.frequency = 434000000;
    expected.power = 20;
    expected.bandwidth = 6;
    expected.spreadingFactor = 12;
    expected.codingRate = 4;
    QVERIFY(five == expected);

    // Duty cycle names match without regard to case; an unknown name falls back to the default.
    QCOMPARE(LoRaRadioConfig::fromVariant(QVariantMap{{"dutyCycle", "DUTY10"}}).dutyCycle, RadioDutyCycle::Duty10);
    QCOMPARE(LoRaRadioConfig::fromVariant(QVariantMap{{"dutyCycle", "duty5"}}).dutyCycle, RadioDutyCycle::Duty50);
    QCOMPARE(LoRaRadioConfig::fromVariant(QVariantMap{{"power", "many"}}).power, 0u);
    // Mixed-case hex is accepted and the colon between the bytes is skipped.
    QCOMPARE(LoRaRadioConfig::fromVariant(QVariantMap{{"address", "a1:B2"}}).address, QByteArray("\xa1\xb2"));
    QVERIFY(LoRaRadioConfig::fromVariant(QStringLiteral("not a map")) == LoRaRadioConfig());

    LoRaRadioConfig outside;
    // 9 names no enumerator. Writing it still yields a name that can be read back.
    outside.dutyCycle = static_cast<RadioDutyCycle::DutyCycle>(9);
    QCOMPARE(outside.toVariant().toMap().value("dutyCycle").toString(), QStringLiteral("duty50"));
}

void TestLoRaRadioConfig::mapRoundTrip_data()
{
    QTest::addColumn<int>("dutyCycle");
    // Casting 0 to 5 relies on the enumerators having these consecutive numbers.
    for (int i = 0; i <= 5; ++i)
        QTest::addRow("%s", qPrintable(RadioDutyCycle::toName(RadioDutyCycle::DutyCycle(i)))) << i;
}

void TestLoRaRadioConfig::mapRoundTrip()
{
    QFETCH(int, dutyCycle);
    LoRaRadioConfig config = validConfig();
    // Cut to 32 bits, this frequency would come back as 1.
    config.frequency = 0x1'0000'0001ull; // beyond 32 bits
    config.preambleLength = 200;
    // The zero in the middle would end the array early if the length were not given.
    config.address = QByteArray("\xff\x00\x12", 3);
    config.promiscuous = true;
    config.dutyCycle = RadioDutyCycle::DutyCycle(dutyCycle);
    config.maximumReplyLength = 255;
    QVERIFY(LoRaRadioConfig::fromVariant(config.toVariant()) == config);
}

// Compares exact text, so the alphabetical key order and the absence of blanks are part of what is
// checked.
void TestLoRaRadioConfig::json()
{
    QCOMPARE(LoRaRadioConfig().toJson(),
             QStringLiteral("{\"address\":\"0030\",\"bandwidth\":0,\"codingRate\":0,\"dutyCycle\":\"duty50\","
                            "\"frequency\":0,\"maximumReplyLength\":64,\"power\":0,\"preambleLength\":8,"
                            "\"promiscuous\":false,\"spreadingFactor\":0}"));
}

QTEST_GUILESS_MAIN(TestLoRaRadioConfig)
#include "tst_loraradioconfig.moc"

/*
 * Converts LoRa radio settings between the modem's text commands, variant maps and JSON, and works
 * out their validity and airtime. The parsers do not check ranges: they fill a default config with
 * what they find, and isValid() judges it afterwards. Since the default frequency is 0, a config
 * that got no frequency fails that check. The airtime calculation repeats the range checks it
 * needs, so it can be called on an unchecked config.
 */
#include "LoRaRadioConfig.h"

#include "core/EnumNames.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QVariantMap>

#include <array>
#include <cmath>
#include <limits>

namespace RadioDutyCycle {

namespace {
// Indexed by the enumeration's value.
const std::array<const char *, 6> kNames{"duty50", "duty100", "duty33", "duty25", "duty10", "duty1"};
} // namespace

QString toName(DutyCycle dutyCycle)
{
    return EnumNames::toName(kNames, dutyCycle);
}

DutyCycle fromName(const QString &name)
{
    return EnumNames::fromName<DutyCycle>(kNames, name);
}

} // namespace RadioDutyCycle

qint64 LoRaRadioConfig::bandwidthHz() const
{
    // The 0 for an unknown index is what timeOnAir() relies on to reject the bandwidth before
    // dividing by it.
    switch (bandwidth) {
    case 6: return 62500;
    case 7: return 125000;
    case 8: return 250000;
    case 9: return 500000;
    default: return 0;
    }
}

bool LoRaRadioConfig::isFrequencyInBand(quint64 hertz)
{
    return (hertz >= 410000000 && hertz <= 510000000) || (hertz >= 862000000 && hertz <= 893000000);
}

bool LoRaRadioConfig::isValid() const
{
    // Any nonzero frequency passes here; whether it lies in a supported band is a separate
    // question for isFrequencyInBand().
    return frequency != 0 && power >= minPower && power <= maxPower && bandwidth >= minBandwidth
        && bandwidth <= maxBandwidth && spreadingFactor >= minSpreadingFactor
        && spreadingFactor <= maxSpreadingFactor && codingRate >= minCodingRate && codingRate <= maxCodingRate
        && preambleLength >= 1 && preambleLength <= maxPreambleLength;
}

qint64 LoRaRadioConfig::timeOnAir(quint64 payloadSize) const
{
    // Semtech's SX127x airtime: explicit header, payload CRC on, low-data-rate
    // optimisation when a symbol lasts longer than 16 ms.
    // Out of range, the formula overflows (2^SF) or means nothing.
    const double bw = double(bandwidthHz());
    if (bw <= 0.0 || spreadingFactor < minSpreadingFactor || spreadingFactor > maxSpreadingFactor
        || codingRate < minCodingRate || codingRate > maxCodingRate || preambleLength > maxPreambleLength)
        return 0;
    const double sf = double(spreadingFactor);
    const double cr = double(codingRate);
    const double pl = double(payloadSize);
    // Milliseconds per symbol. Spreading factor 7 at 125 kHz gives 1000 / (125000 / 128) = 1.024
    // ms. With coding rate 1, preamble 8 and 10 payload bytes, the preamble takes 12.25 * 1.024 =
    // 12.544 ms, x is 96 / 28, rounded up to 4, c is 20, and 28 payload symbols take 28.672 ms.
    // The sum of 41.216 is returned as 42.
    const double symbolTime = 1000.0 / (bw / std::pow(2.0, sf));
    const double preambleTime = (double(preambleLength) + 4.25) * symbolTime;
    // At 125 kHz, spreading factor 10 lasts 8.192 ms and leaves this 0; factor 11 lasts 16.384 ms
    // and sets it, making the divisor 11 - 2 = 9.
    const int de = symbolTime > 16.0 ? 1 : 0;
    const int divisorSymbols = int(spreadingFactor) - 2 * de;
    if (divisorSymbols == 0)
        return 0;
    const double x = (8.0 * pl - 4.0 * sf + 28.0 + 16.0) / (4.0 * double(divisorSymbols));
    const double c = std::ceil(x) * (cr + 4.0);
    // Eight symbols are the least. An empty payload with spreading factor 12 at 500 kHz gives x =
    // -4 / 48, which rounds up to zero and adds nothing.
    const double payloadSymbols = c > 0 ? 8.0 + c : 8.0;
    const double total = std::ceil(symbolTime * payloadSymbols + preambleTime);
    constexpr double longest = double(std::numeric_limits<int>::max());
    // Compared as doubles before the cast, because converting a double too large for the integer
    // type is undefined.
    return total < longest ? qint64(total) : qint64(longest);
}

QByteArray LoRaRadioConfig::toSetRfCommand() const
{
    // Each arg() fills the lowest marker left, so the calls must keep the order of the keys.
    // Bandwidth and coding rate go out as indexes. The address, promiscuous flag, duty cycle and
    // reply length are not sent.
    return QStringLiteral("SETRF FREQ=%1;PWR=%2;BW=%3;SF=%4;CR=%5;PRL=%6;MODE=N;ADDR=EMPTY;\r\n")
        .arg(frequency)
        .arg(power)
        .arg(bandwidth)
        .arg(spreadingFactor)
        .arg(codingRate)
        .arg(preambleLength)
        .toLatin1();
}

LoRaRadioConfig LoRaRadioConfig::fromGetRfReply(const QByteArray &reply)
{
    // Look-aheads let the six keys come in any order on the reply's line.
    static const QRegularExpression expression(QStringLiteral(
        "GETRF\\s+(?=.*FREQ=(\\d+))(?=.*PWR=(\\d+))(?=.*BW=(\\d+))(?=.*SF=(\\d+))(?=.*CR=(\\d+))(?=.*PRL=(\\d+))"));
    LoRaRadioConfig config;
    const QRegularExpressionMatch match = expression.match(QString::fromLatin1(reply));
    // If even one of the six keys is absent nothing matches, and the default config returned fails
    // isValid().
    if (!match.hasMatch())
        return config;
    // A number too large for 32 bits becomes 0, which is below the minimum of all five fields read
    // this way, so isValid() catches it.
    const auto number32 = [&match](int capture) { return match.captured(capture).toUInt(); };
    config.frequency = match.captured(1).toULongLong();
    config.power = number32(2);
    config.bandwidth = number32(3);
    config.spreadingFactor = number32(4);
    config.codingRate = number32(5);
    config.preambleLength = number32(6);
    return config;
}

QVariant LoRaRadioConfig::toVariant() const
{
    QVariantMap map;
    map.insert(QStringLiteral("frequency"), QVariant::fromValue<quint64>(frequency));
    map.insert(QStringLiteral("power"), QVariant::fromValue<quint32>(power));
    map.insert(QStringLiteral("bandwidth"), QVariant::fromValue<quint32>(bandwidth));
    map.insert(QStringLiteral("spreadingFactor"), QVariant::fromValue<quint32>(spreadingFactor));
    map.insert(QStringLiteral("codingRate"), QVariant::fromValue<quint32>(codingRate));
    map.insert(QStringLiteral("preambleLength"), QVariant::fromValue<quint32>(preambleLength));
    // Stored as hex text, so the default address becomes "0030"; fromVariant() reverses it.
    map.insert(QStringLiteral("address"), QString::fromLatin1(address.toHex()));
    map.insert(QStringLiteral("promiscuous"), promiscuous);
    map.insert(QStringLiteral("dutyCycle"), RadioDutyCycle::toName(dutyCycle));
    map.insert(QStringLiteral("maximumReplyLength"), QVariant::fromValue<quint32>(maximumReplyLength));
    return map;
}

LoRaRadioConfig LoRaRadioConfig::fromVariant(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    LoRaRadioConfig config;
    // A missing key keeps the default, but a value that is present and not a number becomes 0.
    const auto number32 = [&map](const char *key, quint32 fallback) {
        return map.value(QLatin1String(key), fallback).toUInt();
    };
    config.frequency = map.value(QStringLiteral("frequency"), config.frequency).toULongLong();
    config.power = number32("power", config.power);
    config.bandwidth = number32("bandwidth", config.bandwidth);
    config.spreadingFactor = number32("spreadingFactor", config.spreadingFactor);
    config.codingRate = number32("codingRate", config.codingRate);
    config.preambleLength = number32("preambleLength", config.preambleLength);
    // Only a missing key keeps the default address; an empty string that is present gives an empty
    // address.
    if (map.contains(QStringLiteral("address")))
        config.address = QByteArray::fromHex(map.value(QStringLiteral("address")).toString().toLatin1());
    config.promiscuous = map.value(QStringLiteral("promiscuous"), config.promiscuous).toBool();
    config.dutyCycle = RadioDutyCycle::fromName(
        map.value(QStringLiteral("dutyCycle"), RadioDutyCycle::toName(config.dutyCycle)).toString());
    config.maximumReplyLength = number32("maximumReplyLength", config.maximumReplyLength);
    return config;
}

QString LoRaRadioConfig::toJson() const
{
    return QString::fromUtf8(
        QJsonDocument(QJsonObject::fromVariantMap(toVariant().toMap())).toJson(QJsonDocument::Compact));
}

bool LoRaRadioConfig::operator==(const LoRaRadioConfig &other) const
{
    // Covers the fields a GETRF reply does not carry, so a config read from the modem equals a
    // stored one only if those are at their defaults there. A new field belongs here and in both
    // variant conversions.
    return frequency == other.frequency && power == other.power && bandwidth == other.bandwidth
        && spreadingFactor == other.spreadingFactor && codingRate == other.codingRate
        && preambleLength == other.preambleLength && address == other.address
        && promiscuous == other.promiscuous && dutyCycle == other.dutyCycle
        && maximumReplyLength == other.maximumReplyLength;
}

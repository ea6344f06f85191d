/*
 * Converts RS485 link settings to and from a variant map and compares them. Enumerations travel as
 * names from four tables, so stored maps do not depend on the numbers. Reading starts from a
 * default object and overlays the keys that are present. A new field has to be added to
 * toVariant(), fromVariant() and operator== alike, or it is lost on storing or ignored when
 * comparing.
 */
#include "RS485RadioConfig.h"

#include "core/EnumNames.h"

#include <QVariantMap>

namespace RS485PortSettings {

namespace {
// The position in each table is the enumerator's value, so the order must follow the enumerations:
// DataBits7 is 1 and finds "7bits".
const std::array<const char *, 4> kDataBitsNames{"8bits", "7bits", "6bits", "5bits"};
const std::array<const char *, 3> kStopBitsNames{"1stop", "1.5stop", "2stop"};
const std::array<const char *, 5> kParityNames{"none", "even", "odd", "space", "mark"};
const std::array<const char *, 3> kFlowControlNames{"none", "hardware", "software"};
} // namespace

// An out-of-list value does not survive a round trip: DataBits(9) is written as "8bits" and read
// back as 0.
QString toName(DataBits value) { return EnumNames::toName(kDataBitsNames, value); }
QString toName(StopBits value) { return EnumNames::toName(kStopBitsNames, value); }
QString toName(Parity value) { return EnumNames::toName(kParityNames, value); }
QString toName(FlowControl value) { return EnumNames::toName(kFlowControlNames, value); }

DataBits dataBitsFromName(const QString &name) { return EnumNames::fromName<DataBits>(kDataBitsNames, name); }
StopBits stopBitsFromName(const QString &name) { return EnumNames::fromName<StopBits>(kStopBitsNames, name); }
Parity parityFromName(const QString &name) { return EnumNames::fromName<Parity>(kParityNames, name); }
FlowControl flowControlFromName(const QString &name)
{
    return EnumNames::fromName<FlowControl>(kFlowControlNames, name);
}

} // namespace RS485PortSettings

QVariant RS485RadioConfig::toVariant() const
{
    // The bytes 0A 1F become the text "0a1f".
    return QVariantMap{
        {QStringLiteral("address"), address.toHex()},
        {QStringLiteral("speed"), QVariant::fromValue<quint32>(speed)},
        {QStringLiteral("promiscuous"), promiscuous},
        {QStringLiteral("autoCrc"), autoCrc},
        {QStringLiteral("replyWaitTime"), QVariant::fromValue<quint32>(replyWaitTime)},
        {QStringLiteral("delayAfterReceive"), QVariant::fromValue<quint32>(delayAfterReceive)},
        {QStringLiteral("dutyCycle"), RadioDutyCycle::toName(dutyCycle)},
        {QStringLiteral("dataBits"), RS485PortSettings::toName(dataBits)},
        {QStringLiteral("stopBits"), RS485PortSettings::toName(stopBits)},
        {QStringLiteral("parity"), RS485PortSettings::toName(parity)},
        {QStringLiteral("flowControl"), RS485PortSettings::toName(flowControl)},
        {QStringLiteral("rawMode"), rawMode},
    };
}

RS485RadioConfig RS485RadioConfig::fromVariant(const QVariant &value)
{
    using namespace RS485PortSettings;
    // A value that is not a map gives an empty one, and so a configuration of defaults.
    const QVariantMap map = value.toMap();
    RS485RadioConfig config;
    const auto text = [&map](const char *key, const QString &fallback) {
        return map.value(QLatin1String(key), fallback).toString();
    };
    // The fallback serves missing keys only: a present "speed" that is not a number, such as
    // "fast", gives 0 and not 9600.
    const auto number = [&map](const char *key, quint32 fallback) {
        return map.value(QLatin1String(key), fallback).toUInt();
    };
    // Text counts as true unless it is empty, "0" or "false".
    const auto flag = [&map](const char *key, bool fallback) { return map.value(QLatin1String(key), fallback).toBool(); };

    // The default passes through hex as well, so both cases share one decoding; fromHex() skips
    // characters that are not hex digits.
    config.address = QByteArray::fromHex(text("address", QString::fromLatin1(config.address.toHex())).toLatin1());
    config.speed = number("speed", config.speed);
    config.promiscuous = flag("promiscuous", config.promiscuous);
    config.autoCrc = flag("autoCrc", config.autoCrc);
    config.replyWaitTime = number("replyWaitTime", config.replyWaitTime);
    config.delayAfterReceive = number("delayAfterReceive", config.delayAfterReceive);
    config.dutyCycle = RadioDutyCycle::fromName(text("dutyCycle", RadioDutyCycle::toName(config.dutyCycle)));
    config.dataBits = dataBitsFromName(text("dataBits", toName(config.dataBits)));
    config.stopBits = stopBitsFromName(text("stopBits", toName(config.stopBits)));
    config.parity = parityFromName(text("parity", toName(config.parity)));
    config.flowControl = flowControlFromName(text("flowControl", toName(config.flowControl)));
    config.rawMode = flag("rawMode", config.rawMode);
    return config;
}

bool RS485RadioConfig::operator==(const RS485RadioConfig &other) const
{
    return address == other.address && speed == other.speed && promiscuous == other.promiscuous
        && autoCrc == other.autoCrc && replyWaitTime == other.replyWaitTime
        && delayAfterReceive == other.delayAfterReceive && dutyCycle == other.dutyCycle
        && dataBits == other.dataBits && stopBits == other.stopBits && parity == other.parity
        && flowControl == other.flowControl && rawMode == other.rawMode;
}

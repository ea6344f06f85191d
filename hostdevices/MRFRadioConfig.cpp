/*
 * Holds the conversions of a radio identity to and from the dongle's binary record, a variant map
 * and JSON. The record carries only the addresses, PAN and channel; the promiscuous flag and duty
 * cycle travel in the map form alone. JSON is made from the map, so a new field has to be added to
 * toVariant and fromVariant, and to the comparison.
 */
#include "MRFRadioConfig.h"

#include "core/ByteConsumer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QVariantMap>

namespace {

void appendLittleEndian(QByteArray &bytes, quint16 value)
{
    bytes.append(char(value & 0xFF));
    bytes.append(char(value >> 8));
}

} // namespace

MRFRadioConfig MRFRadioConfig::empty()
{
    MRFRadioConfig config;
    config.mac = QByteArray(8, '\0');
    config.address = 0xFFFF;
    config.channel = 0;
    return config;
}

bool MRFRadioConfig::isValid() const
{
    return channel >= 11 && channel <= 26 && mac.size() == 8;
}

QByteArray MRFRadioConfig::toBytes() const
{
    // The mac goes in at its own size, so the 15-byte layout holds only for 8 bytes;
    // WriteHostConfig pads it beforehand.
    QByteArray bytes = mac;
    appendLittleEndian(bytes, address);
    appendLittleEndian(bytes, pan);
    bytes.append(char(channel));
    bytes.append(2, '\0');
    return bytes;
}

MRFRadioConfig MRFRadioConfig::fromBytes(const QByteArray &reply)
{
    MRFRadioConfig config;
    // The 15-byte record and its leading byte make 16. The bare output of toBytes is therefore one
    // byte too short to be read back.
    if (reply.size() <= 15)
        return config;
    const QByteArray record = reply.mid(1);
    ByteConsumer consumer(record);
    config.mac = consumer.consume(8);
    config.address = consumer.consumeU16(false);
    config.pan = consumer.consumeU16(false);
    config.channel = consumer.consumeU8();
    // The promiscuous flag and duty cycle are not in the record and keep their defaults.
    return config;
}

QVariant MRFRadioConfig::toVariant() const
{
    return QVariantMap{
        {QStringLiteral("mac"), QString::fromLatin1(mac.toHex())},
        {QStringLiteral("pan"), int(pan)},
        {QStringLiteral("address"), int(address)},
        {QStringLiteral("channel"), int(channel)},
        {QStringLiteral("promiscuous"), promiscuous},
        {QStringLiteral("dutyCycle"), RadioDutyCycle::toName(dutyCycle)},
    };
}

MRFRadioConfig MRFRadioConfig::fromVariant(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    MRFRadioConfig config;
    if (map.contains(QStringLiteral("mac")))
        config.mac = QByteArray::fromHex(map.value(QStringLiteral("mac")).toString().toLatin1());
    // Wider numbers keep only their low bits, as the radio's registers would.
    config.pan = quint16(map.value(QStringLiteral("pan"), config.pan).toUInt());
    // A missing key keeps the default, but text that is no number gives 0. As for wide values,
    // 65541 becomes 5 here, and a channel of 300 becomes 44, which isValid refuses.
    config.address = quint16(map.value(QStringLiteral("address"), config.address).toUInt());
    config.channel = quint8(map.value(QStringLiteral("channel"), config.channel).toUInt());
    config.promiscuous = map.value(QStringLiteral("promiscuous"), config.promiscuous).toBool();
    config.dutyCycle = RadioDutyCycle::fromName(
        map.value(QStringLiteral("dutyCycle"), RadioDutyCycle::toName(config.dutyCycle)).toString());
    return config;
}

QString MRFRadioConfig::toJson() const
{
    return QString::fromUtf8(
        QJsonDocument(QJsonObject::fromVariantMap(toVariant().toMap())).toJson(QJsonDocument::Compact));
}

bool MRFRadioConfig::operator==(const MRFRadioConfig &other) const
{
    return mac == other.mac && pan == other.pan && address == other.address && channel == other.channel
        && promiscuous == other.promiscuous && dutyCycle == other.dutyCycle;
}

/*
 * Splits raw bytes into two 2-byte addresses and a payload, joins them again and checks a trailing
 * CRC.
 */
#include "RadioFrame.h"

#include "core/ByteConsumer.h"
#include "Crc16.h"

#include <QVariantMap>

RadioFrame RadioFrame::fromBytes(const QByteArray &bytes)
{
    RadioFrame frame;
    // Four bytes would be addresses alone, so a frame that was parsed has a payload.
    if (bytes.size() <= 4)
        return frame;
    ByteConsumer consumer(bytes);
    frame.srcMac = consumer.consume(2);
    frame.destMac = consumer.consume(2);
    frame.payload = consumer.consumeRest();
    return frame;
}

QByteArray RadioFrame::toBytes() const
{
    return srcMac + destMac + payload;
}

QVariant RadioFrame::toVariant() const
{
    return QVariantMap{
        {QStringLiteral("srcMac"), QString::fromLatin1(srcMac.toHex())},
        {QStringLiteral("destMac"), QString::fromLatin1(destMac.toHex())},
        {QStringLiteral("payload"), QString::fromLatin1(payload.toHex())},
    };
}

bool RadioFrame::crcValid() const
{
    const QByteArray bytes = toBytes();
    // One covered byte plus two of CRC is the least that can be checked.
    if (bytes.size() < 3)
        return false;
    const quint16 crc = Crc16::modbus(bytes.left(bytes.size() - 2));
    // A CRC of 0x1234 must end the frame as 12 34.
    return quint8(bytes.at(bytes.size() - 2)) == (crc >> 8) && quint8(bytes.at(bytes.size() - 1)) == (crc & 0xFF);
}

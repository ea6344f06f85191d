/*
 * Decodes station packets from raw bytes into plain records by reading the fields in order with a
 * ByteConsumer. Checksums are held byte-exchanged: the computed one is swapped, and the carried
 * one is read in whichever byte order gives the same form, so the two compare directly. The packet
 * decoders leave that comparison to the caller, while the coded acknowledgement makes it itself.
 */
#include "StationPacket.h"

#include "Crc16.h"
#include "core/ByteConsumer.h"

#include <QtEndian>

namespace {

// The held form of the computed checksum: MODBUS with its bytes exchanged.
quint16 exchangedModbus(const QByteArray &bytes)
{
    return qbswap(Crc16::modbus(bytes));
}

// The last two bytes of the input as one number.
quint16 trailingU16(const QByteArray &bytes, bool highByteFirst)
{
    ByteConsumer consumer(bytes.right(2));
    return consumer.consumeU16(highByteFirst);
}

} // namespace

StationPacket StationPacket::fromBytes(const QByteArray &bytes)
{
    StationPacket packet;
    if (bytes.size() <= 4)
        return packet;
    ByteConsumer consumer(bytes);
    packet.mac = consumer.consume(4);
    packet.command = consumer.consumeU8();
    packet.version = consumer.consumeU8();
    packet.payload = consumer.consumeRest();
    // For a MODBUS value of 0x1234 the held form is 0x3412. Version 3 carries 34 12 and is read
    // high byte first, version 2 carries 12 34 and is read low byte first; both give 0x3412.
    packet.reportedCRC = trailingU16(bytes, packet.version > 2);
    packet.realCRC = exchangedModbus(bytes.chopped(2));
    return packet;
}

QVariant StationPacket::toVariant() const
{
    return QVariantMap{
        {QStringLiteral("mac"), mac.toHex()},
        {QStringLiteral("command"), int(command)},
        {QStringLiteral("version"), int(version)},
        {QStringLiteral("realCRC"), int(realCRC)},
        {QStringLiteral("reportedCRC"), int(reportedCRC)},
    };
}

ChannelPacket ChannelPacket::fromBytes(const QByteArray &bytes)
{
    // The fields up to and including the length take 6 bytes.
    if (bytes.size() <= 5)
        return {};
    ChannelPacket packet;
    ByteConsumer consumer(bytes);
    packet.channel = consumer.consumeU8();
    packet.version = consumer.consumeU8();
    packet.command = consumer.consumeU8();
    packet.address = consumer.consumeU16(true);
    const quint8 length = consumer.consumeU8();
    if (length > consumer.remaining())
        return {};
    if (packet.version == 1) {
        packet.payload = consumer.consume(length);
    } else {
        if (consumer.remaining() < FixedAreaSize)
            return {};
        // The whole block is consumed whatever the length says, so that the checksum is found
        // right behind it.
        packet.payload = consumer.consume(FixedAreaSize).left(length);
    }
    // Header plus payload area: a length of 10 gives 16 bytes in version 1 and 70 in the others,
    // so the fixed block's filler is covered too.
    const qint64 covered = consumer.position();
    if (consumer.remaining() >= 2)
        packet.reportedCRC = consumer.consumeU16(false);
    packet.realCRC = exchangedModbus(bytes.left(covered));
    return packet;
}

QVariantMap ChannelPacket::toVariant() const
{
    return {
        {QStringLiteral("channel"), int(channel)},
        {QStringLiteral("version"), int(version)},
        {QStringLiteral("command"), int(command)},
        {QStringLiteral("address"), int(address)},
        {QStringLiteral("realCRC"), int(realCRC)},
        {QStringLiteral("reportedCRC"), int(reportedCRC)},
    };
}

namespace {

// The address and command that both acknowledgement forms start with.
StationAck ackHead(ByteConsumer &consumer)
{
    StationAck ack;
    ack.address = consumer.consume(4);
    ack.command = consumer.consumeU8();
    return ack;
}

} // namespace

StationAck StationAck::fromText(const QByteArray &bytes)
{
    // Address, command and the three text bytes need 8 bytes.
    if (bytes.size() <= 7)
        return {};
    ByteConsumer consumer(bytes);
    StationAck ack = ackHead(consumer);
    // Any other text leaves ok false, yet the record is still valid.
    ack.ok = consumer.consume(3) == QByteArrayLiteral("OK ");
    ack.valid = true;
    return ack;
}

StationAck StationAck::fromCoded(const QByteArray &bytes)
{
    if (bytes.size() <= 5)
        return {};
    ByteConsumer consumer(bytes);
    StationAck ack = ackHead(consumer);
    ack.ok = consumer.consumeU8() == 0xFF;
    // The checksum travels high byte first, so reading it low byte first gives the exchanged form.
    ack.valid = trailingU16(bytes, false) == exchangedModbus(bytes.chopped(2));
    return ack;
}

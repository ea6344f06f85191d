/*
 * Converts IEEE 802.15.4 data frames to the transmit FIFO layout and parses FIFO contents back
 * into fields. There is one parser, for the receive layout; a transmit buffer is first rewritten
 * to its air form, with an FCS, so that the same parser can read it. Both directions depend on
 * frameControl to tie an address mode to its control word.
 */
#include "MRFFrame.h"

#include "core/ByteConsumer.h"
#include "Crc16.h"

#include <QDebug>
#include <QVariantMap>

namespace {

constexpr int kTxFifoSize = 128;

QByteArray littleEndian(quint16 value)
{
    QByteArray bytes;
    bytes.append(char(value & 0xFF));
    bytes.append(char(value >> 8));
    return bytes;
}

// The air form of a transmit FIFO: drop the header length, count the FCS in the
// frame length and append the FCS.
QByteArray airFromTxFifo(const QByteArray &txFifo)
{
    if (txFifo.isEmpty())
        return {};
    QByteArray air = txFifo.mid(1);
    if (air.isEmpty())
        return air;
    // The first byte is now the frame length, which on air includes the two FCS bytes: 20 becomes
    // 22. The FCS itself leaves the length byte out.
    air[0] = char(quint8(air.at(0)) + 2);
    return air + littleEndian(Crc16::kermit(air.mid(1)));
}

} // namespace

quint16 MRFFrame::frameControl(AddressMode mode)
{
    switch (mode) {
    case Short: return 0x8801;
    case Long: return 0xCC01;
    default: return 0x0000;
    }
}

// The destination address, sequence number and payload keep their defaults for the caller to fill
// in.
MRFFrame MRFFrame::fromConfig(const MRFRadioConfig &config, AddressMode mode)
{
    MRFFrame frame(mode);
    frame.srcPan = littleEndian(config.pan);
    frame.destPan = frame.srcPan;
    if (mode == Short)
        frame.srcMac = littleEndian(config.address);
    else if (mode == Long)
        frame.srcMac = config.mac;
    return frame;
}

MRFFrame MRFFrame::fromRxBuffer(const QByteArray &buffer)
{
    MRFFrame frame;
    if (buffer.size() <= 2)
        return frame;
    // The length counts everything behind itself up to the FCS. With 22, the CRC covers bytes 1 to
    // 20, the FCS is at 21 and 22, LQI at 23 and RSSI at 24.
    const int length = quint8(buffer.at(0));
    if (length < 2 || buffer.size() < length + 1)
        return frame;

    const QByteArray fcs = buffer.mid(length - 1, 2);
    // A wrong FCS does not stop the parse, so callers that care must look at crcOk.
    frame.crcOk = fcs == littleEndian(Crc16::kermit(buffer.mid(1, length - 2)));
    if (buffer.size() >= length + 3) {
        frame.lqi = quint8(buffer.at(length + 1));
        frame.rssi = quint8(buffer.at(length + 2));
    }

    const QByteArray frameBytes = buffer.left(length - 1);
    ByteConsumer consumer(frameBytes);
    consumer.consumeU8();
    const quint16 control = consumer.consumeU16(false);
    frame.seqNumber = consumer.consumeU8();
    int addressSize = 0;
    if (control == frameControl(Long)) {
        frame.addressMode = Long;
        addressSize = 8;
    } else if (control == frameControl(Short)) {
        frame.addressMode = Short;
        addressSize = 2;
    } else {
        // The mode stays None, but the sequence number, CRC result, LQI and RSSI read so far are
        // kept.
        return frame;
    }
    frame.destPan = consumer.consume(2);
    frame.destMac = consumer.consume(addressSize);
    frame.srcPan = consumer.consume(2);
    frame.srcMac = consumer.consume(addressSize);
    frame.payload = consumer.consumeRest();
    return frame;
}

MRFFrame MRFFrame::fromTxBuffer(const QByteArray &buffer)
{
    if (buffer.size() <= 1)
        return MRFFrame();
    return fromRxBuffer(airFromTxFifo(buffer));
}

QByteArray MRFFrame::toTxFifo() const
{
    if (addressMode == None)
        return {};
    QByteArray header = littleEndian(frameControl());
    header.append(char(seqNumber));
    header += destPan + destMac + srcPan + srcMac;

    QByteArray fifo;
    fifo.append(char(header.size()));
    // The mask only alters lengths that the size check below refuses anyway.
    fifo.append(char((header.size() + payload.size()) & 0xFF));
    fifo += header + payload;
    // The limit includes both length bytes. A short header of 11 bytes leaves 115 for the payload,
    // a long one of 23 leaves 103.
    if (fifo.size() > kTxFifoSize) {
        qWarning() << "Packet is too big! Ignoring" << toVariant();
        return {};
    }
    return fifo;
}

QByteArray MRFFrame::toAirFrame() const
{
    return airFromTxFifo(toTxFifo());
}

QVariant MRFFrame::toVariant() const
{
    // Fields appear in on-air order, so frame control 0x8801 reads "0188".
    const auto hex = [](const QByteArray &bytes) { return QString::fromLatin1(bytes.toHex()); };
    return QVariantMap{
        {QStringLiteral("controlFrame"), hex(littleEndian(frameControl()))},
        {QStringLiteral("seqNumber"), int(seqNumber)},
        {QStringLiteral("rssi"), int(rssi)},
        {QStringLiteral("lqi"), int(lqi)},
        {QStringLiteral("srcPan"), hex(srcPan)},
        {QStringLiteral("srcMac"), hex(srcMac)},
        {QStringLiteral("destPan"), hex(destPan)},
        {QStringLiteral("destMac"), hex(destMac)},
        {QStringLiteral("payload"), hex(payload)},
    };
}

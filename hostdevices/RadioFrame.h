#pragma once

#include <QByteArray>
#include <QVariant>

// The two-address frame of the serial LoRa modem and the RS485 bus: source
// address, destination address and payload, with no length field or markers.
struct RadioFrame
{
    QByteArray srcMac;  // 2 bytes as on the wire
    QByteArray destMac; // 2 bytes as on the wire
    QByteArray payload; // on the RS485 bus with automatic CRC its last two bytes are the CRC

    // Four bytes or fewer give the empty frame.
    static RadioFrame fromBytes(const QByteArray &bytes);
    QByteArray toBytes() const;
    QVariant toVariant() const;
    bool hasPayload() const { return !payload.isEmpty(); }
    // CRC-16/MODBUS of all but the last two bytes, which hold it high byte first.
    bool crcValid() const;
};

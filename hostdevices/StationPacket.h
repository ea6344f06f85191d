#pragma once

#include <QByteArray>
#include <QVariant>
#include <QVariantMap>
#include <QtGlobal>

// Decoders of the field stations' packet forms. Each record keeps the checksum the
// packet carries (reportedCRC) beside the one computed over it (realCRC), so that a
// caller can judge integrity and show both. realCRC is the CRC-16/MODBUS of the
// covered bytes with its two bytes exchanged (the MODBUS high byte in the low 8 bits).
// Decoding never fails: input too short or inconsistent for a form gives its default
// record. No encoders exist; a writer must keep the byte orders noted below.

// mac (4), command (1), version (1), payload, CRC (2). From version 3 on the MODBUS
// CRC travels low byte first, before that high byte first.
struct StationPacket
{
    QByteArray mac;
    quint8 version = 0;
    quint8 command = 0;
    QByteArray payload; // everything after the version, the checksum bytes included
    quint16 reportedCRC = 0;
    quint16 realCRC = 0xFFFF;

    static StationPacket fromBytes(const QByteArray &bytes);
    // A QVariantMap: "mac" (lower-case hexadecimal), "command", "version", "realCRC",
    // "reportedCRC"; the payload is left out.
    QVariant toVariant() const;
};

// channel (1), version (1), command (1), address (2, high byte first), length L (1),
// payload area, CRC (2, MODBUS high byte first). The area is L bytes in version 1 and
// a fixed 64-byte block, of which the first L bytes count, in every other version.
struct ChannelPacket
{
    static constexpr int FixedAreaSize = 64;

    quint8 channel = 0;
    quint8 version = 0;
    quint8 command = 0;
    quint16 address = 0;
    QByteArray payload;
    quint16 reportedCRC = 0; // 0 when the packet ends with its payload area
    quint16 realCRC = 0xFFFF;

    static ChannelPacket fromBytes(const QByteArray &bytes);
    // "channel", "version", "command", "address", "realCRC", "reportedCRC".
    QVariantMap toVariant() const;
};

// A station's acknowledgement: address (4), command (1), then either the text "OK "
// or a flag byte (0xFF: ok) followed by the MODBUS CRC high byte first.
struct StationAck
{
    QByteArray address;
    quint8 command = 0;
    bool ok = false;
    bool valid = false; // text form: long enough; coded form: checksum correct

    static StationAck fromText(const QByteArray &bytes);
    static StationAck fromCoded(const QByteArray &bytes);
};

#include "Crc16.h"

namespace Crc16 {

namespace {

// Bitwise reflected CRC-16; the frames are short, so no table is kept.
quint16 reflected(const QByteArray &bytes, quint16 reversedPolynomial, quint16 initial)
{
    quint16 crc = initial;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? quint16((crc >> 1) ^ reversedPolynomial) : quint16(crc >> 1);
    }
    return crc;
}

} // namespace

quint16 modbus(const QByteArray &bytes)
{
    return reflected(bytes, 0xA001, 0xFFFF);
}

quint16 kermit(const QByteArray &bytes)
{
    return reflected(bytes, 0x8408, 0x0000);
}

} // namespace Crc16

#pragma once

#include <QByteArray>

// The two-byte fields of IEEE 802.15.4 frames (short addresses, PAN ids) as they stand
// in a frame: low byte first.
namespace MRFAddress {

inline QByteArray littleEndian(quint16 value)
{
    QByteArray bytes;
    bytes.append(char(value & 0xFF));
    bytes.append(char(value >> 8));
    return bytes;
}

// A two-byte field as a number; 0 for a field of any other size.
inline quint16 shortValue(const QByteArray &bytes)
{
    return bytes.size() == 2 ? quint16(quint8(bytes.at(0)) | quint8(bytes.at(1)) << 8) : 0;
}

// FF FF: every device, or every PAN.
inline const QByteArray &broadcast()
{
    static const QByteArray address("\xFF\xFF", 2);
    return address;
}

} // namespace MRFAddress

#pragma once

#include <QByteArray>
#include <QtGlobal>

// The two CRC-16 variants of the radio links.
namespace Crc16 {

// CRC-16/MODBUS (0x8005 reflected, initial 0xFFFF): the RS485 bus.
quint16 modbus(const QByteArray &bytes);
// CRC-16/KERMIT (0x1021 reflected, initial 0): the IEEE 802.15.4 frame check sequence.
quint16 kermit(const QByteArray &bytes);

} // namespace Crc16

#pragma once

#include <QDataStream>
#include <QDebug>
#include <QObject>

namespace Radio {
Q_NAMESPACE

// The kind of link a packet came from.
enum RadioType {
    None = 0,
    MRF = 1,
    LoRa = 2,
    RS485 = 3,
    Raw = 4,
};
Q_ENUM_NS(RadioType)

// Prints the bare enumerator name ("LoRa").
QDebug operator<<(QDebug debug, RadioType type);
// Streams as a 32-bit integer whatever the compiler makes of the enumeration.
QDataStream &operator<<(QDataStream &stream, RadioType type);
QDataStream &operator>>(QDataStream &stream, RadioType &type);

} // namespace Radio

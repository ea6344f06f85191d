/*
 * Prints and streams the link kind of a packet.
 */
#include "RadioType.h"

#include <QMetaEnum>

namespace Radio {

QDebug operator<<(QDebug debug, RadioType type)
{
    const QDebugStateSaver saver(debug);
    // Null for a value without an enumerator, which prints as "RadioType(6)".
    const char *name = QMetaEnum::fromType<RadioType>().valueToKey(type);
    if (name)
        debug.nospace().noquote() << name;
    else
        debug.nospace() << "RadioType(" << int(type) << ')';
    return debug;
}

QDataStream &operator<<(QDataStream &stream, RadioType type)
{
    return stream << qint32(type);
}

QDataStream &operator>>(QDataStream &stream, RadioType &type)
{
    qint32 value = 0;
    stream >> value;
    // No range check; a stream that ends early leaves 0, which is None.
    type = static_cast<RadioType>(value);
    return stream;
}

} // namespace Radio

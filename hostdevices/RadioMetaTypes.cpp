/*
 * Makes the radio layer's types known to Qt's meta-type system by name.
 */
#include "RadioMetaTypes.h"

#include "AbstractHostDevice.h"
#include "NetworkedMRFHostDevice.h"
#include "PacketData.h"
#include "RadioType.h"
#include "SerialLoRaHostDevice.h"

#include <QMetaType>

namespace Radio {

void registerMetaTypes()
{
    // Queued connections look argument types up by the text in the signal's signature, so pointer
    // and const pointer each need an entry spelled that way.
    qRegisterMetaType<AbstractHostDevice *>("AbstractHostDevice*");
    qRegisterMetaType<const AbstractHostDevice *>("const AbstractHostDevice*");
    qRegisterMetaType<PacketData>("PacketData");
    qRegisterMetaType<Radio::RadioType>("Radio::RadioType");
    qRegisterMetaType<NetworkedMRFHostDevice::CommandHeader>("NetworkedMRFHostDevice::CommandHeader");
    // Created by type name, default-constructed: automatic port search.
    qRegisterMetaType<SerialLoRaHostDevice>("SerialLoRaHostDevice");
}

} // namespace Radio

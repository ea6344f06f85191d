#include "HostDevice.h"

#include "RS485HostDevice.h"
#include "RS485PortManager.h"
#include "SerialLoRaHostDevice.h"
#include "USBHostDevice.h"

namespace {

template <typename Device>
void dropExpired(QHash<QString, std::weak_ptr<Device>> &devices)
{
    devices.removeIf([](typename QHash<QString, std::weak_ptr<Device>>::iterator entry) {
        return entry.value().expired();
    });
}

} // namespace

HostDevice::HostDevice(QObject *parent)
    : QObject(parent)
    , m_portManager(std::make_shared<RS485PortManager>())
{
}

HostDevice::~HostDevice() = default;

void HostDevice::relayPackets(AbstractHostDevice *device, Radio::RadioType type)
{
    // The registry as context: the packet is re-emitted in the registry's thread, and
    // the relay ends with the registry.
    connect(device, &AbstractHostDevice::packetReceived, this,
            [this, type](const PacketData &packet, int rssidBm) { emit packetReceived(packet, rssidBm, type); });
}

std::shared_ptr<USBHostDevice> HostDevice::getUSBDevice(const MRFRadioConfig &config)
{
    if (std::shared_ptr<USBHostDevice> device = m_usbDevice.lock())
        return device;
    auto device = std::make_shared<USBHostDevice>();
    device->setConfig(config);
    relayPackets(device.get(), Radio::MRF);
    m_usbDevice = device;
    return device;
}

std::shared_ptr<SerialLoRaHostDevice> HostDevice::getSerialLoRaDevice(const QString &portId,
                                                                      const LoRaRadioConfig &config)
{
    const RS485PortManager::PortId wanted = RS485PortManager::parsePortId(portId);
    dropExpired(m_loraDevices);
    const auto matches = [&wanted](const QString &key) {
        const RS485PortManager::PortId held = RS485PortManager::parsePortId(key);
        return wanted.serialNumber.isEmpty() ? held.name == wanted.name : held.serialNumber == wanted.serialNumber;
    };
    // Of several matching entries the exact key wins, else the smallest key, so the
    // answer does not depend on the hash's order.
    std::shared_ptr<SerialLoRaHostDevice> found = m_loraDevices.value(portId).lock();
    if (!found) {
        QString foundKey;
        for (auto it = m_loraDevices.cbegin(); it != m_loraDevices.cend(); ++it) {
            if (!matches(it.key()) || (found && foundKey <= it.key()))
                continue;
            if (std::shared_ptr<SerialLoRaHostDevice> live = it.value().lock()) {
                found = std::move(live);
                foundKey = it.key();
            }
        }
    }
    if (found)
        return found;
    auto device = std::make_shared<SerialLoRaHostDevice>(portId);
    device->setConfig(config);
    relayPackets(device.get(), Radio::LoRa);
    m_loraDevices.insert(portId, device);
    return device;
}

std::shared_ptr<RS485HostDevice> HostDevice::getRS485Device(const QString &portId, const RS485RadioConfig &config)
{
    dropExpired(m_rs485Devices);
    if (std::shared_ptr<RS485HostDevice> device = m_rs485Devices.value(portId).lock())
        return device;
    // The deleter holds the port manager, so a device released after the registry is
    // gone still finds its manager.
    const std::shared_ptr<RS485PortManager> manager = m_portManager;
    std::shared_ptr<RS485HostDevice> device(new RS485HostDevice(manager.get(), portId, config),
                                            [manager](RS485HostDevice *held) { delete held; });
    relayPackets(device.get(), Radio::RS485);
    m_rs485Devices.insert(portId, device);
    return device;
}

// Compiled here, not with the other meta-objects, so that only programs that use the
// registry link the dongle code it reaches.
#include "moc_HostDevice.cpp"

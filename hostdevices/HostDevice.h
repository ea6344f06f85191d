#pragma once

#include "MRFRadioConfig.h"
#include "PacketData.h"
#include "RS485RadioConfig.h"
#include "RadioType.h"
#include "core/LoRaRadioConfig.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <memory>

class AbstractHostDevice;
class RS485HostDevice;
class RS485PortManager;
class SerialLoRaHostDevice;
class USBHostDevice;

// Hands out shared host devices, one per link: the first request for a link creates
// the device with the given configuration, later ones get the same object while
// anybody still holds it (its configuration unchanged; setConfig changes that). The
// registry keeps only weak references, so it never keeps a device alive. Every packet
// its devices receive is re-emitted here, in the registry's thread, with the kind of
// link it came from. A device that cannot open its link is still returned, detached.
//
// Not locked: the factory operations are called from one thread at a time.
class HostDevice : public QObject
{
    Q_OBJECT
public:
    explicit HostDevice(QObject *parent = nullptr);
    ~HostDevice() override;

    std::shared_ptr<USBHostDevice> getUSBDevice(const MRFRadioConfig &config);
    // "name[#serial]": a request with a serial number matches a device made for that
    // serial number whatever the port name; one without matches by port name alone.
    std::shared_ptr<SerialLoRaHostDevice> getSerialLoRaDevice(const QString &portId, const LoRaRadioConfig &config);
    // Keyed by the exact text: "COM3" and "COM3#A1" are two devices.
    std::shared_ptr<RS485HostDevice> getRS485Device(const QString &portId, const RS485RadioConfig &config);

    // The port workers of every RS485 device made here. Each such device keeps the
    // manager alive, so it may outlive the registry.
    RS485PortManager &portManager() const { return *m_portManager; }

signals:
    void packetReceived(const PacketData &packet, int rssidBm, Radio::RadioType radioType);

private:
    void relayPackets(AbstractHostDevice *device, Radio::RadioType type);

    std::weak_ptr<USBHostDevice> m_usbDevice;
    QHash<QString, std::weak_ptr<SerialLoRaHostDevice>> m_loraDevices;
    std::shared_ptr<RS485PortManager> m_portManager;
    QHash<QString, std::weak_ptr<RS485HostDevice>> m_rs485Devices;
};

/*
 * Routes packets between a list of local radio identities and up to two host devices. Outgoing
 * packets go to the device picked by servingDevice, together with a copy of the identity's
 * configuration. Frames that the devices report are parsed again here and matched against each
 * identity in turn. The mutex guards the identity list, which callers and the devices' workers
 * both use, so it must not be held while a device is deleted or given a packet.
 */
#include "MRFHostDevice.h"

#include "GPIOHostDevice.h"
#include "MRFAddress.h"
#include "MRFFrame.h"
#include "USBHostDevice.h"

#include <QMutexLocker>

using namespace MRFAddress;

MRFHostDevice::MRFHostDevice(QObject *parent)
    : QObject(parent)
{
}

MRFHostDevice::~MRFHostDevice()
{
    // Deleted here, while this object and its mutex are still whole, because a worker can call the
    // directly connected slots until it is joined.
    m_gpioDevice.reset();
    m_usbDevice.reset();
}

bool MRFHostDevice::setConfiguredDevices(const QList<MRFRadioConfig> &configs)
{
    QMutexLocker locker(&m_mutex);
    // A new count of identities, or a device created or removed, makes a change. Editing an
    // identity in a list of the same length emits nothing.
    bool changed = configs.size() != m_deviceConfigs.size();
    m_deviceConfigs = configs;
    std::unique_ptr<Device> removedUsb;
    std::unique_ptr<Device> removedGpio;
    if (configs.isEmpty()) {
        // Moved into locals so that other calls find no device once the mutex is free, while the
        // deletion itself waits until after the unlock.
        removedUsb = std::move(m_usbDevice);
        removedGpio = std::move(m_gpioDevice);
        // The packet slots stay connected until the device is deleted; with the list now empty
        // they find no identity to report to.
        release(removedUsb.get());
        release(removedGpio.get());
        changed = changed || removedUsb || removedGpio;
    } else {
        if (m_usbDevice) {
            m_usbDevice->setConfig(configs.first());
        } else {
            createUsbDevice(configs.first());
            changed = true;
        }
        if (GPIOHostDevice::isSupported()) {
            if (m_gpioDevice) {
                // With a single identity, first and last are the same, and both devices get its
                // configuration.
                m_gpioDevice->setConfig(configs.last());
            } else {
                createGpioDevice(configs.last());
                changed = true;
            }
        }
    }
    locker.unlock();
    // Deleting joins a worker, which may be waiting for the mutex in a dispatch slot.
    removedUsb.reset();
    removedGpio.reset();
    // Emitted without the mutex, so a directly connected receiver may call configuredDevices and
    // the like without deadlock.
    if (changed)
        emit configuredDevicesChanged();
    return changed;
}

QList<MRFRadioConfig> MRFHostDevice::configuredDevices() const
{
    QMutexLocker locker(&m_mutex);
    return m_deviceConfigs;
}

QList<QPair<std::size_t, bool>> MRFHostDevice::configuredDeviceStates() const
{
    QMutexLocker locker(&m_mutex);
    const bool attached =
        (m_usbDevice && m_usbDevice->isAttached()) || (m_gpioDevice && m_gpioDevice->isAttached());
    QList<QPair<std::size_t, bool>> states;
    for (std::size_t index = 0; index < std::size_t(m_deviceConfigs.size()); ++index)
        states.append({index, attached});
    return states;
}

// Callers must hold the mutex. With both devices attached and three identities, indexes 0 and 1 go
// to USB and 2 to GPIO; a single identity goes to USB. With one device attached, it serves every
// index.
HostDeviceBase<MRFRadioConfig> *MRFHostDevice::servingDevice(std::size_t deviceIndex, int identities) const
{
    const bool usb = m_usbDevice && m_usbDevice->isAttached();
    const bool gpio = m_gpioDevice && m_gpioDevice->isAttached();
    if (usb && gpio)
        return identities >= 2 && deviceIndex == std::size_t(identities - 1) ? m_gpioDevice.get() : m_usbDevice.get();
    if (usb)
        return m_usbDevice.get();
    if (gpio)
        return m_gpioDevice.get();
    return nullptr;
}

HostDeviceBase<MRFRadioConfig> *MRFHostDevice::hostDeviceFor(std::size_t deviceIndex) const
{
    QMutexLocker locker(&m_mutex);
    Device *device = servingDevice(deviceIndex, int(m_deviceConfigs.size()));
    return device ? device : m_usbDevice.get();
}

void MRFHostDevice::send(const PacketData &packet, std::size_t deviceIndex)
{
    QMutexLocker locker(&m_mutex);
    Device *device = servingDevice(deviceIndex, int(m_deviceConfigs.size()));
    if (!device || deviceIndex >= std::size_t(m_deviceConfigs.size()))
        return;
    // Copied, since the list may be replaced as soon as the mutex is released.
    const MRFRadioConfig identity = m_deviceConfigs.at(qsizetype(deviceIndex));
    // The dongle's worker needs the mutex to report what it sends and receives.
    locker.unlock();
    device->enqueuePacket(packet, identity);
}

bool MRFHostDevice::fillFrameAddresses(MRFFrame &frame, std::size_t deviceIndex) const
{
    MRFRadioConfig identity;
    {
        QMutexLocker locker(&m_mutex);
        if (deviceIndex >= std::size_t(m_deviceConfigs.size()))
            return false;
        identity = m_deviceConfigs.at(qsizetype(deviceIndex));
    }
    frame.destPan = littleEndian(identity.pan);
    frame.srcPan = frame.destPan;
    // A frame without an address mode gets its PANs but keeps its source address, and the call
    // still succeeds.
    if (frame.addressMode == MRFFrame::Short)
        frame.srcMac = littleEndian(identity.address);
    else if (frame.addressMode == MRFFrame::Long)
        frame.srcMac = identity.mac;
    return true;
}

void MRFHostDevice::onPacketReceived(const PacketData &data, int rssidBm)
{
    const MRFFrame frame = MRFFrame::fromRxBuffer(data.data);
    const quint16 destAddress = shortValue(frame.destMac);
    const quint16 destPan = shortValue(frame.destPan);
    QMutexLocker locker(&m_mutex);
    for (int index = 0; index < m_deviceConfigs.size(); ++index) {
        const MRFRadioConfig &identity = m_deviceConfigs.at(index);
        // shortValue gives 0 for a field that is not two bytes long. Without the size test, a
        // frame with long addresses would match an identity whose short address is 0.
        const bool addressed = frame.destMac == identity.mac
            || (frame.destMac.size() == 2 && destAddress == identity.address) || frame.destMac == broadcast();
        const bool inPan = destPan == identity.pan || frame.destPan == broadcast();
        // Several identities may get the same frame. One of unknown form has empty addresses, so
        // an identity with a mac sees it only when promiscuous.
        if ((addressed && inPan) || identity.promiscuous)
            emit packetReceived(data, rssidBm, index);
    }
}

void MRFHostDevice::onPacketSent(const PacketData &packet)
{
    // Sent packets are in the transmit FIFO layout, unlike received ones, and need the other
    // parser entry.
    const MRFFrame frame = MRFFrame::fromTxBuffer(packet.data);
    const quint16 srcAddress = shortValue(frame.srcMac);
    const quint16 srcPan = shortValue(frame.srcPan);
    QMutexLocker locker(&m_mutex);
    for (int index = 0; index < m_deviceConfigs.size(); ++index) {
        const MRFRadioConfig &identity = m_deviceConfigs.at(index);
        const bool fromIdentity =
            frame.srcMac == identity.mac || (frame.srcMac.size() == 2 && srcAddress == identity.address);
        // The source must match exactly: broadcast and promiscuous mode play no part here.
        // Identities sharing a mac and PAN are each told of a frame sent with long addresses.
        if (fromIdentity && srcPan == identity.pan)
            emit packetSent(packet, index);
    }
}

void MRFHostDevice::createUsbDevice(const MRFRadioConfig &config)
{
    m_usbDevice = std::make_unique<USBHostDevice>();
    // Connected before it is configured, so that nothing the device reports from then on is
    // missed. The caller holds the mutex.
    adopt(m_usbDevice.get());
    m_usbDevice->setConfig(config);
}

void MRFHostDevice::createGpioDevice(const MRFRadioConfig &config)
{
    m_gpioDevice = std::make_unique<GPIOHostDevice>(nullptr);
    adopt(m_gpioDevice.get());
    m_gpioDevice->setConfig(config);
}

void MRFHostDevice::adopt(Device *device)
{
    // Attach and detach are queued and reach receivers by way of this object's thread. The packet
    // slots below run directly in the emitting thread, which is why they lock the mutex
    // themselves.
    connect(device, &AbstractHostDevice::deviceAttached, this, &MRFHostDevice::deviceAttached, Qt::QueuedConnection);
    connect(device, &AbstractHostDevice::deviceDetached, this, &MRFHostDevice::deviceDetached, Qt::QueuedConnection);
    connect(device, &AbstractHostDevice::packetReceived, this, &MRFHostDevice::onPacketReceived, Qt::DirectConnection);
    connect(device, &AbstractHostDevice::packetSent, this, &MRFHostDevice::onPacketSent, Qt::DirectConnection);
}

void MRFHostDevice::release(Device *device)
{
    if (!device)
        return;
    disconnect(device, &AbstractHostDevice::deviceAttached, this, &MRFHostDevice::deviceAttached);
    disconnect(device, &AbstractHostDevice::deviceDetached, this, &MRFHostDevice::deviceDetached);
}

// Compiled here rather than with the other meta-objects, so that only code using the
// aggregate pulls in the dongle library.
#include "moc_MRFHostDevice.cpp"

#pragma once

#include "HostDeviceBase.h"
#include "MRFRadioConfig.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <QPair>

#include <cstddef>
#include <memory>

class GPIOHostDevice;
struct MRFFrame;

// Lets several local IEEE 802.15.4 identities share the MRF radio hardware: the USB
// dongle, configured with the first identity, and a GPIO radio (last identity) where
// the platform has one. Packets for an identity go out through the device serving it
// with that identity's configuration; received frames are reported for every identity
// they are addressed to, sent frames for the identity they came from.
class MRFHostDevice : public QObject
{
    Q_OBJECT
public:
    explicit MRFHostDevice(QObject *parent = nullptr);
    // Stops and joins the host devices' workers.
    ~MRFHostDevice() override;

    // Replaces the identities; true when configuredDevicesChanged was emitted. Every
    // non-empty list reconfigures the dongle, so its worker reopens it.
    bool setConfiguredDevices(const QList<MRFRadioConfig> &configs);
    QList<MRFRadioConfig> configuredDevices() const;
    // One (index, attached) pair per identity; attached when either host device is.
    QList<QPair<std::size_t, bool>> configuredDeviceStates() const;
    // The device serving the identity; the USB device (or null) when none is attached.
    HostDeviceBase<MRFRadioConfig> *hostDeviceFor(std::size_t deviceIndex) const;
    // Hands the packet to the serving device with the identity's configuration; with no
    // attached device or an unknown index nothing is sent. Success shows as packetSent.
    void send(const PacketData &packet, std::size_t deviceIndex);
    // Both PANs and the source address of the identity; false for an unknown index.
    bool fillFrameAddresses(MRFFrame &frame, std::size_t deviceIndex) const;

signals:
    void deviceAttached(AbstractHostDevice *device);
    void deviceDetached(AbstractHostDevice *device);
    void packetReceived(const PacketData &packet, int rssidBm, int deviceIndex);
    void packetSent(const PacketData &packet, int deviceIndex);
    void configuredDevicesChanged();

public slots:
    // Run in the host device's worker thread (connected directly); they emit under the
    // mutex, so a receiver connected directly must not call back into the aggregate.
    void onPacketReceived(const PacketData &data, int rssidBm);
    void onPacketSent(const PacketData &packet);

private:
    using Device = HostDeviceBase<MRFRadioConfig>;

    void createUsbDevice(const MRFRadioConfig &config);
    void createGpioDevice(const MRFRadioConfig &config);
    void adopt(Device *device);
    void release(Device *device);
    HostDeviceBase<MRFRadioConfig> *servingDevice(std::size_t deviceIndex, int identities) const;

    QList<MRFRadioConfig> m_deviceConfigs;
    mutable QMutex m_mutex;
    std::unique_ptr<Device> m_usbDevice;
    std::unique_ptr<Device> m_gpioDevice;
};

#pragma once

#include "AbstractHostDevice.h"

#include <QMutex>
#include <QMutexLocker>

// A host device over one radio configuration type. The configuration has its own
// mutex, held only to copy or assign it, so config, setConfig and send may be
// called from any thread.
template <typename Config>
class HostDeviceBase : public AbstractHostDevice
{
public:
    explicit HostDeviceBase(QObject *parent = nullptr)
        : AbstractHostDevice(parent)
    {
    }

    // Queues the packet with a copy of the present configuration, so a concurrent
    // setConfig gives it the whole old or the whole new one.
    bool send(const PacketData &packet) final { return enqueuePacket(packet, config()); }

    virtual Config config() const
    {
        QMutexLocker locker(&m_configMutex);
        return m_config;
    }

    // Calls applyConfig even for an unchanged value (a worker reopens its port),
    // after the lock is released so the override may read config().
    virtual void setConfig(const Config &config)
    {
        {
            QMutexLocker locker(&m_configMutex);
            m_config = config;
        }
        applyConfig();
    }

    // Queue a packet with the given configuration, waiting for room as the device defines.
    virtual bool enqueuePacket(const PacketData &packet, const Config &config) = 0;
    // The same without waiting: false when the packet cannot be taken at once.
    virtual bool tryEnqueuePacket(const PacketData &packet, const Config &config) = 0;
    // React to the configuration setConfig has just stored.
    virtual void applyConfig() = 0;

private:
    mutable QMutex m_configMutex;
    Config m_config{};
};

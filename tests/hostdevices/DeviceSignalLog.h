/*
 * Turns a host device's signals into a flat, timestamped list that a test can count, filter or
 * compare by name. Each connection ends in add(), which appends one entry in order of delivery.
 * Signals from another thread show up once the log's thread runs its event loop, so a test has to
 * wait with event processing before it looks at the entries.
 */
#pragma once

#include "hostdevices/AbstractHostDevice.h"

#include <QElapsedTimer>
#include <QStringList>

#include <algorithm>

struct DeviceSignal
{
    QString name; // "attached", "detached", "error", "received", "sent", "timedOut"
    PacketData packet;
    int value = 0; // signal strength, or a device index
    int index = -1;
    // Milliseconds from the log's construction to the delivery of the signal, not to its emission;
    // a test thread that was busy makes it late.
    qint64 realMs = 0;
};

// Records a host device's signals in the thread the log lives in (the test's): the
// worker's signals arrive queued, so the record is read without locks.
class DeviceSignalLog : public QObject
{
public:
    DeviceSignalLog() { m_clock.start(); }
    // Delegating to the default constructor starts the clock before the first connection exists,
    // so an entry cannot be stamped by an invalid timer.
    explicit DeviceSignalLog(AbstractHostDevice *device)
        : DeviceSignalLog()
    {
        connect(device, &AbstractHostDevice::deviceAttached, this, [this] { add(QStringLiteral("attached")); });
        connect(device, &AbstractHostDevice::deviceDetached, this, [this] { add(QStringLiteral("detached")); });
        connect(device, &AbstractHostDevice::deviceError, this, [this] { add(QStringLiteral("error")); });
        // The signal strength goes into value, while index keeps its default of -1.
        connect(device, &AbstractHostDevice::packetReceived, this,
                [this](const PacketData &packet, int rssi) { add(QStringLiteral("received"), packet, rssi); });
        connect(device, &AbstractHostDevice::packetSent, this,
                [this](const PacketData &packet) { add(QStringLiteral("sent"), packet); });
        connect(device, &AbstractHostDevice::packetTimedOut, this,
                [this](const PacketData &packet) { add(QStringLiteral("timedOut"), packet); });
    }

    void add(const QString &name, const PacketData &packet = {}, int value = 0, int index = -1)
    {
        entries.append({name, packet, value, index, m_clock.elapsed()});
    }
    int count(const QString &name) const
    {
        return int(std::count_if(entries.cbegin(), entries.cend(),
                                 [&](const DeviceSignal &entry) { return entry.name == name; }));
    }
    QList<DeviceSignal> of(const QString &name) const
    {
        QList<DeviceSignal> matching;
        for (const DeviceSignal &entry : entries) {
            if (entry.name == name)
                matching.append(entry);
        }
        return matching;
    }
    QStringList names() const
    {
        QStringList list;
        for (const DeviceSignal &entry : entries)
            list.append(entry.name);
        return list;
    }
    // Read from the clock that stamps the entries, so the result can be compared with their
    // realMs.
    qint64 elapsed() const { return m_clock.elapsed(); }

    QList<DeviceSignal> entries;

private:
    QElapsedTimer m_clock;
};

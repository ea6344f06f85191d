/*
 * Turns five signals of a host device into counters, packet lists and one shared event list. The
 * entries appear only while the recorder's thread runs its event loop, so a test has to let events
 * through before it checks them.
 */
#include "DeviceRecorder.h"

namespace TestSupport {

DeviceRecorder::DeviceRecorder(AbstractHostDevice *device, QObject *parent)
    : QObject(parent)
{
    // With this as context and a queued connection, the lambda runs on the recorder's thread, so
    // the fields need no lock.
    connect(device, &AbstractHostDevice::deviceAttached, this, [this] {
        ++attached;
        events.append(QStringLiteral("attached"));
    }, Qt::QueuedConnection);
    connect(device, &AbstractHostDevice::deviceDetached, this, [this] {
        ++detached;
        events.append(QStringLiteral("detached"));
    }, Qt::QueuedConnection);
    connect(device, &AbstractHostDevice::packetSent, this, [this](const PacketData &packet) {
        sent.append(packet);
        events.append(QStringLiteral("sent"));
    }, Qt::QueuedConnection);
    connect(device, &AbstractHostDevice::packetReceived, this, [this](const PacketData &packet, int rssi) {
        received.append({packet, rssi});
        events.append(QStringLiteral("received"));
    }, Qt::QueuedConnection);
    connect(device, &AbstractHostDevice::packetTimedOut, this, [this](const PacketData &packet) {
        timedOut.append(packet);
        events.append(QStringLiteral("timedOut"));
    }, Qt::QueuedConnection);
}

} // namespace TestSupport

#pragma once

#include "hostdevices/AbstractHostDevice.h"

#include <QList>
#include <QObject>
#include <QStringList>

namespace TestSupport {

// Records what a host device reports, in order, on the test's thread (the signals
// come from the device's worker thread and reach it queued).
class DeviceRecorder : public QObject
{
    Q_OBJECT
public:
    struct Received
    {
        PacketData packet;
        int rssi = 0;
    };

    explicit DeviceRecorder(AbstractHostDevice *device, QObject *parent = nullptr);

    int attached = 0;
    int detached = 0;
    QList<PacketData> sent;
    QList<Received> received;
    QList<PacketData> timedOut;
    // "attached", "detached", "sent", "received", "timedOut" in the order they came.
    QStringList events;
};

} // namespace TestSupport

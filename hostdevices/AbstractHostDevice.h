#pragma once

#include "PacketData.h"

#include <QMutex>
#include <QObject>
#include <QString>
#include <QUuid>
#include <QWaitCondition>

// The program's end of one radio or bus link: takes packets for field devices,
// transmits them and reports what comes back. Signals are emitted from the
// device's worker thread, so receivers elsewhere get them queued.
class AbstractHostDevice : public QObject
{
    Q_OBJECT
public:
    explicit AbstractHostDevice(QObject *parent);

    virtual QString name() const = 0;
    virtual bool send(const PacketData &packet) = 0;
    virtual bool isAttached() const = 0;

    QUuid id() const { return m_id; }
    void setId(const QUuid &id) { m_id = id; }

    // An interruptible pause for the device's worker: true when woken by wakeAll,
    // false when the time ran out. A wake while nobody waits is lost.
    bool waitForWake(unsigned long msecs);
    void wakeAll();

signals:
    void deviceDetached(AbstractHostDevice *device);
    void deviceAttached(AbstractHostDevice *device);
    void configChanged(AbstractHostDevice *device);
    void deviceError(const AbstractHostDevice *device);
    void packetReceived(const PacketData &packet, int rssidBm);
    void packetSent(const PacketData &packet);
    void packetTimedOut(const PacketData &packet);

private:
    QMutex m_waitMutex;
    QWaitCondition m_waitCondition;
    QUuid m_id;
};

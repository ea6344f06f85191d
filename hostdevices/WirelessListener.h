#pragma once

#include "HostDevice.h"
#include "PacketData.h"
#include "RadioType.h"

#include <QMutex>
#include <QObject>
#include <QThread>
#include <QWaitCondition>

#include <boost/circular_buffer.hpp>

#include <functional>
#include <vector>

// Runs a device registry in a thread of its own, re-emits every packet its devices
// receive and keeps the last 128 packets with data, so that a caller in another
// thread can block until packets it is looking for arrive.
class WirelessListener : public QObject
{
    Q_OBJECT
public:
    struct ReceivedPacket
    {
        PacketData packet;
        Radio::RadioType type = Radio::None;
        int rssidBm = 0;
    };
    using Predicate = std::function<bool(const PacketData &packet, Radio::RadioType type, int rssidBm)>;

    explicit WirelessListener(QObject *parent = nullptr);
    ~WirelessListener() override;

    // Devices obtained here report through this listener. Its factory operations are
    // not locked: call them from one thread at a time.
    HostDevice &hostDevice() { return m_hostDevice; }

    // Blocks until `count` packets that arrived after the call passed the predicate,
    // or until more than `timeout` ms have passed (-1: never). After each wake only
    // the newest packet is tested, so of a burst that arrives before the waiter runs
    // only the last counts; each wait may last a full `timeout`, so the call can end
    // up to one `timeout` late. A count of -1 collects until the time is up; 0 or
    // below -1 returns at once. An empty predicate accepts every packet. Never call it
    // from the listener's own thread.
    std::vector<ReceivedPacket> waitForPackets(int timeout, const Predicate &predicate, int count);

    // The stored packets, oldest first.
    std::vector<ReceivedPacket> storedPackets() const;

    static constexpr unsigned Capacity = 128;

signals:
    void wirelessDataReceived(const PacketData &data, Radio::RadioType type, int rssidBm);

private slots:
    void onPacketReceived(const PacketData &packet, int rssidBm, Radio::RadioType type);

private:
    HostDevice m_hostDevice;
    QThread m_thread;
    mutable QMutex m_mutex;
    boost::circular_buffer<ReceivedPacket> m_packets; // under m_mutex
    quint64 m_pushes = 0;                             // under m_mutex
    QWaitCondition m_packetArrived;
};

#include "WirelessListener.h"

#include <QDebug>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QMutexLocker>

namespace {

constexpr unsigned long StopWaitMs = 60000;

} // namespace

WirelessListener::WirelessListener(QObject *parent)
    : QObject(parent)
    , m_packets(Capacity)
{
    m_thread.setObjectName(QStringLiteral("WirelessListener"));
    m_thread.start(QThread::InheritPriority);
    m_hostDevice.moveToThread(&m_thread);
    // Direct: the slot runs where the registry re-emits, in the listener's thread.
    connect(&m_hostDevice, &HostDevice::packetReceived, this, &WirelessListener::onPacketReceived,
            Qt::DirectConnection);
}

WirelessListener::~WirelessListener()
{
    m_thread.quit();
    if (!m_thread.wait(StopWaitMs)) {
        // Destroying a running thread would end the program: wait for it however long.
        qWarning() << "Wireless listener thread did not stop in" << StopWaitMs << "ms; still waiting";
        m_thread.wait();
    }
}

void WirelessListener::onPacketReceived(const PacketData &packet, int rssidBm, Radio::RadioType type)
{
    emit wirelessDataReceived(packet, type, rssidBm);
    if (!packet.hasData())
        return;
    {
        QMutexLocker locker(&m_mutex);
        m_packets.push_back(ReceivedPacket{packet, type, rssidBm});
        ++m_pushes;
    }
    m_packetArrived.wakeAll();
}

std::vector<WirelessListener::ReceivedPacket> WirelessListener::waitForPackets(int timeout, const Predicate &predicate,
                                                                                int count)
{
    std::vector<ReceivedPacket> result;
    if (count > 0)
        result.reserve(std::size_t(count));
    QElapsedTimer clock;
    clock.start();
    QMutexLocker locker(&m_mutex);
    quint64 seen = m_pushes;
    for (;;) {
        if (timeout != -1 && clock.elapsed() > timeout)
            break;
        if (count != -1 && qint64(result.size()) >= count)
            break;
        const QDeadlineTimer deadline = timeout == -1 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(timeout);
        // A wake can come after the waiter has already tested the packet it was meant
        // for (the push that woke it was overtaken by the next one): without a new push
        // there is nothing to test, else a packet would be returned twice.
        if (!m_packetArrived.wait(&m_mutex, deadline) || m_pushes == seen)
            continue;
        seen = m_pushes;
        const ReceivedPacket &newest = m_packets.back();
        if (!predicate || predicate(newest.packet, newest.type, newest.rssidBm))
            result.push_back(newest);
    }
    return result;
}

std::vector<WirelessListener::ReceivedPacket> WirelessListener::storedPackets() const
{
    QMutexLocker locker(&m_mutex);
    return {m_packets.begin(), m_packets.end()};
}

// Compiled here, not with the other meta-objects, so that only programs that use the
// listener link the dongle code its registry reaches.
#include "moc_WirelessListener.cpp"

/*
 * Turns packets into requests for a shared RS485 port manager and the manager's reports back into
 * packet signals. A packet gets its CRC and listen time in handOver, which stores its
 * configuration under the request id; the reports then look that record up, check a reply against
 * it and drop it. Data reports run in the port worker's thread through the relay, while open and
 * close reports are queued to the device's own thread. m_mutex guards the port name and the
 * records and is released before the manager is called or a signal is emitted.
 */
#include "RS485HostDevice.h"

#include "Crc16.h"
#include "DutyCycleWait.h"
#include "RadioFrame.h"
#include "SerialLine.h"

#include <QDebug>
#include <QMutexLocker>
#include <QReadWriteLock>

#include <climits>

// Carries the manager's data reports into the device from the port worker's thread.
// It outlives the device, so a report that is under way while the device is being
// destroyed finds the device gone instead of a dangling receiver.
struct RS485HostDevice::Relay
{
    // Recursive, so a report nested inside another on the same thread can take the read lock again
    // even while the destructor waits to write. A slot that runs directly inside a report must not
    // destroy the device: the write lock would wait for that thread's own read lock.
    QReadWriteLock lock{QReadWriteLock::Recursive};
    RS485HostDevice *device = nullptr; // under lock
};

RS485HostDevice::RS485HostDevice(RS485PortManager *manager, const QString &port, const RS485RadioConfig &config,
                                 QObject *parent)
    : HostDeviceBase<RS485RadioConfig>(parent)
    , m_manager(manager)
    , m_port(port)
    , m_debug(SerialLine::debugFlag("DRAVIN_RS485_DEBUG"))
    , m_relay(std::make_shared<Relay>())
{
    setConfig(config);
    // A random id of the device's own; handOver puts it on packets that carry none, so their
    // reports can still be told from those of other devices on the port.
    setId(QUuid::createUuid());
    // Set without the lock, which is fine only because no connection exists yet and nobody else
    // can reach the relay.
    m_relay->device = this;

    // Queued, so m_attached changes and the attach signals come from the device's thread, and
    // calls still waiting when the device is destroyed are discarded by Qt.
    connect(manager, &RS485PortManager::portOpened, this, &RS485HostDevice::onPortOpen, Qt::QueuedConnection);
    connect(manager, &RS485PortManager::portClosed, this, &RS485HostDevice::onPortClose, Qt::QueuedConnection);
    const std::shared_ptr<Relay> relay = m_relay;
    // The lambdas hold the relay, not the device, and have the manager as context. Qt therefore
    // doesn't drop these connections along with the device, and the destructor has to cut them
    // itself.
    m_dataConnections = {
        connect(manager, &RS485PortManager::dataSent, manager,
                [relay](const QString &name, const QUuid &id, const QByteArray &data, bool replyExpected) {
                    QReadLocker locker(&relay->lock);
                    if (relay->device)
                        relay->device->onDataSent(name, id, data, replyExpected);
                }, Qt::DirectConnection),
        connect(manager, &RS485PortManager::dataReceived, manager,
                [relay](const QString &name, const QUuid &id, const QByteArray &data) {
                    QReadLocker locker(&relay->lock);
                    if (relay->device)
                        relay->device->onDataReceived(name, id, data);
                }, Qt::DirectConnection),
        connect(manager, &RS485PortManager::dataNotReceived, manager,
                [relay](const QString &name, const QUuid &id, const QByteArray &original) {
                    QReadLocker locker(&relay->lock);
                    if (relay->device)
                        relay->device->onDataNotReceived(name, id, original);
                }, Qt::DirectConnection),
    };

    // Has to come after the connections: if the port is already open, acquirePort emits portOpened
    // at once and does not repeat it for this device.
    if (!port.isEmpty())
        m_manager->acquirePort(port, portSettings(config));
}

RS485HostDevice::~RS485HostDevice()
{
    emit deviceDetached(this);
    m_attached = false;
    // Disconnecting stops new reports, but one may already be running in the worker's thread; the
    // relay's write lock deals with that one.
    for (const QMetaObject::Connection &connection : std::as_const(m_dataConnections))
        disconnect(connection);
    {
        // Waits for a report that is being delivered right now.
        QWriteLocker locker(&m_relay->lock);
        m_relay->device = nullptr;
    }
    // Released only after the relay's lock is let go. Releasing the last use joins the worker,
    // which could otherwise be waiting for that same lock to deliver a report.
    const QString held = port();
    if (!held.isEmpty())
        m_manager->releasePort(held);
}

QString RS485HostDevice::name() const
{
    return QStringLiteral("RS485 (%1)").arg(port());
}

bool RS485HostDevice::isAttached() const
{
    return m_attached;
}

// Takes m_mutex, which is not recursive, so neither this nor name() or writePacket(), which call
// it, may be used while the mutex is held.
QString RS485HostDevice::port() const
{
    QMutexLocker locker(&m_mutex);
    return m_port;
}

void RS485HostDevice::setPort(const QString &port)
{
    QString previous;
    {
        QMutexLocker locker(&m_mutex);
        if (port == m_port)
            return;
        previous = m_port;
    }
    emit deviceDetached(this);
    m_attached = false;
    // Called without m_mutex, since releasing the last use waits for the worker, and the worker
    // may need that mutex in ownsLocked to finish a report.
    if (!previous.isEmpty())
        m_manager->releasePort(previous);
    {
        QMutexLocker locker(&m_mutex);
        m_port = port;
        // Requests on the old port can no longer be settled.
        m_pendingConfigs.clear();
    }
    if (!port.isEmpty())
        m_manager->acquirePort(port, portSettings(config()));
}

SerialSettings RS485HostDevice::portSettings(const RS485RadioConfig &config)
{
    return RS485PortManager::makeSerialSettings(int(config.speed), config.dataBits, config.stopBits, config.parity,
                                                config.flowControl, int(config.delayAfterReceive));
}

int RS485HostDevice::replyWaitTime(const RS485RadioConfig &config, const PacketData &packet)
{
    // Computed in 64 bits and capped, so a very long listen time becomes INT_MAX instead of
    // wrapping to a negative wait.
    const qint64 wait = DutyCycleWait::listenTime(config.replyWaitTime, config.dutyCycle, !packet.replyExpected);
    return int(qMin<qint64>(wait, INT_MAX));
}

QByteArray RS485HostDevice::wireData(const RS485RadioConfig &config, const QByteArray &data)
{
    if (!config.autoCrc || config.rawMode)
        return data;
    // A CRC of 0x1234 adds the bytes 0x12, 0x34. With autoCrc off or in raw mode the data goes out
    // as given, so any CRC must already be in it.
    const quint16 crc = Crc16::modbus(data);
    QByteArray framed = data;
    framed.append(char(crc >> 8));
    framed.append(char(crc & 0xFF));
    return framed;
}

bool RS485HostDevice::acceptsReply(const RS485RadioConfig &config, const QByteArray &reply)
{
    if (config.rawMode)
        return true;
    const RadioFrame frame = RadioFrame::fromBytes(reply);
    // The two checks are waived separately: autoCrc off lets a bad CRC through but still demands
    // the configured address, while promiscuous lets any address through but still demands a valid
    // CRC if autoCrc is on.
    return (frame.crcValid() || !config.autoCrc) && (config.promiscuous || frame.destMac == config.address);
}

bool RS485HostDevice::enqueuePacket(const PacketData &packet, const RS485RadioConfig &config)
{
    return handOver(packet, config, true);
}

bool RS485HostDevice::tryEnqueuePacket(const PacketData &packet, const RS485RadioConfig &config)
{
    return handOver(packet, config, false);
}

bool RS485HostDevice::handOver(const PacketData &packet, const RS485RadioConfig &config, bool waitUntilWritten)
{
    if (!m_attached)
        return false;
    // A packet without an id travels under the device's id and gets no record in m_pendingConfigs.
    const QUuid requestId = packet.id.isNull() ? id() : packet.id;
    const QByteArray data = wireData(config, packet.data);
    const int waitMs = replyWaitTime(config, packet);
    const SerialSettings settings = portSettings(config);

    // Recorded before the hand-over: the worker may report on the request at once.
    QString port;
    // Holds the record of an earlier request with the same id. If that id is sent again with a
    // second configuration and the manager refuses it, the first one is put back, because the
    // earlier request may still be awaiting its reply.
    std::optional<RS485RadioConfig> replaced;
    {
        QMutexLocker locker(&m_mutex);
        port = m_port;
        if (!packet.id.isNull()) {
            if (m_pendingConfigs.contains(packet.id))
                replaced = m_pendingConfigs.value(packet.id);
            m_pendingConfigs.insert(packet.id, config);
        }
    }
    // m_mutex must be free here: the blocking form waits for the worker, whose reports lock it on
    // the way to this device.
    const bool accepted = waitUntilWritten
        ? m_manager->enqueueRequest(port, requestId, data, waitMs, packet.replyExpected, settings)
        : m_manager->tryEnqueueRequest(port, requestId, data, waitMs, packet.replyExpected, settings);
    if (!accepted && !packet.id.isNull()) {
        QMutexLocker locker(&m_mutex);
        if (replaced)
            m_pendingConfigs.insert(packet.id, *replaced);
        else
            m_pendingConfigs.remove(packet.id);
    }
    return accepted;
}

bool RS485HostDevice::isOwnPort(const QString &port) const
{
    // The manager names a port by its canonical port id; the port id decides the same way
    // the manager's lookup does, so "COM3#" and "COM3" are one port.
    return !m_port.isEmpty()
        && RS485PortManager::parsePortId(m_port).addresses(RS485PortManager::parsePortId(port));
}

bool RS485HostDevice::ownsLocked(const QString &port, const QUuid &id) const
{
    // A null id is accepted by every device on the port; other ids only by the device that sent
    // them, which is how devices sharing a port stay apart.
    return isOwnPort(port) && (id == this->id() || id.isNull() || m_pendingConfigs.contains(id));
}

void RS485HostDevice::onDataSent(const QString &port, const QUuid &id, const QByteArray &data, bool replyExpected)
{
    {
        QMutexLocker locker(&m_mutex);
        if (!ownsLocked(port, id))
            return;
        // Without a reply to wait for, the request is settled once written. Otherwise the record
        // stays until a reply, a timeout or the port's closing removes it.
        if (!replyExpected)
            m_pendingConfigs.remove(id);
    }
    emit packetSent(PacketData(id, data, replyExpected));
}

void RS485HostDevice::onDataNotReceived(const QString &port, const QUuid &id, const QByteArray &original)
{
    {
        QMutexLocker locker(&m_mutex);
        if (!ownsLocked(port, id))
            return;
        m_pendingConfigs.remove(id);
    }
    // Emitted after the lock is released, so a directly connected slot can send the packet again
    // through enqueuePacket.
    emit packetTimedOut(PacketData(id, original));
}

void RS485HostDevice::onDataReceived(const QString &port, const QUuid &id, const QByteArray &data)
{
    RS485RadioConfig config;
    {
        QMutexLocker locker(&m_mutex);
        if (!ownsLocked(port, id))
            return;
        // Bytes for a request without a record (an idle read, a packet sent without an
        // id) meet the default configuration, which no frame passes.
        config = m_pendingConfigs.take(id);
    }
    // The record is already gone whether or not the reply passes, so a second report under the
    // same packet id is no longer owned and is ignored.
    if (acceptsReply(config, data))
        emit packetReceived(PacketData(id, data), 0);
}

void RS485HostDevice::onPortOpen(const QString &port)
{
    {
        QMutexLocker locker(&m_mutex);
        if (!isOwnPort(port))
            return;
    }
    // The manager emits portOpened again whenever another device joins an open port; exchange
    // keeps deviceAttached to one signal per attachment.
    if (!m_attached.exchange(true))
        emit deviceAttached(this);
}

void RS485HostDevice::onPortClose(const QString &port)
{
    {
        QMutexLocker locker(&m_mutex);
        if (!isOwnPort(port) || !m_attached)
            return;
        // Forgets the requests in flight without emitting packetTimedOut for them; later reports
        // under their ids are ignored.
        m_pendingConfigs.clear();
    }
    m_attached = false;
    emit deviceDetached(this);
}

std::optional<QByteArray> RS485HostDevice::readAvailable(QSerialPort &port, int timeoutMs)
{
    return SerialLine::readAvailable(port, timeoutMs);
}

bool RS485HostDevice::writeData(QSerialPort &port, const QByteArray &bytes)
{
    return SerialLine::write(port, bytes, "Serial port");
}

// Writes packet.data unchanged. wireData is not applied here, so a caller that needs the CRC must
// add it first.
bool RS485HostDevice::writePacket(QSerialPort &port, const PacketData &packet) const
{
    if (m_debug)
        qDebug().noquote() << QStringLiteral("RS485 (%1) TX>> %2").arg(this->port(), QString::fromLatin1(packet.data.toHex()));
    return writeData(port, packet.data);
}

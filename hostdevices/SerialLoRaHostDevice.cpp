/*
 * Runs a LoRa modem on a serial port from one worker thread and hands packets between it and
 * calling threads. Callers append entries to m_queue under m_queueMutex; the worker takes the
 * front one, transmits it, settles its ticket and then listens for a while before the next cycle.
 * workLoop runs once per thread start: it finds and configures the modem, serves until something
 * fails or a stop is requested, and ends. The finished signal then starts the thread again, so
 * errors, a new port and a new configuration share one way back to a working state.
 */
#include "SerialLoRaHostDevice.h"

#include "DutyCycleWait.h"
#include "LoRaModemLine.h"
#include "RS485PortManager.h"
#include "RadioFrame.h"
#include "SerialLine.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSerialPort>
#include <QSerialPortInfo>

#include <algorithm>
#include <climits>

namespace {

constexpr int ConfigPauseMs = 10;
constexpr int PacketsBetweenConfigWrites = 1024;
constexpr int IdleCyclesBeforeProbe = 101;
constexpr int TransmitAttempts = 10;
// Bounds the wait before the destructor's warning, not the wait itself, which goes on until the
// worker has ended.
constexpr unsigned long StopWaitMs = 30000;

int clampedMs(qint64 msecs)
{
    return int(std::clamp<qint64>(msecs, 0, INT_MAX));
}

QString hex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex());
}

} // namespace

SerialLoRaHostDevice::SerialLoRaHostDevice(const QString &portId, QObject *parent)
    : SerialLoRaHostDevice(portId, SerialLoRaTimings(), parent)
{
}

SerialLoRaHostDevice::SerialLoRaHostDevice(const QString &portId, const SerialLoRaTimings &timings, QObject *parent)
    : HostDeviceBase<LoRaRadioConfig>(parent)
    , m_portId(portId)
    , m_debug(SerialLine::debugFlag("DRAVIN_LORA_DEBUG"))
    , m_timings(timings)
{
    // Queued, so the restart runs in the thread this object lives in, after the old worker has
    // finished.
    connect(&m_thread, &QThread::finished, this, &SerialLoRaHostDevice::startThread, Qt::QueuedConnection);
    // Direct, so workLoop runs inside the new thread; the QThread object itself lives in the
    // creating thread, and a queued call would block that one.
    connect(&m_thread, &QThread::started, this, &SerialLoRaHostDevice::workLoop, Qt::DirectConnection);
    m_thread.start(QThread::InheritPriority);
}

SerialLoRaHostDevice::~SerialLoRaHostDevice()
{
    // Must come before the wake-up, or the finishing worker would be started again during
    // destruction.
    disconnect(&m_thread, &QThread::finished, this, &SerialLoRaHostDevice::startThread);
    wakeWorker();
    if (!m_thread.wait(StopWaitMs)) {
        qWarning() << "LoRa worker did not stop in" << StopWaitMs << "ms; still waiting";
        m_thread.wait();
    }
}

QString SerialLoRaHostDevice::name() const
{
    return QStringLiteral("Serial LoRa (%1)").arg(currentPortName());
}

bool SerialLoRaHostDevice::isAttached() const
{
    return m_attached;
}

QString SerialLoRaHostDevice::currentPortName() const
{
    QMutexLocker locker(&m_portNameMutex);
    return m_currentPortName;
}

void SerialLoRaHostDevice::setCurrentPortName(const QString &name)
{
    QMutexLocker locker(&m_portNameMutex);
    m_currentPortName = name;
}

void SerialLoRaHostDevice::setPortId(const QString &portId)
{
    {
        QMutexLocker locker(&m_portNameMutex);
        m_portId = portId;
    }
    wakeWorker();
}

void SerialLoRaHostDevice::applyConfig()
{
    wakeWorker();
}

void SerialLoRaHostDevice::wakeWorker()
{
    // Ends the present worker; the restarted one takes the new port or configuration.
    m_thread.requestInterruption();
    // Comes after the interruption request, so a worker roused from its wait already finds the
    // stop flag set.
    wakeAll();
}

void SerialLoRaHostDevice::startThread()
{
    m_thread.start(QThread::InheritPriority);
}

qint64 SerialLoRaHostDevice::listenWindowMs(const LoRaRadioConfig &config, bool sentWithoutReply, int marginMs)
{
    // A longest reply of 100 ms on air gives 105 ms with the default margin, before the duty cycle
    // is applied.
    const qint64 replyTime = config.timeOnAir(config.maximumReplyLength) + marginMs;
    return DutyCycleWait::listenTime(replyTime, config.dutyCycle, sentWithoutReply);
}

bool SerialLoRaHostDevice::enqueuePacket(const PacketData &packet, const LoRaRadioConfig &config)
{
    if (!m_attached)
        return false;
    // Packets under 64 bytes are reckoned as 64, so short ones still get a useful wait. A time on
    // air of 200 ms gives 1000 ms.
    const qint64 waitMs = 5 * config.timeOnAir(quint64(qMax<qsizetype>(packet.data.size(), 64)));
    QMutexLocker locker(&m_queueMutex);
    // One wake-up is enough to go on: the queue need only have moved, not become empty. The wait
    // for this packet's own result gets a fresh deadline below.
    if (!m_queue.empty() && !m_queueCondition.wait(&m_queueMutex, QDeadlineTimer(waitMs)))
        return false;
    // Shared between the caller and the queue entry, so the result outlives the entry, which the
    // worker removes when it settles it.
    const auto ticket = std::make_shared<SendTicket>();
    m_queue.push_back(Entry{packet, config, ticket});
    return SendTicket::await(ticket, m_queue, m_queueMutex, m_queueCondition, QDeadlineTimer(waitMs),
                             [] { return false; });
}

bool SerialLoRaHostDevice::tryEnqueuePacket(const PacketData &packet, const LoRaRadioConfig &config)
{
    if (!m_attached)
        return false;
    QMutexLocker locker(&m_queueMutex);
    // The entry being sent counts towards the limit, because it stays in the queue until it is
    // settled.
    if (m_queue.size() >= std::size_t(MaxQueued))
        return false;
    m_queue.push_back(Entry{packet, config, std::make_shared<SendTicket>()});
    return true;
}

// Copies the front entry but leaves it queued, marked as Sending. The copy shares the ticket, and
// the entry leaves the queue in settleFront, so each true result here needs one settleFront call.
bool SerialLoRaHostDevice::frontEntry(Entry &entry)
{
    QMutexLocker locker(&m_queueMutex);
    if (m_queue.empty())
        return false;
    m_queue.front().ticket->stage = SendTicket::Sending;
    entry = m_queue.front();
    return true;
}

// Needs a preceding frontEntry that returned true, since front() on an empty deque is undefined.
// The wake-up serves both callers waiting for the queue to move and callers waiting for their own
// ticket.
void SerialLoRaHostDevice::settleFront(bool sent)
{
    QMutexLocker locker(&m_queueMutex);
    // Only the worker removes an entry it is sending, so the front is still that one.
    m_queue.front().ticket->stage = sent ? SendTicket::Sent : SendTicket::Failed;
    m_queue.pop_front();
    m_queueCondition.wakeAll();
}

void SerialLoRaHostDevice::workLoop()
{
    qDebug() << "LoRa thread started";
    // The device's configuration is read once per worker run, which is why applyConfig has to end
    // the worker.
    LoRaRadioConfig current = config();
    QSerialPort port;
    m_attached = false;
    setCurrentPortName(QString());

    if (connectModem(port, current))
        serve(port, current);

    qDebug() << "LoRa thread exited";
    if (port.isOpen())
        port.clear();
    m_attached = false;
    setCurrentPortName(QString());
    {
        // Entries not yet settled stay in m_queue for the next worker, unless their callers
        // withdraw them first.
        QMutexLocker locker(&m_queueMutex);
        m_queueCondition.wakeAll();
    }
    emit deviceDetached(this);
    // The thread finishes; its finished signal starts the next worker.
    m_thread.quit();
}

// Returns true with the port open and configured, or false once a stop is requested; a missing or
// busy port just leads to another try.
bool SerialLoRaHostDevice::connectModem(QSerialPort &port, const LoRaRadioConfig &config)
{
    QString location;
    for (;;) {
        while (location.isEmpty()) {
            if (stopRequested())
                return false;
            location = findPort();
            if (location.isEmpty())
                waitForWake(m_timings.searchIntervalMs);
        }
        // With a location already known the inner loop is skipped, so this check is what ends the
        // retries of a port that will not open.
        if (stopRequested())
            return false;
        port.setPortName(location);
        port.setFlowControl(QSerialPort::NoFlowControl);
        // Data bits are left at QSerialPort's default of 8, which completes 8N1.
        port.setBaudRate(QSerialPort::Baud9600, QSerialPort::AllDirections);
        port.setParity(QSerialPort::NoParity);
        port.setStopBits(QSerialPort::OneStop);
        if (port.open(QIODevice::ReadWrite))
            break;
        // Found but would not open: the same port again, no new search.
        waitForWake(m_timings.searchIntervalMs);
    }
    qDebug() << "LoRa port found";
    qDebug() << "LoRa port =" << port.portName();
    LoRaModemLine::writeToPort(port, config.toSetRfCommand());
    QThread::msleep(ConfigPauseMs);
    qDebug() << "LoRa config written";
    // The flag and the port name are set before the signal, so a directly connected slot can
    // already queue packets and read the name.
    m_attached = true;
    setCurrentPortName(port.portName());
    emit deviceAttached(this);
    return true;
}

QString SerialLoRaHostDevice::findPort()
{
    QString portId;
    {
        // The id is copied so that the lock is not held during the probes, which would block
        // currentPortName and setPortId.
        QMutexLocker locker(&m_portNameMutex);
        portId = m_portId;
    }
    QSerialPort port;
    const auto modemAnswers = [&port](const QString &location) {
        port.setPortName(location);
        if (!port.open(QIODevice::ReadWrite))
            return false;
        const bool answers = LoRaModemLine::probeModem(port);
        // Closed again because connectModem opens the location with a QSerialPort of its own.
        port.close();
        return answers;
    };
    if (!portId.isEmpty()) {
        // A configured port is the only candidate.
        const RS485PortManager::PortId parsed = RS485PortManager::parsePortId(portId);
        const QString location = SerialLine::locate(parsed.name, parsed.serialNumber);
        if (location.isEmpty() || !modemAnswers(location))
            return QString();
        qDebug() << "Serial port named manually:" << portId;
        return location;
    }
    const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : ports) {
        // Probing many ports takes time, so a stop is noticed between two of them.
        if (stopRequested())
            break;
        if (modemAnswers(info.systemLocation()))
            return info.systemLocation();
    }
    return QString();
}

// Each cycle handles at most one queued entry and then listens. Returning ends the worker and so
// leads to a new search for the modem.
void SerialLoRaHostDevice::serve(QSerialPort &port, LoRaRadioConfig &current)
{
    int packetsSinceConfigWrite = 0;
    int idleCycles = 0;
    while (!stopRequested()) {
        Entry entry;
        const bool hasEntry = frontEntry(entry);
        const bool hasData = hasEntry && entry.packet.hasData();
        if (hasEntry) {
            const QByteArray setRf = entry.config.toSetRfCommand();
            // Commands are compared as sent, so configurations that differ in nothing the modem is
            // told cause no write. The counter is tested before it is raised: after a write, 1025
            // entries with the same settings pass and the next one repeats the command.
            const bool rewrite = setRf != current.toSetRfCommand() || packetsSinceConfigWrite > PacketsBetweenConfigWrites;
            ++packetsSinceConfigWrite;
            if (rewrite) {
                LoRaModemLine::writeToPort(port, setRf);
                QThread::msleep(ConfigPauseMs);
                packetsSinceConfigWrite = 0;
            }
            // Set even without a rewrite, because the listen window and the address filter in
            // receive use it.
            current = entry.config;
            if (hasData) {
                if (!transmit(current, port, entry.packet)) {
                    // Settled before leaving, so the caller learns of the failure and the next
                    // worker does not send the entry again.
                    settleFront(false);
                    return;
                }
                idleCycles = 0;
            }
            // An entry without data counts as sent once its configuration is in force.
            settleFront(true);
            emit packetSent(entry.packet);
        } else {
            ++idleCycles;
        }

        const bool sentWithoutReply = hasData && !entry.packet.replyExpected;
        // The percentage is applied in 64 bits before the clamp; a window of 400 ms at 50 percent
        // becomes 200 ms.
        const int window = clampedMs(listenWindowMs(current, sentWithoutReply, m_timings.listenMarginMs)
                                     * m_timings.listenPercent / 100);
        const std::optional<QByteArray> heard = LoRaModemLine::exchange(port, QByteArray(), window);
        if (heard && heard->startsWith("RX[")) {
            // A frame is tied to the packet handled in the same cycle; one heard in a cycle
            // without an entry carries the device's own id.
            receive(*heard, current, hasEntry ? entry.packet.id : id());
            idleCycles = 0;
        } else {
            // Any RX answer prevents this signal, even a frame that receive then drops because it
            // is addressed elsewhere.
            if (hasData && entry.packet.replyExpected)
                emit packetTimedOut(entry.packet);
            // Silence may mean no traffic or a lost modem, and the probe tells them apart.
            // Equality is enough: in the cycle that reaches 101 the count is reset or the worker
            // ends.
            if (idleCycles == IdleCyclesBeforeProbe) {
                if (!LoRaModemLine::probeModem(port)) {
                    if (m_debug)
                        qDebug().noquote() << QStringLiteral("LoRa (%1) open port check failed").arg(m_currentPortName);
                    return;
                }
                idleCycles = 0;
            }
        }
        if (!m_attached)
            return;
    }
}

// Splits an answer such as "RX[ab]RSSI=-70": the last bracket is at index 5, so the frame is the 2
// bytes from index 3, and the signal is read from the text after them.
void SerialLoRaHostDevice::receive(const QByteArray &heard, const LoRaRadioConfig &current, const QUuid &answeredId)
{
    static const QRegularExpression rssiPattern(QStringLiteral("RSSI\\=(\\-?[0-9]+)"));
    // The last bracket is taken because the frame is binary and may contain that byte itself.
    // Searching from there also keeps frame bytes from passing for the RSSI text.
    const qsizetype end = heard.lastIndexOf(']');
    const QRegularExpressionMatch match = rssiPattern.match(QString::fromLatin1(end < 0 ? heard : heard.mid(end)));
    bool fits = false;
    int rssi = match.hasMatch() ? match.captured(1).toInt(&fits) : 0;
    // A missing number, or one too large for an int, is reported as 0.
    if (!fits)
        rssi = 0;
    const QByteArray frameBytes = end < 0 ? heard.mid(3) : heard.mid(3, end - 3);
    if (m_debug)
        qDebug().noquote() << QStringLiteral("LoRa (%1) RX<< %2; RSSI = %3").arg(m_currentPortName, hex(frameBytes)).arg(rssi);
    const RadioFrame frame = RadioFrame::fromBytes(frameBytes);
    if (current.promiscuous || frame.destMac == current.address)
        emit packetReceived(PacketData(answeredId, frameBytes), rssi);
}

bool SerialLoRaHostDevice::transmit(const LoRaRadioConfig &config, QSerialPort &port, const PacketData &packet)
{
    const QByteArray request = QByteArrayLiteral("TX[") + packet.data + QByteArrayLiteral("]");
    if (m_debug)
        qDebug().noquote() << QStringLiteral("LoRa (%1) TX>> %2").arg(m_currentPortName, hex(packet.data));
    // A packet of 300 ms on air waits up to 2300 ms for each attempt's answer with the default
    // timings.
    const int timeout = clampedMs(config.timeOnAir(quint64(packet.data.size())) + m_timings.transmitExtraMs);
    for (int attempt = 1; attempt <= TransmitAttempts; ++attempt) {
        // Drops leftover input, so a late answer to an earlier attempt is not taken for this
        // one's.
        port.clear(QSerialPort::Input);
        const std::optional<QByteArray> answer = LoRaModemLine::exchange(port, request, timeout);
        if (answer && answer->startsWith("READY"))
            return true;
        if (m_debug)
            qDebug().noquote() << QStringLiteral("LoRa (%1) TX_ERR: %2")
                                      .arg(m_currentPortName, answer ? QString::fromLatin1(*answer) : QStringLiteral("NO ANSWER"));
        waitForWake(m_timings.retryPauseMs);
        // A stop request counts as failure, and serve then settles the entry as Failed rather than
        // leaving it for the next worker.
        if (stopRequested())
            return false;
    }
    return false;
}

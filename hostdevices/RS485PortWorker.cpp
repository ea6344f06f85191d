/*
 * Runs one RS485 port on its own thread: a run finds and opens the port, then takes queued
 * requests one by one, applies their settings, writes them and listens. Other threads touch only
 * the queue and the opened flag, each under its own mutex; the QSerialPort lives and dies inside a
 * run on the worker thread. A blocking sender shares a ticket with its queue entry and sleeps
 * until the worker settles it or the run ends. A port failure ends the run, and the loop starts
 * the next one until the thread is interrupted.
 */
#include "RS485PortWorker.h"

#include "SerialLine.h"

#include <QDebug>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QMutexLocker>
#include <QSerialPort>

#include <climits>

namespace {

// Also the pause between two attempts to open a port that was found.
constexpr int SearchIntervalMs = 1000;
constexpr int IdleWaitMs = 2;
// Compared with == in serve(): the count grows by one per idle cycle and is cleared once it gets
// there, so it can't step past.
constexpr int IdleCyclesBeforeCheck = 101;
// Exceeded, not reached: the 31st missed reply asks for the reopen.
constexpr int MissedRepliesBeforeReopen = 30;
constexpr unsigned long StopWaitMs = 60000;

int characterTime(const SerialSettings &settings)
{
    return SerialLine::wholeMs(RS485PortManager::byteTime(settings));
}

} // namespace

// What one port run keeps from cycle to cycle.
struct RS485PortManager::PortWorker::Cycle
{
    // The last settings the port accepted; a reopen restores these, not the ones the worker was
    // created with.
    SerialSettings settings;
    int characterTime = 0;
    int missedReplies = 0;
    int idleCycles = 0;
    QElapsedTimer sinceReopen; // invalid until the first reopen of the run
};

RS485PortManager::PortWorker::PortWorker(RS485PortManager *manager, const PortId &portId,
                                         const SerialSettings &settings, bool debug)
    : m_manager(manager)
    , m_portId(portId)
    , m_canonicalId(portId.canonical())
    , m_settings(settings)
    , m_debug(debug)
{
    // The QThread object belongs to the creating thread, so only a direct connection runs the loop
    // in the new one. Starting is the last step because the loop uses the members at once.
    QObject::connect(&m_thread, &QThread::started, &m_thread, [this] { workerLoop(); }, Qt::DirectConnection);
    m_thread.start();
}

RS485PortManager::PortWorker::~PortWorker()
{
    // Waits for a sender that is still inside the worker, so the queue and its condition outlive
    // that sender's wait.
    QMutexLocker lifecycle(&lifecycleMutex);
    m_thread.requestInterruption();
    if (!m_thread.wait(StopWaitMs)) {
        qWarning() << "RS485PortManager:" << m_canonicalId << "worker did not stop in" << StopWaitMs << "ms; still waiting";
        // A QThread must not be destroyed while running, so after the warning the wait has no
        // limit.
        m_thread.wait();
    }
}

bool RS485PortManager::PortWorker::isOpened() const
{
    QMutexLocker locker(&m_openMutex);
    return m_opened;
}

void RS485PortManager::PortWorker::setOpened(bool opened)
{
    QMutexLocker locker(&m_openMutex);
    m_opened = opened;
}

void RS485PortManager::PortWorker::post(const Request &request)
{
    QMutexLocker locker(&m_queueMutex);
    // No wake-up is needed: the worker polls the queue between listens. The entry has no ticket
    // and stays queued across a run's end, to be sent by a later run.
    m_queue.push_back(Entry{request, nullptr});
}

bool RS485PortManager::PortWorker::sendAndWait(const Request &request, int waitMs)
{
    QMutexLocker locker(&m_queueMutex);
    const auto ticket = std::make_shared<SendTicket>();
    m_queue.push_back(Entry{request, ticket});
    // Read under the same lock as the push, so a run that ends at any moment after queuing is
    // noticed.
    const quint64 run = m_runsEnded;
    // A negative QDeadlineTimer would mean forever, hence the clamp to 0. With 0 the deadline has
    // passed at the first check while the lock is still held, so the request is withdrawn unsent.
    return SendTicket::await(ticket, m_queue, m_queueMutex, m_settled, QDeadlineTimer(qMax(waitMs, 0)),
                             [&] { return m_runsEnded != run; });
}

bool RS485PortManager::PortWorker::takeNext(Entry &entry)
{
    QMutexLocker locker(&m_queueMutex);
    if (m_queue.empty())
        return false;
    entry = m_queue.front();
    m_queue.pop_front();
    // From here the sender no longer watches its deadline, so every way out of serveRequest() has
    // to settle the entry.
    if (entry.ticket)
        entry.ticket->stage = SendTicket::Sending;
    return true;
}

void RS485PortManager::PortWorker::settle(const Entry &entry, SendTicket::Stage stage)
{
    QMutexLocker locker(&m_queueMutex);
    if (entry.ticket)
        entry.ticket->stage = stage;
    // The condition is shared, so a woken sender looks at its own ticket and waits on if that has
    // not moved.
    m_settled.wakeAll();
}

void RS485PortManager::PortWorker::workerLoop()
{
    while (!stopRequested())
        portRun();
    // The loop ran inside the started signal, before the thread's event loop; quit() makes that
    // event loop return at once so the destructor's wait can end.
    m_thread.quit();
}

void RS485PortManager::PortWorker::portRun()
{
    qDebug() << "RS485PortManager:" << m_portId.name << "thread started";
    QSerialPort port;
    const bool open = openPort(port);
    // Set before portOpened goes out, so a receiver that asks isOpened() already sees true.
    setOpened(open);
    if (open) {
        emit m_manager->portOpened(m_canonicalId);
        serve(port);
    }
    qDebug() << "RS485PortManager:" << m_portId.name << "thread exited";
    if (port.isOpen()) {
        port.clear();
        port.close();
    }
    {
        QMutexLocker locker(&m_queueMutex);
        // Changes the number that blocked senders remembered; those still queued withdraw their
        // requests and return false.
        ++m_runsEnded;
        m_settled.wakeAll();
    }
    setOpened(false);
    // Also emitted when the worker was stopped during the search, without a portOpened before it.
    emit m_manager->portClosed(m_canonicalId);
}

bool RS485PortManager::PortWorker::openPort(QSerialPort &port)
{
    QString location;
    while (!stopRequested()) {
        while (location.isEmpty()) {
            if (stopRequested())
                return false;
            location = SerialLine::locate(m_portId.name, m_portId.serialNumber);
            if (location.isEmpty())
                SerialLine::sleepInterruptibly(SearchIntervalMs);
        }
        port.setPortName(location);
        if (port.open(QIODevice::ReadWrite)) {
            qDebug() << "RS485Manager:" << m_portId.name << "port found"
                     << "SN:" << m_portId.serialNumber;
            qDebug().noquote() << QStringLiteral("RS485 (%1) initial port settings").arg(m_portId.name)
                               << "baud:" << m_settings.baudRate
                               << "data:" << QSerialPort::DataBits(m_settings.dataBits)
                               << "stop:" << QSerialPort::StopBits(m_settings.stopBits)
                               << "parity:" << QSerialPort::Parity(m_settings.parity)
                               << "flow:" << QSerialPort::FlowControl(m_settings.flowControl);
            applySettings(port, m_settings);
            qDebug().noquote() << QStringLiteral("RS485 (%1) opened").arg(m_portId.name);
            return true;
        }
        // The port is there but would not open: try the same one again.
        SerialLine::sleepInterruptibly(SearchIntervalMs);
    }
    return false;
}

// Touches just the settings that differ from the port's: going from 9600 8N1 to 19200 8N1 calls
// setBaudRate alone. The setter stands before "&& ok" so that it still runs after an earlier one
// failed.
bool RS485PortManager::PortWorker::applySettings(QSerialPort &port, const SerialSettings &settings) const
{
    bool ok = true;
    const auto trace = [this](const char *what, int value) {
        if (m_debug)
            qDebug().noquote() << QStringLiteral("RS485 (%1) Setting %2 to: %3")
                                      .arg(m_portId.name, QLatin1String(what))
                                      .arg(value);
    };
    if (port.baudRate(QSerialPort::AllDirections) != settings.baudRate) {
        trace("baud rate", settings.baudRate);
        ok = port.setBaudRate(settings.baudRate, QSerialPort::AllDirections) && ok;
    }
    if (port.dataBits() != settings.dataBits) {
        trace("data bits", settings.dataBits);
        ok = port.setDataBits(QSerialPort::DataBits(settings.dataBits)) && ok;
    }
    if (port.stopBits() != settings.stopBits) {
        trace("stop bits", settings.stopBits);
        ok = port.setStopBits(QSerialPort::StopBits(settings.stopBits)) && ok;
    }
    if (port.parity() != settings.parity) {
        trace("parity", settings.parity);
        ok = port.setParity(QSerialPort::Parity(settings.parity)) && ok;
    }
    if (port.flowControl() != settings.flowControl) {
        trace("flow control", settings.flowControl);
        ok = port.setFlowControl(QSerialPort::FlowControl(settings.flowControl)) && ok;
    }
    return ok;
}

void RS485PortManager::PortWorker::serve(QSerialPort &port)
{
    Cycle cycle;
    cycle.settings = m_settings;
    cycle.characterTime = characterTime(m_settings);
    while (!stopRequested()) {
        Entry entry;
        const bool hasRequest = takeNext(entry);
        int waitMs = IdleWaitMs;
        if (hasRequest) {
            if (!serveRequest(port, entry, cycle))
                return;
            waitMs = entry.request.replyWaitTime;
        } else {
            ++cycle.idleCycles;
        }

        // Added in 64 bits and capped, since a wait near INT_MAX plus the character time would
        // overflow an int. A 50 ms wait with a character time of 1 listens for 51 ms.
        const qint64 listenMs = qint64(waitMs) + cycle.characterTime;
        const std::optional<QByteArray> reply = SerialLine::readAvailable(port, int(qMin<qint64>(listenMs, INT_MAX)));
        if (reply) {
            if (m_debug)
                qDebug().noquote() << QStringLiteral("RS485 (%1) RX<< %2").arg(m_portId.name, QString::fromLatin1(reply->toHex()));
            emit m_manager->dataReceived(m_canonicalId, hasRequest ? entry.request.sourceId : QUuid(), *reply);
            if (hasRequest && entry.request.settings.delayAfterReceive > 0)
                SerialLine::sleepInterruptibly(entry.request.settings.delayAfterReceive);
            cycle.idleCycles = 0;
        } else {
            // A request without data puts nothing on the line, so silence after it is no miss.
            if (hasRequest && !entry.request.data.isEmpty() && entry.request.replyExpected) {
                emit m_manager->dataNotReceived(m_canonicalId, entry.request.sourceId, entry.request.data);
                ++cycle.missedReplies;
            }
            if (cycle.idleCycles == IdleCyclesBeforeCheck) {
                if (!SerialLine::isUsable(port)) {
                    if (m_debug)
                        qDebug().noquote() << QStringLiteral("RS485 (%1) open port check failed").arg(m_portId.name);
                    return;
                }
                cycle.idleCycles = 0;
            }
        }

        // Replies in between do not clear the count. The first reopen of a run needs no guard
        // time; later ones also wait until reopenGuardMs() has passed since the last.
        if (cycle.missedReplies > MissedRepliesBeforeReopen
            && (!cycle.sinceReopen.isValid() || cycle.sinceReopen.elapsed() >= m_manager->reopenGuardMs())) {
            if (m_debug)
                qDebug().noquote() << QStringLiteral("RS485 (%1) missed %2 incoming packets, trying to reopen port and set settings")
                                          .arg(m_portId.name)
                                          .arg(cycle.missedReplies);
            // Stays within the run, so success sends neither portClosed nor portOpened; failure
            // ends the run.
            if (!reopen(port, cycle.settings))
                return;
            cycle.sinceReopen.start();
            cycle.missedReplies = 0;
        }
    }
}

bool RS485PortManager::PortWorker::serveRequest(QSerialPort &port, const Entry &entry, Cycle &cycle)
{
    const Request &request = entry.request;
    // Settings come first because the bytes must leave at the request's own speed and format. A
    // failure here or in the write ends the run, and the request is not queued again.
    if (!applySettings(port, request.settings)) {
        settle(entry, SendTicket::Failed);
        return false;
    }
    cycle.settings = request.settings;
    cycle.characterTime = characterTime(request.settings);
    if (!request.data.isEmpty()) {
        if (m_debug)
            qDebug().noquote() << QStringLiteral("RS485 (%1) TX>> %2").arg(m_portId.name, QString::fromLatin1(request.data.toHex()));
        if (!SerialLine::write(port, request.data, "RS485PortManager: Serial port")) {
            settle(entry, SendTicket::Failed);
            return false;
        }
        // The bytes are still on the line after they left the driver.
        SerialLine::sleepInterruptibly(
            SerialLine::wholeMs((request.data.size() + 1) * RS485PortManager::byteTime(request.settings)));
        cycle.idleCycles = 0;
    }
    // Comes after the line time, so a blocking sender returns once its bytes have had time to go
    // out. Requests without data count as sent too.
    settle(entry, SendTicket::Sent);
    emit m_manager->dataSent(m_canonicalId, request.sourceId, request.data, request.replyExpected);
    return true;
}

bool RS485PortManager::PortWorker::reopen(QSerialPort &port, const SerialSettings &settings)
{
    port.close();
    return port.open(QIODevice::ReadWrite) && applySettings(port, settings);
}

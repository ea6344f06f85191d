#include "transport/SerialModemProvider.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QFileInfo>
#include <QMutexLocker>
#include <QSerialPort>
#include <QSerialPortInfo>

#include <algorithm>

namespace {
// Every wait of the worker ends on stop(), so this is never reached unless a serial call
// itself hangs; the destructor then says so and keeps waiting rather than free what the
// worker uses.
constexpr int DestructionWaitMs = 30000;
// The longest pause between two searches for an absent modem.
constexpr int MaxPortSearchIntervalMs = 60000;
} // namespace

SerialModemProvider::SerialModemProvider(int sendIntervalMs, int modemType, int sendNextThreshold,
                                         int responseTimeoutMs, const Queue &initialQueue,
                                         const QString &configuredPort, int portSearchIntervalMs, QObject *parent)
    : AbstractSMSProvider(sendIntervalMs, modemType, sendNextThreshold, responseTimeoutMs, initialQueue, parent)
    , m_configuredPort(configuredPort)
    , m_portSearchIntervalMs(portSearchIntervalMs)
{
    // A whole run happens inside the new thread, before its event loop would start.
    connect(&m_worker, &QThread::started, this, &SerialModemProvider::workLoop, Qt::DirectConnection);
    connect(&m_worker, &QThread::finished, this, &SerialModemProvider::restartWorker, Qt::QueuedConnection);
    // New devices show up in the port's folder: /dev for a search of every port.
    const QString devices =
        configuredPort.isEmpty() ? QStringLiteral("/dev") : QFileInfo(configuredPort).absolutePath();
    if (QFileInfo(devices).isDir())
        m_deviceWatcher.addPath(devices);
    connect(&m_deviceWatcher, &QFileSystemWatcher::directoryChanged, this, &SerialModemProvider::searchNow);
}

SerialModemProvider::~SerialModemProvider()
{
    finishWorker();
}

void SerialModemProvider::startWorker()
{
    m_worker.start(QThread::InheritPriority);
}

void SerialModemProvider::finishWorker()
{
    if (!m_stopped)
        stop();
    if (!m_worker.wait(QDeadlineTimer(DestructionWaitMs))) {
        qWarning() << metaObject()->className() << "worker still busy after" << DestructionWaitMs
                   << "ms, waiting for it";
        m_worker.wait();
    }
}

void SerialModemProvider::stop()
{
    AbstractSMSProvider::stop();
    m_stopped = true;
    disconnect(&m_worker, &QThread::finished, this, &SerialModemProvider::restartWorker);
    m_worker.requestInterruption();
    {
        QMutexLocker locker(&m_mutex);
        m_wake.wakeAll();
    }
    emit stopped();
}

void SerialModemProvider::restartWorker()
{
    // A finish queued before stop() must not bring the worker back.
    if (!m_stopped)
        m_worker.start(QThread::InheritPriority);
}

bool SerialModemProvider::isAvailable() const
{
    return m_available;
}

bool SerialModemProvider::leaving() const
{
    return m_worker.isInterruptionRequested();
}

void SerialModemProvider::setAvailable(bool available)
{
    if (m_available.exchange(available) != available)
        emit availableChanged();
}

QString SerialModemProvider::portName() const
{
    QMutexLocker locker(&m_mutex);
    return m_portName;
}

void SerialModemProvider::setPortName(const QString &name)
{
    {
        QMutexLocker locker(&m_mutex);
        m_portName = name;
    }
    emit nameChanged();
}

void SerialModemProvider::transmitMessage(Message &message)
{
    QMutexLocker locker(&m_mutex);
    m_handedOver.push_back(message);
    m_wake.wakeAll();
}

std::optional<AbstractSMSProvider::Message> SerialModemProvider::takeHandedOver(int waitMs)
{
    QMutexLocker locker(&m_mutex);
    if (m_handedOver.empty() && !leaving() && waitMs > 0)
        m_wake.wait(&m_mutex, QDeadlineTimer(waitMs));
    if (m_handedOver.empty() || leaving())
        return std::nullopt;
    const Message message = m_handedOver.front();
    m_handedOver.erase(m_handedOver.begin());
    return message;
}

void SerialModemProvider::returnHandedOver()
{
    Queue untaken;
    {
        QMutexLocker locker(&m_mutex);
        untaken.swap(m_handedOver);
    }
    // Back to the queue, which hands them over again once the modem is found.
    for (const Message &message : untaken)
        emit messageError(message.id);
}

void SerialModemProvider::waitBeforeNextSearch(int waitMs)
{
    QMutexLocker locker(&m_mutex);
    if (!leaving() && !m_searchNow)
        m_wake.wait(&m_mutex, QDeadlineTimer(waitMs));
    m_searchNow = false;
}

void SerialModemProvider::searchNow()
{
    QMutexLocker locker(&m_mutex);
    m_searchNow = true;
    m_wake.wakeAll();
}

bool SerialModemProvider::openPort(QSerialPort &port, const QString &name)
{
    port.setPortName(name);
    port.setFlowControl(QSerialPort::NoFlowControl);
    return port.open(QIODevice::ReadWrite);
}

QString SerialModemProvider::findPort()
{
    // A configured port is used by its name or path alone: ptys and links such as
    // /dev/serial/by-id/… never appear in the system's list.
    QStringList candidates;
    if (!m_configuredPort.isEmpty()) {
        candidates << m_configuredPort;
    } else {
        for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
            candidates << info.portName();
    }
    for (const QString &candidate : std::as_const(candidates)) {
        if (leaving())
            break;
        QSerialPort port;
        if (!openPort(port, candidate)) {
            qDebug().noquote() << "Could not open port" << candidate << port.errorString();
            continue;
        }
        if (probe(port)) {
            qDebug().noquote() << metaObject()->className() << "found its modem on" << candidate;
            return candidate;
        }
    }
    return {};
}

void SerialModemProvider::workLoop()
{
    QString found;
    int failedSearches = 0;
    while (found.isEmpty() && !leaving()) {
        found = findPort();
        if (found.isEmpty()) {
            const qint64 base = m_portSearchIntervalMs.load();
            const qint64 backedOff = base << std::min(failedSearches++, 16);
            waitBeforeNextSearch(int(std::max<qint64>(base, std::min<qint64>(backedOff, MaxPortSearchIntervalMs))));
        }
    }

    if (!found.isEmpty() && !leaving()) {
        QSerialPort port;
        if (openPort(port, found)) {
            setPortName(found);
            converse(port);
        } else {
            qWarning().noquote() << "Could not open modem port" << found << port.errorString();
        }
        // The port closes here, on the thread that opened it.
    }

    // Every run's end is announced, even one that never found the modem.
    m_available = false;
    emit availableChanged();
    returnHandedOver();
    // Leave before the event loop starts, so the thread finishes as the run ends.
    m_worker.exit(0);
}

/*
 * Shares serial ports among several users by keeping one worker per port with a count of its
 * users. acquirePort creates the worker or joins an existing one, enqueue finds it by port id and
 * passes it a request with that request's own line settings, and releasePort destroys it with the
 * last user. m_mutex guards the list of workers and their counts. The static helpers parse port
 * ids and translate line settings into the numbers QSerialPort uses.
 */
#include "RS485PortManager.h"

#include "RS485PortWorker.h"
#include "SerialLine.h"

#include <QMutexLocker>
#include <QSerialPort>
#include <QSerialPortInfo>

#include <array>

QString RS485PortManager::PortId::canonical() const
{
    return serialNumber.isEmpty() ? name : name + QLatin1Char('#') + serialNumber;
}

// A serial number decides alone: "COM3#A1" matches a worker opened as "COM7#A1". Without one, the
// names must be equal and the worker must have no serial number either, so "COM3" does not match a
// worker for "COM3#A1".
bool RS485PortManager::PortId::addresses(const PortId &worker) const
{
    if (!serialNumber.isEmpty())
        return worker.serialNumber == serialNumber;
    return worker.serialNumber.isEmpty() && worker.name == name;
}

RS485PortManager::RS485PortManager(QObject *parent)
    : QObject(parent)
    , m_debug(SerialLine::debugFlag("DRAVIN_RS485_DEBUG"))
{
}

RS485PortManager::~RS485PortManager()
{
    // Ends the workers whatever their user counts. Devices must be gone by now, since their
    // destructors still call releasePort.
    QMutexLocker locker(&m_mutex);
    for (std::unique_ptr<PortWorker> &worker : m_workers)
        worker.reset();
    m_workers.clear();
}

// Walks m_workers without locking, so the caller must hold m_mutex, and the pointer stays valid
// only while that mutex or the worker's lifecycleMutex protects it.
RS485PortManager::PortWorker *RS485PortManager::findWorker(const QString &portId) const
{
    const PortId wanted = parsePortId(portId);
    for (const std::unique_ptr<PortWorker> &worker : m_workers) {
        if (wanted.addresses(worker->portId()))
            return worker.get();
    }
    return nullptr;
}

int RS485PortManager::acquirePort(const QString &portId, const SerialSettings &settings)
{
    QMutexLocker locker(&m_mutex);
    if (PortWorker *worker = findWorker(portId)) {
        // Joining leaves the worker's settings alone and ignores the ones passed in; each request
        // brings its own.
        const int users = ++worker->users;
        const bool opened = worker->isOpened();
        // Unlocked before the signal, so a directly connected slot may call the manager again.
        locker.unlock();
        // The port opened before this user came, so the news is repeated for it. Users already
        // attached get the signal too and must tolerate it.
        if (opened)
            emit portOpened(portId);
        return users;
    }
    m_workers.push_back(std::make_unique<PortWorker>(this, parsePortId(portId), settings, m_debug));
    return 1;
}

// Returns the users left, 0 when the last one went and the worker was destroyed, or -1 when no
// worker has this id. Each acquirePort needs exactly one release.
int RS485PortManager::releasePort(const QString &portId)
{
    QMutexLocker locker(&m_mutex);
    PortWorker *worker = findWorker(portId);
    if (!worker)
        return -1;
    if (--worker->users > 0)
        return worker->users;
    // Joined under the manager's mutex, so no sender can look the worker up meanwhile.
    for (auto it = m_workers.begin(); it != m_workers.end(); ++it) {
        if (it->get() == worker) {
            // Erasing invalidates the iterator, so the loop has to stop right here.
            m_workers.erase(it);
            break;
        }
    }
    return 0;
}

int RS485PortManager::portUsers(const QString &portId) const
{
    QMutexLocker locker(&m_mutex);
    const PortWorker *worker = findWorker(portId);
    return worker ? worker->users : 0;
}

bool RS485PortManager::enqueue(const QString &portId, const Request &request, bool waitUntilWritten)
{
    QMutexLocker locker(&m_mutex);
    PortWorker *worker = findWorker(portId);
    if (!worker)
        return false;
    // Taken before the manager's mutex is let go, so the worker outlives the hand-over;
    // senders to one port go one at a time.
    QMutexLocker lifecycle(&worker->lifecycleMutex);
    // The locks are taken in the order manager, then worker; other code needing both must keep it.
    // Letting the manager's mutex go now keeps a blocking send from holding up the other ports.
    locker.unlock();
    // Waits at most m_sendWaitMs for the worker; the other branch returns true as soon as the
    // request is posted, which says nothing about its being written.
    if (waitUntilWritten)
        return worker->sendAndWait(request, m_sendWaitMs);
    worker->post(request);
    return true;
}

bool RS485PortManager::enqueueRequest(const QString &portId, const QUuid &sourceId, const QByteArray &data,
                                      int replyWaitTime, bool replyExpected, const SerialSettings &settings)
{
    return enqueue(portId, Request{sourceId, data, replyWaitTime, replyExpected, settings}, true);
}

bool RS485PortManager::tryEnqueueRequest(const QString &portId, const QUuid &sourceId, const QByteArray &data,
                                         int replyWaitTime, bool replyExpected, const SerialSettings &settings)
{
    return enqueue(portId, Request{sourceId, data, replyWaitTime, replyExpected, settings}, false);
}

QStringList RS485PortManager::availablePortIds()
{
    QStringList portIds;
    const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : ports) {
        portIds.append(info.portName());
        // An adapter with serial number A1 on COM3 is listed as both "COM3" and "COM3#A1";
        // parsePortId reads either form.
        if (!info.serialNumber().isEmpty())
            portIds.append(info.portName() + QLatin1Char('#') + info.serialNumber());
    }
    return portIds;
}

RS485PortManager::PortId RS485PortManager::parsePortId(const QString &portId)
{
    const QStringList parts = portId.split(QLatin1Char('#'));
    // value() yields an empty string for a missing part, so "COM3" and "COM3#" parse alike.
    // Anything after a second '#' is dropped: "COM3#A1#X" gives the serial number A1.
    return PortId{parts.value(0), parts.value(1)};
}

SerialSettings RS485PortManager::makeSerialSettings(int baudRate, RS485PortSettings::DataBits dataBits,
                                                    RS485PortSettings::StopBits stopBits,
                                                    RS485PortSettings::Parity parity,
                                                    RS485PortSettings::FlowControl flowControl,
                                                    int delayAfterReceive)
{
    // Indexed by the RS485PortSettings value; a value outside its enumeration gets
    // the line's default.
    static constexpr std::array<int, 4> DataBitsValues{8, 7, 6, 5};
    // The results are QSerialPort's numbers, which don't follow the index: index 1 gives 3,
    // QSerialPort::OneAndHalfStop, and index 2 gives 2, QSerialPort::TwoStop. Reordering the
    // RS485PortSettings enumerations means reordering these tables.
    static constexpr std::array<int, 3> StopBitsValues{1, 3, 2};
    static constexpr std::array<int, 5> ParityValues{0, 2, 3, 4, 5};
    static constexpr std::array<int, 3> FlowControlValues{0, 1, 2};
    // The range check keeps a stray value from reading past the table: a data bits index of 4 is
    // outside its four entries and leaves settings.dataBits at its default.
    const auto pick = [](const auto &values, int index, int fallback) {
        return index >= 0 && std::size_t(index) < values.size() ? values[std::size_t(index)] : fallback;
    };
    SerialSettings settings;
    settings.baudRate = baudRate;
    settings.dataBits = pick(DataBitsValues, dataBits, settings.dataBits);
    settings.stopBits = pick(StopBitsValues, stopBits, settings.stopBits);
    settings.parity = pick(ParityValues, parity, settings.parity);
    settings.flowControl = pick(FlowControlValues, flowControl, settings.flowControl);
    settings.delayAfterReceive = delayAfterReceive;
    return settings;
}

SerialSettings RS485PortManager::serialSettingsOf(const QSerialPort &port, int delayAfterReceive)
{
    // The fields are filled by position, so their order must match SerialSettings. The delay is
    // passed in because a QSerialPort has no such property.
    return SerialSettings{port.baudRate(QSerialPort::AllDirections), port.dataBits(), port.stopBits(),
                          port.parity(), port.flowControl(), delayAfterReceive};
}

double RS485PortManager::byteTime(const SerialSettings &settings)
{
    int bits = (settings.dataBits > 0 ? settings.dataBits : 8) + 1;
    if (settings.stopBits != 1)
        ++bits;
    if (settings.parity != 0)
        ++bits;
    return bits * 1000.0 / double(quint32(settings.baudRate));
}

// Builds settings whose five line parameters each differ from the given ones: 9600 baud with 8
// data bits becomes 4800 with 7, and 4800 with 7 becomes 9600 with 8. Only the delay, fixed at 0,
// may coincide.
SerialSettings RS485PortManager::differentSerialSettings(const SerialSettings &settings)
{
    SerialSettings different;
    different.baudRate = settings.baudRate == 4800 ? 9600 : 4800;
    different.dataBits = settings.dataBits == 7 ? 8 : 7;
    different.stopBits = settings.stopBits == 2 ? 1 : 2;
    different.parity = settings.parity == 3 ? 0 : 3;
    different.flowControl = settings.flowControl == 2 ? 0 : 2;
    different.delayAfterReceive = 0;
    return different;
}

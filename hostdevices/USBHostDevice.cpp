/*
 * Drives a USB radio dongle from a worker thread, with one device per process allowed to own it.
 * Callers queue packets under m_queueMutex; the worker removes one per cycle, sends it, records
 * its outcome and then listens for as long as the duty cycle asks. When the dongle fails or a stop
 * is requested, workLoop ends and the thread's finished signal starts it again, unless the device
 * is being released. The clock and the delays are process-wide atomics, so they can be changed
 * while a worker runs.
 */
#include "USBHostDevice.h"

#include "MRFAddress.h"
#include "MRFDongle.h"
#include "MRFFrame.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QMutexLocker>

#include <algorithm>
#include <chrono>

namespace {

constexpr std::size_t kQueueLimit = 16;
constexpr int kReadTimeoutMs = 30;
constexpr quint8 kDongleMode = 1;

// One device in the process owns the dongle. It is taken with a try at construction
// and released at destruction, which may run in another thread: a flag, not a mutex.
std::atomic_flag dongleMutex = ATOMIC_FLAG_INIT;

qint64 steadyClock()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::atomic<USBHostDevice::MonotonicClock> monotonicClock{&steadyClock};
std::atomic_int enqueueWaitMs{USBHostDevice::Timings().enqueueWaitMs};
std::atomic_int reopenDelayMs{USBHostDevice::Timings().reopenDelayMs};
std::atomic_int configSettleMs{USBHostDevice::Timings().configSettleMs};

// Listening windows in units of one 30 ms read.
int windowFactor(RadioDutyCycle::DutyCycle dutyCycle)
{
    // The factor is the silent share over the sending share: 25 percent sending leaves 75, so 3
    // reads or 90 ms, and 1 percent leaves 99 reads or 2970 ms.
    switch (dutyCycle) {
    case RadioDutyCycle::Duty50: return 1;
    case RadioDutyCycle::Duty100: return 0;
    case RadioDutyCycle::Duty33: return 2;
    case RadioDutyCycle::Duty25: return 3;
    case RadioDutyCycle::Duty10: return 9;
    case RadioDutyCycle::Duty1: return 99;
    }
    // Reached by a value outside the enumeration, which is treated like Duty50.
    return 1;
}

// rssi * 0.2 - 88 dBm truncated toward zero, in integers so that no rounding creeps in.
int signalStrength(quint8 rssi)
{
    // An rssi of 101 gives (202 - 880) / 10 = -67, where the exact value is -67.8.
    return (2 * int(rssi) - 880) / 10;
}

QString hexTrace(const char *prefix, const QByteArray &bytes)
{
    return QStringLiteral("%1 %2").arg(QLatin1String(prefix), QString::fromLatin1(bytes.toHex()));
}

} // namespace

USBHostDevice::USBHostDevice(QObject *parent)
    : HostDeviceBase<MRFRadioConfig>(parent)
    , m_debug(qEnvironmentVariableIntValue("DRAVIN_MRF_DEBUG") != 0)
{
    // If another device holds the dongle, no worker is started and this device stays detached.
    acquireDongle();
}

USBHostDevice::~USBHostDevice()
{
    releaseDongle();
}

QString USBHostDevice::name() const
{
    return QStringLiteral("USB device");
}

bool USBHostDevice::isAttached() const
{
    return m_attached;
}

void USBHostDevice::setMonotonicClock(MonotonicClock clock)
{
    // A null clock restores the steady one, so the worker can call the pointer without a check.
    monotonicClock = clock ? clock : &steadyClock;
}

void USBHostDevice::setTimings(const Timings &timings)
{
    enqueueWaitMs = timings.enqueueWaitMs;
    reopenDelayMs = timings.reopenDelayMs;
    configSettleMs = timings.configSettleMs;
}

bool USBHostDevice::admits(const PacketData &packet) const
{
    if (packet.data.size() > MRFDongle::kMaxCommandLength) {
        qWarning() << "Command length > 128! Ignoring";
        return false;
    }
    return true;
}

// Blocks until the worker reports an outcome or the wait runs out. Returns false at once when the
// device is detached, the packet is too long or the queue is full.
bool USBHostDevice::enqueuePacket(const PacketData &packet, const MRFRadioConfig &config)
{
    if (!m_attached || !admits(packet))
        return false;
    QMutexLocker locker(&m_queueMutex);
    if (m_txQueue.size() >= kQueueLimit)
        return false;
    // Shared with the queue entry, because the worker may still write the outcome after this call
    // has timed out and returned.
    const auto outcome = std::make_shared<Outcome>(Outcome::Waiting);
    m_txQueue.push_back({packet, config, outcome});
    // The worker wakes every waiter after each packet; each checks its own outcome.
    const QDeadlineTimer deadline(enqueueWaitMs.load());
    while (*outcome == Outcome::Waiting) {
        if (!m_queueCondition.wait(&m_queueMutex, deadline))
            break;
    }
    if (*outcome == Outcome::Waiting) {
        // A packet still queued is withdrawn. One the worker has already taken is not found here
        // and may yet go out, so a false result does not prove that nothing was sent.
        const auto waiting = std::find_if(m_txQueue.begin(), m_txQueue.end(),
                                          [&](const QueuedPacket &queued) { return queued.outcome == outcome; });
        if (waiting != m_txQueue.end())
            m_txQueue.erase(waiting);
        return false;
    }
    return *outcome == Outcome::Sent;
}

bool USBHostDevice::tryEnqueuePacket(const PacketData &packet, const MRFRadioConfig &config)
{
    if (!m_attached || !admits(packet))
        return false;
    QMutexLocker locker(&m_queueMutex);
    if (m_txQueue.size() >= kQueueLimit)
        return false;
    // No outcome is attached, as nobody waits for it; finishPacket allows for the null pointer.
    m_txQueue.push_back({packet, config, nullptr});
    return true;
}

void USBHostDevice::applyConfig()
{
    // The current worker ends, and the one started after it reads the new configuration.
    m_workThread.requestInterruption();
    wakeAll();
}

void USBHostDevice::deviceAttachedHandler(ushort, ushort)
{
}

void USBHostDevice::deviceDetachedHandler(ushort, ushort)
{
}

void USBHostDevice::disableHardwareFilters()
{
}

void USBHostDevice::enableHardwareFilters()
{
}

void USBHostDevice::startWorkThread()
{
    // The lock makes the test and the start one step against releaseDongle: either the thread is
    // started before m_stopping is set and is then waited for, or it is not started.
    QMutexLocker locker(&m_lifeMutex);
    if (!m_stopping)
        m_workThread.start(QThread::InheritPriority);
}

void USBHostDevice::acquireDongle()
{
    if (m_ownsDongle)
        return;
    // test_and_set returns the former value, so true means another device already holds the
    // dongle.
    if (dongleMutex.test_and_set(std::memory_order_acquire))
        return;
    if (!m_workThread.isRunning()) {
        // The direct connection runs workLoop in the new thread, while the queued one below
        // restarts it from this object's thread, which therefore needs an event loop.
        connect(&m_workThread, &QThread::started, this, &USBHostDevice::workLoop, Qt::DirectConnection);
        connect(&m_workThread, &QThread::finished, this, &USBHostDevice::startWorkThread, Qt::QueuedConnection);
        m_workThread.start(QThread::InheritPriority);
    }
    m_ownsDongle = true;
}

void USBHostDevice::releaseDongle()
{
    {
        QMutexLocker locker(&m_lifeMutex);
        // Restarts are ruled out before the worker is stopped; otherwise its finished signal could
        // start a new one.
        m_stopping = true;
        disconnect(&m_workThread, &QThread::finished, this, &USBHostDevice::startWorkThread);
    }
    if (m_workThread.isRunning()) {
        m_workThread.requestInterruption();
        wakeAll();
        // The ownership flag is cleared after the worker has ended, so the next owner does not
        // meet this one on the same dongle.
        m_workThread.wait();
    }
    // The exchange makes a second call harmless: a device that owns nothing must not clear a flag
    // another has set.
    if (m_ownsDongle.exchange(false))
        dongleMutex.clear(std::memory_order_release);
}

void USBHostDevice::pause(int msecs)
{
    // In slices, so an interruption that comes just before the wait is not missed.
    const QDeadlineTimer deadline(msecs);
    while (!m_workThread.isInterruptionRequested() && !deadline.hasExpired()) {
        if (waitForWake(qMin<qint64>(deadline.remainingTime(), 100)))
            return;
    }
}

void USBHostDevice::workLoop()
{
    qDebug() << "USB RX thread started";
    MRFRadioConfig current = config();
    MRFDongle dongle;
    if (openDongle(dongle)) {
        // If either step fails, the run ends without attaching, and the restarted worker opens the
        // dongle anew.
        if (dongle.SetMode(kDongleMode) && dongle.WriteHostConfig(current, m_hardwareFiltersDisabled, configSettleMs)) {
            m_attached = true;
            emit deviceAttached(this);
            serve(dongle, current);
        }
    }
    m_attached = false;
    dongle.close();
    emit deviceDetached(this);
    {
        // Packets still queued stay there for the next worker. A caller whose outcome is still
        // Waiting goes back to sleep until its deadline.
        QMutexLocker locker(&m_queueMutex);
        m_queueCondition.wakeAll();
    }
    qDebug() << "USB RX thread stopped";
    m_workThread.quit();
}

// Tries until a dongle of version 2 or later is open, or a stop is requested. A negative version
// is retried without the message about unsupported devices.
bool USBHostDevice::openDongle(MRFDongle &dongle)
{
    for (;;) {
        if (m_workThread.isInterruptionRequested())
            return false;
        if (dongle.open()) {
            const int version = dongle.ReadVersion();
            if (version >= 2)
                return true;
            if (version >= 0)
                qDebug() << "USB MRF unsupported device version";
            // Closed before the pause, so the next try begins with a fresh open.
            dongle.close();
        }
        pause(reopenDelayMs);
    }
}

// Runs until a stop request or until the dongle is closed, which happens here after a failed send
// or read.
void USBHostDevice::serve(MRFDongle &dongle, MRFRadioConfig &current)
{
    while (!m_workThread.isInterruptionRequested() && dongle.isOpen()) {
        QueuedPacket taken;
        const bool hasPacket = takePacket(&taken);
        const bool hasData = hasPacket && taken.packet.hasData();
        if (hasPacket) {
            // The packet's identity becomes the dongle's; only a channel change needs the record rewritten.
            if (taken.config.channel != current.channel)
                dongle.WriteHostConfig(taken.config, m_hardwareFiltersDisabled, configSettleMs);
            current = taken.config;
            if (hasData) {
                if (m_debug)
                    qDebug() << hexTrace("MRF TX>>", taken.packet.data);
                if (!dongle.SendRawCommand(taken.packet.data)) {
                    // The outcome is reported before leaving, since the packet is no longer in the
                    // queue and no later worker would settle it.
                    finishPacket(taken, Outcome::Failed);
                    dongle.close();
                    return;
                }
            }
            finishPacket(taken, Outcome::Sent);
            emit packetSent(taken.packet);
        }

        bool accepted = false;
        const bool quietAfterSend = hasData && !taken.packet.replyExpected;
        // At Duty100 a packet that awaits no reply is followed directly by the next cycle, without
        // a read.
        if (!(current.dutyCycle == RadioDutyCycle::Duty100 && quietAfterSend)) {
            // Duty10 gives 30 * 9 = 270 ms. Duty100 gives 0, but the loop tests its end after
            // reading, so one read of up to 30 ms still takes place.
            const qint64 window = qint64(kReadTimeoutMs) * windowFactor(current.dutyCycle);
            // Loaded once per window, so that replacing the clock meanwhile cannot mix two time
            // bases in one difference.
            const MonotonicClock clock = monotonicClock.load();
            const qint64 start = clock();
            // Frames heard after a packet carry its id, whether or not they answer it; in a cycle
            // without a packet they carry the device's id.
            const QUuid replyId = hasPacket ? taken.packet.id : id();
            do {
                QByteArray bytes;
                const MRFDongle::ReadStatus status = dongle.readPacket(kReadTimeoutMs, &bytes);
                if (status == MRFDongle::ReadStatus::Failed) {
                    // A dongle that fails to read is gone: reopen it rather than spin on the error.
                    dongle.close();
                    break;
                }
                // Listening goes on after an accepted frame until the window closes, so several
                // frames can arrive in one cycle.
                if (status == MRFDongle::ReadStatus::Packet && handleReceived(bytes, replyId, current))
                    accepted = true;
            } while (clock() - start < window && !m_workThread.isInterruptionRequested());
        }
        // Frames that were damaged or filtered out do not count as a reply. A failed read also
        // leads here, so the sender still hears of the missing reply.
        if (hasData && taken.packet.replyExpected && !accepted)
            emit packetTimedOut(taken.packet);
    }
}

// Removes the packet at once, so from here on a caller that times out can no longer withdraw it.
bool USBHostDevice::takePacket(QueuedPacket *taken)
{
    QMutexLocker locker(&m_queueMutex);
    if (m_txQueue.empty())
        return false;
    *taken = std::move(m_txQueue.front());
    m_txQueue.pop_front();
    return true;
}

void USBHostDevice::finishPacket(const QueuedPacket &packet, Outcome outcome)
{
    // The outcome is written under the mutex that enqueuePacket holds when it reads it, so a
    // waiter cannot miss the change.
    QMutexLocker locker(&m_queueMutex);
    if (packet.outcome)
        *packet.outcome = outcome;
    m_queueCondition.wakeAll();
}

// Returns true when the frame was announced. Invalid frames, checksum errors and frames for others
// are dropped without a signal.
bool USBHostDevice::handleReceived(const QByteArray &bytes, const QUuid &requestId, const MRFRadioConfig &current)
{
    const MRFFrame frame = MRFFrame::fromRxBuffer(bytes);
    if (!frame.isValid() || !frame.crcOk || !passesHostFilter(frame, current))
        return false;
    if (m_debug)
        qDebug() << hexTrace("MRF RX<<", bytes);
    emit packetReceived(PacketData(requestId, bytes), signalStrength(frame.rssi));
    return true;
}

bool USBHostDevice::passesHostFilter(const MRFFrame &frame, const MRFRadioConfig &current) const
{
    // The host filters just when the hardware filters are off; promiscuous mode lets every valid
    // frame through.
    if (!m_hardwareFiltersDisabled || current.promiscuous)
        return true;
    using namespace MRFAddress;
    // The frame may name this device by its long or short address or by broadcast, and its PAN
    // must match as well. The numbers are turned into little-endian bytes to compare with the
    // frame's fields.
    const bool addressed = frame.destMac == current.mac || frame.destMac == littleEndian(current.address)
        || frame.destMac == broadcast();
    const bool inPan = frame.destPan == littleEndian(current.pan) || frame.destPan == broadcast();
    return addressed && inPan;
}

// Compiled here rather than with the other meta-objects, so that only code using this
// device pulls in the dongle library.
#include "moc_USBHostDevice.cpp"

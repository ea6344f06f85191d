#pragma once

#include "HostDeviceBase.h"
#include "MRFRadioConfig.h"

#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <deque>
#include <memory>

class MRFDongle;
struct MRFFrame;

// The IEEE 802.15.4 radio dongle on USB HID. One worker thread opens the dongle,
// checks its firmware, writes the radio configuration into it, transmits the queued
// packets one by one and listens between them for a time set by the duty cycle,
// filtering received frames by address itself. Only one device in the process owns
// the dongle; a device that does not get it stays detached.
//
// The thread that creates the device must run an event loop: a finished worker is
// started again from there.
class USBHostDevice : public HostDeviceBase<MRFRadioConfig>
{
    Q_OBJECT
public:
    // Milliseconds on a monotonic clock; the listening windows are measured with it.
    using MonotonicClock = qint64 (*)();

    explicit USBHostDevice(QObject *parent = nullptr);
    ~USBHostDevice() override;

    QString name() const override;
    bool isAttached() const override;
    // Queues the packet and waits up to Timings::enqueueWaitMs for its transmission: true once it was
    // written to the dongle, false when detached, when the queue is full, when the data
    // does not fit the transmit buffer, when the transmission failed, or when the wait
    // ran out (the packet is then withdrawn if it has not been taken yet).
    bool enqueuePacket(const PacketData &packet, const MRFRadioConfig &config) override;
    bool tryEnqueuePacket(const PacketData &packet, const MRFRadioConfig &config) override;
    // The worker reopens the dongle with the configuration setConfig stored.
    void applyConfig() override;

    // Replaces the clock of every device's listening windows (null restores the steady
    // clock): tests give the clock their fake dongle keeps.
    static void setMonotonicClock(MonotonicClock clock);

    // How long enqueuePacket waits for the transmission, how long the worker waits before
    // it tries to open the dongle again, and how long the dongle is given to take a
    // configuration record before its registers are written.
    struct Timings
    {
        int enqueueWaitMs = 5000;
        int reopenDelayMs = 5000;
        int configSettleMs = 100;
    };
    // Replaces the waits of every device (a default Timings restores them): tests shorten them.
    static void setTimings(const Timings &timings);

public slots:
    void deviceAttachedHandler(ushort vendorId, ushort productId);
    void deviceDetachedHandler(ushort vendorId, ushort productId);
    void workLoop();
    void startWorkThread();
    void disableHardwareFilters();
    void enableHardwareFilters();

private:
    enum class Outcome { Waiting, Sent, Failed };
    struct QueuedPacket
    {
        PacketData packet;
        MRFRadioConfig config;
        // Where the worker tells a caller still waiting in enqueuePacket how it went.
        std::shared_ptr<Outcome> outcome;
    };

    void acquireDongle();
    void releaseDongle();
    bool admits(const PacketData &packet) const;
    // Up to msecs, ended early by wakeAll or an interruption request.
    void pause(int msecs);
    bool openDongle(MRFDongle &dongle);
    void serve(MRFDongle &dongle, MRFRadioConfig &current);
    bool takePacket(QueuedPacket *taken);
    void finishPacket(const QueuedPacket &packet, Outcome outcome);
    // True when the packet was accepted (and reported).
    bool handleReceived(const QByteArray &bytes, const QUuid &requestId, const MRFRadioConfig &current);
    bool passesHostFilter(const MRFFrame &frame, const MRFRadioConfig &current) const;

    QThread m_workThread;
    const bool m_hardwareFiltersDisabled = true;
    QMutex m_queueMutex;
    QWaitCondition m_queueCondition;
    std::deque<QueuedPacket> m_txQueue;
    std::atomic<bool> m_attached{false};
    const bool m_debug;
    std::atomic<bool> m_ownsDongle{false};
    // Guards the restart against destruction from another thread.
    QMutex m_lifeMutex;
    bool m_stopping = false;
};

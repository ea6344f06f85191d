#pragma once

#include "HostDeviceBase.h"
#include "SendTicket.h"
#include "core/LoRaRadioConfig.h"

#include <QMutex>
#include <QString>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <deque>
#include <memory>

class QSerialPort;

// The waits of the LoRa worker that are not set by the radio; tests shorten them.
struct SerialLoRaTimings
{
    int searchIntervalMs = 1000; // pause before the next port search, or the next try to open
    int transmitExtraMs = 2000;  // beyond the time on air, for the modem's "READY"
    int retryPauseMs = 100;      // between two attempts at one transmission
    int listenMarginMs = 5;      // added to the longest reply's time on air when listening
    int listenPercent = 100;     // of the listen window after a cycle
};

// The host device for a LoRa modem on a serial port, driven by its text protocol at
// 9600 8N1: "GETRF" probes, "SETRF ..." configures, "TX[bytes]" is answered by
// "READY", and received frames arrive unasked as "RX[frame]RSSI=n". One worker
// thread finds the port, configures the modem, sends queued packets one at a time
// and listens between them; when it gives up (modem silent, transmission failed,
// new configuration or port) it ends and is started afresh, so the device
// reconnects by itself. The creating thread must run an event loop for that.
class SerialLoRaHostDevice : public HostDeviceBase<LoRaRadioConfig>
{
    Q_OBJECT
public:
    // An empty port id searches the system's ports; "name[#serial]" names one; an
    // absolute path is opened as it stands.
    explicit SerialLoRaHostDevice(const QString &portId = QString(), QObject *parent = nullptr);
    SerialLoRaHostDevice(const QString &portId, const SerialLoRaTimings &timings, QObject *parent = nullptr);
    ~SerialLoRaHostDevice() override;

    QString name() const override;
    bool isAttached() const override;
    // True once the packet went out (or had no data). False while detached, when the
    // queue did not move within five times the packet's time on air, when the packet
    // was not sent within that time again (it is then withdrawn), and when it failed.
    bool enqueuePacket(const PacketData &packet, const LoRaRadioConfig &config) override;
    // Queues unless 16 entries wait already.
    bool tryEnqueuePacket(const PacketData &packet, const LoRaRadioConfig &config) override;
    // Restarts the worker so that it configures the modem anew.
    void applyConfig() override;

    QString currentPortName() const;
    void setPortId(const QString &portId);

    // How long the worker listens after a cycle: T = time on air of the longest
    // reply + the margin (5 ms), stretched by the duty cycle; at Duty100 nothing
    // after a data packet that awaits no reply.
    static qint64 listenWindowMs(const LoRaRadioConfig &config, bool sentWithoutReply,
                                 int marginMs = SerialLoRaTimings().listenMarginMs);

    static constexpr int MaxQueued = 16;

public slots:
    void workLoop();
    void startThread();

private:
    struct Entry
    {
        PacketData packet;
        LoRaRadioConfig config;
        std::shared_ptr<SendTicket> ticket;
    };

    bool connectModem(QSerialPort &port, const LoRaRadioConfig &config);
    void serve(QSerialPort &port, LoRaRadioConfig &current);
    void receive(const QByteArray &heard, const LoRaRadioConfig &current, const QUuid &answeredId);
    bool transmit(const LoRaRadioConfig &config, QSerialPort &port, const PacketData &packet);
    QString findPort();
    bool frontEntry(Entry &entry);
    void settleFront(bool sent);
    void setCurrentPortName(const QString &name);
    void wakeWorker();
    bool stopRequested() const { return m_thread.isInterruptionRequested(); }

    mutable QMutex m_portNameMutex;
    QString m_currentPortName;
    QString m_portId;

    QThread m_thread;

    QMutex m_queueMutex;
    std::deque<Entry> m_queue;
    QWaitCondition m_queueCondition;

    std::atomic<bool> m_attached{false};
    const bool m_debug;
    const SerialLoRaTimings m_timings;
};

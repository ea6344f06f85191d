#pragma once

#include "HostDeviceBase.h"
#include "MRFRadioConfig.h"

#include <QAbstractSocket>
#include <QMutex>
#include <QSemaphore>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QWaitCondition>

#include <atomic>

class QWebSocket;

// How long the device waits for the host's open-state answer, and the intervals of its
// status checks: the first ones, the ones after three failures, and after ten. Tests
// shorten them.
struct NetworkedMRFTimings
{
    int openAnswerMs = 1000;
    int firstCheckMs = 500;
    int secondCheckMs = 1000;
    int longCheckMs = 10000;
};

// An IEEE 802.15.4 radio behind a remote radio host reached over a WebSocket. Every
// message either way is one binary message: a tag byte, then a payload. The device
// writes its configuration to the host as JSON, asks whether the host's radio is open,
// sends packets and waits for the host's confirmation of each, and reconnects on a
// timer whose interval grows after repeated failures.
//
// The socket lives in a thread of its own; the status timer and the open-state
// handling run in the thread that created the device, which must run an event loop.
class NetworkedMRFHostDevice : public HostDeviceBase<MRFRadioConfig>
{
    Q_OBJECT
public:
    enum CommandHeader : qint8 {
        Empty = 0,
        ConfigWrite = 4,
        Version = 5,
        Promiscuous = 7,
        IsOpen = 8,
        Command = 9,
        SendSuccessfull = 10,
        WirelessCommand = 1,
        Receive = 2,
        Raw = 3,
        ConfigRead = 6,
    };
    Q_ENUM(CommandHeader)

    // Nothing connects until reinit or setUrl.
    Q_INVOKABLE explicit NetworkedMRFHostDevice(const QString &url = QString(), QObject *parent = nullptr);
    NetworkedMRFHostDevice(const QString &url, const NetworkedMRFTimings &timings, QObject *parent = nullptr);
    // Waits for the socket thread to end; never leaves it running.
    ~NetworkedMRFHostDevice() override;

    // "ws://" is put in front unless the text names "ws://" or "wss://"; port 23100 when none.
    static QUrl makeUrl(const QString &text);
    void setUrl(const QString &text);
    QUrl url() const;

    QString name() const override;
    // Connected, and the host's radio said it is open.
    bool isAttached() const override;
    // Sends the packet and waits for the host's confirmation. Always false: a confirmed
    // packet shows as packetSent. While not attached it returns at once, sending nothing.
    bool enqueuePacket(const PacketData &packet, const MRFRadioConfig &config) override;
    bool tryEnqueuePacket(const PacketData &packet, const MRFRadioConfig &config) override;
    // Writes the present configuration to the host.
    void applyConfig() override;

    // Asks the host and waits up to NetworkedMRFTimings::openAnswerMs for its answer.
    bool queryIsOpen();
    // The payload of the next message with this tag (one stored earlier counts), or
    // nothing when none came within timeoutMs. Not to be called from the socket thread.
    QByteArray waitForReply(CommandHeader tag, int timeoutMs, bool *received);

    // How long enqueuePacket waits for a confirmation (60000 ms unless changed).
    void setConfirmationTimeout(int msecs);
    // How long the destructor waits for the socket thread before it warns and waits on
    // (4000 ms unless changed); tests shorten it.
    void setStopWarningDelay(int msecs);
    int statusCheckInterval() const;
    bool statusCheckActive() const;

signals:
    void postToWebSocketThread(const QByteArray &bytes) const;
    void messageReceived(NetworkedMRFHostDevice::CommandHeader tag, const QByteArray &data);

public slots:
    void reinit();
    void sendMessage(const QByteArray &bytes);
    void createSocket();
    void onError(QAbstractSocket::SocketError error);
    void onBinaryReceived(const QByteArray &message);
    void onConnected();
    void onDisconnected();
    void onStatusCheck();
    void onMessageReceived(NetworkedMRFHostDevice::CommandHeader tag, const QByteArray &data);

private:
    void openSocket();
    void closeSocket();
    void requestOpenState();
    void startStatusTimer();

    const NetworkedMRFTimings m_timings;
    QThread m_socketThread;
    QSemaphore m_socketReady; // released by createSocket in the socket thread
    mutable QMutex m_urlMutex;
    QUrl m_url;
    QMutex m_replyMutex;
    QWaitCondition m_replyCondition;
    CommandHeader m_lastTag = Empty;
    QByteArray m_lastReply;
    QWebSocket *m_socket = nullptr;
    std::atomic<bool> m_isOpen{false};
    std::atomic<bool> m_connected{false};
    std::atomic<int> m_failedChecks{0};
    QTimer m_statusTimer;
    std::atomic<int> m_confirmationTimeout{60000};
    int m_stopWarningDelay = 4000;
};

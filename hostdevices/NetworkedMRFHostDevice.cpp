/*
 * Uses a radio on another host through a WebSocket whose messages are a tag byte and a payload.
 * The socket lives in its own thread: opening, closing and sending are queued to it, and its
 * signals are handled there directly. Each incoming message goes two ways, queued to
 * onMessageReceived, which tracks whether the remote radio is open, and into a single reply slot
 * from which waitForReply serves a blocked caller. A timer in the device's thread reconnects, or
 * asks for the open state again, until the link is usable.
 */
#include "NetworkedMRFHostDevice.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaEnum>
#include <QMutexLocker>
#include <QWebSocket>

namespace {

constexpr int kDefaultPort = 23100;
// The host's messages are a tag and a radio frame; anything far larger is refused unread, and
// the socket closes, rather than gathered in memory.
constexpr qint64 kMaxIncomingMessageBytes = 64 * 1024;

QByteArray message(NetworkedMRFHostDevice::CommandHeader tag, const QByteArray &payload = {})
{
    return QByteArray(1, char(tag)) + payload;
}

// The host's radio is open: a non-zero first byte and 0x02 after it.
bool saysOpen(const QByteArray &answer)
{
    return answer.size() >= 2 && answer.at(0) != 0 && quint8(answer.at(1)) == 0x02;
}

} // namespace

NetworkedMRFHostDevice::NetworkedMRFHostDevice(const QString &url, QObject *parent)
    : NetworkedMRFHostDevice(url, NetworkedMRFTimings(), parent)
{
}

NetworkedMRFHostDevice::NetworkedMRFHostDevice(const QString &url, const NetworkedMRFTimings &timings, QObject *parent)
    : HostDeviceBase<MRFRadioConfig>(parent)
    , m_timings(timings)
{
    // Connected before the thread starts, or the signal could be missed and the wait at the end
    // would never finish. The direct connection runs createSocket in the new thread, which makes
    // that the socket's thread.
    connect(&m_socketThread, &QThread::started, this, &NetworkedMRFHostDevice::createSocket, Qt::DirectConnection);
    connect(&m_statusTimer, &QTimer::timeout, this, &NetworkedMRFHostDevice::onStatusCheck);
    connect(this, &NetworkedMRFHostDevice::messageReceived, this, &NetworkedMRFHostDevice::onMessageReceived,
            Qt::QueuedConnection);
    m_url = makeUrl(url);
    m_socketThread.start(QThread::InheritPriority);
    // The timer is only prepared here. It starts with the first connection or error, and the
    // socket stays closed until reinit or setUrl opens it.
    m_statusTimer.setInterval(m_timings.firstCheckMs);
    // Returns with a socket, so that a reinit right away opens it.
    m_socketReady.acquire();
}

NetworkedMRFHostDevice::~NetworkedMRFHostDevice()
{
    m_statusTimer.stop();
    if (m_socket) {
        // Closed, destroyed and left in its own thread, where its notifiers live.
        QWebSocket *socket = m_socket;
        QMetaObject::invokeMethod(
            socket,
            [socket] {
                socket->close();
                // A finishing QThread still carries out deferred deletions, so the socket is
                // destroyed in its own thread although quit follows at once.
                socket->deleteLater();
                QThread::currentThread()->quit();
            },
            Qt::QueuedConnection);
    } else {
        m_socketThread.quit();
    }
    // The delay only decides when to warn. The second wait has no limit, because the socket's
    // slots use this object and it must outlive the thread.
    if (!m_socketThread.wait(m_stopWarningDelay)) {
        qWarning() << "Networked host device: the socket thread did not stop in time, still waiting";
        m_socketThread.wait();
    }
    m_socket = nullptr;
}

QUrl NetworkedMRFHostDevice::makeUrl(const QString &text)
{
    QString address = text;
    // An address naming the encrypted scheme keeps it.
    if (!address.startsWith(QLatin1String("ws://")) && !address.startsWith(QLatin1String("wss://")))
        address.prepend(QLatin1String("ws://"));
    // A bare host name ends up with the ws scheme and port 23100, while a port given in the text
    // is kept. An invalid address is returned as it is, and openSocket then ignores it.
    QUrl url(address, QUrl::TolerantMode);
    if (url.isValid() && url.port() == -1)
        url.setPort(kDefaultPort);
    return url;
}

void NetworkedMRFHostDevice::setUrl(const QString &text)
{
    {
        // The lock ends before the reopening, since openSocket calls url, which takes the same
        // mutex.
        QMutexLocker locker(&m_urlMutex);
        m_url = makeUrl(text);
    }
    closeSocket();
    openSocket();
}

QUrl NetworkedMRFHostDevice::url() const
{
    QMutexLocker locker(&m_urlMutex);
    return m_url;
}

QString NetworkedMRFHostDevice::name() const
{
    return QStringLiteral("Networked device (%1)").arg(url().toString());
}

bool NetworkedMRFHostDevice::isAttached() const
{
    return m_connected && m_isOpen;
}

bool NetworkedMRFHostDevice::enqueuePacket(const PacketData &packet, const MRFRadioConfig &)
{
    if (!isAttached())
        return false;
    sendMessage(message(Command, packet.data));
    bool confirmed = false;
    // Blocks the caller for up to the confirmation time-out. The answer is stored by the socket's
    // thread, so this must not run in that thread. Success shows as packetSent.
    waitForReply(SendSuccessfull, m_confirmationTimeout, &confirmed);
    if (confirmed)
        emit packetSent(packet);
    return false;
}

bool NetworkedMRFHostDevice::tryEnqueuePacket(const PacketData &, const MRFRadioConfig &)
{
    return false;
}

void NetworkedMRFHostDevice::applyConfig()
{
    // Sends the whole map form, including the fields that the dongle's binary record lacks.
    // Without a connection sendMessage drops it.
    const QJsonObject json = QJsonObject::fromVariantMap(config().toVariant().toMap());
    sendMessage(message(ConfigWrite, QJsonDocument(json).toJson(QJsonDocument::Indented)));
}

bool NetworkedMRFHostDevice::queryIsOpen()
{
    requestOpenState();
    bool answered = false;
    // Only the return value is settled here; m_isOpen follows separately, when the same message
    // reaches onMessageReceived.
    const QByteArray answer = waitForReply(IsOpen, m_timings.openAnswerMs, &answered);
    return answered && saysOpen(answer);
}

// The slot holds just the latest message, so one with another tag replaces a reply not yet taken.
QByteArray NetworkedMRFHostDevice::waitForReply(CommandHeader tag, int timeoutMs, bool *received)
{
    QMutexLocker locker(&m_replyMutex);
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        // Tested before the deadline, so a reply that is already there is returned even with a
        // time-out of 0.
        if (m_lastTag == tag) {
            // Marks the reply as taken, so that the next wait for this tag needs a new message.
            m_lastTag = Empty;
            if (received)
                *received = true;
            return m_lastReply;
        }
        if (deadline.hasExpired()) {
            if (received)
                *received = false;
            return {};
        }
        // A wake-up may be for another tag or for none, hence the loop. The deadline is fixed
        // once, so such wake-ups do not extend the total wait.
        m_replyCondition.wait(&m_replyMutex, deadline);
    }
}

void NetworkedMRFHostDevice::setConfirmationTimeout(int msecs)
{
    m_confirmationTimeout = msecs;
}

void NetworkedMRFHostDevice::setStopWarningDelay(int msecs)
{
    m_stopWarningDelay = msecs;
}

int NetworkedMRFHostDevice::statusCheckInterval() const
{
    return m_statusTimer.interval();
}

bool NetworkedMRFHostDevice::statusCheckActive() const
{
    return m_statusTimer.isActive();
}

void NetworkedMRFHostDevice::reinit()
{
    // Both calls are queued to the socket, whose thread carries them out in this order.
    closeSocket();
    openSocket();
}

void NetworkedMRFHostDevice::openSocket()
{
    const QUrl address = url();
    if (!address.isValid() || !m_socket)
        return;
    QWebSocket *socket = m_socket;
    // A QWebSocket may only be used in its own thread. The lambda holds its own copy of the
    // address, since it runs later.
    QMetaObject::invokeMethod(socket, [socket, address] { socket->open(address); }, Qt::QueuedConnection);
}

void NetworkedMRFHostDevice::closeSocket()
{
    if (!m_socket)
        return;
    QWebSocket *socket = m_socket;
    QMetaObject::invokeMethod(socket, [socket] { socket->close(); }, Qt::QueuedConnection);
}

void NetworkedMRFHostDevice::sendMessage(const QByteArray &bytes)
{
    // Messages are dropped, not kept for later, while there is no connection.
    if (m_socket && m_connected)
        emit postToWebSocketThread(bytes);
}

void NetworkedMRFHostDevice::requestOpenState()
{
    sendMessage(message(IsOpen));
}

void NetworkedMRFHostDevice::createSocket()
{
    // No parent, because the device lives in another thread and a QObject's parent must share its
    // thread.
    auto *socket = new QWebSocket(QString(), QWebSocketProtocol::Version13, nullptr);
    delete m_socket;
    m_socket = socket;
    socket->setMaxAllowedIncomingMessageSize(kMaxIncomingMessageBytes);
    socket->setMaxAllowedIncomingFrameSize(kMaxIncomingMessageBytes);
    // Direct, because a device thread blocked in waitForReply could not handle a queued call, and
    // the reply that should wake it would never be stored.
    connect(socket, &QWebSocket::binaryMessageReceived, this, &NetworkedMRFHostDevice::onBinaryReceived,
            Qt::DirectConnection);
    connect(socket, &QWebSocket::connected, this, &NetworkedMRFHostDevice::onConnected, Qt::DirectConnection);
    connect(socket, &QWebSocket::disconnected, this, &NetworkedMRFHostDevice::onDisconnected, Qt::DirectConnection);
    connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
            &NetworkedMRFHostDevice::onError, Qt::DirectConnection);
    connect(this, &NetworkedMRFHostDevice::postToWebSocketThread, socket, &QWebSocket::sendBinaryMessage,
            Qt::QueuedConnection);
    // Released last, so the constructor continues only with a fully connected socket object.
    m_socketReady.release();
}

void NetworkedMRFHostDevice::startStatusTimer()
{
    // The timer belongs to the device's own thread.
    QMetaObject::invokeMethod(&m_statusTimer, [this] { m_statusTimer.start(); }, Qt::QueuedConnection);
}

void NetworkedMRFHostDevice::onError(QAbstractSocket::SocketError error)
{
    qWarning() << "Network host device error:" << QMetaEnum::fromType<QAbstractSocket::SocketError>().valueToKey(error);
    emit deviceError(this);
    // A failed attempt to connect is retried by the next status check. Starting a running timer
    // begins its interval anew.
    startStatusTimer();
}

void NetworkedMRFHostDevice::onBinaryReceived(const QByteArray &message)
{
    if (message.isEmpty())
        return;
    // The signed cast gives a tag the same value whether char is signed on the platform or not:
    // byte 0xFF is -1 on both.
    const auto tag = CommandHeader(qint8(message.at(0)));
    const QByteArray data = message.mid(1);
    emit messageReceived(tag, data);
    {
        QMutexLocker locker(&m_replyMutex);
        m_lastTag = tag;
        m_lastReply = data;
    }
    // Wakes every waiter, since they may want different tags; each checks the slot for its own.
    m_replyCondition.wakeAll();
}

void NetworkedMRFHostDevice::onConnected()
{
    // Set before the request below, which sendMessage would otherwise drop.
    m_connected = true;
    startStatusTimer();
    requestOpenState();
}

void NetworkedMRFHostDevice::onDisconnected()
{
    // A new connection has to be told again that the remote radio is open.
    m_isOpen = false;
    m_connected = false;
    emit deviceDetached(this);
}

void NetworkedMRFHostDevice::onStatusCheck()
{
    const int failed = m_failedChecks;
    if (!m_connected) {
        // Closing first ends an attempt that may still be pending.
        closeSocket();
        openSocket();
    } else if (!m_isOpen) {
        requestOpenState();
    } else {
        // The link is usable: after failures the count starts afresh and checking stops.
        if (failed > 0) {
            m_failedChecks = 0;
            m_statusTimer.setInterval(m_timings.firstCheckMs);
            m_statusTimer.stop();
        }
        return;
    }
    // The first failure sets the first interval, the fourth the second and the eleventh the long
    // one; in between the interval stays as it is.
    if (failed == 10)
        m_statusTimer.setInterval(m_timings.longCheckMs);
    else if (failed == 3)
        m_statusTimer.setInterval(m_timings.secondCheckMs);
    else if (failed == 0)
        m_statusTimer.setInterval(m_timings.firstCheckMs);
    m_failedChecks = failed + 1;
}

void NetworkedMRFHostDevice::onMessageReceived(NetworkedMRFHostDevice::CommandHeader tag, const QByteArray &data)
{
    // Other tags matter only to waitForReply.
    if (tag != IsOpen)
        return;
    if (saysOpen(data)) {
        // Set before the signal, so a receiver that asks isAttached sees the new state. Every such
        // answer emits again, even if the radio was already known to be open.
        m_isOpen = true;
        emit deviceAttached(this);
    } else {
        m_isOpen = false;
        emit deviceDetached(this);
    }
}

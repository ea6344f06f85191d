/*
 * Keeps the queue of outgoing messages and moves each one through its states, independent of how a
 * transport delivers it. send() appends a message, and a single-shot timer runs processQueue,
 * which expires, re-queues, erases and hands at most one message per tick to transmitMessage. The
 * transport reports back through signals that are delivered as queued connections; the slots find
 * the message by its id, change its state under m_queueMutex and then tell the outside with sent,
 * received or timeout. Changes to the queue are announced together, after a short delay.
 */
#include "AbstractSMSProvider.h"

#include "core/Clock.h"
#include "core/Station.h"

#include <QMutexLocker>

#include <algorithm>
#include <limits>

namespace {
// Each change restarts this delay, so a burst of changes leads to one queueChanged, 100 ms after
// the last of them.
constexpr int queueChangedDelayMs = 100;

// A message in one of these states is neither expired nor sent again; processQueue marks it and
// erases it one tick later.
bool isFinal(int state)
{
    return state == AbstractSMSProvider::StateReceivedReply || state == AbstractSMSProvider::StateTimeout;
}
} // namespace

AbstractSMSProvider::AbstractSMSProvider(int sendIntervalMs, int modemType, int sendNextThreshold,
                                         int responseTimeoutMs, const Queue &initialQueue, QObject *parent)
    : QObject(parent)
    , m_sendIntervalMs(sendIntervalMs)
    , m_modemType(modemType)
    , m_sendNextThreshold(sendNextThreshold)
    , m_queue(initialQueue)
    , m_responseTimeoutMs(responseTimeoutMs)
{
    // Whatever was on its way when the queue was saved goes out again.
    for (Message &message : m_queue) {
        if (message.logText.isNull())
            message.logText = QString::fromUtf8(message.data);
        // Relies on the numeric order of the states: everything up to StateInternalError is queued
        // again, later states are kept. firstHandOverTime is left alone, so a restored message
        // that is already overdue times out instead of being sent.
        if (message.state <= StateInternalError) {
            message.state = StateQueued;
            message.stateTime = QDateTime();
        }
    }

    m_queueChangedTimer.setSingleShot(true);
    m_queueChangedTimer.setInterval(queueChangedDelayMs);
    connect(&m_queueChangedTimer, &QTimer::timeout, this, &AbstractSMSProvider::queueChanged);

    // Single shot, because processQueue decides at its end whether and when the next tick comes;
    // ticks cannot pile up behind a slow one.
    m_sendTimer.setSingleShot(true);
    connect(&m_sendTimer, &QTimer::timeout, this, &AbstractSMSProvider::processQueue);

    // Transports may report from their worker threads: the queue is only touched here.
    connect(this, &AbstractSMSProvider::messageSent, this, &AbstractSMSProvider::onMessageSent, Qt::QueuedConnection);
    connect(this, &AbstractSMSProvider::messageError, this, &AbstractSMSProvider::onMessageError, Qt::QueuedConnection);
    connect(this, &AbstractSMSProvider::messageRejected, this, &AbstractSMSProvider::onMessageRejected,
            Qt::QueuedConnection);
    connect(this, &AbstractSMSProvider::messagePartReceived, this, &AbstractSMSProvider::onMessagePartReceived,
            Qt::QueuedConnection);
    connect(this, &AbstractSMSProvider::messageReplyReceived, this, &AbstractSMSProvider::onMessageReplyReceived,
            Qt::QueuedConnection);
    connect(this, &AbstractSMSProvider::messagePartTimeout, this, &AbstractSMSProvider::onMessagePartTimeout,
            Qt::QueuedConnection);
    connect(this, &AbstractSMSProvider::messageTimeout, this, &AbstractSMSProvider::onMessageTimeout,
            Qt::QueuedConnection);
    connect(this, &AbstractSMSProvider::unknownReplyReceived, this, &AbstractSMSProvider::onUnknownReplyReceived,
            Qt::QueuedConnection);
    connect(this, &AbstractSMSProvider::encodedReplyReceived, this, &AbstractSMSProvider::onEncodedReplyReceived,
            Qt::QueuedConnection);

    // The first tick comes from the event loop and not from here, as processQueue calls into the
    // transport, whose constructor has not run yet.
    startSendQueue();
}

AbstractSMSProvider::~AbstractSMSProvider() = default;

// Meant as final: startSendQueue would set m_sendEnabled again, but it neither clears m_stopped
// nor restores the connection. A later send() still stores its message, which then stays in the
// queue.
void AbstractSMSProvider::stop()
{
    m_sendTimer.stop();
    m_sendEnabled = false;
    m_stopped = true;
    disconnect(&m_sendTimer, &QTimer::timeout, this, &AbstractSMSProvider::processQueue);
}

// With this default the queue stands still, so a transport has to override it before anything is
// sent or expires.
bool AbstractSMSProvider::isAvailable() const
{
    return false;
}

AbstractSMSProvider::Queue AbstractSMSProvider::queue() const
{
    return m_queue;
}

void AbstractSMSProvider::setSendInterval(int milliseconds)
{
    // The running wait is replaced by a full new interval. While sending is disabled the value is
    // just stored for later.
    m_sendIntervalMs = milliseconds;
    if (m_sendEnabled)
        m_sendTimer.start(m_sendIntervalMs);
}

int AbstractSMSProvider::secondsToMs(int seconds)
{
    // Saturates: a time-out of more than 24 days is as good as none, and never overflows.
    constexpr int longest = std::numeric_limits<int>::max() / 1000;
    // The limit is 2147483 seconds, so 3000000 seconds become 2147483000 ms, which still fits an
    // int. Clamping after the multiplication would be too late, as the overflow would have
    // happened already.
    return std::clamp(seconds, -longest, longest) * 1000;
}

void AbstractSMSProvider::setResponseTimeoutSeconds(int seconds)
{
    m_responseTimeoutMs = secondsToMs(seconds);
}

// Applies to messages already waiting as well, because isOverdue reads the value anew at each
// tick.
void AbstractSMSProvider::setResponseTimeoutMs(int milliseconds)
{
    m_responseTimeoutMs = milliseconds;
}

void AbstractSMSProvider::setSimCardIndex(int index)
{
    if (index == m_simCardIndex)
        return;
    m_simCardIndex = index;
    emit simCardIndexChanged();
}

// Has to be called in the thread of this object, since it starts timers, which Qt allows just
// there. The mutex covers the append and is released before the timers are touched.
void AbstractSMSProvider::send(QByteArray phone, QByteArray password, QByteArray data, ExpectedReplies,
                               QString logText)
{
    bool wasEmpty;
    {
        QMutexLocker lock(&m_queueMutex);
        // An empty queue is the case in which no tick may be pending, because processQueue returns
        // without restarting the timer. With other messages waiting, a start with 0 would cut the
        // send interval short.
        wasEmpty = m_queue.empty();
        Message message;
        // The id is what the transport's reports refer to, since phone and text may be the same
        // for several messages.
        message.id = QUuid::createUuid();
        message.phone = phone;
        message.password = password;
        message.data = data;
        message.logText = logText.isNull() ? QString::fromUtf8(data) : logText;
        m_queue.push_back(message);
    }
    // The first message goes out on the next pass of the event loop, not after an interval.
    if (wasEmpty)
        m_sendTimer.start(0);
    m_queueChangedTimer.start();
}

void AbstractSMSProvider::startSendQueue()
{
    m_sendEnabled = true;
    m_sendTimer.start(m_sendIntervalMs);
}

bool AbstractSMSProvider::isOverdue(const Message &message, const QDateTime &now) const
{
    // Parts of a reply restart the time-out; otherwise it runs from the first hand-over.
    const bool partReported = message.state == StateReceivedPart || message.state == StatePartTimeout;
    const QDateTime since = !partReported && message.firstHandOverTime.isValid()
        ? message.firstHandOverTime
        : message.stateTime;
    // Without a valid time a message is never overdue, which covers one that was not handed over
    // yet. The comparison is strict: with 60000 ms allowed, a message first handed over at 0 s and
    // again at 50 s expires just after 60 s.
    return since.isValid() && since.msecsTo(now) > m_responseTimeoutMs;
}

// The order of the steps matters: failed and overdue messages are sorted out first, marked ones
// are erased, failed ones are appended again, finished ones are marked, and then the next one is
// sent. Marking before erasing would remove finished messages in the same tick.
void AbstractSMSProvider::processQueue()
{
    Queue expired;
    {
        QMutexLocker lock(&m_queueMutex);
        const QDateTime now = Clock::currentDateTimeUtc();

        // An empty queue needs no tick: send() starts the next one.
        if (m_queue.empty())
            return;
        // While the transport is away nothing moves: no hand-over, no expiry, no erasure.
        if (!isAvailable() || !m_sendEnabled || m_stopped) {
            // The timer still has to be restarted here, otherwise nothing would look at the queue
            // again once the transport is back.
            lock.unlock();
            m_sendTimer.start(m_sendIntervalMs);
            return;
        }

        Queue requeue;
        for (Message &message : m_queue) {
            if (isFinal(message.state))
                continue;
            // A failed message goes to the back, so it cannot hold up the others: with A failed
            // and B queued, the order becomes B, A and B is next to go. The copy is appended after
            // the loop, since growing the queue inside it would disturb the iteration.
            if (message.state == StateInternalError && !isOverdue(message, now)) {
                requeue.push_back(message);
                message.removeMark = true;
                continue;
            }
            // A failed or re-queued message that already waited too long since its first
            // hand-over times out instead of going round again.
            const bool waiting = message.state == StateQueued || message.state == StateInternalError;
            // A message that is still waiting for its first hand-over does not expire, however
            // long the queue is. One that was handed over before is held to the time-out even
            // while it waits for another try.
            if ((!waiting || message.firstHandOverTime.isValid()) && isOverdue(message, now)) {
                message.state = StateTimeout;
                expired.push_back(message);
            }
        }

        // Removes the old places of re-queued messages and those that were marked as finished in
        // the tick before.
        m_queue.erase(std::remove_if(m_queue.begin(), m_queue.end(),
                                     [](const Message &message) { return message.removeMark; }),
                      m_queue.end());

        for (Message &message : requeue) {
            message.stateTime = QDateTime();
            // firstHandOverTime is kept, so the time-out goes on running over all tries. The mark
            // has to be cleared, as the copy was taken from a message that is erased in a later
            // tick if it stays set.
            message.state = StateQueued;
            message.removeMark = false;
            m_queue.push_back(message);
        }

        // Finished messages stay visible for one more tick.
        for (Message &message : m_queue) {
            if (isFinal(message.state))
                message.removeMark = true;
        }

        // Takes the first queued message, and just when it is at the front or the message before
        // it has reached the threshold state. This keeps the order and stops a second message from
        // overtaking one still being sent. The comparison again relies on the numeric order of the
        // states.
        const auto next = findMessageByState({StateQueued});
        if (next != m_queue.end()
            && (next == m_queue.begin() || std::prev(next)->state >= m_sendNextThreshold)) {
            next->state = StateSending;
            next->stateTime = now;
            // Set on the first try alone; a new stamp on each retry would let a failing message go
            // round without end.
            if (!next->firstHandOverTime.isValid())
                next->firstHandOverTime = now;
            // Called with m_queueMutex held, so it must not wait for anything that needs the
            // queue. Reports emitted from it are safe from that, since their slots run later from
            // the event loop.
            transmitMessage(*next);
        }
    }

    // Emitted from copies after the lock is released, because a connected slot may call send(),
    // which takes the same mutex.
    for (const Message &message : expired)
        emit timeout(message.phone, message.data, message.logText);
    m_queueChangedTimer.start();
    m_sendTimer.start(m_sendIntervalMs);
}

// The caller must hold m_queueMutex and must not use the iterator after the queue has changed. The
// result is end() if no message is in one of the states.
AbstractSMSProvider::Queue::iterator AbstractSMSProvider::findMessageByState(const std::vector<int> &states)
{
    return std::find_if(m_queue.begin(), m_queue.end(), [&](const Message &message) {
        return std::find(states.begin(), states.end(), message.state) != states.end();
    });
}

// Returns the match nearest the front. Numbers are compared through phonesEqual for this modem
// type and not byte by byte.
AbstractSMSProvider::Queue::iterator AbstractSMSProvider::findMessageByPhone(const QByteArray &phone,
                                                                             const std::vector<int> &states)
{
    const QString wanted = QString::fromUtf8(phone);
    return std::find_if(m_queue.begin(), m_queue.end(), [&](const Message &message) {
        return std::find(states.begin(), states.end(), message.state) != states.end()
            && phonesEqual(m_modemType, QString::fromUtf8(message.phone), wanted);
    });
}

// Returns false when the message has left the queue already, and the slots then drop the late
// report. The copy is made under the lock, so a caller can emit signals from it without touching
// the queue again.
bool AbstractSMSProvider::setMessageState(const QUuid &id, int state, bool stampNow, Message *copy)
{
    QMutexLocker lock(&m_queueMutex);
    const auto message = std::find_if(m_queue.begin(), m_queue.end(),
                                      [&](const Message &candidate) { return candidate.id == id; });
    if (message == m_queue.end())
        return false;
    message->state = state;
    if (stampNow)
        message->stateTime = Clock::currentDateTimeUtc();
    if (copy)
        *copy = *message;
    return true;
}

void AbstractSMSProvider::onMessageSent(QUuid id)
{
    Message message;
    // The time is not stamped: the time-out keeps counting from the hand-over and does not start
    // again with the confirmation.
    if (!setMessageState(id, StateSent, false, &message))
        return;
    emit sent(message.phone, message.data);
    m_queueChangedTimer.start();
}

void AbstractSMSProvider::onMessageError(QUuid id)
{
    // Nothing is announced outside yet, as the next tick decides whether the message is tried
    // again or times out.
    if (setMessageState(id, StateInternalError, false))
        m_queueChangedTimer.start();
}

void AbstractSMSProvider::onMessageRejected(QUuid id)
{
    // Final at once: the synchronisation objects learn of it as of any message that ended
    // without a reply.
    Message message;
    if (!setMessageState(id, StateTimeout, false, &message))
        return;
    emit timeout(message.phone, message.data, message.logText);
    m_queueChangedTimer.start();
}

void AbstractSMSProvider::onMessageReplyReceived(QUuid id, QByteArray phone, QByteArray data)
{
    if (!setMessageState(id, StateReceivedReply, false))
        return;
    emit received(phone, data);
    m_queueChangedTimer.start();
}

void AbstractSMSProvider::onMessagePartReceived(QUuid id, QByteArray phone, QByteArray data)
{
    // Stamped, unlike a complete reply, because the wait for the next part starts with this one.
    if (!setMessageState(id, StateReceivedPart, true))
        return;
    emit received(phone, data);
    m_queueChangedTimer.start();
}

void AbstractSMSProvider::onMessageTimeout(QUuid id)
{
    Message message;
    if (!setMessageState(id, StateTimeout, false, &message))
        return;
    emit timeout(message.phone, message.data, message.logText);
    m_queueChangedTimer.start();
}

void AbstractSMSProvider::onMessagePartTimeout(QUuid id)
{
    // Not a final state: the new stamp gives the message one more full time-out before
    // processQueue expires it.
    if (setMessageState(id, StatePartTimeout, true))
        m_queueChangedTimer.start();
}

void AbstractSMSProvider::onUnknownReplyReceived(QByteArray phone, QByteArray data)
{
    bool matched = false;
    {
        QMutexLocker lock(&m_queueMutex);
        // Just messages confirmed as sent can be answered. With two of them to the same number,
        // the first reply finishes the one nearer the front and the second reply the other.
        const auto message = findMessageByPhone(phone, {StateSent});
        if (message != m_queue.end()) {
            message->state = StateReceivedReply;
            matched = true;
        }
    }
    // Unsolicited messages (alarms) reach the synchronisation objects too.
    emit received(phone, data);
    if (matched)
        m_queueChangedTimer.start();
}

void AbstractSMSProvider::onEncodedReplyReceived(QByteArray blob)
{
    // The reply is passed on undecoded and no message changes its state, so a message it answers
    // is not finished by it here.
    emit receivedEncoded(blob);
}

// Writing and reading must stay mirror images, as a field added on one side alone would shift
// everything read after it.
QDataStream &operator<<(QDataStream &stream, const AbstractSMSProvider::ExpectedReplies &replies)
{
    return stream << replies.count;
}

QDataStream &operator>>(QDataStream &stream, AbstractSMSProvider::ExpectedReplies &replies)
{
    return stream >> replies.count;
}

QDebug operator<<(QDebug debug, const AbstractSMSProvider::ExpectedReplies &replies)
{
    return debug << replies.count;
}

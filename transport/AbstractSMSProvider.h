#pragma once

#include <QByteArray>
#include <QDataStream>
#include <QDateTime>
#include <QDebug>
#include <QMetaType>
#include <QMutex>
#include <QObject>
#include <QTimer>
#include <QUuid>

#include <vector>

// The outgoing queue of one message transport (GSM modem, LoRa modem, simulated cabinet ...).
// Synchronisation objects queue commands with send(); a timer tick hands the queued messages to
// the concrete transport one at a time, paced by the send interval and by the state of the
// message before; the transport reports each message's fate through the worker-facing signals,
// possibly from its own thread, and the base turns those reports into state changes and into
// sent / received / timeout for the synchronisation objects.
class AbstractSMSProvider : public QObject
{
    Q_OBJECT
public:
    // Queue states; StationsListModel::ModemStatus uses the same numbers.
    enum MessageQueueState {
        StateQueued = 0,
        StateSending = 1,
        StateInternalError = 2,
        StateSent = 3,
        StateReceivedPart = 4,
        StatePartTimeout = 5,
        StateReceivedReply = 6,
        StateTimeout = 7
    };

    struct Message
    {
        QUuid id;             // the only key by which a transport reports on a message
        QByteArray phone;     // station address, UTF-8
        QByteArray password;  // UTF-8; the transport decides how to combine it with the text
        QByteArray data;      // the command text, as it goes on the wire and nowhere else
        QString logText;      // the command as every log line, trace and warning shows it
        QDateTime stateTime;  // UTC; null while queued; the response time-out runs from it
        qint32 state = StateQueued;
        bool removeMark = false;
        // First hand-over to the transport; a message that fails and is sent again still
        // expires counting from here, so a transport that keeps refusing it cannot loop on it.
        QDateTime firstHandOverTime;
    };

    // Number of replies a command expects (1 or 2); passed through send() and not used by
    // the queue. Compares, streams and prints as an integer.
    struct ExpectedReplies
    {
        ExpectedReplies(qint32 count = 1) : count(count) {}
        operator qint32() const { return count; }
        qint32 count;
    };

    using Queue = std::vector<Message>;

    AbstractSMSProvider(int sendIntervalMs, int modemType, int sendNextThreshold, int responseTimeoutMs,
                        const Queue &initialQueue, QObject *parent = nullptr);
    ~AbstractSMSProvider() override;

    // Stops sending for good: a stopped provider is retired, never restarted.
    virtual void stop();
    virtual bool isAvailable() const;
    virtual QString name() const = 0;

    int modemType() const { return m_modemType; }
    // A copy of the queue in queue order (the owning thread is the only writer).
    Queue queue() const;

    int sendInterval() const { return m_sendIntervalMs; }
    void setSendInterval(int milliseconds);
    int responseTimeoutSeconds() const { return m_responseTimeoutMs / 1000; }
    void setResponseTimeoutSeconds(int seconds);
    // Seconds as milliseconds, saturated to what an int holds.
    static int secondsToMs(int seconds);
    int responseTimeoutMs() const { return m_responseTimeoutMs; }
    void setResponseTimeoutMs(int milliseconds);
    int simCardIndex() const { return m_simCardIndex; }
    void setSimCardIndex(int index);

signals:
    // For the rest of the program.
    void received(QByteArray phone, QByteArray data);
    void receivedEncoded(QByteArray data);
    void sent(QByteArray phone, QByteArray data);
    void timeout(QByteArray phone, QByteArray data, QString logText);
    void logError(QByteArray phone, QString content);
    void logInfo(QByteArray phone, QString content);
    void stopped();
    void availableChanged();
    void queueChanged();
    void nameChanged();
    void simCardIndexChanged();

    // Worker-facing: a concrete transport reports here, from any thread.
    void messageSent(QUuid id);
    void messageError(QUuid id);
    // The message can never go out as it is (too long for the encoding, say): it fails for
    // good, as timed out, and is not handed over again.
    void messageRejected(QUuid id);
    void messagePartReceived(QUuid id, QByteArray phone, QByteArray data);
    void messageReplyReceived(QUuid id, QByteArray phone, QByteArray data);
    void messagePartTimeout(QUuid id);
    void messageTimeout(QUuid id);
    void unknownReplyReceived(QByteArray phone, QByteArray data);
    void encodedReplyReceived(QByteArray blob);

public slots:
    // Queues a command. `logText` is how the command may be shown: whoever makes a command
    // with a secret in it masks it there; a null text shows the command as it is.
    virtual void send(QByteArray phone, QByteArray password, QByteArray data,
                      AbstractSMSProvider::ExpectedReplies expectedReplies = 1, QString logText = QString());
    void startSendQueue();

protected:
    // Hands one message to the transport. Called on the provider's thread with the queue
    // locked, after the message was set to StateSending: copy what is needed and return; never
    // call back into the queue, and report only through the worker-facing signals.
    virtual void transmitMessage(Message &message) = 0;

    // The send timer's tick.
    void processQueue();

    // Both need the queue locked; the end of the queue when nothing matches.
    Queue::iterator findMessageByState(const std::vector<int> &states);
    Queue::iterator findMessageByPhone(const QByteArray &phone, const std::vector<int> &states);

private slots:
    void onMessageSent(QUuid id);
    void onMessageError(QUuid id);
    void onMessageRejected(QUuid id);
    void onMessageReplyReceived(QUuid id, QByteArray phone, QByteArray data);
    void onMessagePartReceived(QUuid id, QByteArray phone, QByteArray data);
    void onMessageTimeout(QUuid id);
    void onMessagePartTimeout(QUuid id);
    void onUnknownReplyReceived(QByteArray phone, QByteArray data);
    void onEncodedReplyReceived(QByteArray blob);

private:
    // Sets the state of the message with that id; false when it is no longer queued.
    bool setMessageState(const QUuid &id, int state, bool stampNow, Message *copy = nullptr);
    bool isOverdue(const Message &message, const QDateTime &now) const;

    int m_sendIntervalMs;
    int m_modemType;
    int m_sendNextThreshold;
    Queue m_queue;
    QTimer m_sendTimer;
    bool m_sendEnabled = true;
    bool m_stopped = false; // for good: not even a restarted timer or a direct tick sends again
    QMutex m_queueMutex;
    int m_responseTimeoutMs;
    QTimer m_queueChangedTimer;
    int m_simCardIndex = -1;
};

QDataStream &operator<<(QDataStream &stream, const AbstractSMSProvider::ExpectedReplies &replies);
QDataStream &operator>>(QDataStream &stream, AbstractSMSProvider::ExpectedReplies &replies);
QDebug operator<<(QDebug debug, const AbstractSMSProvider::ExpectedReplies &replies);

Q_DECLARE_METATYPE(AbstractSMSProvider::Message)
Q_DECLARE_METATYPE(AbstractSMSProvider::ExpectedReplies)

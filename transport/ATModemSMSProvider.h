#pragma once

#include "transport/AbstractSMSProvider.h"

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <optional>
#include <vector>

class QSerialPort;

// How long each step of the modem dialogue may take. The defaults are what a real
// modem needs; tests pass shorter ones.
struct ATModemTimings
{
    int probeMs = 500;          // "AT" of the port search
    int commandMs = 5000;       // mode, character set, storage, listing, deletion
    int promptMs = 30000;       // the "> " prompt after AT+CMGS
    int bodyMs = 60000;         // the modem's confirmation of a message body
    int writeMs = 5000;         // bytes leaving the port
    int portRetryMs = 5000;     // pause between two port searches
    int handoverWaitMs = 1000;  // one turn's wait for a handed-over message
    int inboxIntervalMs = 5000; // the inbox is read once this much time has passed
};

// Sends queued commands as SMS through a GSM modem driven by AT commands on a serial
// port, and reports every SMS found in the modem's inbox as a reply. All serial work
// runs on a worker thread owned by the provider; a failed send or inbox read ends the
// worker's run, and a new run searches for the modem again.
class ATModemSMSProvider : public AbstractSMSProvider
{
    Q_OBJECT
public:
    enum SendResult {
        Sent = 0,           // the modem confirmed the message
        NoAnswer = 1,       // no "OK" to the mode command or no "> " prompt
        NoConfirmation = 2, // the body went out but the modem did not confirm it
        TooLong = 3,        // the body does not fit one PDU-mode unit; nothing was sent
    };

    ATModemSMSProvider(int sendIntervalMs, int responseTimeoutMs, const QString &port, int sendMethod,
                       const AbstractSMSProvider::Queue &initialQueue, QObject *parent = nullptr);
    ATModemSMSProvider(int sendIntervalMs, int responseTimeoutMs, const QString &port, int sendMethod,
                       const AbstractSMSProvider::Queue &initialQueue, const ATModemTimings &timings,
                       QObject *parent = nullptr);
    ~ATModemSMSProvider() override;

    void stop() override;
    bool isAvailable() const override;
    QString name() const override;

protected:
    void transmitMessage(AbstractSMSProvider::Message &message) override;

private slots:
    void restartThread();

private:
    // What one run of the worker keeps; it dies with the run.
    struct Run;

    bool init(QSerialPort &port);
    void workLoop();
    QString findPort();
    bool probePort(QSerialPort &port);
    void waitBeforeNextSearch();
    std::optional<QByteArray> execCommand(QSerialPort &port, const QByteArray &bytes, const QByteArray &expected,
                                          int timeoutMs, const QByteArray &failureText = {},
                                          const QByteArray &hidden = {}, const QByteArray &shownAs = {});
    bool sendMessage(Run &run, const AbstractSMSProvider::Message &message);
    SendResult sendWithMethod(QSerialPort &port, int method, const AbstractSMSProvider::Message &message);
    SendResult sendTextMode(QSerialPort &port, const AbstractSMSProvider::Message &message);
    SendResult sendPduMode(QSerialPort &port, const AbstractSMSProvider::Message &message);
    bool readInbox(QSerialPort &port);
    bool shouldLeave() const;
    void setPortName(const QString &name);
    void stopSteps();

    const QString manualPort;
    const int sendMethod;
    const ATModemTimings timings;
    QThread workerThread;
    QMutex portWaitMutex;
    QWaitCondition portWait;
    std::atomic<bool> available{false};
    QMutex handoverMutex;
    QWaitCondition handoverCondition;
    std::vector<AbstractSMSProvider::Message> handover;
    mutable QMutex portNameMutex;
    QString portName;
    bool stopping = false;              // provider's thread only: no more restarts
    std::atomic<bool> abandoned{false}; // set by the destructor: cut every wait short
};

#pragma once

#include "transport/SerialModemProvider.h"

#include <QByteArray>
#include <QString>

#include <optional>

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
    int handoverWaitMs = 1000;  // longest wait for a handed-over message between inbox checks
    int inboxIntervalMs = 5000; // the inbox is read once this much time has passed
};

// Sends queued commands as SMS through a GSM modem driven by AT commands on a serial
// port, and reports every SMS found in the modem's inbox as a reply. A failed send or
// inbox read ends the worker's run, and a new run searches for the modem again.
class ATModemSMSProvider final : public SerialModemProvider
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

    QString name() const override;

private:
    bool probe(QSerialPort &port) override;
    void converse(QSerialPort &port) override;

    std::optional<QByteArray> execCommand(QSerialPort &port, const QByteArray &bytes, const QByteArray &expected,
                                          int timeoutMs, const QByteArray &failureText = {},
                                          const QByteArray &hidden = {}, const QByteArray &shownAs = {});
    // False when the modem failed the run; `autoMethod` is the automatic mode's current choice.
    bool sendMessage(QSerialPort &port, int &autoMethod, const AbstractSMSProvider::Message &message);
    SendResult sendWithMethod(QSerialPort &port, int method, const AbstractSMSProvider::Message &message);
    SendResult sendTextMode(QSerialPort &port, const AbstractSMSProvider::Message &message);
    SendResult sendPduMode(QSerialPort &port, const AbstractSMSProvider::Message &message);
    bool readInbox(QSerialPort &port);

    const int sendMethod;
    const ATModemTimings timings;
};

#pragma once

#include <QMutex>
#include <QString>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <memory>
#include <vector>

#include "core/LoRaRadioConfig.h"
#include "transport/AbstractSMSProvider.h"

class LoRaSerialLink;
class PayloadCipher;
class QSerialPort;

// Station commands over a LoRa radio modem on a serial port. A worker thread owns
// the port: it finds the modem (it answers "GETRF"), measures how the modem paces
// its answers, writes the radio settings, then in turns sends every handed-over
// message (one exchange each), listens for unsolicited frames and checks now and
// then that the modem still answers. A run that loses the modem ends and the thread
// starts again with the search. The queue hands over the next message only once the
// previous one was answered or expired.
class LoRaSMSProvider : public AbstractSMSProvider
{
    Q_OBJECT

public:
    LoRaSMSProvider(int sendIntervalMs, const LoRaRadioConfig &config, const QString &port,
                    const Queue &initialQueue = Queue(), QObject *parent = nullptr);
    ~LoRaSMSProvider() override;

    void stop() override;
    bool isAvailable() const override;
    QString name() const override;

    // Pauses of the worker, shortened by tests: between port searches, and between
    // liveness checks of an idle modem.
    void setPortSearchIntervalMs(int ms) { m_portSearchIntervalMs = ms; }
    void setLivenessCheckIntervalMs(int ms) { m_livenessCheckIntervalMs = ms; }

protected:
    void transmitMessage(Message &message) override;

private:
    void workLoop();
    void restartThread();
    QString findPort();
    bool probePort(QSerialPort &port);
    bool openPort(QSerialPort &port, const QString &name);
    void configureRadio(LoRaSerialLink &link);
    void serve(LoRaSerialLink &link);
    void waitBeforeNextSearch();
    void setPortState(const QString &portName, int breakTimeMs);

    QThread m_workerThread;
    const QString m_manualPort;
    QMutex m_portWaitMutex;
    QWaitCondition m_portWait;
    QMutex m_handoverMutex;
    Queue m_handover;
    const LoRaRadioConfig m_radioConfig;
    std::unique_ptr<PayloadCipher> m_cipher;
    std::atomic_bool m_available { false };
    std::atomic_bool m_stopped { false };
    std::atomic_int m_portSearchIntervalMs { 5000 };
    // "More than ten whole seconds" since the last answer.
    std::atomic_int m_livenessCheckIntervalMs { 11000 };

    mutable QMutex m_stateMutex; // guards the two values the name shows
    QString m_portName;
    int m_breakTimeMs = 2;
};

#pragma once

#include <QString>

#include <atomic>
#include <memory>

#include "core/LoRaRadioConfig.h"
#include "transport/SerialModemProvider.h"

class LoRaSerialLink;
class PayloadCipher;
class QSerialPort;

// The waits of the LoRa dialogue that the radio does not set; tests shorten them.
struct LoRaTimings
{
    int paceWindowMs = 3000;   // listening to one "GETRF" answer for the modem's pauses
    int answerMarginMs = 2000; // beyond the time on air, for "READY" and for each reply
    int idleListenMs = 1000;   // one idle turn: a frame that came unasked waits this long at most
};

// Station commands over a LoRa radio modem on a serial port. A run finds the modem (it
// answers "GETRF"), measures how the modem paces its answers, writes the radio settings,
// then in turns sends every handed-over message (one exchange each), reads the frames
// that came unasked and checks now and then that the modem still answers. The queue
// hands over the next message only once the previous one was answered or expired.
class LoRaSMSProvider final : public SerialModemProvider
{
    Q_OBJECT

public:
    LoRaSMSProvider(int sendIntervalMs, const LoRaRadioConfig &config, const QString &port,
                    const Queue &initialQueue = Queue(), QObject *parent = nullptr);
    LoRaSMSProvider(int sendIntervalMs, const LoRaRadioConfig &config, const QString &port,
                    const LoRaTimings &timings, const Queue &initialQueue = Queue(), QObject *parent = nullptr);
    ~LoRaSMSProvider() override;

    QString name() const override;

    // Pause between liveness checks of an idle modem; tests shorten it.
    void setLivenessCheckIntervalMs(int ms) { m_livenessCheckIntervalMs = ms; }

private:
    bool probe(QSerialPort &port) override;
    void converse(QSerialPort &port) override;
    void configureRadio(LoRaSerialLink &link);
    void serve(LoRaSerialLink &link);

    const LoRaRadioConfig m_radioConfig;
    const LoRaTimings m_timings;
    std::unique_ptr<PayloadCipher> m_cipher;
    // "More than ten whole seconds" since the last answer.
    std::atomic_int m_livenessCheckIntervalMs { 11000 };
    std::atomic_int m_breakTimeMs { 2 };
};

#pragma once

#include "transport/AbstractSMSProvider.h"

#include <QFileSystemWatcher>
#include <QMutex>
#include <QString>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <optional>

class QSerialPort;

// A transport whose modem sits on a serial port. One worker thread per provider does all
// serial work in runs: a run searches the configured port (or every port of the system)
// for the modem, opens it, and holds the link's dialogue on it until the modem is lost;
// then the thread ends and starts over with the search. Queued messages reach the worker
// through a hand-over guarded by a wait condition. stop() cuts every wait of the worker
// short and ends it for good; the destructor waits for it.
//
// A concrete link supplies the probe and the dialogue. Its constructor calls startWorker()
// last, and its destructor calls finishWorker() first: the worker uses the link's members.
class SerialModemProvider : public AbstractSMSProvider
{
    Q_OBJECT
public:
    ~SerialModemProvider() override;

    void stop() override;
    bool isAvailable() const override;

    // Pause after the first failed port search; tests shorten it. Every further failure doubles
    // the pause up to a minute, so an absent modem costs next to nothing; a device appearing in
    // the port's folder starts the next search at once.
    void setPortSearchIntervalMs(int ms) { m_portSearchIntervalMs = ms; }

protected:
    SerialModemProvider(int sendIntervalMs, int modemType, int sendNextThreshold, int responseTimeoutMs,
                        const Queue &initialQueue, const QString &configuredPort, int portSearchIntervalMs,
                        QObject *parent);

    void startWorker();
    void finishWorker();

    // ---- The link's part, on the worker thread ----
    // Whether the modem answers on the open port.
    virtual bool probe(QSerialPort &port) = 0;
    // The dialogue on the open port of a found modem; it marks the provider available once
    // the modem is ready and returns when the modem is lost or the worker is leaving.
    virtual void converse(QSerialPort &port) = 0;

    // ---- For the dialogue, on the worker thread ----
    // Whether stop() was called: every wait ends early and the dialogue returns.
    bool leaving() const;
    // Announced when it changes; the end of a run always announces "not available".
    void setAvailable(bool available);
    // The next handed-over message, waiting up to `waitMs` for one (and no longer than a stop).
    std::optional<Message> takeHandedOver(int waitMs);
    // The port the current run found, as the name shows it.
    QString portName() const;

    void transmitMessage(Message &message) override;

private:
    void workLoop();
    void restartWorker();
    QString findPort();
    static bool openPort(QSerialPort &port, const QString &name);
    void waitBeforeNextSearch(int waitMs);
    void searchNow();
    void returnHandedOver();
    void setPortName(const QString &name);

    const QString m_configuredPort;
    std::atomic_int m_portSearchIntervalMs;
    QThread m_worker;
    bool m_stopped = false; // provider's thread only: no more restarts

    // Guards the hand-over and is the one thing the worker sleeps on.
    mutable QMutex m_mutex;
    QWaitCondition m_wake;
    Queue m_handedOver;
    QString m_portName;
    bool m_searchNow = false;
    std::atomic_bool m_available{false};
    QFileSystemWatcher m_deviceWatcher;
};

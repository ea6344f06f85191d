#pragma once

#include "RS485PortManager.h"
#include "SendTicket.h"

#include <deque>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <memory>

// One RS485 port's worker thread: each port run searches and opens the port, then
// serves requests one at a time (settings, write, listen) until the port fails or
// the worker is stopped; then it closes the port and starts the next run.
class RS485PortManager::PortWorker
{
public:
    PortWorker(RS485PortManager *manager, const PortId &portId, const SerialSettings &settings, bool debug);
    // Stops the thread and joins it; never returns while the thread still runs.
    ~PortWorker();
    PortWorker(const PortWorker &) = delete;
    PortWorker &operator=(const PortWorker &) = delete;

    const PortId &portId() const { return m_portId; }
    bool isOpened() const;

    // Held by senders while they hand a request over (and wait), and by destruction.
    QMutex lifecycleMutex;
    int users = 1; // under the manager's mutex

    void post(const Request &request);
    // True once written; false after waitMs while still queued (the request is then
    // withdrawn), when the port run ends first, or when the request was dropped.
    bool sendAndWait(const Request &request, int waitMs);

private:
    struct Entry
    {
        Request request;
        std::shared_ptr<SendTicket> ticket; // only for blocking senders
    };
    struct Cycle;

    void workerLoop();
    void portRun();
    bool openPort(QSerialPort &port);
    void serve(QSerialPort &port);
    bool serveRequest(QSerialPort &port, const Entry &entry, Cycle &cycle);
    bool reopen(QSerialPort &port, const SerialSettings &settings);
    bool applySettings(QSerialPort &port, const SerialSettings &settings) const;
    bool takeNext(Entry &entry);
    void settle(const Entry &entry, SendTicket::Stage stage);
    void setOpened(bool opened);
    bool stopRequested() const { return m_thread.isInterruptionRequested(); }

    RS485PortManager *const m_manager;
    const PortId m_portId;
    const QString m_canonicalId; // canonical: the port's name in every signal
    const SerialSettings m_settings;
    const bool m_debug;

    QMutex m_queueMutex;
    QWaitCondition m_settled; // blocking senders wait on it, with m_queueMutex
    std::deque<Entry> m_queue;
    quint64 m_runsEnded = 0;  // under m_queueMutex

    mutable QMutex m_openMutex;
    bool m_opened = false;

    QThread m_thread;
};

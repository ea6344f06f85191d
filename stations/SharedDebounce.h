#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <list>

class DebounceScheduler;

// A single-shot delay that a burst of starts turns into one call, `delayMSecs` after the last
// start, run in a later pass of the event loop than the timeout. Every debounce of a thread
// with the same delay shares one timer: Qt scans its list of live timers on every start, so a
// timer per station made a refresh of all stations quadratic, while a start here costs the
// same whatever the number of stations.
class SharedDebounce
{
public:
    SharedDebounce(int delayMSecs, std::function<void()> callback);
    ~SharedDebounce();
    SharedDebounce(const SharedDebounce &) = delete;
    SharedDebounce &operator=(const SharedDebounce &) = delete;

    // (Re)starts the delay. A call whose timeout has passed but which has not run yet still runs.
    void start();
    // Forgets a waiting or timed-out call.
    void stop();
    bool isActive() const { return m_state != Idle; }

private:
    friend class DebounceScheduler;
    enum State { Idle, Waiting, Due };

    const int m_delayMSecs;
    const std::function<void()> m_callback;
    QPointer<DebounceScheduler> m_scheduler;
    State m_state = Idle;
    qint64 m_deadline = 0;
    std::list<SharedDebounce *>::iterator m_position;
};

// The timer of one thread and delay. Every waiting debounce has the same delay, so appending a
// restarted one keeps the list in deadline order and only its head needs a timer.
class DebounceScheduler : public QObject
{
    Q_OBJECT
public:
    static DebounceScheduler *forCurrentThread(int delayMSecs);

    void schedule(SharedDebounce *debounce);
    void cancel(SharedDebounce *debounce);

private:
    explicit DebounceScheduler(int delayMSecs);
    void onTimeout();
    void runDue();
    void arm();

    const int m_delayMSecs;
    QTimer m_timer;
    std::list<SharedDebounce *> m_waiting;
    std::list<SharedDebounce *> m_due;
    bool m_runPosted = false;
};

/*
 * Delays calls and merges bursts of them through one timer per thread and delay. A start puts the
 * debounce at the end of its scheduler's waiting list; the timeout moves expired ones to the due
 * list and posts runDue, which makes the calls. The state of a debounce tells which list
 * m_position points into, so the two must change together.
 */
#include "stations/SharedDebounce.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <map>

namespace {

// A monotonic clock, so setting the system time neither hastens nor holds up a call.
qint64 nowMSecs()
{
    return QDeadlineTimer::current().deadline();
}

} // namespace

// ---- SharedDebounce ----

SharedDebounce::SharedDebounce(int delayMSecs, std::function<void()> callback)
    : m_delayMSecs(delayMSecs)
    , m_callback(std::move(callback))
{
}

// The scheduler's lists hold plain pointers, so a debounce must leave them before it dies.
SharedDebounce::~SharedDebounce()
{
    stop();
}

void SharedDebounce::start()
{
    // The call is already on its way and will cover this start too.
    if (m_state == Due)
        return;
    if (!m_scheduler)
        m_scheduler = DebounceScheduler::forCurrentThread(m_delayMSecs);
    if (m_scheduler)
        m_scheduler->schedule(this);
}

void SharedDebounce::stop()
{
    // If the scheduler is gone, its lists went with it and just the state needs resetting.
    if (m_state != Idle && m_scheduler)
        m_scheduler->cancel(this);
    m_state = Idle;
}

// ---- DebounceScheduler ----

DebounceScheduler *DebounceScheduler::forCurrentThread(int delayMSecs)
{
    // The entry outlives its scheduler; the QPointer in it turns null on deletion, and the next
    // request fills it again.
    thread_local std::map<int, QPointer<DebounceScheduler>> schedulers;
    QPointer<DebounceScheduler> &scheduler = schedulers[delayMSecs];
    if (scheduler)
        return scheduler;
    QCoreApplication *application = QCoreApplication::instance();
    if (!application)
        return nullptr;  // no event loop to run on
    scheduler = new DebounceScheduler(delayMSecs);
    // It goes with the application on its thread, and with its own thread anywhere else.
    if (application->thread() == QThread::currentThread())
        scheduler->setParent(application);
    else
        QObject::connect(QThread::currentThread(), &QThread::finished, scheduler.data(),
                         [s = scheduler.data()] { delete s; }, Qt::DirectConnection);
    return scheduler;
}

DebounceScheduler::DebounceScheduler(int delayMSecs)
    : m_delayMSecs(delayMSecs)
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &DebounceScheduler::onTimeout);
}

void DebounceScheduler::schedule(SharedDebounce *debounce)
{
    debounce->m_deadline = nowMSecs() + m_delayMSecs;
    if (debounce->m_state == SharedDebounce::Waiting) {
        // Splicing within the list moves the node itself, so m_position stays valid and nothing is
        // allocated.
        m_waiting.splice(m_waiting.end(), m_waiting, debounce->m_position);
    } else {
        debounce->m_state = SharedDebounce::Waiting;
        debounce->m_position = m_waiting.insert(m_waiting.end(), debounce);
    }
    // A timer already running ends at or before this deadline and re-arms itself then.
    if (!m_timer.isActive())
        arm();
}

void DebounceScheduler::cancel(SharedDebounce *debounce)
{
    if (debounce->m_state == SharedDebounce::Waiting)
        m_waiting.erase(debounce->m_position);
    else if (debounce->m_state == SharedDebounce::Due)
        m_due.erase(debounce->m_position);
    debounce->m_state = SharedDebounce::Idle;
}

void DebounceScheduler::arm()
{
    if (m_waiting.empty())
        return;
    // With a delay of 200, A started at 0, B at 50 and A again at 100, the timer fires at 200,
    // finds B due at 250 and is armed for 50 more. A deadline already past gives 0, not a negative
    // interval.
    m_timer.start(int(std::max<qint64>(0, m_waiting.front()->m_deadline - nowMSecs())));
}

void DebounceScheduler::onTimeout()
{
    const qint64 now = nowMSecs();
    while (!m_waiting.empty() && m_waiting.front()->m_deadline <= now) {
        SharedDebounce *debounce = m_waiting.front();
        debounce->m_state = SharedDebounce::Due;
        m_due.splice(m_due.end(), m_waiting, m_waiting.begin());
        debounce->m_position = std::prev(m_due.end());
    }
    arm();
    // The calls run in a later pass of the event loop than the timeout, as a queued
    // connection of the timeout would run them.
    if (!m_due.empty() && !m_runPosted) {
        // Keeps a second timeout from posting another run while one is pending.
        m_runPosted = true;
        QMetaObject::invokeMethod(this, &DebounceScheduler::runDue, Qt::QueuedConnection);
    }
}

void DebounceScheduler::runDue()
{
    m_runPosted = false;
    while (!m_due.empty()) {
        SharedDebounce *debounce = m_due.front();
        // Taken off the list and made idle before the call, so the callback can start its own
        // debounce again; that goes to the waiting list and does not prolong this loop.
        m_due.pop_front();
        debounce->m_state = SharedDebounce::Idle;
        debounce->m_callback();
    }
}

#pragma once

#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <utility>

namespace TestSupport {

// The thread of a fake device: the fake's port, timers and callbacks live on it, so the
// fake answers at once even while the test's own thread is busy or blocked. Objects parented
// to context() belong to the thread and die with it.
class PeerThread
{
public:
    PeerThread();
    ~PeerThread();
    PeerThread(const PeerThread &) = delete;
    PeerThread &operator=(const PeerThread &) = delete;

    QObject *context() const { return m_context; }

    // Runs `function` on the thread and waits until it returned.
    template <typename Function>
    void run(Function function)
    {
        QMetaObject::invokeMethod(m_context, std::move(function), Qt::BlockingQueuedConnection);
    }

    // Ends everything on the thread, then the thread; the destructor does it too.
    void stop();

private:
    QThread m_thread;
    QObject *m_context = nullptr;
};

} // namespace TestSupport

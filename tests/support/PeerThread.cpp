#include "PeerThread.h"

namespace TestSupport {

PeerThread::PeerThread()
    : m_context(new QObject)
{
    m_context->moveToThread(&m_thread);
    m_thread.start();
}

PeerThread::~PeerThread()
{
    stop();
}

void PeerThread::stop()
{
    if (!m_context)
        return;
    // Deleted on its own thread as the thread finishes, with every child and pending callback.
    m_context->deleteLater();
    m_context = nullptr;
    m_thread.quit();
    m_thread.wait();
}

} // namespace TestSupport

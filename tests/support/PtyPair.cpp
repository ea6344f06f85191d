/*
 * Runs socat as a child process and waits until both of its links exist in a temporary directory.
 * The paths depend on that directory alone, so they stay the same over stop() and start().
 */
#include "PtyPair.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QThread>

namespace TestSupport {

PtyPair::PtyPair()
{
    start();
}

bool PtyPair::start()
{
    m_ready = false;
    // A start while socat still runs fails and leaves the pair marked not ready, so stop() must
    // come first.
    if (!m_dir.isValid() || m_socat.state() != QProcess::NotRunning)
        return false;
    m_socat.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_socat.start(QStringLiteral("socat"),
                  {QStringLiteral("pty,raw,echo=0,link=") + devicePath(),
                   QStringLiteral("pty,raw,echo=0,link=") + peerPath()});
    if (!m_socat.waitForStarted(5000))
        return false;
    // socat makes the links only once both ptys exist.
    const QDeadlineTimer deadline(5000);
    // Checking the state as well ends the wait early if socat exits.
    while (!deadline.hasExpired() && m_socat.state() == QProcess::Running) {
        if (QFileInfo::exists(devicePath()) && QFileInfo::exists(peerPath())) {
            m_ready = true;
            return true;
        }
        QThread::msleep(10);
    }
    return false;
}

PtyPair::~PtyPair()
{
    stop();
}

void PtyPair::stop()
{
    m_ready = false;
    if (m_socat.state() == QProcess::NotRunning)
        return;
    m_socat.terminate();
    // kill() is the fallback for a socat that ignores the polite request for three seconds.
    if (!m_socat.waitForFinished(3000)) {
        m_socat.kill();
        m_socat.waitForFinished(3000);
    }
}

QString PtyPair::devicePath() const
{
    return m_dir.path() + QStringLiteral("/device");
}

QString PtyPair::peerPath() const
{
    return m_dir.path() + QStringLiteral("/peer");
}

} // namespace TestSupport

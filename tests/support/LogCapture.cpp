/*
 * Installs itself as the Qt message handler and stores the bare text of each message under a
 * mutex, since any thread may log.
 */
#include "LogCapture.h"

#include <QMutexLocker>

#include <atomic>

namespace TestSupport {

namespace {
std::atomic<LogCapture *> current{nullptr};
}

LogCapture::LogCapture()
{
    current = this;
    m_previous = qInstallMessageHandler(&LogCapture::handle);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(m_previous);
    current = nullptr;
}

void LogCapture::handle(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    LogCapture *capture = current;
    if (!capture)
        return;
    {
        QMutexLocker locker(&capture->m_mutex);
        // The lock ends with this block, so the previous handler runs without it and cannot hold
        // up readers.
        capture->m_lines.append(text);
    }
    if (type != QtDebugMsg && type != QtInfoMsg && capture->m_previous)
        capture->m_previous(type, context, text);
}

QStringList LogCapture::lines() const
{
    QMutexLocker locker(&m_mutex);
    return m_lines;
}

int LogCapture::count(const QString &text) const
{
    QMutexLocker locker(&m_mutex);
    int found = 0;
    for (const QString &line : m_lines) {
        // A line that contains the text twice still counts once.
        if (line.contains(text))
            ++found;
    }
    return found;
}

} // namespace TestSupport

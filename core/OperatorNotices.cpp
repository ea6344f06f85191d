#include "core/OperatorNotices.h"

#include <QDebug>
#include <QMutexLocker>

namespace {
// Without a receiver (tests, tools) only the first notices wait; the rest go to the log output.
constexpr qsizetype kMaxWaiting = 100;
}

OperatorNotices &OperatorNotices::instance()
{
    static OperatorNotices notices;
    return notices;
}

void OperatorNotices::warn(const QString &text)
{
    qWarning().noquote() << text;
    OperatorNotices &notices = instance();
    {
        QMutexLocker locker(&notices.m_mutex);
        if (!notices.m_attached) {
            if (notices.m_waiting.size() < kMaxWaiting)
                notices.m_waiting.append(text);
            return;
        }
    }
    emit notices.posted(text);
}

QStringList OperatorNotices::attach()
{
    QMutexLocker locker(&m_mutex);
    m_attached = true;
    return std::exchange(m_waiting, {});
}

void OperatorNotices::detach()
{
    QMutexLocker locker(&m_mutex);
    m_attached = false;
}

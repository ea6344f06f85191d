#pragma once

#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>

// Problems below the interface that the operator must hear of (a file that could not be
// written, a damaged file kept aside, a database refused). They are told here, and the
// program's log shows them; those told before the log exists (while starting) wait for it.
class OperatorNotices : public QObject
{
    Q_OBJECT
public:
    static OperatorNotices &instance();

    // Tells the problem (also as a warning of the log output). Any thread.
    static void warn(const QString &text);

    // Starts delivering: hands back what waited so far; later notices come as `posted`.
    QStringList attach();
    // Stops delivering (the receiver goes); notices wait again.
    void detach();

signals:
    void posted(const QString &text);

private:
    OperatorNotices() = default;

    QMutex m_mutex;
    QStringList m_waiting;
    bool m_attached = false;
};

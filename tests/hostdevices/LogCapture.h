/*
 * Installs a Qt message handler that stores each message with its type until the object is
 * destroyed. The handler is a plain function, so it finds the active capture through a static
 * pointer, which the constructor sets and the destructor clears.
 */
#pragma once

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

// Collects the log messages of every thread for its lifetime (one capture at a time),
// passing them on to the previous handler as well.
class LogCapture
{
public:
    LogCapture()
    {
        // Set before the handler is installed, so the first message already finds its capture.
        s_current = this;
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QStringList messages(QtMsgType type) const
    {
        QMutexLocker locker(&m_mutex);
        QStringList texts;
        for (const auto &[messageType, text] : m_messages) {
            if (messageType == type)
                texts.append(text);
        }
        return texts;
    }
    // Compares whole messages: a text that is only part of one does not match.
    bool contains(QtMsgType type, const QString &text) const { return messages(type).contains(text); }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        LogCapture *capture = s_current;
        if (!capture)
            return;
        {
            // The lock covers just the append; a slow previous handler does not hold up
            // messages().
            QMutexLocker locker(&capture->m_mutex);
            capture->m_messages.append({type, text});
        }
        if (capture->m_previous)
            capture->m_previous(type, context, text);
    }

    static inline LogCapture *s_current = nullptr;
    QtMessageHandler m_previous = nullptr;
    mutable QMutex m_mutex;
    QList<std::pair<QtMsgType, QString>> m_messages;
};

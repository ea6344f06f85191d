#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>

namespace TestSupport {

// Collects every log line of any thread for its lifetime (one at a time); warnings
// and worse still reach the previous handler, so a failing test shows them.
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QStringList lines() const;
    // Lines that contain `text`.
    int count(const QString &text) const;

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &text);

    mutable QMutex m_mutex;
    QStringList m_lines;
    QtMessageHandler m_previous = nullptr;
};

} // namespace TestSupport

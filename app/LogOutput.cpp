/*
 * Turns each Qt message into one text, writes it to standard output and, when a path is set,
 * appends it to a log file. The text is built before the lock is taken; both outputs are written
 * under it, and a fatal message then ends the process. The path is set without that lock, so it
 * must be in place before other threads log.
 */
#include "LogOutput.h"

#include "core/Clock.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QTextStream>

#include <cstdio>
#include <cstdlib>

namespace {

QString &logFile()
{
    // Built on first use, so a message logged during static initialisation finds it ready.
    static QString path;
    return path;
}

QMutex &writeMutex()
{
    static QMutex mutex;
    return mutex;
}

QString levelTag(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg: return QStringLiteral("[D]");
    case QtWarningMsg: return QStringLiteral("[W]");
    case QtCriticalMsg: return QStringLiteral("[C]");
    case QtFatalMsg: return QStringLiteral("[F]");
    case QtInfoMsg: return QStringLiteral("[I]");
    }
    // Reached only by a value outside the enum; without a default label the compiler can warn
    // about an unhandled type.
    return QStringLiteral("[N]");
}

} // namespace

namespace LogOutput {

void setLogFilePath(const QString &path)
{
    logFile() = path;
}

QString logFilePath()
{
    return logFile();
}

QString formatMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    QString position;
    // Qt leaves the file null in release builds unless QT_MESSAGELOGCONTEXT is defined; the text
    // then starts with the time.
    if (context.file) {
        const QString fileName = QFileInfo(QString::fromUtf8(context.file)).fileName();
        if (!fileName.isEmpty())
            position = fileName + QLatin1Char(':') + QString::number(context.line) + QStringLiteral(":\n");
    }

    QString tag = levelTag(type);
    const QString category = context.category ? QString::fromUtf8(context.category) : QString();
    // Plain qDebug() and its kin log under "default", which gets no tag; a warning in category
    // "net" gets "[W][net]".
    if (!category.isEmpty() && category != QLatin1String("default"))
        tag += QLatin1Char('[') + category + QLatin1Char(']');

    const QString stamp = QLatin1Char('[') + Clock::currentDateTimeUtc().toString(QStringLiteral("HH:mm:ss.zzz"))
                          + QLatin1Char(']');
    // One substitution for all three places, so "%1" inside the message stays as written.
    return position + QStringLiteral("%1%2 %3\n").arg(stamp, tag, message);
}

} // namespace LogOutput

void messageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const QString text = LogOutput::formatMessage(type, context, message);
    {
        // Workers log too: one lock keeps lines from different threads whole.
        QMutexLocker lock(&writeMutex());
        QTextStream out(stdout);
        out.setEncoding(QStringConverter::System);
        out << text;
        out.flush();

        const QString &path = logFile();
        if (!path.isEmpty()) {
            // Opened and closed for each message, so nothing stays buffered here when a fatal one
            // aborts below. If opening fails, only standard output has the text.
            QFile file(path);
            if (file.open(QIODevice::WriteOnly | QIODevice::Append))
                file.write(text.toUtf8());
        }
    }
    // abort() runs no destructors, so both outputs must be complete by now.
    if (type == QtFatalMsg)
        std::abort();
}

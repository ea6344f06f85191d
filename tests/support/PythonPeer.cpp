/*
 * Keeps a python3 script running beside the test and exchanges one-line JSON objects with it.
 * Commands are written out at once, while reports are gathered as output arrives and then looked
 * up by key. Destruction closes the script's input and kills the script if it does not end.
 */
#include "PythonPeer.h"

#include "TestSupport.h"

#include <QJsonDocument>

namespace TestSupport {

PythonPeer::PythonPeer(const QString &scriptPath, const QStringList &arguments, QObject *parent)
    : QObject(parent)
{
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(&m_process, &QProcess::readyReadStandardOutput, this, &PythonPeer::readReports);
    // -u keeps python from buffering its reports, and -B keeps it from writing bytecode files into
    // the source tree.
    m_process.start(QStringLiteral("/usr/bin/python3"),
                    QStringList{QStringLiteral("-u"), QStringLiteral("-B"), sourceDir() + QLatin1Char('/') + scriptPath} + arguments);
    m_process.waitForStarted(10000);
}

PythonPeer::~PythonPeer()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(3000)) {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
}

void PythonPeer::send(const QJsonObject &command)
{
    m_process.write(QJsonDocument(command).toJson(QJsonDocument::Compact) + '\n');
    // Delivered now: the test may block next without running its event loop.
    m_process.waitForBytesWritten(10000);
}

QList<QJsonObject> PythonPeer::reportsWith(const QString &key) const
{
    QList<QJsonObject> found;
    for (const QJsonObject &report : m_reports) {
        if (report.contains(key))
            found.append(report);
    }
    return found;
}

void PythonPeer::readReports()
{
    m_pending += m_process.readAllStandardOutput();
    qsizetype end;
    // Output comes in arbitrary pieces: after {"a":1}, a line end and {"b" there is one report,
    // and {"b" waits in m_pending for the rest.
    while ((end = m_pending.indexOf('\n')) >= 0) {
        const QByteArray line = m_pending.left(end).trimmed();
        m_pending.remove(0, end + 1);
        // A line that is not a JSON object is recorded as an empty object.
        if (!line.isEmpty())
            m_reports.append(QJsonDocument::fromJson(line).object());
    }
}

} // namespace TestSupport

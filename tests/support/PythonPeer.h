#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace TestSupport {

// A scripted python3 device on the far end of a link (Debian's python3, so the
// python3-* modules are there). The script takes commands as JSON objects, one a
// line, on stdin, and reports what it sees as JSON objects, one a line, on stdout;
// the reports are collected from the test thread's event loop (QTRY_* runs it).
class PythonPeer : public QObject
{
    Q_OBJECT
public:
    // scriptPath is relative to the source tree.
    PythonPeer(const QString &scriptPath, const QStringList &arguments, QObject *parent = nullptr);
    ~PythonPeer() override;

    bool isRunning() const { return m_process.state() == QProcess::Running; }
    void send(const QJsonObject &command);

    QList<QJsonObject> reports() const { return m_reports; }
    // The reports that hold `key`, in order.
    QList<QJsonObject> reportsWith(const QString &key) const;
    int count(const QString &key) const { return reportsWith(key).size(); }

private:
    void readReports();

    QProcess m_process;
    QByteArray m_pending;
    QList<QJsonObject> m_reports;
};

} // namespace TestSupport

#pragma once

#include "PythonCheck.h"
#include "TestSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

inline QString xlsxProbeScript()
{
    QFile script(TestSupport::sourceDir() + QStringLiteral("/tests/statistics/xlsx_probe.py"));
    return script.open(QIODevice::ReadOnly) ? QString::fromUtf8(script.readAll()) : QString();
}

// What xlsx_probe.py (openpyxl and zipfile) reads from a workbook; empty when it could not.
inline QJsonObject probeXlsx(const QString &path)
{
    const QString script = xlsxProbeScript();
    return script.isEmpty() ? QJsonObject() : TestSupport::runPythonCheck(script, path).toObject();
}

// The same probe in one python process for many workbooks: python and openpyxl start once.
class XlsxProbeServer
{
public:
    ~XlsxProbeServer()
    {
        m_python.closeWriteChannel();
        if (!m_python.waitForFinished(10000))
            m_python.kill();
        m_python.waitForFinished(10000);
    }

    QJsonObject probe(const QString &path)
    {
        if (m_python.state() == QProcess::NotRunning) {
            m_python.start(QStringLiteral("/usr/bin/python3"),
                           {QStringLiteral("-c"), xlsxProbeScript(), QStringLiteral("--serve")});
            if (!m_python.waitForStarted(10000))
                return {};
        }
        m_python.write(QJsonDocument(QJsonArray{path}).toJson(QJsonDocument::Compact).mid(1).chopped(1) + '\n');
        while (!m_python.canReadLine()) {
            if (!m_python.waitForReadyRead(30000)) {
                qWarning().noquote() << m_python.readAllStandardError();
                return {};
            }
        }
        return QJsonDocument::fromJson(m_python.readLine()).object();
    }
    QJsonArray rows(const QString &path) { return probe(path).value(QStringLiteral("rows")).toArray(); }

private:
    QProcess m_python;
};

// The rows of a probe as a JSON array, for comparing with an expected table.
inline QJsonArray probedRows(const QString &path)
{
    return probeXlsx(path).value(QStringLiteral("rows")).toArray();
}

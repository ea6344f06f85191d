#include "PythonCheck.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace TestSupport {

QJsonValue runPythonCheck(const QString &script, const QJsonValue &input)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script});
    if (!python.waitForStarted(10000))
        return QJsonValue(QJsonValue::Undefined);
    python.write(QJsonDocument(QJsonObject{{QStringLiteral("v"), input}}).toJson());
    python.closeWriteChannel();
    if (!python.waitForFinished(30000) || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0) {
        qWarning().noquote() << python.readAllStandardError();
        return QJsonValue(QJsonValue::Undefined);
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object().value(QStringLiteral("v"));
}

} // namespace TestSupport

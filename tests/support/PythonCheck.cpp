/*
 * Hands a JSON value to a python3 child process and reads one back, blocking until the child ends.
 * The CSV check is built on it: it passes the file's path in and gets the offending cells back as
 * an array.
 */
#include "PythonCheck.h"

#include <QDebug>
#include <QJsonArray>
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
    // A JSON document holds an object or array at the top, so the "v" wrapper lets plain strings
    // and numbers through.
    python.write(QJsonDocument(QJsonObject{{QStringLiteral("v"), input}}).toJson());
    // End of input lets a snippet's json.load return instead of waiting for more.
    python.closeWriteChannel();
    if (!python.waitForFinished(30000) || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0) {
        qWarning().noquote() << python.readAllStandardError();
        return QJsonValue(QJsonValue::Undefined);
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object().value(QStringLiteral("v"));
}

std::optional<QStringList> csvFormulaCells(const QString &path)
{
    // A signed number must match in full: "-5" and "+1.5e3" pass, while "-1+2" is reported.
    const QJsonValue cells = runPythonCheck(QStringLiteral(R"(
import csv, json, re, sys
path = json.load(sys.stdin)['v']
number = re.compile(r'[+-](\d+\.?\d*|\.\d+)([eE][+-]?\d+)?')
found = []
with open(path, encoding='utf-8', newline='') as f:
    for row in csv.reader(f, skipinitialspace=True):
        for cell in row:
            if cell[:1] in ('=', '@', '\t', '\r') or (cell[:1] in ('+', '-') and not number.fullmatch(cell)):
                found.append(cell)
print(json.dumps({'v': found}))
)"),
                                           path);
    // A failed run gives undefined, which is kept apart from an empty list of cells.
    if (!cells.isArray())
        return std::nullopt;
    QStringList found;
    for (const QJsonValue &cell : cells.toArray())
        found.append(cell.toString());
    return found;
}

} // namespace TestSupport

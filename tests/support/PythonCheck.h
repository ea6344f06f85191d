#pragma once

#include <QJsonValue>
#include <QString>

namespace TestSupport {

// Runs a snippet under Debian's python3 (which sees the python3-* packages, e.g. gammu)
// as an independent checker. The snippet reads {"v": input} as JSON on stdin and prints
// {"v": result}; the result is returned, undefined when python or the snippet failed.
QJsonValue runPythonCheck(const QString &script, const QJsonValue &input);

} // namespace TestSupport

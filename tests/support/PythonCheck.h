#pragma once

#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>

namespace TestSupport {

// Runs a snippet under Debian's python3 (which sees the python3-* packages, e.g. gammu)
// as an independent checker. The snippet reads {"v": input} as JSON on stdin and prints
// {"v": result}; the result is returned, undefined when python or the snippet failed.
QJsonValue runPythonCheck(const QString &script, const QJsonValue &input);

// The cells of a CSV file, as python's csv module reads it, that a spreadsheet would evaluate
// as a formula: those that begin with "=", "@", a tab or a carriage return, or with "+" or "-"
// followed by more than a number. Nothing when python failed.
std::optional<QStringList> csvFormulaCells(const QString &path);

} // namespace TestSupport

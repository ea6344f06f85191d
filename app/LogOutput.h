#pragma once

#include <QString>
#include <QtGlobal>

// The program's log-line format: every message becomes
//   [HH:mm:ss.zzz][L][category] message
// preceded by a "file:line:" line when the source position is known.
namespace LogOutput {

// Set once, before the handler is installed; empty means no log file.
void setLogFilePath(const QString &path);
QString logFilePath();

// Builds the text written for one message (without writing it).
QString formatMessage(QtMsgType type, const QMessageLogContext &context, const QString &message);

} // namespace LogOutput

void messageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message);

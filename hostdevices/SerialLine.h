#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class QSerialPort;
class QThread;

// Blocking serial-line steps shared by the radio host devices' worker threads.
// Every wait gives up early once the calling thread is asked to stop, so a
// stopping worker never sits out a long reply window.
namespace SerialLine {

// Writes the bytes and waits up to 1000 ms for them to leave. Empty bytes are not
// written and count as success. Warnings begin with `who` ("Serial port", ...).
bool write(QSerialPort &port, const QByteArray &bytes, const char *who);

// Polls in 10 ms slices until input is there (true), the time has passed, the port
// fails or `thread` (by default the calling one) is asked to stop (false).
bool waitForFirstBytes(QSerialPort &port, int timeoutMs, const QThread *thread = nullptr);

// What is readable now and whatever follows within silenceMs of the last byte, until
// the deadline (ms from now, negative for none) or a stop request.
QByteArray collectBurst(QSerialPort &port, int deadlineMs = -1, int silenceMs = 2);

// Listens up to timeoutMs for a burst ending in 2 ms of silence; nothing for a
// negative timeout or when nothing came.
std::optional<QByteArray> readAvailable(QSerialPort &port, int timeoutMs);

// Where a configured port is: with a serial number, the first listed port with
// that USB serial number; an absolute path as it stands, once it exists (the system's
// list leaves out ports such as pseudo-terminals); otherwise the listed port of that
// name. Empty when there is none.
QString locate(const QString &name, const QString &serialNumber);

// Open and not in a read or resource error, so an adapter pulled out is noticed.
bool isUsable(const QSerialPort &port);

// Whether the calling thread has been asked to stop.
bool stopRequested();

// Sleeps up to msecs, in slices, returning early when the thread is asked to stop.
void sleepInterruptibly(int msecs);

// Whole milliseconds not below `msecs`, clamped to what an int holds.
int wholeMs(double msecs);

// True when the environment variable holds a non-zero integer.
bool debugFlag(const char *variable);

} // namespace SerialLine

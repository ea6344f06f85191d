/*
 * Blocking helpers to write to, listen on, find and pace a serial port from a worker thread. A
 * listen has two steps: waitForFirstBytes polls until input shows up, then collectBurst gathers
 * bytes until the line falls silent; readAvailable joins the two. The polls and sleeps run in
 * slices of at most 10 ms with a look at the thread's interruption flag in between. No state is
 * kept here between calls.
 */
#include "SerialLine.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSerialPort>
#include <QSerialPortInfo>
#include <QThread>

#include <climits>
#include <cmath>

namespace SerialLine {

namespace {

constexpr int WriteTimeoutMs = 1000;
constexpr int SliceMs = 10;

} // namespace

bool stopRequested()
{
    return QThread::currentThread()->isInterruptionRequested();
}

bool write(QSerialPort &port, const QByteArray &bytes, const char *who)
{
    if (!port.isOpen()) {
        qWarning() << who << port.portName() << "is not open! Could not write.";
        return false;
    }
    if (bytes.isEmpty())
        return true;
    port.write(bytes);
    if (!port.waitForBytesWritten(WriteTimeoutMs)) {
        qWarning() << port.portName() << "Failed to write bytes to serial port" << port.errorString();
        return false;
    }
    return true;
}

bool waitForFirstBytes(QSerialPort &port, int timeoutMs, const QThread *thread)
{
    if (port.bytesAvailable() > 0)
        return true;
    if (!thread)
        thread = QThread::currentThread();
    const QDeadlineTimer deadline(qMax(timeoutMs, 0));
    bool ready = false;
    do {
        // With 25 ms left the slices are 10, 10 and 5 ms. The conditions are tested after the
        // poll, so a timeout of 0 still gets one poll of 1 ms.
        ready = port.waitForReadyRead(int(qMin<qint64>(SliceMs, qMax<qint64>(deadline.remainingTime(), 1))));
    } while (!ready && !deadline.hasExpired() && !thread->isInterruptionRequested() && isUsable(port));
    return ready;
}

QByteArray collectBurst(QSerialPort &port, int deadlineMs, int silenceMs)
{
    const QDeadlineTimer deadline = deadlineMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(deadlineMs);
    QByteArray collected = port.readAll();
    // A wait of silenceMs without input ends the burst. An expired deadline still returns what the
    // first readAll took.
    while (!deadline.hasExpired() && !stopRequested() && port.waitForReadyRead(silenceMs))
        collected += port.readAll();
    return collected;
}

std::optional<QByteArray> readAvailable(QSerialPort &port, int timeoutMs)
{
    if (timeoutMs < 0)
        return std::nullopt;
    waitForFirstBytes(port, timeoutMs);
    const QByteArray collected = collectBurst(port);
    if (collected.isEmpty())
        return std::nullopt;
    return collected;
}

QString locate(const QString &name, const QString &serialNumber)
{
    const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    if (!serialNumber.isEmpty()) {
        for (const QSerialPortInfo &info : ports) {
            if (info.serialNumber() == serialNumber)
                return info.systemLocation();
        }
        // A serial number that matches no listed port does not fall back to the name.
        return QString();
    }
    if (QDir::isAbsolutePath(name))
        return QFileInfo::exists(name) ? name : QString();
    for (const QSerialPortInfo &info : ports) {
        if (info.portName() == name)
            return info.systemLocation();
    }
    return QString();
}

bool isUsable(const QSerialPort &port)
{
    // A timed-out wait also sets error(), but that is normal while polling and must not count as a
    // lost port.
    return port.isOpen() && port.error() != QSerialPort::ReadError && port.error() != QSerialPort::ResourceError;
}

void sleepInterruptibly(int msecs)
{
    const QDeadlineTimer deadline(qMax(msecs, 0));
    while (!deadline.hasExpired() && !stopRequested())
        QThread::msleep(qMin<qint64>(SliceMs, qMax<qint64>(deadline.remainingTime(), 1)));
}

int wholeMs(double msecs)
{
    // Written as a negation so that NaN gives 0 as well.
    if (!(msecs > 0))
        return 0;
    const double whole = std::ceil(msecs);
    // Converting a double beyond the range of int is undefined, so the clamp comes first; 2.1
    // becomes 3.
    return whole >= double(INT_MAX) ? INT_MAX : int(whole);
}

bool debugFlag(const char *variable)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(variable, &ok);
    return ok && value != 0;
}

} // namespace SerialLine

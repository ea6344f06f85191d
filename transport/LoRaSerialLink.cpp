/*
 * Exchanges bytes with a modem on a serial port and collects whatever comes back until the line
 * falls quiet. Both readers write first, wait for the first input, then drain the port in rounds
 * until a pause outlasts their gap, and finishRead turns an empty result into nullopt. Which of
 * them read uses depends on m_idleGapReads, so the caller measures the modem's pace and sets that
 * flag before relying on read.
 */
#include "transport/LoRaSerialLink.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QElapsedTimer>
#include <QSerialPort>
#include <QThread>

#include <algorithm>

namespace {
constexpr int WriteTimeoutMs = 1000;
constexpr int IdleGapMs = 1000;
constexpr int BurstGapMs = 2;
constexpr int WaitSliceMs = 50;
constexpr int PaceFirstWaitMs = 1000;
constexpr int PaceStepMs = 2;
} // namespace

LoRaSerialLink::LoRaSerialLink(QSerialPort &port)
    : m_port(port)
{
}

bool LoRaSerialLink::tracing()
{
    // Looked up once per process; changing the variable later has no effect.
    static const bool enabled = qEnvironmentVariableIsSet("DRAVIN_LORA_DEBUG");
    return enabled;
}

bool LoRaSerialLink::interrupted()
{
    return QThread::currentThread()->isInterruptionRequested();
}

bool LoRaSerialLink::waitForInput(int ms)
{
    // A QDeadlineTimer of -1 never expires, so negative waits become 0, which is a single look at
    // the buffer.
    QDeadlineTimer deadline(std::max(ms, 0));
    while (true) {
        // Comes before the wait because waitForReadyRead waits for new data even when unread bytes
        // are already buffered.
        if (m_port.bytesAvailable() > 0)
            return true;
        if (interrupted() || deadline.hasExpired())
            return false;
        // Slices of 50 ms let a stop request be noticed soon, even inside a wait of many seconds.
        const int slice = int(std::min<qint64>(deadline.remainingTime(), WaitSliceMs));
        if (m_port.waitForReadyRead(std::max(slice, 1)))
            continue;
        // A lost device reports itself at once; do not spin on it.
        const auto error = m_port.error();
        if (error != QSerialPort::NoError && error != QSerialPort::TimeoutError)
            return false;
    }
}

bool LoRaSerialLink::writeLine(const QByteArray &bytes, const QByteArray &shownAs)
{
    if (!m_port.isOpen()) {
        qWarning() << "LoRa IO port is not open! Could not write.";
        return false;
    }
    if (bytes.isEmpty())
        return true;
    if (tracing())
        qDebug() << m_port.portName() << "<<" << (shownAs.isEmpty() ? bytes : shownAs);
    m_port.write(bytes);
    QDeadlineTimer deadline(WriteTimeoutMs);
    while (m_port.bytesToWrite() > 0) {
        if (deadline.hasExpired() || !m_port.waitForBytesWritten(int(std::max<qint64>(deadline.remainingTime(), 1)))) {
            // The wait can fail although the buffer has emptied meanwhile; that still counts as
            // written.
            if (m_port.bytesToWrite() == 0)
                break;
            qWarning() << m_port.portName() << "Failed to write bytes to serial port" << m_port.errorString();
            return false;
        }
    }
    return true;
}

std::optional<QByteArray> LoRaSerialLink::finishRead(const QByteArray &written, const QByteArray &collected)
{
    if (!collected.isEmpty()) {
        if (tracing())
            qDebug() << m_port.portName() << ">>" << collected;
        return collected;
    }
    if (!written.isEmpty() && tracing())
        qDebug().noquote() << "Failed to get reply to '" + QString::fromLatin1(written) + "', timeout!";
    return std::nullopt;
}

std::optional<QByteArray> LoRaSerialLink::readIdleGap(const QByteArray &bytes, int waitMs, const QByteArray &shownAs)
{
    if (!writeLine(bytes, shownAs) || waitMs <= 0)
        return std::nullopt;
    QByteArray collected;
    // The result is not needed, since the loop waits once more anyway: with waitMs 5000, a silent
    // modem costs about 6000 ms here and 1000 ms in the loop.
    waitForInput(waitMs + IdleGapMs);
    do {
        collected += m_port.readAll();
    } while (!interrupted() && waitForInput(IdleGapMs));
    return finishRead(shownAs.isEmpty() ? bytes : shownAs, collected);
}

std::optional<QByteArray> LoRaSerialLink::readBurst(const QByteArray &bytes, int waitMs, const QByteArray &shownAs)
{
    if (!writeLine(bytes, shownAs) || waitMs <= 0)
        return std::nullopt;
    // One deadline covers the first wait and the burst, so a steady stream is cut off after waitMs
    // and its rest stays for the next read.
    QDeadlineTimer deadline(waitMs);
    QByteArray collected;
    waitForInput(waitMs);
    do {
        collected += m_port.readAll();
    } while (!deadline.hasExpired() && waitForInput(BurstGapMs));
    return finishRead(shownAs.isEmpty() ? bytes : shownAs, collected);
}

std::optional<QByteArray> LoRaSerialLink::read(const QByteArray &bytes, int waitMs, const QByteArray &shownAs)
{
    return m_idleGapReads ? readIdleGap(bytes, waitMs, shownAs) : readBurst(bytes, waitMs, shownAs);
}

int LoRaSerialLink::measureBreakTime(int windowMs)
{
    // Leftover input would otherwise be timed as part of the answer.
    m_port.readAll();
    m_port.clear(QSerialPort::Input);
    if (!writeLine(QByteArrayLiteral("GETRF")))
        return BurstGapMs;
    waitForInput(PaceFirstWaitMs);

    int longestPause = BurstGapMs;
    QDeadlineTimer deadline(windowMs);
    while (!deadline.hasExpired() && !interrupted()) {
        const QByteArray piece = m_port.readAll();
        if (!piece.isEmpty() && tracing())
            qDebug() << m_port.portName() << ">>" << piece;
        QElapsedTimer pause;
        pause.start();
        bool more = false;
        while (!deadline.hasExpired() && !interrupted()) {
            if (m_port.bytesAvailable() > 0 || m_port.waitForReadyRead(PaceStepMs)) {
                more = true;
                break;
            }
        }
        // Only a pause that ended in more input counts, so the silence after the last piece is
        // left out. Gaps of 5, 40 and 12 ms give 40.
        if (more)
            longestPause = std::max(longestPause, int(pause.elapsed()));
    }
    return longestPause;
}

/*
 * Runs request-and-answer steps on a serial port the caller supplies: each sends through
 * writeToPort(), waits for the first bytes, then gathers what follows. probeModem() and
 * measureReplyGap() send the same request, one to check how the answer begins, the other to time
 * the pauses inside it.
 */
#include "LoRaModemLine.h"

#include "RS485PortManager.h"
#include "SerialLine.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QElapsedTimer>
#include <QSerialPort>

namespace LoRaModemLine {

namespace {

const QByteArray GetRf = QByteArrayLiteral("GETRF");
constexpr int FirstBytesMs = 1000;
constexpr int AnswerDeadlineMs = 1000;
constexpr int ProbeSilenceMs = 10;
constexpr int SilenceMs = 2;

} // namespace

bool writeToPort(QSerialPort &port, const QByteArray &bytes)
{
    if (!SerialLine::write(port, bytes, "Serial port"))
        return false;
    // Waits while the bytes go out on the wire, with one byte time to spare: 5 bytes are given the
    // time of 6.
    if (!bytes.isEmpty()) {
        const double perByte = RS485PortManager::byteTime(RS485PortManager::serialSettingsOf(port, 0));
        SerialLine::sleepInterruptibly(SerialLine::wholeMs((bytes.size() + 1) * perByte));
    }
    return true;
}

std::optional<QByteArray> exchange(QSerialPort &port, const QByteArray &request, int timeoutMs)
{
    if (!writeToPort(port, request) || timeoutMs <= 0)
        return std::nullopt;
    // Started after the write, so sending does not use up timeoutMs. Both waits share it: if the
    // first bytes take 200 of 500 ms, the burst gets at most 300.
    const QDeadlineTimer deadline(timeoutMs);
    QByteArray answer;
    if (SerialLine::waitForFirstBytes(port, timeoutMs))
        answer = SerialLine::collectBurst(port, int(deadline.remainingTime()));
    if (answer.isEmpty()) {
        // An empty request only listens, so silence is no failure worth a warning.
        if (!request.isEmpty())
            qWarning() << "Failed to get reply to" << request << "Waited " << timeoutMs << "ms";
        return std::nullopt;
    }
    return answer;
}

bool probeModem(QSerialPort &port)
{
    // Drops stale bytes, which would otherwise precede the answer and defeat the startsWith()
    // test.
    port.clear();
    if (!writeToPort(port, GetRf))
        return false;
    QByteArray answer;
    if (SerialLine::waitForFirstBytes(port, FirstBytesMs))
        answer = SerialLine::collectBurst(port, AnswerDeadlineMs, ProbeSilenceMs);
    port.clear();
    return answer.startsWith(GetRf);
}

int measureReplyGap(QSerialPort &port, int windowMs)
{
    port.readAll();
    port.clear(QSerialPort::Input);
    // The least value returned, also when no answer comes.
    int largestGap = SilenceMs;
    if (!writeToPort(port, GetRf) || !SerialLine::waitForFirstBytes(port, FirstBytesMs))
        return largestGap;
    const QDeadlineTimer window(windowMs);
    while (!window.hasExpired() && !SerialLine::stopRequested()) {
        const QByteArray chunk = port.readAll();
        if (!chunk.isEmpty())
            qDebug() << port.portName() << ">>" << chunk;
        QElapsedTimer sinceChunk;
        sinceChunk.start();
        bool more = false;
        // Keeps waiting in short slices, so a pause longer than one slice is still measured whole:
        // bytes arriving after 7 ms count as a gap of 7.
        while (!more && !window.hasExpired() && !SerialLine::stopRequested())
            more = port.waitForReadyRead(SilenceMs);
        // The window ended or a stop was requested, so this last silence is not counted as a gap.
        if (!more)
            break;
        largestGap = qMax(largestGap, int(sinceChunk.elapsed()));
    }
    return largestGap;
}

} // namespace LoRaModemLine

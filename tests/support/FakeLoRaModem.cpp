/*
 * Plays the modem on a serial port from its own thread, driven by a script that the test sets.
 * Arriving bytes gather in a buffer until the quiet-gap timer fires; the buffer then becomes one
 * command, which is recorded and answered. The script and the record are shared between the
 * threads under m_mutex, while the port, timer and buffer are touched only on the modem's thread
 * and need no lock. Frames after a transmission follow either on timers or as a read trace shows
 * that the reader has caught up.
 */
#include "FakeLoRaModem.h"

#include "LoRaReadTrace.h"

#include <QMutexLocker>
#include <QProcess>
#include <QSerialPort>
#include <QTimer>

namespace TestSupport {

namespace {
constexpr int QuietGapMs = 15;
constexpr int ReadyToFirstFrameMs = 100;
constexpr int ReadPollMs = 2;
} // namespace

// These values match the line from defaultGetRfAnswer(), so change the two together.
LoRaRadioConfig fastLoRaRadio()
{
    LoRaRadioConfig config;
    config.frequency = 868000000;
    config.power = 14;
    config.bandwidth = 9;
    config.spreadingFactor = 7;
    config.codingRate = 1;
    config.preambleLength = 8;
    return config;
}

QByteArray cabinetFrameContent(const QByteArray &password, quint8 low, quint8 high, const QByteArray &plain)
{
    // A password of 4 bytes is appended four times; a longer one may overshoot, and left(16) below
    // cuts the key to size. The password needs at least one byte for the loop to end.
    QByteArray key;
    while (key.size() < 16)
        key += password;
    QByteArray iv(16, '\0');
    iv[14] = char(low);
    iv[15] = char(high);
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  { QStringLiteral("enc"), QStringLiteral("-aes-128-ctr"), QStringLiteral("-nosalt"),
                    QStringLiteral("-K"), QString::fromLatin1(key.left(16).toHex()),
                    QStringLiteral("-iv"), QString::fromLatin1(iv.toHex()) });
    openssl.waitForStarted();
    openssl.write(plain);
    // End of input tells openssl that the plain text is complete; without it the tool would keep
    // waiting for more.
    openssl.closeWriteChannel();
    openssl.waitForFinished();
    return QByteArray(1, char(low)) + char(high) + openssl.readAllStandardOutput();
}

FakeLoRaModem::FakeLoRaModem(const QString &peerPath)
    : m_getRfAnswer(defaultGetRfAnswer())
{
    // run() blocks until the lambda has returned, so isOpen() is already settled when the
    // constructor ends. The port and timer are created here to belong to the modem's thread.
    m_thread.run([this, peerPath] {
        m_port = new QSerialPort(m_thread.context());
        m_quietGap = new QTimer(m_thread.context());
        m_quietGap->setSingleShot(true);
        m_quietGap->setInterval(QuietGapMs);
        QObject::connect(m_quietGap, &QTimer::timeout, m_thread.context(), [this] {
            // The buffer is emptied before the command is handled, so the next bytes start a new
            // command.
            const QByteArray command = m_buffer;
            m_buffer.clear();
            handleCommand(command);
        });
        QObject::connect(m_port, &QSerialPort::readyRead, m_thread.context(), [this] { onReadyRead(); });
        m_port->setPortName(peerPath);
        const bool open = m_port->open(QIODevice::ReadWrite);
        QMutexLocker locker(&m_mutex);
        m_open = open;
    });
}

FakeLoRaModem::~FakeLoRaModem()
{
    // Stopping first deletes the port, the timer and pending callbacks while the members they use
    // still exist.
    m_thread.stop();
}

QByteArray FakeLoRaModem::defaultGetRfAnswer()
{
    return QByteArrayLiteral("GETRF FREQ=868000000;PWR=14;BW=9;SF=7;CR=1;PRL=8;MODE=N;ADDR=EMPTY;\r\n");
}

bool FakeLoRaModem::isOpen() const
{
    QMutexLocker locker(&m_mutex);
    return m_open;
}

void FakeLoRaModem::setGetRfAnswer(const QByteArray &answer)
{
    QMutexLocker locker(&m_mutex);
    m_getRfAnswer = answer;
}

void FakeLoRaModem::setGetRfPauseMs(int pauseMs)
{
    QMutexLocker locker(&m_mutex);
    m_getRfPauseMs = pauseMs;
}

void FakeLoRaModem::setTxAnswer(const QByteArray &answer)
{
    QMutexLocker locker(&m_mutex);
    m_txAnswer = answer;
}

void FakeLoRaModem::answerNextTx(const QByteArray &answer)
{
    QMutexLocker locker(&m_mutex);
    m_nextTxAnswers.enqueue(answer);
}

void FakeLoRaModem::setSilent(bool silent)
{
    QMutexLocker locker(&m_mutex);
    m_silent = silent;
}

void FakeLoRaModem::queueFramesForNextTx(const QList<QByteArray> &frames)
{
    QMutexLocker locker(&m_mutex);
    m_txScripts.enqueue(frames);
}

void FakeLoRaModem::setFramePauseMs(int pauseMs)
{
    QMutexLocker locker(&m_mutex);
    m_framePauseMs = pauseMs;
}

void FakeLoRaModem::paceFramesBy(const LoRaReadTrace *trace)
{
    QMutexLocker locker(&m_mutex);
    m_readTrace = trace;
}

QList<QByteArray> FakeLoRaModem::commands() const
{
    QMutexLocker locker(&m_mutex);
    return m_commands;
}

bool FakeLoRaModem::hasRecordedAll()
{
    bool recorded = false;
    m_thread.run([this, &recorded] {
        // Bytes found here go through onReadyRead(), which starts the quiet gap, so the answer is
        // then false and the caller has to ask again later.
        m_port->waitForReadyRead(0); // takes in what the port holds
        recorded = m_buffer.isEmpty() && !m_quietGap->isActive();
    });
    return recorded;
}

QList<QByteArray> FakeLoRaModem::transmitted() const
{
    QList<QByteArray> result;
    for (const QByteArray &command : commands()) {
        // "TX[abc]" has 7 bytes, so 3 bytes from position 3 give "abc". A command without the
        // closing bracket is left out here, though it still gets an answer.
        if (command.startsWith("TX[") && command.endsWith(']'))
            result << command.mid(3, command.size() - 4);
    }
    return result;
}

void FakeLoRaModem::clearCommands()
{
    QMutexLocker locker(&m_mutex);
    m_commands.clear();
}

void FakeLoRaModem::write(const QByteArray &bytes)
{
    // Only for calls from outside the modem's thread: run() would wait for itself there, which is
    // why the handlers use writeNow().
    m_thread.run([this, bytes] { writeNow(bytes); });
}

void FakeLoRaModem::writeNow(const QByteArray &bytes)
{
    m_port->write(bytes);
    m_port->flush();
}

void FakeLoRaModem::onReadyRead()
{
    m_buffer += m_port->readAll();
    // Each arrival restarts the timer, so a command split into pieces less than 15 ms apart stays
    // whole.
    m_quietGap->start();
}

void FakeLoRaModem::handleCommand(const QByteArray &command)
{
    if (command.isEmpty())
        return;
    QMutexLocker locker(&m_mutex);
    m_commands << command;
    // A silent modem returns after recording but before the queues are touched, so scripted
    // answers and frames wait for the next transmission it does answer.
    if (m_silent)
        return;
    if (command == "GETRF") {
        const QByteArray answer = m_getRfAnswer;
        const int pauseMs = m_getRfPauseMs;
        // The answer was copied under the lock, which is released before the port is used, so the
        // test's thread is not held up by writing.
        locker.unlock();
        if (pauseMs <= 0) {
            writeNow(answer);
        } else {
            const qsizetype half = answer.size() / 2;
            writeNow(answer.left(half));
            QTimer::singleShot(pauseMs, m_thread.context(), [this, rest = answer.mid(half)] { writeNow(rest); });
        }
    } else if (command.startsWith("SETRF")) {
        locker.unlock();
        writeNow(command);
    } else if (command.startsWith("TX[")) {
        const QByteArray answer = m_nextTxAnswers.isEmpty() ? m_txAnswer : m_nextTxAnswers.dequeue();
        const QList<QByteArray> frames = m_txScripts.isEmpty() ? QList<QByteArray>() : m_txScripts.dequeue();
        const LoRaReadTrace *trace = m_readTrace;
        locker.unlock();
        // Counted before the answer goes out: the reader may finish reading it at once, and a
        // later count would include that read and leave the first frame waiting for another.
        const int readsBefore = trace ? trace->readsEnded() : 0;
        writeNow(answer);
        if (trace)
            writeFramesAsRead(frames, *trace, readsBefore);
        else if (!frames.isEmpty())
            QTimer::singleShot(ReadyToFirstFrameMs, m_thread.context(), [this, frames] { writeFrames(frames); });
    }
}

void FakeLoRaModem::writeFrames(QList<QByteArray> frames)
{
    if (frames.isEmpty())
        return;
    writeNow(frames.takeFirst());
    int pauseMs;
    {
        // The pause is looked up anew for each frame, so a change applies from the next gap on. At
        // 400 ms, three frames go out about 100, 500 and 900 ms after the answer.
        QMutexLocker locker(&m_mutex);
        pauseMs = m_framePauseMs;
    }
    if (!frames.isEmpty())
        QTimer::singleShot(pauseMs, m_thread.context(), [this, frames] { writeFrames(frames); });
}

void FakeLoRaModem::writeFramesAsRead(QList<QByteArray> frames, const LoRaReadTrace &trace, int readsBefore)
{
    if (frames.isEmpty())
        return;
    const int reads = trace.readsEnded();
    if (reads <= readsBefore) {
        // Polls by timer instead of waiting in place, so the modem's thread goes on handling
        // commands. The trace is held by reference and must outlive these polls.
        QTimer::singleShot(ReadPollMs, m_thread.context(), [this, frames, &trace, readsBefore] {
            writeFramesAsRead(frames, trace, readsBefore);
        });
        return;
    }
    writeNow(frames.takeFirst());
    // The count taken before this write becomes the new mark. With a mark of 4, the first frame
    // goes out at 5 and the second waits for 6.
    writeFramesAsRead(frames, trace, reads);
}

} // namespace TestSupport

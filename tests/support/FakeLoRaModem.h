#pragma once

#include "PeerThread.h"

#include "core/LoRaRadioConfig.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QQueue>
#include <QString>

class QSerialPort;
class QTimer;

namespace TestSupport {

class LoRaReadTrace;

// A fast radio (500 kHz, SF 7): a missing reply costs about two seconds.
LoRaRadioConfig fastLoRaRadio();

// The content of a frame as a cabinet sends it, encrypted by OpenSSL's command-line tool:
// the counter bytes (low first), then AES-128-CTR of `plain` under the password bytes
// repeated to 16, with fourteen zeros and the counter bytes as the initial block.
QByteArray cabinetFrameContent(const QByteArray &password, quint8 low, quint8 high, const QByteArray &plain);

// A scripted LoRa radio modem on the peer end of a pty pair. It speaks the modem's
// text protocol without line framing: whatever arrives before a short quiet gap is
// one command. "GETRF" is answered with the configuration line, "SETRF …" with an
// echo, "TX[…]" with "READY" followed by the frames queued for that transmission.
// It runs on a thread of its own, so it answers whatever the test's thread is doing;
// every method may be called from the test's thread.
class FakeLoRaModem
{
public:
    explicit FakeLoRaModem(const QString &peerPath);
    ~FakeLoRaModem();
    FakeLoRaModem(const FakeLoRaModem &) = delete;
    FakeLoRaModem &operator=(const FakeLoRaModem &) = delete;

    bool isOpen() const;

    void setGetRfAnswer(const QByteArray &answer);
    // Writes the "GETRF" answer in two pieces with this pause between them.
    void setGetRfPauseMs(int pauseMs);
    // The answer to every "TX[…]" (at first "READY").
    void setTxAnswer(const QByteArray &answer);
    // The answer to the next "TX[…]" alone; the ones after it get the standing answer.
    void answerNextTx(const QByteArray &answer);
    // A silent modem hears everything and answers nothing.
    void setSilent(bool silent);
    // Raw answers written, one after another, after the answer to the next "TX[…]".
    void queueFramesForNextTx(const QList<QByteArray> &frames);
    void setFramePauseMs(int pauseMs);
    // From now on the frames after a "TX[…]" do not follow at a pace: each is written once the
    // reader has taken what came before it (the answer, then each frame).
    void paceFramesBy(const LoRaReadTrace *trace);

    // Writes raw bytes now, as if a frame had come over the air.
    void write(const QByteArray &bytes);

    QList<QByteArray> commands() const;
    // True when every byte that reached the modem is in commands(): none waits in the port
    // or for the quiet gap that ends a command.
    bool hasRecordedAll();
    // Contents of the "TX[…]" commands, bytes as sent.
    QList<QByteArray> transmitted() const;
    void clearCommands();

    static QByteArray defaultGetRfAnswer();

private:
    // On the modem's thread.
    void onReadyRead();
    void handleCommand(const QByteArray &command);
    void writeNow(const QByteArray &bytes);
    void writeFrames(QList<QByteArray> frames);
    // Writes the frames one by one, each once the reader has ended a read since `readsBefore`
    // and since the frame before it.
    void writeFramesAsRead(QList<QByteArray> frames, const LoRaReadTrace &trace, int readsBefore);

    mutable QMutex m_mutex; // guards the script and the record below
    QByteArray m_getRfAnswer;
    QByteArray m_txAnswer = QByteArrayLiteral("READY");
    QQueue<QByteArray> m_nextTxAnswers;
    int m_getRfPauseMs = 0;
    // The reader takes whatever arrived before a quiet line as one frame: the frames are kept
    // far enough apart that a busy machine does not read two at once.
    int m_framePauseMs = 400;
    const LoRaReadTrace *m_readTrace = nullptr;
    bool m_silent = false;
    bool m_open = false;
    QQueue<QList<QByteArray>> m_txScripts;
    QList<QByteArray> m_commands;

    // Owned by the modem's thread.
    QSerialPort *m_port = nullptr;
    QTimer *m_quietGap = nullptr;
    QByteArray m_buffer;

    PeerThread m_thread; // last: it stops before anything above goes
};

} // namespace TestSupport

#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QQueue>
#include <QSerialPort>
#include <QTimer>

namespace TestSupport {

// A scripted LoRa radio modem on the peer end of a pty pair. It speaks the modem's
// text protocol without line framing: whatever arrives before a short quiet gap is
// one command. "GETRF" is answered with the configuration line, "SETRF …" with an
// echo, "TX[…]" with "READY" followed by the frames queued for that transmission.
// Lives on the test's thread; runs from its event loop.
class FakeLoRaModem : public QObject
{
    Q_OBJECT

public:
    explicit FakeLoRaModem(const QString &peerPath, QObject *parent = nullptr);

    bool isOpen() const { return m_port.isOpen(); }

    void setGetRfAnswer(const QByteArray &answer) { m_getRfAnswer = answer; }
    // Writes the "GETRF" answer in two pieces with this pause between them.
    void setGetRfPauseMs(int pauseMs) { m_getRfPauseMs = pauseMs; }
    void setTxAnswer(const QByteArray &answer) { m_txAnswer = answer; }
    // A silent modem hears everything and answers nothing.
    void setSilent(bool silent) { m_silent = silent; }
    // Raw answers written, one after another, after the "READY" of the next "TX[…]".
    void queueFramesForNextTx(const QList<QByteArray> &frames) { m_txScripts.enqueue(frames); }
    void setFramePauseMs(int pauseMs) { m_framePauseMs = pauseMs; }

    // Writes raw bytes now, as if a frame had come over the air.
    void write(const QByteArray &bytes);

    QList<QByteArray> commands() const { return m_commands; }
    // Contents of the "TX[…]" commands, bytes as sent.
    QList<QByteArray> transmitted() const;
    void clearCommands() { m_commands.clear(); }

    static QByteArray defaultGetRfAnswer();

signals:
    void commandReceived(const QByteArray &command);

private:
    void onReadyRead();
    void handleCommand(const QByteArray &command);
    void writeFrames(QList<QByteArray> frames);

    QSerialPort m_port;
    QTimer m_quietGap;
    QByteArray m_buffer;
    QByteArray m_getRfAnswer;
    QByteArray m_txAnswer = QByteArrayLiteral("READY");
    int m_getRfPauseMs = 0;
    int m_framePauseMs = 100;
    bool m_silent = false;
    QQueue<QList<QByteArray>> m_txScripts;
    QList<QByteArray> m_commands;
};

} // namespace TestSupport

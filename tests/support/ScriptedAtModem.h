#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSerialPort>

namespace TestSupport {

// A fake GSM modem on the peer end of a PtyPair. It records every byte it receives,
// cuts the input into commands (ended by CR) and message bodies (ended by Ctrl-Z)
// and answers each from a script. Without a scripted reply it behaves like a willing
// modem: "OK" to commands, the "> " prompt to AT+CMGS, "+CMGS: 1" and "OK" to a body.
// It lives on the thread that creates it and answers from that thread's event loop.
class ScriptedAtModem : public QObject
{
    Q_OBJECT
public:
    static constexpr char CtrlZ = '\x1a';
    static const QByteArray Ok;

    explicit ScriptedAtModem(const QString &peerPath, QObject *parent = nullptr);
    bool open();
    void close();

    // Answers commands that begin with prefix with reply; later scripts take precedence.
    // times < 0: for ever; an empty reply is silence.
    void respond(const QByteArray &prefix, const QByteArray &reply, int times = -1);
    // The same for message bodies (the text written after the prompt, up to Ctrl-Z).
    void respondToBody(const QByteArray &reply, int times = -1);
    // While silent the modem records what it gets and answers nothing.
    void setSilent(bool silent) { m_silent = silent; }
    void setEcho(bool echo) { m_echo = echo; }

    QByteArray received() const { return m_received; }
    QList<QByteArray> commands() const { return m_commands; } // with their CR or Ctrl-Z
    int countCommands(const QByteArray &prefix) const;
    void clearReceived();

signals:
    void commandReceived(const QByteArray &command);

private:
    struct Script
    {
        QByteArray prefix;
        bool body;
        QByteArray reply;
        int times;
    };

    void onReadyRead();
    void answer(const QByteArray &command);
    QByteArray defaultReply(const QByteArray &command) const;

    QSerialPort m_port;
    QByteArray m_received;
    QByteArray m_pending;
    QList<QByteArray> m_commands;
    QList<Script> m_scripts;
    bool m_silent = false;
    bool m_echo = false;
};

} // namespace TestSupport

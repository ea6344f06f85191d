#pragma once

#include "PeerThread.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>

class QSerialPort;

namespace TestSupport {

// A fake GSM modem on the peer end of a PtyPair. It records every byte it receives,
// cuts the input into commands (ended by CR) and message bodies (ended by Ctrl-Z)
// and answers each from a script. Without a scripted reply it behaves like a willing
// modem: "OK" to commands, the "> " prompt to AT+CMGS, "+CMGS: 1" and "OK" to a body.
// It runs on a thread of its own, so it answers whatever the test's thread is doing;
// every method may be called from the test's thread.
class ScriptedAtModem
{
public:
    static constexpr char CtrlZ = '\x1a';
    static const QByteArray Ok;

    explicit ScriptedAtModem(const QString &peerPath);
    ~ScriptedAtModem();
    ScriptedAtModem(const ScriptedAtModem &) = delete;
    ScriptedAtModem &operator=(const ScriptedAtModem &) = delete;

    bool open();
    void close();

    // Answers commands that begin with prefix with reply; later scripts take precedence.
    // times < 0: for ever; an empty reply is silence.
    void respond(const QByteArray &prefix, const QByteArray &reply, int times = -1);
    // The same for message bodies (the text written after the prompt, up to Ctrl-Z).
    void respondToBody(const QByteArray &reply, int times = -1);
    // While silent the modem records what it gets and answers nothing.
    void setSilent(bool silent);
    void setEcho(bool echo);

    QByteArray received() const;
    QList<QByteArray> commands() const; // with their CR or Ctrl-Z
    int countCommands(const QByteArray &prefix) const;
    void clearReceived();

private:
    struct Script
    {
        QByteArray prefix;
        bool body;
        QByteArray reply;
        int times;
    };

    // On the modem's thread.
    void onReadyRead();
    void answer(const QByteArray &command);
    static QByteArray defaultReply(const QByteArray &command);

    mutable QMutex m_mutex; // guards the script and the record below
    QByteArray m_received;
    QList<QByteArray> m_commands;
    QList<Script> m_scripts;
    bool m_silent = false;
    bool m_echo = false;

    // Owned by the modem's thread.
    QSerialPort *m_port = nullptr;
    QByteArray m_pending;

    PeerThread m_thread; // last: it stops before anything above goes
};

} // namespace TestSupport

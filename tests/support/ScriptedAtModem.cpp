/*
 * Plays the modem's side of an AT dialogue over a serial port that lives on its own thread.
 * Incoming bytes are recorded, gathered in m_pending, cut at a CR or Ctrl-Z, and passed on one
 * command at a time to be answered. The test's thread changes the scripts and reads the record
 * under m_mutex, while the port and m_pending are touched on the modem's thread alone and need no
 * lock.
 */
#include "ScriptedAtModem.h"

#include <QMutexLocker>
#include <QSerialPort>

#include <algorithm>

namespace TestSupport {

const QByteArray ScriptedAtModem::Ok = QByteArrayLiteral("\r\nOK\r\n");

ScriptedAtModem::ScriptedAtModem(const QString &peerPath)
{
    m_thread.run([this, peerPath] {
        // The port is created on the modem's thread because a QObject handles its events on the
        // thread it belongs to.
        m_port = new QSerialPort(m_thread.context());
        m_port->setPortName(peerPath);
        QObject::connect(m_port, &QSerialPort::readyRead, m_thread.context(), [this] { onReadyRead(); });
    });
}

ScriptedAtModem::~ScriptedAtModem()
{
    m_thread.stop();
}

bool ScriptedAtModem::open()
{
    bool opened = false;
    // The lambda writes to a local variable, so this relies on run() returning only after the
    // lambda has finished.
    m_thread.run([this, &opened] { opened = m_port->open(QIODevice::ReadWrite); });
    return opened;
}

void ScriptedAtModem::close()
{
    m_thread.run([this] { m_port->close(); });
}

void ScriptedAtModem::respond(const QByteArray &prefix, const QByteArray &reply, int times)
{
    QMutexLocker locker(&m_mutex);
    // The newest script goes first and the first match wins: after "AT" and then "AT+CMGS", a CMGS
    // command gets the second reply and other AT commands the first.
    m_scripts.prepend({prefix, false, reply, times});
}

void ScriptedAtModem::respondToBody(const QByteArray &reply, int times)
{
    QMutexLocker locker(&m_mutex);
    m_scripts.prepend({QByteArray(), true, reply, times});
}

void ScriptedAtModem::setSilent(bool silent)
{
    QMutexLocker locker(&m_mutex);
    m_silent = silent;
}

void ScriptedAtModem::setEcho(bool echo)
{
    QMutexLocker locker(&m_mutex);
    m_echo = echo;
}

QByteArray ScriptedAtModem::received() const
{
    QMutexLocker locker(&m_mutex);
    return m_received;
}

QList<QByteArray> ScriptedAtModem::commands() const
{
    QMutexLocker locker(&m_mutex);
    return m_commands;
}

int ScriptedAtModem::countCommands(const QByteArray &prefix) const
{
    QMutexLocker locker(&m_mutex);
    return int(std::count_if(m_commands.cbegin(), m_commands.cend(),
                             [&prefix](const QByteArray &c) { return c.startsWith(prefix); }));
}

void ScriptedAtModem::clearReceived()
{
    // Scripts and an unfinished command in m_pending are kept, so bytes still to come complete
    // that command.
    QMutexLocker locker(&m_mutex);
    m_received.clear();
    m_commands.clear();
}

void ScriptedAtModem::onReadyRead()
{
    const QByteArray bytes = m_port->readAll();
    {
        QMutexLocker locker(&m_mutex);
        m_received += bytes;
    }
    m_pending += bytes;
    for (;;) {
        // "AT\r\nAT+C" yields the command "AT\r"; the rest stays pending until its own terminator
        // arrives.
        const qsizetype cut = std::distance(
            m_pending.cbegin(),
            std::find_if(m_pending.cbegin(), m_pending.cend(), [](char c) { return c == '\r' || c == CtrlZ; }));
        if (cut >= m_pending.size())
            return;
        QByteArray command = m_pending.left(cut + 1);
        m_pending.remove(0, cut + 1);
        // A line feed after a command's CR belongs to no command.
        while (command.startsWith('\n'))
            command.remove(0, 1);
        {
            QMutexLocker locker(&m_mutex);
            m_commands.append(command);
        }
        answer(command);
    }
}

void ScriptedAtModem::answer(const QByteArray &command)
{
    QByteArray reply = defaultReply(command);
    bool echo;
    {
        QMutexLocker locker(&m_mutex);
        if (m_silent || !m_port->isOpen())
            return;
        const bool body = command.endsWith(CtrlZ);
        for (Script &script : m_scripts) {
            // A script used up (times 0) is passed over, so an older match or the default reply
            // applies again.
            if (script.times == 0 || script.body != body || !command.startsWith(script.prefix))
                continue;
            // Negative counts are never lowered, which makes them last for ever.
            if (script.times > 0)
                --script.times;
            reply = script.reply;
            break;
        }
        echo = m_echo;
    }
    if (echo)
        m_port->write(command);
    if (!reply.isEmpty())
        m_port->write(reply);
    m_port->flush();
}

QByteArray ScriptedAtModem::defaultReply(const QByteArray &command)
{
    // Bodies are tested first, since a message text may itself begin with "AT+CMGS=".
    if (command.endsWith(CtrlZ))
        return QByteArrayLiteral("\r\n+CMGS: 1\r\n") + Ok;
    if (command.startsWith("AT+CMGS="))
        return QByteArrayLiteral("\r\n> ");
    return Ok;
}

} // namespace TestSupport

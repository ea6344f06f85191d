#include "ScriptedAtModem.h"

#include <algorithm>

namespace TestSupport {

const QByteArray ScriptedAtModem::Ok = QByteArrayLiteral("\r\nOK\r\n");

ScriptedAtModem::ScriptedAtModem(const QString &peerPath, QObject *parent)
    : QObject(parent)
{
    m_port.setPortName(peerPath);
    connect(&m_port, &QSerialPort::readyRead, this, &ScriptedAtModem::onReadyRead);
}

bool ScriptedAtModem::open()
{
    return m_port.open(QIODevice::ReadWrite);
}

void ScriptedAtModem::close()
{
    m_port.close();
}

void ScriptedAtModem::respond(const QByteArray &prefix, const QByteArray &reply, int times)
{
    m_scripts.prepend({prefix, false, reply, times});
}

void ScriptedAtModem::respondToBody(const QByteArray &reply, int times)
{
    m_scripts.prepend({QByteArray(), true, reply, times});
}

int ScriptedAtModem::countCommands(const QByteArray &prefix) const
{
    return int(std::count_if(m_commands.cbegin(), m_commands.cend(),
                             [&prefix](const QByteArray &c) { return c.startsWith(prefix); }));
}

void ScriptedAtModem::clearReceived()
{
    m_received.clear();
    m_commands.clear();
}

void ScriptedAtModem::onReadyRead()
{
    const QByteArray bytes = m_port.readAll();
    m_received += bytes;
    m_pending += bytes;
    for (;;) {
        qsizetype cut = -1;
        for (qsizetype i = 0; i < m_pending.size(); ++i) {
            if (m_pending.at(i) == '\r' || m_pending.at(i) == CtrlZ) {
                cut = i;
                break;
            }
        }
        if (cut < 0)
            return;
        QByteArray command = m_pending.left(cut + 1);
        m_pending.remove(0, cut + 1);
        // A line feed after a command's CR belongs to no command.
        while (command.startsWith('\n'))
            command.remove(0, 1);
        m_commands.append(command);
        emit commandReceived(command);
        answer(command);
    }
}

void ScriptedAtModem::answer(const QByteArray &command)
{
    if (m_silent || !m_port.isOpen())
        return;
    const bool body = command.endsWith(CtrlZ);
    QByteArray reply = defaultReply(command);
    for (Script &script : m_scripts) {
        if (script.times == 0 || script.body != body || !command.startsWith(script.prefix))
            continue;
        if (script.times > 0)
            --script.times;
        reply = script.reply;
        break;
    }
    if (m_echo)
        m_port.write(command);
    if (!reply.isEmpty())
        m_port.write(reply);
    m_port.flush();
}

QByteArray ScriptedAtModem::defaultReply(const QByteArray &command) const
{
    if (command.endsWith(CtrlZ))
        return QByteArrayLiteral("\r\n+CMGS: 1\r\n") + Ok;
    if (command.startsWith("AT+CMGS="))
        return QByteArrayLiteral("\r\n> ");
    return Ok;
}

} // namespace TestSupport

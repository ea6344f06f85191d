#include "FakeLoRaModem.h"

namespace TestSupport {

namespace {
constexpr int QuietGapMs = 15;
constexpr int ReadyToFirstFrameMs = 100;
} // namespace

FakeLoRaModem::FakeLoRaModem(const QString &peerPath, QObject *parent)
    : QObject(parent)
    , m_getRfAnswer(defaultGetRfAnswer())
{
    m_quietGap.setSingleShot(true);
    m_quietGap.setInterval(QuietGapMs);
    connect(&m_quietGap, &QTimer::timeout, this, [this] {
        const QByteArray command = m_buffer;
        m_buffer.clear();
        handleCommand(command);
    });
    connect(&m_port, &QSerialPort::readyRead, this, &FakeLoRaModem::onReadyRead);
    m_port.setPortName(peerPath);
    m_port.open(QIODevice::ReadWrite);
}

QByteArray FakeLoRaModem::defaultGetRfAnswer()
{
    return QByteArrayLiteral("GETRF FREQ=868000000;PWR=14;BW=9;SF=7;CR=1;PRL=8;MODE=N;ADDR=EMPTY;\r\n");
}

QList<QByteArray> FakeLoRaModem::transmitted() const
{
    QList<QByteArray> result;
    for (const QByteArray &command : m_commands) {
        if (command.startsWith("TX[") && command.endsWith(']'))
            result << command.mid(3, command.size() - 4);
    }
    return result;
}

void FakeLoRaModem::write(const QByteArray &bytes)
{
    m_port.write(bytes);
    m_port.flush();
}

void FakeLoRaModem::onReadyRead()
{
    m_buffer += m_port.readAll();
    m_quietGap.start();
}

void FakeLoRaModem::handleCommand(const QByteArray &command)
{
    if (command.isEmpty())
        return;
    m_commands << command;
    emit commandReceived(command);
    if (m_silent)
        return;
    if (command == "GETRF") {
        if (m_getRfPauseMs <= 0) {
            write(m_getRfAnswer);
        } else {
            const qsizetype half = m_getRfAnswer.size() / 2;
            write(m_getRfAnswer.left(half));
            const QByteArray rest = m_getRfAnswer.mid(half);
            QTimer::singleShot(m_getRfPauseMs, this, [this, rest] { write(rest); });
        }
    } else if (command.startsWith("SETRF")) {
        write(command);
    } else if (command.startsWith("TX[")) {
        write(m_txAnswer);
        if (!m_txScripts.isEmpty())
            QTimer::singleShot(ReadyToFirstFrameMs, this, [this, frames = m_txScripts.dequeue()] { writeFrames(frames); });
    }
}

void FakeLoRaModem::writeFrames(QList<QByteArray> frames)
{
    if (frames.isEmpty())
        return;
    write(frames.takeFirst());
    if (!frames.isEmpty())
        QTimer::singleShot(m_framePauseMs, this, [this, frames] { writeFrames(frames); });
}

} // namespace TestSupport

/*
 * Drives the USB radio dongle through hidapi, with each request written as one output report of a
 * command byte and its arguments. Version and mode requests then read one full input report as the
 * answer. An outgoing frame is cut into chunks that a final commit completes, and an incoming
 * packet is put together from input reports. The other requests hand m_handle straight to hidapi,
 * so open must have succeeded first.
 */
#include "MRFDongle.h"

#include <QDebug>
#include <QRegularExpression>
#include <QThread>

#include <hidapi/hidapi.h>

namespace {

enum Command : quint8 {
    WriteHostConfigCommand = 0x02,
    ChunkCommand = 0x05,
    CommitCommand = 0x06,
    WriteShortCommand = 0x07,
    ReadVersionCommand = 0x0B,
    SetModeCommand = 0x0C,
};

// A 64-byte report less four bytes: report number, command, offset and chunk size.
constexpr int kChunkSize = 60;
constexpr int kAnswerTimeoutMs = 100;
constexpr quint8 kReceiveMacControl = 0x00;
constexpr quint8 kPromiscuousReception = 0x01;

const QRegularExpression &versionExpression()
{
    static const QRegularExpression expression(QStringLiteral("ver (\\d+)"),
                                               QRegularExpression::CaseInsensitiveOption);
    return expression;
}

QByteArray command(quint8 code)
{
    return QByteArray(1, char(code));
}

} // namespace

bool MRFDongle::open()
{
    // An earlier handle is released first, so reopening does not leak it.
    close();
    hid_init();
    m_handle = hid_open(kVendorId, kProductId, nullptr);
    return m_handle != nullptr;
}

void MRFDongle::close()
{
    if (!m_handle)
        return;
    hid_close(m_handle);
    // Cleared so that isOpen turns false and a second close, such as the destructor's, does
    // nothing.
    m_handle = nullptr;
}

int MRFDongle::writeReport(const QByteArray &bytes, int length)
{
    // hidapi takes the first byte as the report number, so the command byte stands at index 1 and
    // every length passed in counts this zero too.
    QByteArray buffer(1, '\0');
    buffer += bytes;
    if (buffer.size() < length)
        buffer.append(length - buffer.size(), '\0');
    return hid_write(m_handle, reinterpret_cast<const unsigned char *>(buffer.constData()), size_t(length));
}

MRFDongle::ReadStatus MRFDongle::readReport(int timeoutMs, QByteArray *report)
{
    report->resize(kReportSize);
    const int read =
        hid_read_timeout(m_handle, reinterpret_cast<unsigned char *>(report->data()), kReportSize, timeoutMs);
    if (read < 0)
        return ReadStatus::Failed;
    // A time-out reads 0 bytes; a short report is treated the same way.
    return read < kReportSize ? ReadStatus::Nothing : ReadStatus::Packet;
}

int MRFDongle::ReadVersion()
{
    const int written = writeReport(command(ReadVersionCommand), 2);
    if (written < 2) {
        qWarning() << "ReadVersion: Hid write failed!" << written << "bytes written instead of 2";
        return -1;
    }
    QByteArray answer;
    if (readReport(kAnswerTimeoutMs, &answer) != ReadStatus::Packet)
        return 0;
    const QRegularExpressionMatch match = versionExpression().match(QString::fromLatin1(answer));
    if (!match.hasMatch())
        return 0;
    // A number too large for int, such as "ver 99999999999", counts as no version.
    bool fits = false;
    const int version = match.captured(1).toInt(&fits);
    return fits ? version : 0;
}

bool MRFDongle::SetMode(quint8 mode)
{
    const int written = writeReport(command(SetModeCommand) + char(mode), 3);
    if (written < 3) {
        qWarning() << "SetMode: Hid write failed!" << written << "bytes written instead of 3";
        return false;
    }
    QByteArray answer;
    if (readReport(kAnswerTimeoutMs, &answer) != ReadStatus::Packet)
        return false;
    // The dongle's echo of the mode is looked for right behind the first zero byte. A first zero
    // at index 63 leaves no room for it and counts as failure.
    const int zero = answer.indexOf('\0');
    return zero >= 0 && zero + 1 < answer.size() && quint8(answer.at(zero + 1)) == mode;
}

bool MRFDongle::WriteHostConfig(const MRFRadioConfig &config, bool hostFiltering, int settleMs)
{
    qDebug() << "Writing USB-host config" << config.toJson();
    MRFRadioConfig record = config;
    // Padded or cut to 8 bytes, so that the address, PAN and channel keep their offsets 8, 10 and
    // 12 in the record.
    record.mac = config.mac.leftJustified(8, '\0', true);
    const int written = writeReport(command(WriteHostConfigCommand) + record.toBytes(), kReportSize);
    if (written < kReportSize) {
        qWarning() << "WriteHostConfig: Hid write failed!" << written << "bytes written instead of 64";
        return false;
    }
    // The dongle needs a moment to take the record before its registers are written.
    QThread::msleep(settleMs);
    const bool promiscuous = config.promiscuous || hostFiltering;
    return WriteShort(kReceiveMacControl, promiscuous ? kPromiscuousReception : 0x00);
}

bool MRFDongle::WriteShort(quint8 address, quint8 value)
{
    const int written = writeReport(command(WriteShortCommand) + char(address) + char(value), 4);
    if (written < 4) {
        qWarning() << "WriteShort: Hid write failed," << written << "bytes written instead of" << 4;
        return false;
    }
    return true;
}

bool MRFDongle::SendRawCommand(const QByteArray &data)
{
    // For 128 bytes the chunks start at 0, 60 and 120 and hold 60, 60 and 8 bytes. A failed write
    // returns before the commit. Empty data sends the commit alone.
    for (int offset = 0; offset < data.size(); offset += kChunkSize) {
        const QByteArray chunk = data.mid(offset, kChunkSize);
        const int written =
            writeReport(command(ChunkCommand) + char(offset) + char(chunk.size()) + chunk, kReportSize);
        if (written < kReportSize) {
            qWarning() << "SendRawCommand: Hid write failed!" << written << "bytes written instead of 64";
            return false;
        }
    }
    const int written = writeReport(command(CommitCommand), 2);
    if (written < 2) {
        qWarning() << "SendRawCommand: Hid write failed!" << written << "bytes written instead of 2";
        return false;
    }
    return true;
}

MRFDongle::ReadStatus MRFDongle::readPacket(int timeoutMs, QByteArray *packet)
{
    packet->clear();
    int remaining = 0;
    bool inProgress = false;
    QByteArray report;
    for (;;) {
        const ReadStatus status = readReport(timeoutMs, &report);
        if (status != ReadStatus::Packet)
            return status;
        const int length = quint8(report.at(0));
        // A non-zero first byte is the length of a new packet and discards one still unfinished; a
        // zero marks a continuation.
        if (length != 0) {
            packet->clear();
            remaining = length;
            inProgress = true;
        } else if (!inProgress) {
            return ReadStatus::Packet;
        }
        // Each report carries at most 63 packet bytes: a packet of 100 takes 63 from the first
        // report and 37 from the second, and the filler behind them is ignored.
        const int take = qMin(remaining, kReportSize - 1);
        packet->append(report.mid(1, take));
        remaining -= take;
        if (remaining == 0)
            return ReadStatus::Packet;
    }
}

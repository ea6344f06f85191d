#pragma once

#include "MRFRadioConfig.h"

#include <QByteArray>

struct hid_device_;

// The USB radio dongle's report protocol over hidapi: every output report carries
// one command byte behind report number 0; received packets arrive split over
// 64-byte input reports. Used by one thread at a time (the dongle's worker).
class MRFDongle
{
public:
    static constexpr unsigned short kVendorId = 0x1234;
    static constexpr unsigned short kProductId = 0x0001;
    static constexpr int kReportSize = 64;
    // The transceiver's transmit buffer.
    static constexpr int kMaxCommandLength = 128;

    enum class ReadStatus {
        Nothing, // no full report within the time-out
        Packet,  // a packet, possibly empty (a stray continuation report)
        Failed,  // the dongle reported an error: it is gone or broken
    };

    MRFDongle() = default;
    ~MRFDongle() { close(); }
    MRFDongle(const MRFDongle &) = delete;
    MRFDongle &operator=(const MRFDongle &) = delete;

    bool open();
    void close();
    bool isOpen() const { return m_handle != nullptr; }

    // The firmware version; -1 when the request could not be written, 0 when the
    // answer is missing or carries no version.
    int ReadVersion();
    bool SetMode(quint8 mode);
    // The host configuration record, then, settleMs later, the receive control register:
    // promiscuous reception when the configuration asks for it or the host filters addresses itself.
    bool WriteHostConfig(const MRFRadioConfig &config, bool hostFiltering, int settleMs);
    bool WriteShort(quint8 address, quint8 value);
    // The data in chunks of 60 bytes, then the commit. Callers keep data within kMaxCommandLength.
    bool SendRawCommand(const QByteArray &data);
    // One packet, waiting up to timeoutMs for each of its reports.
    ReadStatus readPacket(int timeoutMs, QByteArray *packet);

private:
    // Writes report number 0, the bytes and zero filler up to length; the count hid_write returned.
    int writeReport(const QByteArray &bytes, int length);
    ReadStatus readReport(int timeoutMs, QByteArray *report);

    hid_device_ *m_handle = nullptr;
};

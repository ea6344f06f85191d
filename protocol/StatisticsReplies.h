#pragma once

#include "core/Station.h"

#include <QByteArray>

#include <optional>
#include <vector>

// Reads unsigned 32-bit fields one after another out of a byte buffer.
class ByteConsumer
{
public:
    explicit ByteConsumer(const QByteArray &bytes);
    // The next four bytes; 0 (and a warning, and failed()) when fewer are left.
    quint32 consumeUInt32(bool bigEndian);
    bool failed() const { return m_failed; }

private:
    QByteArray m_bytes;
    qsizetype m_position = 0;
    bool m_failed = false;
};

// Decoders of the Base64 bodies of a cabinet's statistics replies, big-endian records:
// meter records of 8 bytes (time, value; the point's p1 is value × 10) and phase records of
// 16 bytes (time, p1, p2, p3). Bytes after the last whole record are ignored. A body that is not
// Base64 or holds no whole record is unreadable (nothing): it must not pass for "no readings".
std::optional<std::vector<StatisticsPoint>> decodeMeterStatistics(const QByteArray &base64);
std::optional<std::vector<StatisticsPoint>> decodePhaseStatistics(const QByteArray &base64);

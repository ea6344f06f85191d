#pragma once

#include "core/ByteConsumer.h"
#include "core/Station.h"

#include <QByteArray>

#include <optional>
#include <vector>

// Decoders of the Base64 bodies of a cabinet's statistics replies, big-endian records:
// meter records of 8 bytes (time, value; the point's p1 is value × 10) and phase records of
// 16 bytes (time, p1, p2, p3). Bytes after the last whole record are ignored. A body that is not
// Base64 or holds no whole record is unreadable (nothing): it must not pass for "no readings".
std::optional<std::vector<StatisticsPoint>> decodeMeterStatistics(const QByteArray &base64);
std::optional<std::vector<StatisticsPoint>> decodePhaseStatistics(const QByteArray &base64);

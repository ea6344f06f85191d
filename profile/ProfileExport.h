#pragma once

#include <QByteArray>

// The profile export file: this signature, then one entry per file of the profile:
// name length (signed 64-bit, little-endian), UTF-8 name, data length (same form),
// data compressed as Qt's compressed byte array at level 9 (4-byte big-endian size,
// then a zlib stream).
namespace ProfileExport {

inline const QByteArray kSignature = QByteArrayLiteral("DRAVIN_PIRUN_PROFILE#");
// An imported file may not announce more than this uncompressed, per entry and in all.
constexpr qint64 kMaxUncompressedSize = qint64(1) << 30;
constexpr qint64 kMaxTotalUncompressedSize = qint64(2) << 30;
constexpr qint64 kMaxNameLength = 1024;

} // namespace ProfileExport

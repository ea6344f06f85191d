#pragma once

#include "core/StationEnums.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The station import file: one station a line, "<type>;<phone>;<password>;<name>" (further
// fields ignored). A type starting with "l" (any case) is LoRa, anything else GSM; blanks
// around the fields are dropped; lines with fewer fields or no phone are skipped.
namespace StationImport {

struct Entry
{
    StationEnums::Type modemType = StationEnums::Type::GSM;
    QString phone;
    QString password;
    QString name;
};

// A station list has a few hundred kilobytes at most; a larger file is no import file.
constexpr qint64 kMaxFileSize = qint64(16) << 20;

QList<Entry> parse(const QByteArray &content);

} // namespace StationImport

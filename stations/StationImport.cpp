/*
 * Reads station entries from semicolon-separated text in one pass, leaving out unusable lines
 * without reporting them.
 */
#include "stations/StationImport.h"

namespace StationImport {

QList<Entry> parse(const QByteArray &content)
{
    QList<Entry> entries;
    const QString text = QString::fromUtf8(content);
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const QStringList fields = line.split(QLatin1Char(';'));
        // Also skips the empty piece after a final line break.
        if (fields.size() < 4)
            continue;
        Entry entry;
        const QString type = fields.at(0).trimmed().toLower();
        entry.modemType = type.startsWith(QLatin1Char('l')) ? StationEnums::Type::LoRa : StationEnums::Type::GSM;
        entry.phone = fields.at(1).trimmed();
        entry.password = fields.at(2).trimmed();
        // Trimming also removes the carriage return of a Windows line ending.
        entry.name = fields.at(3).trimmed();
        if (!entry.phone.isEmpty())
            entries.append(entry);
    }
    return entries;
}

} // namespace StationImport

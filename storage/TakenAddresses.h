#pragma once

#include <QHash>
#include <QString>

// The addresses of stored stations, to refuse another that names one of their cabinets: an
// address is taken when it is one of them exactly, or equal to one under that station's modem
// type (a reply to it would be matched to that station).
class TakenAddresses
{
public:
    void add(const QString &phone, int modemType);
    // Gives up one station's address, added before with the same type; the others that share
    // its forms keep them taken.
    void remove(const QString &phone, int modemType);
    bool contains(const QString &phone) const;

private:
    static constexpr int kTypes = 3;  // StationEnums::Type: GSM, LoRa, None
    using Counts = QHash<QString, int>;  // form -> stations that have it
    static void release(Counts &counts, const QString &form);

    Counts m_exact;
    Counts m_normal[kTypes];
};

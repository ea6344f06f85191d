#pragma once

#include <QHash>
#include <QString>

// The addresses of stored stations, to refuse another that names one of their cabinets: an
// address is taken when it is one of them exactly, or equal to one under that station's modem
// type (a reply to it would be matched to that station).
class TakenAddresses
{
public:
    // A station's address; nothing when that exact address is in already.
    void add(const QString &phone, int modemType);
    // Gives up a station's address: its forms stay taken while another station has them.
    void remove(const QString &phone);
    // The station of address `from` now has `to`, under the same modem type.
    void rename(const QString &from, const QString &to);
    bool contains(const QString &phone) const;

private:
    static constexpr int kTypes = 3;  // StationEnums::Type: GSM, LoRa, None
    QHash<QString, int> m_types;  // each station's exact address -> its modem type
    QHash<QString, int> m_normal[kTypes];  // normal form -> how many stations have it
};

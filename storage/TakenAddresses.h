#pragma once

#include <QSet>
#include <QString>

// The addresses of stored stations, to refuse another that names one of their cabinets: an
// address is taken when it is one of them exactly, or equal to one under that station's modem
// type (a reply to it would be matched to that station).
class TakenAddresses
{
public:
    void add(const QString &phone, int modemType);
    bool contains(const QString &phone) const;

private:
    static constexpr int kTypes = 3;  // StationEnums::Type: GSM, LoRa, None
    QSet<QString> m_exact;
    QSet<QString> m_normal[kTypes];
};

#include "storage/TakenAddresses.h"

#include "core/Station.h"

void TakenAddresses::add(const QString &phone, int modemType)
{
    m_exact.insert(phone);
    if (modemType < 0 || modemType >= kTypes)
        return;
    const QString normal = normalizePhone(phone, modemType);
    // An empty form matches nothing.
    if (!normal.isEmpty())
        m_normal[modemType].insert(normal);
}

bool TakenAddresses::contains(const QString &phone) const
{
    if (m_exact.contains(phone))
        return true;
    for (int type = 0; type < kTypes; ++type) {
        if (!m_normal[type].isEmpty() && m_normal[type].contains(normalizePhone(phone, type)))
            return true;
    }
    return false;
}

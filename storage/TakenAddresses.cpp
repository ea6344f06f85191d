#include "storage/TakenAddresses.h"

#include "core/Station.h"

void TakenAddresses::add(const QString &phone, int modemType)
{
    ++m_exact[phone];
    if (modemType < 0 || modemType >= kTypes)
        return;
    const QString normal = normalizePhone(phone, modemType);
    // An empty form matches nothing.
    if (!normal.isEmpty())
        ++m_normal[modemType][normal];
}

void TakenAddresses::remove(const QString &phone, int modemType)
{
    release(m_exact, phone);
    if (modemType < 0 || modemType >= kTypes)
        return;
    const QString normal = normalizePhone(phone, modemType);
    if (!normal.isEmpty())
        release(m_normal[modemType], normal);
}

void TakenAddresses::release(Counts &counts, const QString &form)
{
    const auto found = counts.find(form);
    if (found != counts.end() && --*found <= 0)
        counts.erase(found);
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

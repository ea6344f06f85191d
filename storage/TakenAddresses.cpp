/*
 * Keeps each exact address with its modem type and, per type, a count of addresses sharing a
 * normal form, so lookups match either way.
 */
#include "storage/TakenAddresses.h"

#include "core/Station.h"

void TakenAddresses::add(const QString &phone, int modemType)
{
    if (m_types.contains(phone))
        return;
    m_types.insert(phone, modemType);
    // A type outside the range is still matched, but by exact address alone.
    if (modemType < 0 || modemType >= kTypes)
        return;
    const QString normal = normalizePhone(phone, modemType);
    // An empty form matches nothing.
    if (!normal.isEmpty())
        ++m_normal[modemType][normal];
}

void TakenAddresses::remove(const QString &phone)
{
    const auto type = m_types.constFind(phone);
    if (type == m_types.constEnd())
        return;
    // Copied first, since the erase invalidates the iterator.
    const int modemType = *type;
    m_types.erase(type);
    if (modemType < 0 || modemType >= kTypes)
        return;
    QHash<QString, int> &counts = m_normal[modemType];
    const auto count = counts.find(normalizePhone(phone, modemType));
    // An empty form was never counted, hence the end check. With two holders the count goes 2, 1,
    // then 0, which frees the form.
    if (count != counts.end() && --*count <= 0)
        counts.erase(count);
}

void TakenAddresses::rename(const QString &from, const QString &to)
{
    const auto type = m_types.constFind(from);
    if (type == m_types.constEnd())
        return;
    // Read before remove() forgets it.
    const int modemType = *type;
    remove(from);
    add(to, modemType);
}

bool TakenAddresses::contains(const QString &phone) const
{
    if (m_types.contains(phone))
        return true;
    for (int type = 0; type < kTypes; ++type) {
        if (!m_normal[type].isEmpty() && m_normal[type].contains(normalizePhone(phone, type)))
            return true;
    }
    return false;
}

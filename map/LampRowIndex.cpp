/*
 * Answers lookups from two hash tables that hold serials, which keep naming the same row when
 * other rows go and row numbers shift. The first lookup fills both tables through build; until
 * then added and removing do nothing, as build will read the rows as they stand.
 */
#include "map/LampRowIndex.h"

LampRowIndex::LampRowIndex(const SerialRows<MapLamp> &rows)
    : m_rows(rows)
{
}

void LampRowIndex::invalidate()
{
    m_built = false;
    m_byUid.clear();
    m_byStation.clear();
}

void LampRowIndex::added(int row)
{
    if (m_built)
        insert(row);
}

void LampRowIndex::insert(int row) const
{
    const quint64 serial = m_rows.serialAt(row);
    m_byUid.insert(m_rows[row].uid, serial);
    m_byStation.add(m_rows[row].stationPhone, serial);
}

void LampRowIndex::removing(int row)
{
    // The row must still be in m_rows here, since its uid, phone and serial are read from it.
    if (!m_built)
        return;
    const quint64 serial = m_rows.serialAt(row);
    const auto found = m_byUid.find(m_rows[row].uid);
    // With one uid at serials 3 and 7 the table holds 7, so removing serial 3 must leave the entry
    // alone.
    if (found != m_byUid.end() && *found == serial)
        m_byUid.erase(found);
    m_byStation.remove(m_rows[row].stationPhone, serial);
}

std::optional<quint64> LampRowIndex::serialOf(const QUuid &uid) const
{
    build();
    const auto found = m_byUid.constFind(uid);
    return found == m_byUid.cend() ? std::nullopt : std::optional<quint64>(*found);
}

std::vector<quint64> LampRowIndex::serialsOf(const QString &phone) const
{
    build();
    return m_byStation.serialsOf(phone);
}

QList<QString> LampRowIndex::stations() const
{
    build();
    return m_byStation.keys();
}

void LampRowIndex::build() const
{
    if (m_built)
        return;
    m_built = true;
    m_byUid.reserve(m_rows.size());
    for (int row = 0; row < m_rows.size(); ++row)
        insert(row);
}

/*
 * Mirrors the stored lamps in a hash by uid, with lists of uids per station beside it. The index
 * starts stale, so the first notice or question reads the table. A notice that triggers such a
 * read makes no edit of its own, because the table already contains the change.
 */
#include "map/MapLampIndex.h"

#include "storage/PIRUNDatabase.h"

namespace {

// What a read gives back of a written lamp: the table keeps a colour's RGB name only.
MapLamp asReadBack(MapLamp lamp)
{
    // The alpha is dropped: a half-transparent red #80ff0000 becomes the opaque #ff0000.
    lamp.color = QColor::fromString(lamp.color.name(QColor::HexRgb));
    return lamp;
}

} // namespace

MapLampIndex::MapLampIndex(const PIRUNDatabase &database)
    : m_database(database)
{
}

void MapLampIndex::reload()
{
    m_lamps.clear();
    m_itemsByStation.clear();
    m_stationsIndexed = false;
    const std::vector<MapLamp> lamps = m_database.getMapLamps();
    m_lamps.reserve(qsizetype(lamps.size()));
    for (const MapLamp &lamp : lamps)
        m_lamps.insert(lamp.uid, lamp);
    m_stale = false;
}

// The items of each station, made at the first question about a station after a reload.
void MapLampIndex::indexStations()
{
    if (m_stationsIndexed)
        return;
    m_stationsIndexed = true;
    for (auto lamp = m_lamps.cbegin(); lamp != m_lamps.cend(); ++lamp)
        m_itemsByStation[lamp->stationPhone].append(lamp.key());
}

void MapLampIndex::insert(const MapLamp &lamp)
{
    // A changed lamp may have moved from station A to B: erasing first takes its uid off A's list,
    // and keeps it from being listed twice when the station is the same.
    erase(lamp.uid);
    m_lamps.insert(lamp.uid, lamp);
    if (m_stationsIndexed)
        m_itemsByStation[lamp.stationPhone].append(lamp.uid);
}

void MapLampIndex::erase(const QUuid &uid)
{
    const auto found = m_lamps.constFind(uid);
    if (found == m_lamps.cend())
        return;
    // The station comes from the stored copy, so the lamp itself is erased last.
    const auto items = m_stationsIndexed ? m_itemsByStation.find(found->stationPhone) : m_itemsByStation.end();
    if (items != m_itemsByStation.end()) {
        items->removeOne(uid);
        if (items->isEmpty())
            m_itemsByStation.erase(items);
    }
    m_lamps.erase(found);
}

bool MapLampIndex::refreshIfStale()
{
    if (!m_stale)
        return false;
    reload();
    return true;
}

void MapLampIndex::stored(const MapLamp &lamp)
{
    if (!refreshIfStale())
        insert(asReadBack(lamp));
}

void MapLampIndex::removed(const QUuid &uid)
{
    if (!refreshIfStale())
        erase(uid);
}

void MapLampIndex::stationRemoved(const QString &phone)
{
    if (refreshIfStale())
        return;
    // Without the lists take would find nothing and the station's lamps would stay in m_lamps.
    indexStations();
    for (const QUuid &uid : m_itemsByStation.take(phone))
        m_lamps.remove(uid);
}

QList<QUuid> MapLampIndex::itemsOf(const QString &phone)
{
    refreshIfStale();
    indexStations();
    // An unknown phone gives an empty list and, unlike operator[], adds no entry.
    return m_itemsByStation.value(phone);
}

const MapLamp *MapLampIndex::find(const QUuid &uid)
{
    // This can reload the whole hash, so a pointer from an earlier find does not outlive an
    // invalidate followed by another lookup.
    refreshIfStale();
    const auto found = m_lamps.constFind(uid);
    return found == m_lamps.cend() ? nullptr : &found.value();
}

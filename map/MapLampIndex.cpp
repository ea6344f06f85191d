#include "map/MapLampIndex.h"

#include "storage/PIRUNDatabase.h"

namespace {

// What a read gives back of a written lamp: the table keeps a colour's RGB name only.
MapLamp asReadBack(MapLamp lamp)
{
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
    const std::vector<MapLamp> lamps = m_database.getMapLamps();
    m_lamps.reserve(qsizetype(lamps.size()));
    for (const MapLamp &lamp : lamps)
        m_lamps.insert(lamp.uid, lamp);
    m_stale = false;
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
        m_lamps.insert(lamp.uid, asReadBack(lamp));
}

void MapLampIndex::removed(const QUuid &uid)
{
    if (!refreshIfStale())
        m_lamps.remove(uid);
}

const MapLamp *MapLampIndex::find(const QUuid &uid)
{
    refreshIfStale();
    const auto found = m_lamps.constFind(uid);
    return found == m_lamps.cend() ? nullptr : &found.value();
}

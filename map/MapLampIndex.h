#pragma once

#include "core/MapObjects.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>

class PIRUNDatabase;

// Every stored lamp, pole and station marker by uid, exactly as a read of the table gives them.
// It follows the database's lamp signals from the records they carry instead of re-reading the
// table on each one; after a profile switch has begun its next use re-reads the table. It knows
// each station's items once asked about a station.
class MapLampIndex
{
public:
    explicit MapLampIndex(const PIRUNDatabase &database);

    void reload();
    // The table is about to be replaced by another profile's.
    void invalidate() { m_stale = true; }
    // A lamp the database has just added or changed.
    void stored(const MapLamp &lamp);
    void removed(const QUuid &uid);
    // The station is gone, and the database has deleted its items with it.
    void stationRemoved(const QString &phone);
    // The uids of the station's items.
    QList<QUuid> itemsOf(const QString &phone);
    // The stored item with that uid, or null; valid until the index changes.
    const MapLamp *find(const QUuid &uid);

private:
    // Re-reads the table when a switch has made the index stale; true when it did.
    bool refreshIfStale();
    void indexStations();
    void insert(const MapLamp &lamp);
    void erase(const QUuid &uid);

    const PIRUNDatabase &m_database;
    QHash<QUuid, MapLamp> m_lamps;
    QHash<QString, QList<QUuid>> m_itemsByStation;
    bool m_stationsIndexed = false;
    bool m_stale = true;
};

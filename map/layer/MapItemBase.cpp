/*
 * Keeps an item registered with at most one map: a change of parent looks the map up again,
 * directly or through a MapItemView in between, and leaves the old map before joining the new one.
 * Layout requests without a map are dropped.
 */
#include "MapItemBase.h"

#include "MapItemView.h"
#include "MapView.h"

MapItemBase::MapItemBase(QQuickItem *parent)
    : QQuickItem(parent)
{
}

MapItemBase::~MapItemBase()
{
    if (m_map)
        m_map->removeItem(this);
}

void MapItemBase::reattach()
{
    QQuickItem *parent = parentItem();
    if (qobject_cast<MapItemView *>(parent))
        parent = parent->parentItem();
    MapView *map = qobject_cast<MapView *>(parent);
    if (map == m_map)
        return;
    if (m_map)
        m_map->removeItem(this);
    m_map = map;
    if (m_map)
        m_map->addItem(this);
}

void MapItemBase::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemParentHasChanged)
        reattach();
}

void MapItemBase::requestLayout()
{
    if (m_map)
        m_map->itemNeedsLayout(this);
}

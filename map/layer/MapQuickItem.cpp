/*
 * Places an ordinary QML item on the map so that its anchor point lies on a coordinate. The source
 * item sits inside a holder, which takes the scaling and is hidden while there is no item or valid
 * coordinate. Setters store the value and ask for a layout, and relayout() derives scale, position
 * and size together.
 */
#include "MapQuickItem.h"

#include "WebMercator.h"

#include <cmath>

MapQuickItem::MapQuickItem(QQuickItem *parent)
    : MapItemBase(parent)
    , m_holder(new QQuickItem(this))
{
    // Scaling from the top left keeps the holder's corner on this item's corner, which the
    // position worked out in relayout() relies on.
    m_holder->setTransformOrigin(QQuickItem::TopLeft);
    m_holder->setVisible(false);
}

void MapQuickItem::setCoordinate(const QGeoCoordinate &coordinate)
{
    if (coordinate == m_coordinate && coordinate.isValid() == m_coordinate.isValid())
        return;
    m_coordinate = coordinate;
    emit coordinateChanged();
    requestLayout();
}

void MapQuickItem::setAnchorPoint(const QPointF &anchorPoint)
{
    if (anchorPoint == m_anchorPoint)
        return;
    m_anchorPoint = anchorPoint;
    emit anchorPointChanged();
    requestLayout();
}

void MapQuickItem::setZoomLevel(qreal zoomLevel)
{
    if (zoomLevel == m_zoomLevel || !std::isfinite(zoomLevel))
        return;
    m_zoomLevel = zoomLevel;
    emit zoomLevelChanged();
    requestLayout();
}

void MapQuickItem::setSourceItem(QQuickItem *item)
{
    if (item == m_sourceItem)
        return;
    if (m_sourceItem) {
        m_sourceItem->disconnect(this);
        // An item that has since been given another parent keeps it.
        if (m_sourceItem->parentItem() == m_holder)
            m_sourceItem->setParentItem(nullptr);
    }
    m_sourceItem = item;
    if (m_sourceItem) {
        m_sourceItem->setParentItem(m_holder);
        connect(m_sourceItem, &QQuickItem::widthChanged, this, &MapQuickItem::requestLayout);
        connect(m_sourceItem, &QQuickItem::heightChanged, this, &MapQuickItem::requestLayout);
    }
    emit sourceItemChanged();
    requestLayout();
}

void MapQuickItem::relayout(const MapViewport &viewport, const QPointF &origin)
{
    if (!m_sourceItem || !m_coordinate.isValid()) {
        m_holder->setVisible(false);
        return;
    }
    // Each zoom step doubles the size: with zoomLevel 15, the item is 4 times as large at zoom 17
    // and half as large at 14. Zero or less keeps it at its own size at every zoom.
    const double scale = m_zoomLevel > 0 ? std::exp2(viewport.zoom() - m_zoomLevel) : 1.0;
    m_holder->setScale(scale);
    m_holder->setVisible(true);
    // The anchor is in the source item's unscaled pixels, so it grows with the item: (10, 20) at
    // scale 2 moves the corner by 20 and 40 pixels.
    setPosition(viewport.toWorld(m_coordinate) - origin - m_anchorPoint * scale);
    setSize(QSizeF(m_sourceItem->width() * scale, m_sourceItem->height() * scale));
}

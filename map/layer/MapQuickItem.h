#pragma once

#include "MapItemBase.h"

#include <QGeoCoordinate>
#include <QPointF>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

// Any Qt Quick item on the map (QML "MapQuickItem"): its sourceItem stands with anchorPoint
// (in its own pixels) on the coordinate. With zoomLevel 0 it keeps its size; with zoomLevel Z
// it has its natural size at map zoom Z and is scaled by 2^(map zoom - Z) at any other zoom.
// Input reaches the source item as anywhere else.
class MapQuickItem : public MapItemBase
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QGeoCoordinate coordinate READ coordinate WRITE setCoordinate NOTIFY coordinateChanged)
    Q_PROPERTY(QPointF anchorPoint READ anchorPoint WRITE setAnchorPoint NOTIFY anchorPointChanged)
    Q_PROPERTY(qreal zoomLevel READ zoomLevel WRITE setZoomLevel NOTIFY zoomLevelChanged)
    Q_PROPERTY(QQuickItem *sourceItem READ sourceItem WRITE setSourceItem NOTIFY sourceItemChanged)

public:
    explicit MapQuickItem(QQuickItem *parent = nullptr);

    QGeoCoordinate coordinate() const { return m_coordinate; }
    void setCoordinate(const QGeoCoordinate &coordinate);
    QPointF anchorPoint() const { return m_anchorPoint; }
    void setAnchorPoint(const QPointF &anchorPoint);
    qreal zoomLevel() const { return m_zoomLevel; }
    void setZoomLevel(qreal zoomLevel);
    QQuickItem *sourceItem() const { return m_sourceItem; }
    void setSourceItem(QQuickItem *item);

    void relayout(const MapViewport &viewport, const QPointF &origin) override;

signals:
    void coordinateChanged();
    void anchorPointChanged();
    void zoomLevelChanged();
    void sourceItemChanged();

private:
    QGeoCoordinate m_coordinate;
    QPointF m_anchorPoint;
    qreal m_zoomLevel = 0.0;
    QPointer<QQuickItem> m_sourceItem;
    // Holds the source item and carries the zoom scaling, so the item's own scale stays free.
    QQuickItem *m_holder;
};

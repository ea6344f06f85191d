#pragma once

#include "MapItemBase.h"

#include <QColor>
#include <QGeoCoordinate>
#include <QList>
#include <QPolygonF>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The pen of a polyline: width in view pixels at every zoom, and colour.
class MapLineStyle : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A polyline's line group")
    Q_PROPERTY(qreal width READ width WRITE setWidth NOTIFY widthChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

public:
    using QObject::QObject;

    qreal width() const { return m_width; }
    void setWidth(qreal width);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);

signals:
    void widthChanged();
    void colorChanged();

private:
    qreal m_width = 1.0;
    QColor m_color = Qt::black;
};

// A line through geographic coordinates (QML "MapPolyline"). Its path takes coordinates or
// objects with latitude and longitude; it takes no input, so presses reach what lies beneath.
class MapPolyline : public MapItemBase
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList path READ path WRITE setPath NOTIFY pathChanged)
    Q_PROPERTY(MapLineStyle *line READ line CONSTANT)

public:
    explicit MapPolyline(QQuickItem *parent = nullptr);

    QVariantList path() const;
    void setPath(const QVariantList &path);
    MapLineStyle *line() { return &m_line; }

    Q_INVOKABLE int pathLength() const { return static_cast<int>(m_path.size()); }
    Q_INVOKABLE QGeoCoordinate coordinateAt(int index) const { return m_path.value(index); }

    void relayout(const MapViewport &viewport, const QPointF &origin) override;

signals:
    void pathChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *) override;

private:
    QList<QGeoCoordinate> m_path;
    MapLineStyle m_line;
    // The path in the item's own pixels, as last laid out.
    QPolygonF m_points;
};

#pragma once

#include "MapPlugin.h"
#include "MapType.h"
#include "WebMercator.h"

#include <QColor>
#include <QGeoCoordinate>
#include <QGeoRectangle>
#include <QGeoShape>
#include <QImage>
#include <QPointer>
#include <QQmlListProperty>
#include <QQuickItem>
#include <QSet>
#include <QSharedPointer>
#include <QtQml/qqmlregistration.h>

class MapItemBase;
class RepaintMark;
class TileFetcher;

// A tiled Web-Mercator map (QML "Map"). Draws the tiles of its active map type under its
// children and lays out the map items among them. It has no gestures of its own: ordinary
// children (mouse and pinch areas) move it through center, zoomLevel and
// alignCoordinateToPoint. The attribution notice of the map type stands in a corner while
// copyrightsVisible holds.
class MapView : public QQuickItem
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Map)
    Q_PROPERTY(MapPlugin *plugin READ plugin WRITE setPlugin NOTIFY pluginChanged)
    Q_PROPERTY(QGeoCoordinate center READ center WRITE setCenter NOTIFY centerChanged)
    Q_PROPERTY(qreal zoomLevel READ zoomLevel WRITE setZoomLevel NOTIFY zoomLevelChanged)
    Q_PROPERTY(qreal minimumZoomLevel READ minimumZoomLevel WRITE setMinimumZoomLevel NOTIFY minimumZoomLevelChanged)
    Q_PROPERTY(qreal maximumZoomLevel READ maximumZoomLevel WRITE setMaximumZoomLevel NOTIFY maximumZoomLevelChanged)
    Q_PROPERTY(qreal bearing READ bearing WRITE setBearing NOTIFY bearingChanged)
    Q_PROPERTY(QQmlListProperty<MapType> supportedMapTypes READ supportedMapTypes NOTIFY supportedMapTypesChanged)
    Q_PROPERTY(MapType *activeMapType READ activeMapType WRITE setActiveMapType NOTIFY activeMapTypeChanged)
    Q_PROPERTY(bool copyrightsVisible READ copyrightsVisible WRITE setCopyrightsVisible NOTIFY copyrightsVisibleChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(QGeoShape visibleRegion READ visibleRegion WRITE setVisibleRegion NOTIFY visibleRegionChanged)

public:
    static constexpr double lowestZoomLevel = 2.0;
    static constexpr double highestZoomLevel = 19.0;

    explicit MapView(QQuickItem *parent = nullptr);
    ~MapView() override;

    MapPlugin *plugin() const { return m_plugin; }
    void setPlugin(MapPlugin *plugin);
    QGeoCoordinate center() const { return m_center; }
    void setCenter(const QGeoCoordinate &center);
    qreal zoomLevel() const { return m_zoom; }
    void setZoomLevel(qreal zoom);
    qreal minimumZoomLevel() const { return m_minimumZoom; }
    void setMinimumZoomLevel(qreal zoom);
    qreal maximumZoomLevel() const { return m_maximumZoom; }
    void setMaximumZoomLevel(qreal zoom);
    // The map is never turned: any other bearing is refused.
    qreal bearing() const { return 0.0; }
    void setBearing(qreal bearing);
    QQmlListProperty<MapType> supportedMapTypes();
    MapType *activeMapType() const { return m_mapType; }
    void setActiveMapType(MapType *mapType);
    bool copyrightsVisible() const { return m_copyrightsVisible; }
    void setCopyrightsVisible(bool visible);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    // The geographic rectangle in view. Writing one fits it into the view at once, with a small
    // margin; a rectangle of no extent is centred at the zoom level in force, an invalid one
    // changes nothing, and a fit asked before the map has a size applies when it gets one.
    QGeoShape visibleRegion() const;
    void setVisibleRegion(const QGeoShape &shape);

    // The coordinate at a view point; invalid for a point outside the view unless not clipped.
    Q_INVOKABLE QGeoCoordinate toCoordinate(const QPointF &position, bool clipToViewPort = true) const;
    // The view point of a coordinate; (NaN, NaN) when it lies outside the view and is clipped.
    Q_INVOKABLE QPointF fromCoordinate(const QGeoCoordinate &coordinate, bool clipToViewPort = true) const;
    // Moves the map so that the coordinate lies at the view point.
    Q_INVOKABLE void alignCoordinateToPoint(const QGeoCoordinate &coordinate, const QPointF &point);
    Q_INVOKABLE void pan(int dx, int dy);

    // Tiles of the present view that are neither loaded nor failed.
    int pendingTileCount() const;

    // Lays out the map items for the present view at once rather than before the next frame,
    // so that what asks an item where it stands gets the present answer.
    void layoutNow();

    void addItem(MapItemBase *item);
    void removeItem(MapItemBase *item);
    void itemNeedsLayout(MapItemBase *item);

signals:
    void pluginChanged();
    void centerChanged(const QGeoCoordinate &center);
    void zoomLevelChanged(qreal zoomLevel);
    void minimumZoomLevelChanged();
    void maximumZoomLevelChanged();
    void bearingChanged();
    void supportedMapTypesChanged();
    void activeMapTypeChanged();
    void copyrightsVisibleChanged();
    void colorChanged();
    void visibleRegionChanged();
    void copyrightLinkActivated(const QString &link);

protected:
    void componentComplete() override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void updatePolish() override;
    QSGNode *updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *) override;

private slots:
    void onCopyrightLinkActivated(const QString &link);

public:
    // One tile picture to draw: the part `source` of `image` into the view rectangle `rect`.
    struct TileDraw
    {
        QRectF rect;
        QImage image;
        QRectF source;
        bool smooth = true;
    };

private:
    MapViewport viewport() const;
    void viewChanged();
    void setCenterNow(const QGeoCoordinate &center);
    void setZoomNow(double zoom);
    void applyFit(const QGeoRectangle &region);
    void layoutItems(const MapViewport &viewport);
    void updateTiles(const MapViewport &viewport);
    void onTileSettled(const QString &url);
    void onMapTypesChanged();
    void createCopyrightNotice();
    void updateCopyrightNotice();

    QPointer<MapPlugin> m_plugin;
    QPointer<MapType> m_mapType;
    QGeoCoordinate m_center = QGeoCoordinate(0.0, 0.0);
    double m_zoom = 10.0;
    double m_minimumZoom = lowestZoomLevel;
    double m_maximumZoom = highestZoomLevel;
    bool m_copyrightsVisible = true;
    QColor m_color = QColor(0xe6, 0xe4, 0xe0);
    QGeoRectangle m_fitRegion;

    QSet<MapItemBase *> m_items;
    QSet<MapItemBase *> m_dirtyItems;
    bool m_viewMoved = true;
    double m_layoutZoom = -1.0;
    QPointF m_layerOrigin;

    QSharedPointer<TileFetcher> m_fetcher;
    QSet<QString> m_wantedTiles;
    QList<TileDraw> m_tileDraws;
    RepaintMark *m_repaintMark;
    QQuickItem *m_copyrightNotice = nullptr;
};

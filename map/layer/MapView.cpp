/*
 * Turns a centre, a zoom level and an item size into positions for map items and a list of tile
 * pictures to draw. A change of view ends in viewChanged(), which asks for a polish;
 * updatePolish() then lays out the items, rebuilds the tile list and asks for a repaint, and
 * updatePaintNode() passes that list to the scene graph. Tile images come from a shared fetcher,
 * whose tileSettled signal starts the same path again. A region to fit is remembered and fitted
 * anew on a resize until the centre or zoom level is set directly.
 */
#include "MapView.h"

#include "MapItemBase.h"
#include "MapItemView.h"
#include "MapPlugin.h"
#include "MapType.h"
#include "RepaintMark.h"
#include "TileFetcher.h"
#include "TileGrid.h"
#include "TileLayerNode.h"

#include <QDesktopServices>
#include <QMetaMethod>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace {

// Items in the views are laid out relative to a world pixel near the centre, so that a pan
// moves each view as a whole; far from that pixel they are laid out anew to keep precision.
constexpr double layerReach = 131072.0;
// The deepest level whose tile stands in, scaled, for a tile still loading.
constexpr int fallbackLevels = 4;

// The notice is created before it has a parent, so its anchors test for one and bind again once
// createCopyrightNotice() sets the parent item. The text alias is what updateCopyrightNotice()
// writes by property name.
const char noticeQml[] = R"(
import QtQuick
Rectangle {
    id: notice
    property alias text: label.text
    signal linkActivated(string link)
    anchors.left: parent ? parent.left : undefined
    anchors.bottom: parent ? parent.bottom : undefined
    width: label.implicitWidth + 8
    height: label.implicitHeight + 4
    color: "#c8ffffff"
    Text {
        id: label
        objectName: "copyrightText"
        x: 4
        y: 2
        font.pixelSize: 11
        color: "#303030"
        linkColor: "#1565c0"
        textFormat: Text.RichText
        onLinkActivated: link => notice.linkActivated(link)
        HoverHandler { cursorShape: label.hoveredLink ? Qt.PointingHandCursor : Qt.ArrowCursor }
    }
}
)";

bool isFinite(const QPointF &point)
{
    return std::isfinite(point.x()) && std::isfinite(point.y());
}

} // namespace

MapView::MapView(QQuickItem *parent)
    : QQuickItem(parent)
    , m_fetcher(TileFetcher::shared())
    , m_repaintMark(new RepaintMark(this))
{
    // Without this flag Qt Quick does not call updatePaintNode().
    setFlag(ItemHasContents);
    setClip(true);
    connect(m_fetcher.data(), &TileFetcher::tileSettled, this, &MapView::onTileSettled);
}

MapView::~MapView()
{
    // The items outlive the map's members while Qt Quick takes them off it.
    for (MapItemBase *item : std::as_const(m_items))
        item->m_map = nullptr;
    m_items.clear();
    // The fetcher is shared and can outlive this map, and updateTiles() has given it this pointer.
    m_fetcher->forget(this);
}

void MapView::setPlugin(MapPlugin *plugin)
{
    if (plugin == m_plugin)
        return;
    if (m_plugin)
        m_plugin->disconnect(this);
    m_plugin = plugin;
    if (m_plugin)
        connect(m_plugin, &MapPlugin::mapTypesChanged, this, &MapView::onMapTypesChanged);
    emit pluginChanged();
    onMapTypesChanged();
}

void MapView::setCenter(const QGeoCoordinate &center)
{
    // An invalid coordinate returns before the remembered fit is dropped, so it leaves a pending
    // fit in force.
    if (!center.isValid())
        return;
    m_fitRegion = QGeoRectangle();
    setCenterNow(center);
}

void MapView::setCenterNow(const QGeoCoordinate &center)
{
    const QGeoCoordinate clamped = WebMercator::clamped(center);
    // Latitude and longitude alone decide whether the centre changed. Stopping here on an equal
    // value also ends binding loops.
    if (clamped.latitude() == m_center.latitude() && clamped.longitude() == m_center.longitude())
        return;
    m_center = clamped;
    emit centerChanged(m_center);
    viewChanged();
}

void MapView::setZoomLevel(qreal zoom)
{
    if (!std::isfinite(zoom))
        return;
    m_fitRegion = QGeoRectangle();
    setZoomNow(zoom);
}

void MapView::setZoomNow(double zoom)
{
    zoom = std::clamp(zoom, m_minimumZoom, m_maximumZoom);
    if (zoom == m_zoom)
        return;
    m_zoom = zoom;
    emit zoomLevelChanged(m_zoom);
    viewChanged();
}

void MapView::setMinimumZoomLevel(qreal zoom)
{
    if (!std::isfinite(zoom))
        return;
    // The lower limit cannot pass the upper one: with a maximum of 15, asking for 17 gives 15.
    // std::clamp in setZoomNow() needs the limits in that order.
    zoom = std::clamp(zoom, lowestZoomLevel, m_maximumZoom);
    if (zoom == m_minimumZoom)
        return;
    m_minimumZoom = zoom;
    emit minimumZoomLevelChanged();
    // Lifts the present zoom level to the new limit if it lies below. This goes past
    // setZoomLevel() so that a remembered fit stays.
    setZoomNow(m_zoom);
}

void MapView::setMaximumZoomLevel(qreal zoom)
{
    if (!std::isfinite(zoom))
        return;
    zoom = std::clamp(zoom, m_minimumZoom, highestZoomLevel);
    if (zoom == m_maximumZoom)
        return;
    m_maximumZoom = zoom;
    emit maximumZoomLevelChanged();
    setZoomNow(m_zoom);
}

void MapView::setBearing(qreal bearing)
{
    if (bearing != 0.0)
        qWarning() << "Map: the map is never turned; bearing" << bearing << "ignored";
}

QQmlListProperty<MapType> MapView::supportedMapTypes()
{
    // A read-only list without append or clear. Both functions ask the plugin at the time of the
    // call, so no copy can go stale, and an index out of range gives null.
    return QQmlListProperty<MapType>(
        this, nullptr,
        [](QQmlListProperty<MapType> *list) -> qsizetype {
            const auto *map = static_cast<MapView *>(list->object);
            return map->m_plugin ? map->m_plugin->mapTypes().size() : 0;
        },
        [](QQmlListProperty<MapType> *list, qsizetype index) -> MapType * {
            const auto *map = static_cast<MapView *>(list->object);
            return map->m_plugin ? map->m_plugin->mapTypes().value(index) : nullptr;
        });
}

void MapView::setActiveMapType(MapType *mapType)
{
    if (mapType == m_mapType)
        return;
    if (m_mapType)
        m_mapType->disconnect(this);
    m_mapType = mapType;
    if (m_mapType) {
        // A change inside the type can alter its tile addresses as well as its notice, so the
        // tiles are gathered anew too.
        connect(m_mapType, &MapType::changed, this, [this] {
            updateCopyrightNotice();
            polish();
        });
    }
    emit activeMapTypeChanged();
    updateCopyrightNotice();
    polish();
}

void MapView::onMapTypesChanged()
{
    const QList<MapType *> types = m_plugin ? m_plugin->mapTypes() : QList<MapType *>();
    // The active type stays while the plugin still offers it; otherwise the first one takes over,
    // or null when the list is empty.
    if (!types.contains(m_mapType))
        setActiveMapType(types.value(0));
    emit supportedMapTypesChanged();
}

void MapView::setCopyrightsVisible(bool visible)
{
    if (visible == m_copyrightsVisible)
        return;
    m_copyrightsVisible = visible;
    emit copyrightsVisibleChanged();
    updateCopyrightNotice();
}

void MapView::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    emit colorChanged();
    // The colour affects neither layout nor tiles, so a repaint without a polish is enough.
    update();
}

QGeoShape MapView::visibleRegion() const
{
    if (width() <= 0 || height() <= 0)
        return QGeoRectangle();
    const MapViewport view = viewport();
    return QGeoRectangle(view.fromView(QPointF(0, 0)), view.fromView(QPointF(width(), height())));
}

void MapView::setVisibleRegion(const QGeoShape &shape)
{
    if (!shape.isValid())
        return;
    const QGeoRectangle region = shape.boundingGeoRectangle();
    if (!region.isValid())
        return;
    // Kept even after it has been applied, because geometryChange() fits it again when the size
    // changes.
    m_fitRegion = region;
    if (width() > 0 && height() > 0)
        applyFit(region);
}

// Picks the zoom level at which the region fills the view less its margins, then centres it. It
// uses setZoomNow() and setCenterNow(), since the public setters would forget the region being
// fitted.
void MapView::applyFit(const QGeoRectangle &region)
{
    const QPointF a = WebMercator::toFraction(region.topLeft());
    const QPointF b = WebMercator::toFraction(region.bottomRight());
    const double spanX = std::abs(b.x() - a.x());
    const double spanY = std::abs(b.y() - a.y());
    if (spanX > 0 || spanY > 0) {
        // At most a sixth of the shorter side, so that room is left in a small view: a height of
        // 120 gives 20, not 48.
        const double margin = std::min(48.0, std::min(width(), height()) / 6.0);
        const double room = WebMercator::tileSize;
        // The scale is the free pixels over the region's pixels at level 0, so a scale of 1024
        // means level 10. A side without extent gets an infinite scale and leaves the choice to
        // the other.
        const double scaleX = spanX > 0 ? (width() - 2 * margin) / (spanX * room) : HUGE_VAL;
        const double scaleY = spanY > 0 ? (height() - 2 * margin) / (spanY * room) : HUGE_VAL;
        setZoomNow(std::log2(std::min(scaleX, scaleY)));
    }
    // The middle is taken in projected fractions, not in degrees, because equal steps of latitude
    // are not equal heights on the map.
    setCenterNow(WebMercator::fromFraction((a + b) / 2.0));
}

QGeoCoordinate MapView::toCoordinate(const QPointF &position, bool clipToViewPort) const
{
    const MapViewport view = viewport();
    if (!isFinite(position) || (clipToViewPort && !view.containsViewPoint(position)))
        return QGeoCoordinate();
    return view.fromView(position);
}

QPointF MapView::fromCoordinate(const QGeoCoordinate &coordinate, bool clipToViewPort) const
{
    const QPointF nowhere(qQNaN(), qQNaN());
    if (!coordinate.isValid())
        return nowhere;
    const MapViewport view = viewport();
    const QPointF point = view.toView(coordinate);
    if (clipToViewPort && !view.containsViewPoint(point))
        return nowhere;
    return point;
}

void MapView::alignCoordinateToPoint(const QGeoCoordinate &coordinate, const QPointF &point)
{
    if (!coordinate.isValid() || !isFinite(point))
        return;
    setCenter(viewport().centerPlacing(coordinate, point));
}

void MapView::pan(int dx, int dy)
{
    // The view point that lies dx, dy from the middle becomes the centre: in a 400 by 300 view,
    // pan(50, 0) centres what stood at (250, 150), so the picture moves left.
    setCenter(viewport().fromView(QPointF(width() / 2.0 + dx, height() / 2.0 + dy)));
}

int MapView::pendingTileCount() const
{
    // The wanted set dates from the last updateTiles() and still holds failed tiles, which count
    // as settled and are left out here.
    return static_cast<int>(std::count_if(m_wantedTiles.cbegin(), m_wantedTiles.cend(),
                                          [this](const QString &url) { return !m_fetcher->isSettled(url); }));
}

void MapView::addItem(MapItemBase *item)
{
    m_items.insert(item);
    itemNeedsLayout(item);
}

void MapView::removeItem(MapItemBase *item)
{
    m_items.remove(item);
    m_dirtyItems.remove(item);
}

void MapView::itemNeedsLayout(MapItemBase *item)
{
    m_dirtyItems.insert(item);
    polish();
}

void MapView::componentComplete()
{
    QQuickItem::componentComplete();
    // A map type set earlier found no notice to write to; creating it now ends in
    // updateCopyrightNotice(), which catches up.
    createCopyrightNotice();
    polish();
}

void MapView::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() == oldGeometry.size())
        return;
    if (m_fitRegion.isValid() && width() > 0 && height() > 0)
        applyFit(m_fitRegion);
    // Needed even after a fit, whose setters stay silent when centre and zoom level come out
    // unchanged although the visible region did change.
    viewChanged();
}

void MapView::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemChildAddedChange && qobject_cast<MapItemView *>(value.item)) {
        // The new view has no offset yet; the next layoutItems() gives it one.
        m_viewMoved = true;
        polish();
    }
}

MapViewport MapView::viewport() const
{
    return MapViewport(m_zoom, m_center, size());
}

void MapView::viewChanged()
{
    m_viewMoved = true;
    emit visibleRegionChanged();
    polish();
    m_repaintMark->update();
}

// Repeated polish requests before a frame end in one run of this. Items and tiles are placed from
// the same viewport, so they cannot drift apart within a frame.
void MapView::updatePolish()
{
    const MapViewport view = viewport();
    layoutItems(view);
    updateTiles(view);
    update();
}

// Items directly on the map are placed from the view's top left pixel and so are laid out on every
// move. The others are placed from m_layerOrigin, and a pan only shifts their MapItemView: with an
// origin at x 100000 and the view starting at 99900 it stands at 100, and after a pan of 30 to the
// right at 70.
void MapView::layoutItems(const MapViewport &view)
{
    const QPointF viewOrigin = view.topLeftPixel();
    const QPointF drift = view.centerPixel() - m_layerOrigin;
    // World pixels scale with the zoom level, so offsets from another level are useless.
    // m_layoutZoom starts at -1, below the lowest level, which makes the first pass lay out
    // everything.
    const bool everything = view.zoom() != m_layoutZoom || std::abs(drift.x()) > layerReach
        || std::abs(drift.y()) > layerReach;
    if (everything) {
        m_layoutZoom = view.zoom();
        m_layerOrigin = QPointF(std::round(view.centerPixel().x()), std::round(view.centerPixel().y()));
    }
    const QList<QQuickItem *> children = childItems();
    for (QQuickItem *child : children) {
        if (qobject_cast<MapItemView *>(child))
            child->setPosition(m_layerOrigin - viewOrigin);
    }
    // A copy, so that adding or removing an item during relayout() does not disturb the loop.
    const QList<MapItemBase *> items = m_items.values();
    for (MapItemBase *item : items) {
        const bool direct = item->parentItem() == this;
        if (everything || (direct && m_viewMoved) || m_dirtyItems.contains(item))
            item->relayout(view, direct ? viewOrigin : m_layerOrigin);
    }
    m_viewMoved = false;
    m_dirtyItems.clear();
}

void MapView::updateTiles(const MapViewport &view)
{
    m_tileDraws.clear();
    QStringList wanted;
    if (m_mapType) {
        for (const TilePlacement &tile : TileGrid::cover(view)) {
            const QString url = m_mapType->tileUrl(tile.id);
            if (url.isEmpty())
                continue;
            const QImage image = m_fetcher->image(url);
            // At its natural size a tile is drawn without smoothing; the tolerance absorbs
            // rounding in the rectangle.
            const bool whole = std::abs(tile.rect.width() - WebMercator::tileSize) < 1e-9;
            if (!image.isNull()) {
                m_tileDraws.append({tile.rect, image, QRectF(image.rect()), !whole});
                continue;
            }
            // Failed tiles stay in the wanted list too, so that a later success still reaches
            // onTileSettled().
            wanted.append(url);
            if (m_fetcher->isSettled(url))
                continue; // failed: the background shows until it is asked for again
            // Until it comes, a loaded tile of a lower level stands in, scaled up.
            for (int up = 1; up <= fallbackLevels && tile.id.z - up >= 0; ++up) {
                // Each level up halves the tile numbers. Two levels above x 2201 is x 550, which
                // spans 4 tiles a side; the remainder 1 picks the second quarter, from 64 to 128
                // in a picture 256 wide. The nearest loaded ancestor wins, and ancestors are only
                // looked up, not requested.
                const TileId ancestor{tile.id.z - up, tile.id.x >> up, tile.id.y >> up};
                const QImage stand = m_fetcher->image(m_mapType->tileUrl(ancestor));
                if (stand.isNull())
                    continue;
                const int parts = 1 << up;
                const QSizeF part(stand.width() / double(parts), stand.height() / double(parts));
                const QPointF corner((tile.id.x % parts) * part.width(), (tile.id.y % parts) * part.height());
                m_tileDraws.append({tile.rect, stand, QRectF(corner, part), true});
                break;
            }
        }
    }
    // Set before want(), so that a tile settling during that call is checked against the present
    // view. An empty list is passed on as well, which tells the fetcher that nothing is needed.
    m_wantedTiles = QSet<QString>(wanted.cbegin(), wanted.cend());
    m_fetcher->want(this, wanted);
}

void MapView::onTileSettled(const QString &url)
{
    if (m_wantedTiles.contains(url))
        polish();
}

QSGNode *MapView::updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *)
{
    // The old node is null on the first call and after the scene graph has dropped its nodes. The
    // cast holds because this method returns no other type.
    auto *node = static_cast<TileLayerNode *>(oldNode);
    if (!node)
        node = new TileLayerNode(window());
    node->update(boundingRect(), m_color, m_tileDraws);
    return node;
}

void MapView::createCopyrightNotice()
{
    QQmlEngine *engine = qmlEngine(this);
    if (!engine || m_copyrightNotice)
        return;
    QQmlComponent component(engine);
    component.setData(QByteArray(noticeQml), QUrl(QStringLiteral("qrc:/MapLayer/CopyrightNotice.qml")));
    QObject *notice = component.create();
    m_copyrightNotice = qobject_cast<QQuickItem *>(notice);
    if (!m_copyrightNotice) {
        qWarning() << "Map: the attribution notice could not be made:" << component.errorString();
        // Covers both a failed creation, where this is null, and a root object that is not an
        // item.
        delete notice;
        return;
    }
    // Keeps the QML engine's garbage collector from deleting the notice; the QObject parent set
    // below deletes it with the map.
    QQmlEngine::setObjectOwnership(m_copyrightNotice, QQmlEngine::CppOwnership);
    m_copyrightNotice->setObjectName(QStringLiteral("copyrightNotice"));
    m_copyrightNotice->setParent(this);
    m_copyrightNotice->setParentItem(this);
    m_copyrightNotice->setZ(1e6);
    // The signal is declared in QML and has no C++ member to point to, hence the connection by
    // name and the need for a real slot.
    connect(m_copyrightNotice, SIGNAL(linkActivated(QString)), this, SLOT(onCopyrightLinkActivated(QString)));
    updateCopyrightNotice();
}

void MapView::updateCopyrightNotice()
{
    if (!m_copyrightNotice)
        return;
    const QString text = m_mapType ? m_mapType->copyright() : QString();
    m_copyrightNotice->setProperty("text", text);
    // A type without a notice text would otherwise leave an empty box in the corner.
    m_copyrightNotice->setVisible(m_copyrightsVisible && !text.isEmpty());
}

void MapView::onCopyrightLinkActivated(const QString &link)
{
    // With no handler of its own on the map the link opens in the system's browser.
    static const QMetaMethod signal = QMetaMethod::fromSignal(&MapView::copyrightLinkActivated);
    if (isSignalConnected(signal))
        emit copyrightLinkActivated(link);
    else
        QDesktopServices::openUrl(QUrl(link));
}

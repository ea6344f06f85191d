/*
 * Turns a list of geographic coordinates into a line drawn by the scene graph. Setting the path
 * stores the coordinates and asks for a layout; relayout() projects them to pixels, fits the
 * item's box around them and keeps the points relative to that box. updatePaintNode() then hands
 * those points and the pen to the node. A new width goes through layout again, while a new colour
 * needs just a repaint.
 */
#include "MapPolyline.h"

#include "PolylineNode.h"
#include "WebMercator.h"

#include <QJSValue>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include <cmath>

namespace {

// Takes a QGeoCoordinate as it is, and anything else as a map, unwrapping a JavaScript value
// first. If latitude or longitude is missing the result is an invalid coordinate.
QGeoCoordinate toCoordinate(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<QGeoCoordinate>())
        return value.value<QGeoCoordinate>();
    QVariant plain = value;
    if (plain.metaType() == QMetaType::fromType<QJSValue>())
        plain = plain.value<QJSValue>().toVariant();
    const QVariantMap map = plain.toMap();
    if (!map.contains(QStringLiteral("latitude")) || !map.contains(QStringLiteral("longitude")))
        return QGeoCoordinate();
    return QGeoCoordinate(map.value(QStringLiteral("latitude")).toDouble(),
                          map.value(QStringLiteral("longitude")).toDouble());
}

} // namespace

void MapLineStyle::setWidth(qreal width)
{
    // NaN never equals itself, so without the finite check it would be stored and signalled on
    // every call.
    if (width == m_width || !std::isfinite(width))
        return;
    m_width = width;
    emit widthChanged();
}

void MapLineStyle::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    emit colorChanged();
}

MapPolyline::MapPolyline(QQuickItem *parent)
    : MapItemBase(parent)
{
    // Without this flag the scene graph does not call updatePaintNode().
    setFlag(ItemHasContents);
    // A wider pen grows the item's box around the path.
    connect(&m_line, &MapLineStyle::widthChanged, this, &MapPolyline::requestLayout);
    connect(&m_line, &MapLineStyle::colorChanged, this, &QQuickItem::update);
}

QVariantList MapPolyline::path() const
{
    QVariantList path;
    path.reserve(m_path.size());
    for (const QGeoCoordinate &coordinate : m_path)
        path.append(QVariant::fromValue(coordinate));
    return path;
}

void MapPolyline::setPath(const QVariantList &path)
{
    QList<QGeoCoordinate> coordinates;
    coordinates.reserve(path.size());
    // Entries that cannot be read stay in the path as invalid coordinates, so indexes match the
    // caller's list.
    for (const QVariant &value : path)
        coordinates.append(toCoordinate(value));
    if (coordinates == m_path)
        return;
    m_path = coordinates;
    emit pathChanged();
    requestLayout();
}

void MapPolyline::relayout(const MapViewport &viewport, const QPointF &origin)
{
    QPolygonF points;
    points.reserve(m_path.size());
    for (const QGeoCoordinate &coordinate : std::as_const(m_path)) {
        // Invalid coordinates are left out of the drawing, and the line joins their neighbours
        // directly.
        if (coordinate.isValid())
            points.append(viewport.toWorld(coordinate) - origin);
    }
    // Half the pen lies on each side of the path, plus one spare pixel: width 4 gives 3. A
    // negative width counts as 0.
    const double reach = std::max<qreal>(m_line.width(), 0) / 2 + 1;
    const QRectF box = points.boundingRect().adjusted(-reach, -reach, reach, reach);
    setPosition(box.topLeft());
    setSize(box.size());
    // Moves the points into the item's own pixels. If the leftmost x is 10 and the reach 3, the
    // box starts at 7 and that point ends up at x 3.
    points.translate(-box.topLeft());
    m_points = points;
    update();
}

QSGNode *MapPolyline::updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *)
{
    auto *node = static_cast<PolylineNode *>(oldNode);
    // The kind of node is chosen once, on creation; later calls get the same node back and just
    // update it.
    if (!node) {
        const bool software = window()->rendererInterface()->graphicsApi() == QSGRendererInterface::Software;
        node = software ? PolylineNode::forSoftware(window()) : PolylineNode::forGpu();
    }
    node->update(m_points, m_line.width(), m_line.color());
    return node;
}

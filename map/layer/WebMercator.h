#pragma once

#include <QGeoCoordinate>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

// The spherical Web-Mercator projection of the tile servers: the world is a square of
// 256 * 2^zoom pixels, (0, 0) at its north-west corner; latitudes beyond +-maxLatitude and
// longitudes beyond +-180 lie off the square and are clamped onto its edge.
namespace WebMercator {

inline constexpr double tileSize = 256.0;
inline constexpr double maxLatitude = 85.0511287798;

double worldSize(double zoom);
// The coordinate as fractions of the world's width and height (each 0..1).
QPointF toFraction(const QGeoCoordinate &coordinate);
QGeoCoordinate fromFraction(const QPointF &fraction);
// The coordinate kept on the world square.
QGeoCoordinate clamped(const QGeoCoordinate &coordinate);

} // namespace WebMercator

// One view onto the world: a zoom level, the coordinate at the view's centre and the view's
// size. Converts between coordinates, world pixels at that zoom and view pixels.
class MapViewport
{
public:
    MapViewport() = default;
    MapViewport(double zoom, const QGeoCoordinate &center, const QSizeF &size);

    double zoom() const { return m_zoom; }
    QSizeF size() const { return m_size; }
    QPointF centerPixel() const { return m_centerPixel; }
    // The world pixel under the view's top-left corner.
    QPointF topLeftPixel() const;

    QPointF toWorld(const QGeoCoordinate &coordinate) const;
    QGeoCoordinate fromWorld(const QPointF &worldPixel) const;
    QPointF toView(const QGeoCoordinate &coordinate) const;
    QGeoCoordinate fromView(const QPointF &viewPoint) const;
    bool containsViewPoint(const QPointF &viewPoint) const;
    // The centre that puts the coordinate at the view point.
    QGeoCoordinate centerPlacing(const QGeoCoordinate &coordinate, const QPointF &viewPoint) const;

private:
    double m_zoom = 0;
    double m_worldSize = WebMercator::tileSize;
    QPointF m_centerPixel;
    QSizeF m_size;
};

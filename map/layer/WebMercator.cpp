/*
 * Converts between coordinates, fractions of the world square, world pixels and view pixels.
 * Fractions do not depend on zoom; MapViewport multiplies them by its world size, and shifts by
 * its top-left pixel to reach the view.
 */
#include "WebMercator.h"

#include <algorithm>
#include <cmath>

namespace WebMercator {

double worldSize(double zoom)
{
    return tileSize * std::exp2(zoom);
}

QPointF toFraction(const QGeoCoordinate &coordinate)
{
    // Without the clamp, y would run towards infinity near the poles.
    const double latitude = std::clamp(coordinate.latitude(), -maxLatitude, maxLatitude);
    const double longitude = std::clamp(coordinate.longitude(), -180.0, 180.0);
    const double phi = latitude * M_PI / 180.0;
    // Latitude 0, longitude 0 gives (0.5, 0.5); at maxLatitude y comes to about 0, the north edge.
    return {(longitude + 180.0) / 360.0, (1.0 - std::asinh(std::tan(phi)) / M_PI) / 2.0};
}

QGeoCoordinate fromFraction(const QPointF &fraction)
{
    // Points off the world square yield a coordinate on its edge, so the way back does not return
    // the same point.
    const double x = std::clamp(fraction.x(), 0.0, 1.0);
    const double y = std::clamp(fraction.y(), 0.0, 1.0);
    const double latitude = std::atan(std::sinh(M_PI * (1.0 - 2.0 * y))) * 180.0 / M_PI;
    return QGeoCoordinate(std::clamp(latitude, -maxLatitude, maxLatitude), x * 360.0 - 180.0);
}

QGeoCoordinate clamped(const QGeoCoordinate &coordinate)
{
    return QGeoCoordinate(std::clamp(coordinate.latitude(), -maxLatitude, maxLatitude),
                          std::clamp(coordinate.longitude(), -180.0, 180.0));
}

} // namespace WebMercator

// The centre pixel is computed from m_worldSize, which must therefore stay declared before it.
MapViewport::MapViewport(double zoom, const QGeoCoordinate &center, const QSizeF &size)
    : m_zoom(zoom)
    , m_worldSize(WebMercator::worldSize(zoom))
    , m_centerPixel(WebMercator::toFraction(center) * m_worldSize)
    , m_size(size)
{
}

QPointF MapViewport::topLeftPixel() const
{
    return m_centerPixel - QPointF(m_size.width() / 2.0, m_size.height() / 2.0);
}

QPointF MapViewport::toWorld(const QGeoCoordinate &coordinate) const
{
    return WebMercator::toFraction(coordinate) * m_worldSize;
}

QGeoCoordinate MapViewport::fromWorld(const QPointF &worldPixel) const
{
    return WebMercator::fromFraction(worldPixel / m_worldSize);
}

QPointF MapViewport::toView(const QGeoCoordinate &coordinate) const
{
    return toWorld(coordinate) - topLeftPixel();
}

QGeoCoordinate MapViewport::fromView(const QPointF &viewPoint) const
{
    return fromWorld(viewPoint + topLeftPixel());
}

// All four edges count as inside.
bool MapViewport::containsViewPoint(const QPointF &viewPoint) const
{
    return viewPoint.x() >= 0 && viewPoint.y() >= 0 && viewPoint.x() <= m_size.width()
        && viewPoint.y() <= m_size.height();
}

QGeoCoordinate MapViewport::centerPlacing(const QGeoCoordinate &coordinate, const QPointF &viewPoint) const
{
    // In an 800 x 600 view, the point (500, 300) has offset (100, 0), so the new centre lies 100
    // pixels west of the coordinate. Near the world's edge the centre is clamped, and the
    // coordinate then misses the point.
    const QPointF offset = viewPoint - QPointF(m_size.width() / 2.0, m_size.height() / 2.0);
    return fromWorld(toWorld(coordinate) - offset);
}

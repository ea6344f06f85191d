/*
 * Turns a viewport into the list of tiles to draw. The fractional zoom is split into a whole tile
 * level and a scale; the view's edges are found in that level's pixels, cut to the tiles that
 * exist, and each tile's edges are mapped back to view coordinates.
 */
#include "TileGrid.h"

#include <algorithm>
#include <cmath>

namespace TileGrid {

int level(double zoom)
{
    // A zoom a hair below a whole level (a fit's rounding) still uses that level's tiles.
    return static_cast<int>(std::floor(zoom + 1e-6));
}

QList<TilePlacement> cover(const MapViewport &viewport)
{
    QList<TilePlacement> tiles;
    const QSizeF size = viewport.size();
    if (size.isEmpty())
        return tiles;
    const int z = level(viewport.zoom());
    // Zoom 3.5 gives level 3 and a scale of about 1.414, so each tile is drawn about 362 pixels
    // wide.
    const double scale = std::exp2(viewport.zoom() - z);
    const int count = 1 << z;
    // The view's edges in pixels of the tile level.
    const QPointF center = viewport.centerPixel() / scale;
    double left = center.x() - size.width() / (2 * scale);
    double top = center.y() - size.height() / (2 * scale);
    if (std::abs(scale - 1.0) < 1e-9) {
        // Unscaled tiles land on whole pixels and stay sharp.
        left = std::round(left);
        top = std::round(top);
    }
    const double right = left + size.width() / scale;
    const double bottom = top + size.height() / scale;
    const double tile = WebMercator::tileSize;
    const int x0 = std::max(0, static_cast<int>(std::floor(left / tile)));
    const int y0 = std::max(0, static_cast<int>(std::floor(top / tile)));
    // The right edge is exclusive: at pixel 512 the last column is 2 - 1 = 1, as column 2 would
    // only touch the view.
    const int x1 = std::min(count - 1, static_cast<int>(std::ceil(right / tile)) - 1);
    const int y1 = std::min(count - 1, static_cast<int>(std::ceil(bottom / tile)) - 1);
    // Neighbouring tiles compute their common edge with the same expression, so no gap opens
    // between them.
    auto edgeX = [&](int x) { return (x * tile - left) * scale; };
    auto edgeY = [&](int y) { return (y * tile - top) * scale; };
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x)
            tiles.append({{z, x, y}, QRectF(QPointF(edgeX(x), edgeY(y)), QPointF(edgeX(x + 1), edgeY(y + 1)))});
    }
    const QPointF middle(size.width() / 2, size.height() / 2);
    std::stable_sort(tiles.begin(), tiles.end(), [&](const TilePlacement &a, const TilePlacement &b) {
        const QPointF da = a.rect.center() - middle;
        const QPointF db = b.rect.center() - middle;
        return QPointF::dotProduct(da, da) < QPointF::dotProduct(db, db);
    });
    return tiles;
}

} // namespace TileGrid

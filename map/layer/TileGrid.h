#pragma once

#include "WebMercator.h"

#include <QList>
#include <QRectF>

struct TileId
{
    int z = 0;
    int x = 0;
    int y = 0;
};

// A tile of the view and the view rectangle it covers.
struct TilePlacement
{
    TileId id;
    QRectF rect;
};

// Which tiles cover a view: those of level floor(zoom), drawn scaled by 2^(zoom - level),
// nearest to the view's centre first. Tiles off the world square do not exist.
namespace TileGrid {

int level(double zoom);
QList<TilePlacement> cover(const MapViewport &viewport);

} // namespace TileGrid

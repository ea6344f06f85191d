#pragma once

// Registers the QML module "MapLayer" 1.0 (Plugin, Map, MapType, MapItemView, MapQuickItem,
// MapPolyline and the TileServer singleton). Call before a QML engine loads a file that imports it.
void registerMapLayerTypes();

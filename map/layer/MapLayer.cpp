/*
 * Puts the C++ map types within reach of QML by registering each with the QML type system under
 * one module name and version.
 */
#include "MapLayer.h"

#include "MapCircleLayer.h"
#include "MapItemView.h"
#include "MapLabelLayer.h"
#include "MapLineLayer.h"
#include "MapPlugin.h"
#include "MapPolyline.h"
#include "MapQuickItem.h"
#include "MapType.h"
#include "MapView.h"
#include "TileServer.h"

#include <QtQml/qqml.h>

void registerMapLayerTypes()
{
    // The flag lasts as long as the process, so a second call returns before any type is
    // registered again.
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    const char *uri = "MapLayer";
    qmlRegisterType<MapPlugin>(uri, 1, 0, "Plugin");
    qmlRegisterType<MapView>(uri, 1, 0, "Map");
    qmlRegisterType<MapItemView>(uri, 1, 0, "MapItemView");
    qmlRegisterType<MapQuickItem>(uri, 1, 0, "MapQuickItem");
    qmlRegisterType<MapPolyline>(uri, 1, 0, "MapPolyline");
    qmlRegisterType<MapCircleLayer>(uri, 1, 0, "MapCircleLayer");
    qmlRegisterType<MapLabelLayer>(uri, 1, 0, "MapLabelLayer");
    qmlRegisterType<MapLineLayer>(uri, 1, 0, "MapLineLayer");
    qmlRegisterUncreatableType<MapType>(uri, 1, 0, "MapType", QStringLiteral("Map types come from a Plugin"));
    qmlRegisterUncreatableType<MapLineStyle>(uri, 1, 0, "MapLineStyle", QStringLiteral("A polyline's line group"));
    // The engine calls the lambda when it first needs the singleton and owns the object it gets,
    // so each engine has a TileServer of its own.
    qmlRegisterSingletonType<TileServer>(uri, 1, 0, "TileServer",
                                         [](QQmlEngine *, QJSEngine *) -> QObject * { return new TileServer; });
}

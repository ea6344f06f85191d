#include "QmlModules.h"

#include "map/layer/MapLayer.h"
#include "qml/EnhancedMaterial/EnhancedMaterialTypes.h"
#include "qml/Fluid/Core/MaterialIconProvider.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

// The modules are static libraries: importing their plugins keeps their types and files
// linked in, and the engine finds them through their qmldir files under "qrc:/".
Q_IMPORT_QML_PLUGIN(Fluid_CorePlugin)
Q_IMPORT_QML_PLUGIN(Fluid_ControlsPlugin)
Q_IMPORT_QML_PLUGIN(SortFilterProxyModelPlugin)
Q_IMPORT_QML_PLUGIN(roboto_fontsPlugin)
Q_IMPORT_QML_PLUGIN(MapPagePlugin)

namespace QmlModules {

namespace {

// Native types that modules register by call rather than through their qmldir. Each
// module's registration function goes here, once per process, e.g.
//     EnhancedMaterial::registerQmlTypes();
void registerNativeTypes()
{
    EnhancedMaterial::registerQmlTypes();
    registerMapLayerTypes();
}

} // namespace

void install(QQmlEngine &engine)
{
    static const bool registered = (registerNativeTypes(), true);
    Q_UNUSED(registered)

    engine.addImportPath(QStringLiteral("qrc:/"));
    if (!engine.imageProvider(QString::fromLatin1(MaterialIconProvider::providerId)))
        engine.addImageProvider(QString::fromLatin1(MaterialIconProvider::providerId), new MaterialIconProvider);
}

} // namespace QmlModules

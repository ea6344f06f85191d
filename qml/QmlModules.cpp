#include "QmlModules.h"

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
Q_IMPORT_QML_PLUGIN(EnhancedMaterialPlugin)
Q_IMPORT_QML_PLUGIN(EnhancedMaterial_PrivatePlugin)
Q_IMPORT_QML_PLUGIN(MapLayerPlugin)

namespace QmlModules {

void install(QQmlEngine &engine)
{
    engine.addImportPath(QStringLiteral("qrc:/"));
    if (!engine.imageProvider(QString::fromLatin1(MaterialIconProvider::providerId)))
        engine.addImageProvider(QString::fromLatin1(MaterialIconProvider::providerId), new MaterialIconProvider);
}

} // namespace QmlModules

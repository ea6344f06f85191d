#include "EnhancedMaterialTypes.h"

#include "EnhancedMaterialTextContainer.h"
#include "MaterialIconCatalog.h"
#include "ModelItemObserver.h"
#include "QmlFileDialogHelper.h"

#include <QtQml/qqml.h>

namespace EnhancedMaterial {

void registerQmlTypes()
{
    constexpr const char *uri = "EnhancedMaterial";
    // Registering the container as a painted item also wires its componentComplete().
    qmlRegisterType<EnhancedMaterialTextContainer>(uri, 1, 0, "MaterialTextContainer");
    qmlRegisterUncreatableMetaObject(ContainerStyle::staticMetaObject, uri, 1, 0, "ContainerStyle",
                                     QStringLiteral("ContainerStyle only holds the container styles"));
    qmlRegisterSingletonType<QmlFileDialogHelper>(uri, 1, 0, "QmlFileDialogHelper", &QmlFileDialogHelper::create);
    qmlRegisterType<ModelItemObserver>(uri, 1, 0, "ModelItemObserver");
    // For the module's own files only (the icon list model): not a type of the module.
    qmlRegisterSingletonType<MaterialIconCatalog>("EnhancedMaterial.Private", 1, 0, "MaterialIconCatalog",
                                                  &MaterialIconCatalog::create);
}

} // namespace EnhancedMaterial

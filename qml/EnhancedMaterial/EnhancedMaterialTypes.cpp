#include "EnhancedMaterialTypes.h"

#include "EnhancedMaterialTextContainer.h"

#include <QtQml/qqml.h>

namespace EnhancedMaterial {

void registerQmlTypes()
{
    constexpr const char *uri = "EnhancedMaterial";
    // Registering the container as a painted item also wires its componentComplete().
    qmlRegisterType<EnhancedMaterialTextContainer>(uri, 1, 0, "MaterialTextContainer");
    qmlRegisterUncreatableMetaObject(ContainerStyle::staticMetaObject, uri, 1, 0, "ContainerStyle",
                                     QStringLiteral("ContainerStyle only holds the container styles"));
}

} // namespace EnhancedMaterial

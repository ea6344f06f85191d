/*
 * Registers the enumerations with QML as an uncreatable type; the static local makes repeated
 * calls harmless.
 */
#include "StationEnums.h"

#include <QtQml/qqml.h>

namespace StationEnums {

void registerQmlType()
{
    static const int typeId = qmlRegisterUncreatableMetaObject(
        StationEnums::staticMetaObject, "StationObject", 1, 0, "StationEnums",
        QStringLiteral("Only for StationEnums"));
    Q_UNUSED(typeId)
}

} // namespace StationEnums

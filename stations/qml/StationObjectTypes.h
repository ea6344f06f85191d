#pragma once

#include "core/StationEnums.h"
#include "stations/StationObject.h"

#include <QObject>
#include <QtQml/qqml.h>

// The QML module "StationObject": the station object's type, read by the pages for its
// enumerations (SyncState), and the shared station enumerations.
struct StationObjectForeign
{
    Q_GADGET
    QML_FOREIGN(StationObject)
    QML_NAMED_ELEMENT(StationObject)
    QML_UNCREATABLE("Use it for enums only")
};

namespace StationEnumsForeign {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(StationEnums)
QML_NAMED_ELEMENT(StationEnums)
QML_UNCREATABLE("Only for StationEnums")
} // namespace StationEnumsForeign

#pragma once

#include "stations/StationMassControlHelper.h"
#include "stations/StationsListModel.h"

#include <QObject>
#include <QtQml/qqml.h>

class QJSEngine;
class QQmlEngine;

// The QML module "MassControlHelper": one helper per engine over the stations list published
// to it, owned by the engine.
struct MassControlHelperForeign
{
    Q_GADGET
    QML_FOREIGN(StationMassControlHelper)
    QML_NAMED_ELEMENT(MassControlHelper)
    QML_SINGLETON

public:
    static StationMassControlHelper *create(QQmlEngine *engine, QJSEngine *)
    {
        StationsListModel *list = StationsListModel::publishedIn(engine);
        return list ? new StationMassControlHelper(*list, nullptr) : nullptr;
    }
};

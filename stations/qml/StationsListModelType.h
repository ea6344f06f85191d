#pragma once

#include "stations/StationsListModel.h"

#include <QJSEngine>
#include <QObject>
#include <QtQml/qqml.h>

class QQmlEngine;

// The QML module "StationsListModel": the singleton StationsListModel is the list that was
// published to the engine (StationsListModel::publishTo); the engine does not own it.
struct StationsListModelForeign
{
    Q_GADGET
    QML_FOREIGN(StationsListModel)
    QML_NAMED_ELEMENT(StationsListModel)
    QML_SINGLETON

public:
    static StationsListModel *create(QQmlEngine *engine, QJSEngine *)
    {
        StationsListModel *list = StationsListModel::publishedIn(engine);
        if (list)
            QJSEngine::setObjectOwnership(list, QJSEngine::CppOwnership);
        return list;
    }
};

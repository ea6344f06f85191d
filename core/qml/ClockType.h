#pragma once

#include "core/ClockObject.h"

#include <QObject>
#include <QtQml/qqml.h>

// The QML module "Clock": the singleton Clock, the program's clock.
struct ClockForeign
{
    Q_GADGET
    QML_FOREIGN(ClockObject)
    QML_NAMED_ELEMENT(Clock)
    QML_SINGLETON
};

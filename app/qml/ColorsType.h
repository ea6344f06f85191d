#pragma once

#include "app/ColorTheme.h"

#include <QObject>
#include <QtQml/qqml.h>

// The QML module "colors": the singleton Colors, one ColorTheme per engine, owned by it.
struct ColorsForeign
{
    Q_GADGET
    QML_FOREIGN(ColorTheme)
    QML_NAMED_ELEMENT(Colors)
    QML_SINGLETON
};

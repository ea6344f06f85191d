#pragma once

#include "statistics/CsvStatisticsTable.h"

#include <QObject>
#include <QtQml/qqml.h>

// The QML module "CsvStatisticsTable": the statistics pages' table.
struct CsvStatisticsTableForeign
{
    Q_GADGET
    QML_FOREIGN(CsvStatisticsTable)
    QML_NAMED_ELEMENT(CsvStatisticsTable)
};

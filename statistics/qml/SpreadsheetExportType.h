#pragma once

#include "statistics/SpreadsheetExport.h"

#include <QObject>
#include <QtQml/qqml.h>

// The QML module "SpreadsheetExport": the spreadsheet table writer.
struct SpreadsheetExportForeign
{
    Q_GADGET
    QML_FOREIGN(SpreadsheetExport)
    QML_NAMED_ELEMENT(SpreadsheetExport)
};

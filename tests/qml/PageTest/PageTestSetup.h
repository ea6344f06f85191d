#pragma once

#include "QuickTestSetup.h"

// The set-up of a page test engine: the shared Qt Quick test set-up, the program's version, the
// native types and singletons the pages import (StationsListModel and MassControlHelper as
// fakes; Colors, StationObject, StationEnums and CsvStatisticsTable as the program's own), and
// the fakes of every context object (see Fakes.h), fresh for each test file's engine.
class PageTestSetup : public QuickTestSetup
{
    Q_OBJECT

public:
    void prepareApplication() override;

public slots:
    void qmlEngineAvailable(QQmlEngine *engine) override;
};

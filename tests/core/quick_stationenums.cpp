#include "QuickTestSetup.h"
#include "core/StationEnums.h"

#include <QQmlEngine>
#include <QtQuickTest>

// Registers the station enumerations as the program does before the pages load.
class Setup : public QuickTestSetup
{
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine *engine) override
    {
        QuickTestSetup::qmlEngineAvailable(engine);
        StationEnums::registerQmlType();
    }
};

QUICK_TEST_MAIN_WITH_SETUP(quick_stationenums, Setup)
#include "quick_stationenums.moc"

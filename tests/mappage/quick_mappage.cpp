#include "MapPageProfile.h"
#include "QuickTestSetup.h"
#include "TileFixture.h"

#include <QLoggingCategory>
#include <QtQuickTest>

#include <memory>

// The map page tests: the real models on a private profile (`mapProfile` opens a fresh one per
// test function) and `mapPlugin` on a loopback tile server.
class Setup : public QuickTestSetup
{
    Q_OBJECT

public slots:
    void applicationAvailable() override
    {
        QuickTestSetup::applicationAvailable();
        QLoggingCategory::setFilterRules(QStringLiteral("dravin.sql.debug=false"));
        if (!m_tiles.start())
            qWarning("the loopback tile server did not start: the maps show no tiles");
        m_profile = std::make_unique<MapPageProfile>();
    }
    void qmlEngineAvailable(QQmlEngine *engine) override
    {
        QuickTestSetup::qmlEngineAvailable(engine);
        m_profile->install(*engine, m_tiles.address());
    }

private:
    TileFixture m_tiles;
    std::unique_ptr<MapPageProfile> m_profile;
};

QUICK_TEST_MAIN_WITH_SETUP(quick_mappage, Setup)
#include "quick_mappage.moc"

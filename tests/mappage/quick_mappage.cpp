#include "MapPageProfile.h"
#include "QuickTestSetup.h"
#include "TileFixture.h"


#include <QDesktopServices>
#include <QLoggingCategory>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQml/qqml.h>
#include <QtQuickTest>

#include <memory>

// What the tests see of the outside: the tile requests the loopback server logged, and the
// links opened in place of the system's browser.
class Outside : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList openedLinks READ openedLinks NOTIFY openedLinksChanged)

public:
    explicit Outside(TileFixture &tiles)
        : m_tiles(tiles)
    {
    }

    QStringList openedLinks() const { return m_links; }
    Q_INVOKABLE QStringList tileRequests() { return m_tiles.requestedPaths(); }
    // The text QString::arg gives a double with its default format, for comparing the pages'
    // own formatting against.
    Q_INVOKABLE QString argText(double value) const { return QStringLiteral("%1").arg(value); }

public slots:
    void open(const QUrl &url)
    {
        m_links.append(url.toString());
        emit openedLinksChanged();
    }

signals:
    void openedLinksChanged();

private:
    TileFixture &m_tiles;
    QStringList m_links;
};

// The map page tests: the real models on a private profile (`mapProfile` opens a fresh one per
// test function), `mapPlugin` on a loopback tile server, and `outside`.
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
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &m_outside, "open");
    }
    void qmlEngineAvailable(QQmlEngine *engine) override
    {
        QuickTestSetup::qmlEngineAvailable(engine);
        m_profile->install(*engine, m_tiles.address());
        engine->rootContext()->setContextProperty(QStringLiteral("outside"), &m_outside);
    }
    void cleanupTestCase() override
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QuickTestSetup::cleanupTestCase();
    }

private:
    TileFixture m_tiles;
    Outside m_outside{m_tiles};
    std::unique_ptr<MapPageProfile> m_profile;
};

QUICK_TEST_MAIN_WITH_SETUP(quick_mappage, Setup)
#include "quick_mappage.moc"

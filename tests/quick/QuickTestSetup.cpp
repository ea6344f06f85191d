/*
 * Prepares the application, the engine and the animation clock for a Qt Quick test, and puts Qt's
 * own animation driver back at the end.
 */
#include "QuickTestSetup.h"

#include "ScaledAnimationDriver.h"

#include "qml/QmlModules.h"

#include <QLocale>
#include <QQmlEngine>
#include <QQuickStyle>

void QuickTestSetup::prepareApplication()
{
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
}

void QuickTestSetup::applicationAvailable()
{
    prepareApplication();
    bool given = false;
    const int speed = qEnvironmentVariableIntValue("DRAVIN_ANIMATION_SPEED", &given);
    if (!given || speed != 1) {
        // An unset, unreadable, zero or negative variable gives factor 4, and 2 gives 2. A value
        // of 1 skips this block, so the pointer stays null.
        m_animationDriver = new ScaledAnimationDriver(given && speed > 0 ? speed : 4, this);
        m_animationDriver->install();
    }
}

void QuickTestSetup::qmlEngineAvailable(QQmlEngine *engine)
{
    QmlModules::install(*engine);
}

// Qt's own driver takes over again while the application still runs.
void QuickTestSetup::cleanupTestCase()
{
    if (m_animationDriver)
        m_animationDriver->uninstall();
    delete m_animationDriver;
    m_animationDriver = nullptr;
}

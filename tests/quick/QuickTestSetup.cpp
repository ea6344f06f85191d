#include "QuickTestSetup.h"

#include "ScaledAnimationDriver.h"

#include "qml/QmlModules.h"

#include <QLocale>
#include <QQmlEngine>
#include <QQuickStyle>

void QuickTestSetup::applicationAvailable()
{
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    // Transitions and glides run four times as fast (DRAVIN_ANIMATION_SPEED=1 runs them as the
    // program does); what a test measures of an animation it gives through the item's own seams.
    bool given = false;
    const qreal speed = qEnvironmentVariableIntValue("DRAVIN_ANIMATION_SPEED", &given);
    if (!given || speed != 1)
        (new ScaledAnimationDriver(given && speed > 0 ? speed : 4, this))->install();
}

void QuickTestSetup::qmlEngineAvailable(QQmlEngine *engine)
{
    QmlModules::install(*engine);
}

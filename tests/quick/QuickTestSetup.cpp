#include "QuickTestSetup.h"

#include "qml/QmlModules.h"

#include <QLocale>
#include <QQmlEngine>
#include <QQuickStyle>

void QuickTestSetup::applicationAvailable()
{
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
}

void QuickTestSetup::qmlEngineAvailable(QQmlEngine *engine)
{
    QmlModules::install(*engine);
}

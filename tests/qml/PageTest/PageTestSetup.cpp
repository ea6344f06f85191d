/*
 * Prepares the application and then each engine of a page test. prepareApplication() registers the
 * types before QML imports them, and qmlEngineAvailable() publishes a new set of fakes on the
 * engine. The singleton factories run later, when QML first uses a type, and find that engine's
 * set through Fakes::of().
 */
#include "PageTestSetup.h"

#include "Fakes.h"
#include "app/Startup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFontDatabase>
#include <QQmlEngine>
#include <QtQml/qqml.h>

namespace {

// The one string serves as module and type name, and the member pointer tells the factory which
// fake to fetch. An engine without published fakes gets null.
template<typename Fake>
void registerFakeSingleton(const char *uri, Fake *(Fakes::*fake)())
{
    qmlRegisterSingletonType<Fake>(uri, 1, 0, uri, [fake](QQmlEngine *engine, QJSEngine *) -> QObject * {
        Fakes *fakes = Fakes::of(engine);
        if (!fakes)
            return nullptr;
        QObject *object = (fakes->*fake)();
        // The fake is a member of Fakes, so the engine must not delete it as it would a singleton
        // instance of its own.
        QJSEngine::setObjectOwnership(object, QJSEngine::CppOwnership);
        return object;
    });
}

void registerTypes()
{
    registerFakeSingleton("StationsListModel", &Fakes::stations);
    registerFakeSingleton("MassControlHelper", &Fakes::massControl);
    qmlRegisterUncreatableType<CallLog>("PageTest", 1, 0, "CallLog", QStringLiteral("Read through a fake's log"));
}

// The Roboto faces the program ships, so that pages drawn alone look as in the program.
void loadRoboto()
{
    const QDir fonts(QStringLiteral(":/roboto_fonts/roboto"));
    for (const QString &file : fonts.entryList({QStringLiteral("*.ttf")}))
        QFontDatabase::addApplicationFont(fonts.filePath(file));
}

} // namespace

void PageTestSetup::prepareApplication()
{
    QuickTestSetup::prepareApplication();
    QCoreApplication::setApplicationVersion(QString::fromLatin1(Startup::applicationVersion));
    // As the program's start-up does: pages read their resource texts through the request object.
    qputenv("QML_XHR_ALLOW_FILE_READ", "1");
    // The static initialiser registers the types once per process, even if this method runs again.
    static const bool registered = (registerTypes(), true);
    Q_UNUSED(registered)
    loadRoboto();
}

void PageTestSetup::qmlEngineAvailable(QQmlEngine *engine)
{
    QuickTestSetup::qmlEngineAvailable(engine);
    auto *fakes = new Fakes(engine);
    fakes->publish();
}

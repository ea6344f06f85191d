/*
 * Builds the fakes of one QML engine, puts them on its root context under the names the pages use,
 * and gives tests the controls over them. The constructor brings them to their start state,
 * publish() then shows them to QML, and of() finds the set again through the context property
 * `fakes`, so publish() has to run before a caller relies on of(). Stations made by a test belong
 * either to the fake list model or to this object. reset() also takes back the process-wide
 * changes of setNow() and setPressAndHoldInterval().
 */
#include "Fakes.h"

#include "ObjectFinder.h"

#include "core/Clock.h"

#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QJSEngine>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStyleHints>

// The engine is the QObject parent, so the fakes go with it. m_profiles is declared before
// m_manager and therefore exists when the manager receives it. The press-and-hold interval has to
// be read before the body runs, because reset() writes that saved value back to the style hints.
Fakes::Fakes(QQmlEngine *engine)
    : QObject(engine)
    , m_engine(engine)
    , m_manager(m_profiles)
    , m_lamps(newFakeLampsModel(this))
    , m_lines(newFakeLinesModel(this))
    , m_pressAndHoldInterval(QGuiApplication::styleHints()->mousePressAndHoldInterval())
{
    reset();
}

// Returns null for an engine on which publish() has not run: the missing context property gives an
// invalid QVariant, which converts to a null pointer, and qobject_cast passes null through.
Fakes *Fakes::of(QQmlEngine *engine)
{
    return qobject_cast<Fakes *>(engine->rootContext()->contextProperty(QStringLiteral("fakes")).value<QObject *>());
}

void Fakes::publish()
{
    // The fakes are members: the engine must never collect one.
    const QList<QObject *> members{&m_settings,    &m_profiles,  &m_logModel,    &m_modems,      &m_schedule,
                                   &m_stations,    &m_massControl, &m_permissions, &m_manager,   m_lamps,
                                   m_lines,        &m_nav,       &m_snackbar,    &m_refreshMenu, &m_leftSidebar,
                                   &m_errorDialog, &m_dateDialog, &m_pageStack};
    for (QObject *member : members)
        QJSEngine::setObjectOwnership(member, QJSEngine::CppOwnership);
    QJSEngine::setObjectOwnership(this, QJSEngine::CppOwnership);

    QQmlContext *context = m_engine->rootContext();
    context->setContextProperty(QStringLiteral("fakes"), this);
    context->setContextProperty(QStringLiteral("pirunManager"), &m_manager);
    context->setContextProperty(QStringLiteral("pirunSettings"), &m_settings);
    context->setContextProperty(QStringLiteral("profilesManager"), &m_profiles);
    context->setContextProperty(QStringLiteral("permissionsManager"), &m_permissions);
    context->setContextProperty(QStringLiteral("logListModel"), &m_logModel);
    context->setContextProperty(QStringLiteral("modemManager"), &m_modems);
    context->setContextProperty(QStringLiteral("stationScheduleListModel"), &m_schedule);
    context->setContextProperty(QStringLiteral("mapLampsListModel"), m_lamps);
    context->setContextProperty(QStringLiteral("mapLinesListModel"), m_lines);

    context->setContextProperty(QStringLiteral("nav"), &m_nav);
    context->setContextProperty(QStringLiteral("snackbar"), &m_snackbar);
    context->setContextProperty(QStringLiteral("refreshMenu"), &m_refreshMenu);
    context->setContextProperty(QStringLiteral("leftSidebar"), &m_leftSidebar);
    context->setContextProperty(QStringLiteral("errorDialog"), &m_errorDialog);
    context->setContextProperty(QStringLiteral("dateDialog"), &m_dateDialog);
    context->setContextProperty(QStringLiteral("pageStack"), &m_pageStack);
    // showError is a function of the window: here it hands its arguments to the fake dialog.
    const QJSValue makeShowError = m_engine->evaluate(QStringLiteral(
        "(function(dialog) { return function(title, text, buttonText) {"
        " dialog.show(title === undefined ? '' : String(title), text === undefined ? '' : String(text),"
        " buttonText === undefined || buttonText === null ? '' : String(buttonText)) } })"));
    // Calling the outer function once binds the dialog in a closure, so QML can call showError
    // without knowing it. Left-out arguments become empty strings: showError('A') ends in
    // show('A', '', '').
    context->setContextProperty(QStringLiteral("showError"),
                                QVariant::fromValue(makeShowError.call({m_engine->newQObject(&m_errorDialog)})));

    // The map plug-in and the title font are the real ones.
    QQmlComponent globals(m_engine, QUrl(QStringLiteral("qrc:/PageTest/ShellGlobals.qml")));
    QObject *shell = globals.create(context);
    // A failed load leaves `mapPlugin` and `magistralFont` unset, while the properties set above
    // stay usable.
    if (!shell) {
        qWarning().noquote() << globals.errorString();
        return;
    }
    // The object from create() belongs to the caller, and the two values published below are taken
    // from it, so it has to live as long as this object.
    shell->setParent(this);
    context->setContextProperty(QStringLiteral("mapPlugin"), shell->property("mapPlugin"));
    context->setContextProperty(QStringLiteral("magistralFont"), shell->property("magistralFont"));
}

QString Fakes::shotsDir() const
{
    return qEnvironmentVariable("DRAVIN_SHOTS_DIR");
}

void Fakes::reset()
{
    m_settings.reset();
    m_profiles.reset();
    m_logModel.reset();
    m_modems.reset();
    m_schedule.reset();
    m_stations.reset();
    m_massControl.reset();
    m_permissions.log()->clear();
    m_manager.reset();
    m_lamps->reset();
    m_lines->reset();
    m_nav.reset();
    m_snackbar.reset();
    m_refreshMenu.reset();
    m_leftSidebar.reset();
    m_errorDialog.reset();
    m_dateDialog.reset();
    m_pageStack.reset();
    // A pointer a test kept from createStation() is dangling after this. The list must be cleared
    // as well, since qDeleteAll leaves the pointers in it and the next reset would delete them
    // again.
    qDeleteAll(m_looseStations);
    m_looseStations.clear();
    QGuiApplication::styleHints()->setMousePressAndHoldInterval(m_pressAndHoldInterval);
    Clock::setFixedNow(QDateTime());
}

void Fakes::setNow(const QDateTime &now)
{
    Clock::setFixedNow(now);
}

void Fakes::setPressAndHoldInterval(int msecs)
{
    // Style hints belong to the application, not to an engine, so the change reaches windows
    // outside this engine too until reset() restores the saved interval.
    QGuiApplication::styleHints()->setMousePressAndHoldInterval(msecs);
}

QObject *Fakes::addStation(const QVariantMap &properties)
{
    return m_stations.addFakeStation(properties);
}

QObject *Fakes::createStation(const QVariantMap &properties)
{
    auto *station = new FakeStationObject(this);
    station->assign(properties);
    // Assigning the properties comes first, so that the test starts with an empty log whatever the
    // assignment recorded.
    station->log()->clear();
    QJSEngine::setObjectOwnership(station, QJSEngine::CppOwnership);
    m_looseStations.append(station);
    return station;
}

void Fakes::setModemQueue(const QVariantList &queue, int omittedCount)
{
    // Setting it through the property system reaches the model's private member and emits
    // modemStatusChanged when the value differs, which updates the QML bindings.
    m_stations.setProperty("modemStatus", FakeStationsListModel::modemStatusOf(queue, omittedCount));
}

QObject *Fakes::findObject(QObject *root, const QString &objectName) const
{
    return TestSupport::findObject(root, objectName);
}

bool Fakes::grab(QObject *window, const QString &fileName) const
{
    // Accepts a window or an item shown in one; with neither there is no window to picture and the
    // result is false.
    auto *quickWindow = qobject_cast<QQuickWindow *>(window);
    if (!quickWindow) {
        if (auto *item = qobject_cast<QQuickItem *>(window))
            quickWindow = item->window();
    }
    if (!quickWindow)
        return false;
    // With shotsDir() "/tmp/shots", "a.png" is saved as "/tmp/shots/a.png". An absolute name is
    // kept, and without a folder a relative name counts from the working directory.
    const QString path = QDir::isAbsolutePath(fileName) || shotsDir().isEmpty()
                             ? fileName : QDir(shotsDir()).filePath(fileName);
    return quickWindow->grabWindow().save(path);
}

void Fakes::sendKey(QObject *window, int key, const QString &phase) const
{
    auto *quickWindow = qobject_cast<QQuickWindow *>(window);
    if (!quickWindow) {
        if (auto *item = qobject_cast<QQuickItem *>(window))
            quickWindow = item->window();
    }
    if (!quickWindow) {
        qWarning("sendKey: no window");
        return;
    }
    // A phase other than "press" and "release" passes both tests and sends the two events in turn.
    // sendEvent delivers synchronously, so the events can live on the stack and their handlers
    // have run on return.
    if (phase != QLatin1String("release")) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QGuiApplication::sendEvent(quickWindow, &press);
    }
    if (phase != QLatin1String("press")) {
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QGuiApplication::sendEvent(quickWindow, &release);
    }
}

/*
 * Runs the application inside the test process and reaches its QML through the manager's engine.
 * The first root object serves as the window; its properties lead to the page stack and the page
 * on top. A station page is opened by adding the station to the list model and then asking the
 * window's nav object to show it, so the window must be loaded first.
 */
#include "ProgramUnderTest.h"

#include "ObjectFinder.h"

#include "stations/StationsListModel.h"

#include <QCoreApplication>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace TestSupport {

// m_home is declared before m_manager, so the temporary data home is built before the manager and
// destroyed after it.
ProgramUnderTest::ProgramUnderTest()
    : m_manager(QCoreApplication::applicationDirPath(), QString(), true)
{
}

QString ProgramUnderTest::databasePath() const
{
    return m_home.dataPath() + QStringLiteral("/Dravin Skelvar/profiles/default/com.dravin.skelvar.sqlite");
}

QQuickWindow *ProgramUnderTest::window()
{
    // value(0) gives null on an empty list, so there is no window if no QML root was created.
    return qobject_cast<QQuickWindow *>(m_manager.engine().rootObjects().value(0));
}

QObject *ProgramUnderTest::contextObject(const char *name)
{
    return m_manager.engine().rootContext()->contextProperty(QString::fromLatin1(name)).value<QObject *>();
}

QObject *ProgramUnderTest::pageStack()
{
    QQuickWindow *shown = window();
    return shown ? shown->property("pageStack").value<QObject *>() : nullptr;
}

QQuickItem *ProgramUnderTest::currentPage()
{
    QObject *stack = pageStack();
    return stack ? stack->property("currentItem").value<QQuickItem *>() : nullptr;
}

QQuickItem *ProgramUnderTest::openStationPage(const QString &name, const QString &phone)
{
    if (!m_manager.stationsList().addStation(name, phone, QStringLiteral("1234"), 0))
        return nullptr;
    QObject *station = m_manager.stationsList().getStationObjects({phone}).value(0).value<QObject *>();
    QObject *nav = window() ? window()->findChild<QObject *>(QStringLiteral("nav")) : nullptr;
    // The station has already been added here, so a null result can still leave it in the list.
    if (!station || !nav)
        return nullptr;
    QVariant page;
    const QVariantMap properties{{QStringLiteral("object"), QVariant::fromValue(station)}};
    // QML functions take and return QVariant. If the call fails, page stays invalid and the cast
    // below gives null.
    QMetaObject::invokeMethod(nav, "show", Q_RETURN_ARG(QVariant, page), Q_ARG(QVariant, QStringLiteral("station")),
                              Q_ARG(QVariant, properties));
    return qobject_cast<QQuickItem *>(page.value<QObject *>());
}

void ProgramUnderTest::click(QQuickItem *item)
{
    click(item, QPointF(item->width() / 2, item->height() / 2));
}

void ProgramUnderTest::click(QQuickItem *item, const QPointF &point)
{
    QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, item->mapToScene(point).toPoint());
}

QQuickItem *ProgramUnderTest::findItem(QQuickItem *root, const QString &name)
{
    return qobject_cast<QQuickItem *>(findObject(root, [&name](QObject *object) {
        // The cast passes over non-visual objects that share the name, so the search goes on to a
        // real item.
        return object->objectName() == name && qobject_cast<QQuickItem *>(object);
    }));
}

} // namespace TestSupport

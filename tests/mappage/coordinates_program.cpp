#include "TestSupport.h"

#include "app/PIRUNManager.h"
#include "stations/StationsListModel.h"

#include <QGeoCoordinate>
#include <QProcess>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

using namespace TestSupport;

// The station coordinates map in the program: the window, the real models and the simulated
// cabinet (debug mode), on a temporary profile read back with sqlite3.
class CoordinatesMapProgramChecks : public QObject
{
    Q_OBJECT

private:
    static constexpr auto phone = "+79990000002";

    struct Program
    {
        ScopedDataHome home;
        PIRUNManager manager{QCoreApplication::applicationDirPath(), QString(), true};

        QString sql(const QString &statement) const
        {
            QProcess sqlite;
            sqlite.start(QStringLiteral("sqlite3"),
                         {home.dataPath() + QStringLiteral("/Dravin Skelvar/profiles/default/com.dravin.skelvar.sqlite"),
                          statement});
            if (!sqlite.waitForFinished(30000))
                return QStringLiteral("<sqlite3 did not finish>");
            return QString::fromUtf8(sqlite.readAllStandardOutput()).trimmed();
        }

        QQuickWindow *window() { return qobject_cast<QQuickWindow *>(manager.engine().rootObjects().value(0)); }

        QObject *pageStack()
        {
            QQuickWindow *shown = window();
            return shown ? shown->property("pageStack").value<QObject *>() : nullptr;
        }

        QQuickItem *currentPage()
        {
            QObject *stack = pageStack();
            return stack ? stack->property("currentItem").value<QQuickItem *>() : nullptr;
        }

        // Adds a GSM station and shows its page.
        QQuickItem *openStation()
        {
            if (!manager.stationsList().addStation(QStringLiteral("Насосная"), QString::fromLatin1(phone),
                                                   QStringLiteral("1234"), 0))
                return nullptr;
            QObject *station =
                manager.stationsList().getStationObjects({QString::fromLatin1(phone)}).value(0).value<QObject *>();
            QObject *nav = window() ? window()->findChild<QObject *>(QStringLiteral("nav")) : nullptr;
            if (!station || !nav)
                return nullptr;
            QVariant page;
            const QVariantMap properties{{QStringLiteral("object"), QVariant::fromValue(station)}};
            QMetaObject::invokeMethod(nav, "show", Q_RETURN_ARG(QVariant, page),
                                      Q_ARG(QVariant, QStringLiteral("station")), Q_ARG(QVariant, properties));
            return qobject_cast<QQuickItem *>(page.value<QObject *>());
        }

        bool settled()
        {
            QObject *stack = pageStack();
            return stack && !stack->property("busy").toBool();
        }

        void click(QQuickItem *item, QPointF point)
        {
            QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, item->mapToScene(point).toPoint());
        }

        void click(QQuickItem *item) { click(item, QPointF(item->width() / 2, item->height() / 2)); }
    };

    static QQuickItem *findItem(QQuickItem *root, const QString &name)
    {
        if (!root)
            return nullptr;
        if (root->objectName() == name)
            return root;
        for (QQuickItem *child : root->childItems()) {
            if (QQuickItem *found = findItem(child, name))
                return found;
        }
        return nullptr;
    }

private slots:
    // "Местоположение по карте" pushes the map at depth 3; a pick in setting mode comes back to
    // the station page as an edit with its save mark, and Save stores it in the station's row.
    void pickReachesTheStationsRow()
    {
        Program program;
        QVERIFY(program.manager.sceneLoaded());
        program.window()->resize(1280, 800);
        QQuickItem *stationPage = program.openStation();
        QVERIFY(stationPage);
        QTRY_VERIFY(program.settled());

        QQuickItem *mapRow = findItem(stationPage, QStringLiteral("mapRow"));
        QVERIFY(mapRow);
        QVERIFY(QMetaObject::invokeMethod(mapRow, "clicked"));
        QTRY_COMPARE(program.pageStack()->property("depth").toInt(), 3);
        QTRY_VERIFY(program.settled());
        QQuickItem *mapPage = program.currentPage();
        QVERIFY(mapPage);
        QCOMPARE(mapPage->property("title").toString(), QStringLiteral("Насосная"));

        QQuickItem *button = findItem(mapPage, QStringLiteral("coordinatesButton"));
        QVERIFY(button);
        program.click(button);
        QTRY_VERIFY(mapPage->property("settingCoordinates").toBool());
        QQuickItem *map = findItem(mapPage, QStringLiteral("map"));
        QVERIFY(map);
        const QPointF point(map->width() / 2 + 40, map->height() / 2 - 30);
        QGeoCoordinate expected;
        QVERIFY(QMetaObject::invokeMethod(map, "toCoordinate", Q_RETURN_ARG(QGeoCoordinate, expected),
                                          Q_ARG(QPointF, point), Q_ARG(bool, false)));
        program.click(map, point);
        QTRY_VERIFY(!mapPage->property("settingCoordinates").toBool());

        QVERIFY(QMetaObject::invokeMethod(mapPage, "pop"));
        QTRY_COMPARE(program.pageStack()->property("depth").toInt(), 2);
        QObject *info = stationPage->property("info").value<QObject *>();
        QVERIFY(info);
        QVERIFY(info->property("coordinatesModified").toBool());
        const QVariantList edited = info->property("coordinates").toList();
        QCOMPARE(edited.size(), 2);
        QCOMPARE(edited.at(0).toDouble(), expected.latitude());
        QCOMPARE(edited.at(1).toDouble(), expected.longitude());
        QQuickItem *row = findItem(stationPage, QStringLiteral("coordinatesRow"));
        QVERIFY(row);
        QVERIFY(row->property("valueText").toString().startsWith(QStringLiteral("Широта: ")));

        QVERIFY(QMetaObject::invokeMethod(stationPage, "save"));
        QTRY_VERIFY_WITH_TIMEOUT(!program.sql(QStringLiteral("SELECT coordinates FROM Stations")).isEmpty(), 15000);
        const QStringList stored = program.sql(QStringLiteral("SELECT coordinates FROM Stations")).split(QLatin1Char(';'));
        QCOMPARE(stored.size(), 2);
        QCOMPARE(stored.at(0).toDouble(), expected.latitude());
        QCOMPARE(stored.at(1).toDouble(), expected.longitude());
    }
};

QTEST_MAIN(CoordinatesMapProgramChecks)
#include "coordinates_program.moc"

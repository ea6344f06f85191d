/*
 * Drives the running program along one path, from a station page to its map and back, and follows
 * a picked point through the page's edit into the database. Each step waits for the state the next
 * one needs, as page changes and the save are not assumed to finish at once. The coordinate
 * expected at the clicked point is the reference for both the edit and the stored row.
 */
#include "ProgramUnderTest.h"
#include "SqliteProbe.h"

#include <QGeoCoordinate>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

using namespace TestSupport;

// The station coordinates map in the program: the window, the real models and the simulated
// cabinet, on a temporary profile read back through a connection of the test's own.
class CoordinatesMapProgramChecks : public QObject
{
    Q_OBJECT

private slots:
    // "Местоположение по карте" pushes the map at depth 3; a pick in setting mode comes back to
    // the station page as an edit with its save mark, and Save stores it in the station's row.
    void pickReachesTheStationsRow()
    {
        ProgramUnderTest program;
        QVERIFY(program.manager().sceneLoaded());
        program.window()->resize(1280, 800);
        QQuickItem *stationPage = program.openStationPage(QStringLiteral("Насосная"), QStringLiteral("+79990000002"));
        QVERIFY(stationPage);
        QObject *stack = program.pageStack();
        QTRY_VERIFY(!stack->property("busy").toBool());

        QQuickItem *mapRow = ProgramUnderTest::findItem(stationPage, QStringLiteral("mapRow"));
        QVERIFY(mapRow);
        QVERIFY(QMetaObject::invokeMethod(mapRow, "clicked"));
        QTRY_COMPARE(stack->property("depth").toInt(), 3);
        // The depth can change while the transition still runs, so the current page is taken only
        // once the stack is idle.
        QTRY_VERIFY(!stack->property("busy").toBool());
        QQuickItem *mapPage = program.currentPage();
        QVERIFY(mapPage);
        QCOMPARE(mapPage->property("title").toString(), QStringLiteral("Насосная"));

        QQuickItem *button = ProgramUnderTest::findItem(mapPage, QStringLiteral("coordinatesButton"));
        QVERIFY(button);
        program.click(button);
        QTRY_VERIFY(mapPage->property("settingCoordinates").toBool());
        QQuickItem *map = ProgramUnderTest::findItem(mapPage, QStringLiteral("map"));
        QVERIFY(map);
        // Off the centre by 40 and -30 pixels, so a pick that merely returned the map's centre
        // would not match.
        const QPointF point(map->width() / 2 + 40, map->height() / 2 - 30);
        QGeoCoordinate expected;
        // Converted before the click, while the view is certain not to have moved in response to
        // it.
        QVERIFY(QMetaObject::invokeMethod(map, "toCoordinate", Q_RETURN_ARG(QGeoCoordinate, expected),
                                          Q_ARG(QPointF, point), Q_ARG(bool, false)));
        program.click(map, point);
        QTRY_VERIFY(!mapPage->property("settingCoordinates").toBool());

        QVERIFY(QMetaObject::invokeMethod(mapPage, "pop"));
        QTRY_COMPARE(stack->property("depth").toInt(), 2);
        QObject *info = stationPage->property("info").value<QObject *>();
        QVERIFY(info);
        QVERIFY(info->property("coordinatesModified").toBool());
        const QVariantList edited = info->property("coordinates").toList();
        QCOMPARE(edited.size(), 2);
        // QCOMPARE on doubles is a fuzzy comparison, so a difference in the last digits passes.
        QCOMPARE(edited.at(0).toDouble(), expected.latitude());
        QCOMPARE(edited.at(1).toDouble(), expected.longitude());
        QQuickItem *row = ProgramUnderTest::findItem(stationPage, QStringLiteral("coordinatesRow"));
        QVERIFY(row);
        QVERIFY(row->property("valueText").toString().startsWith(QStringLiteral("Широта: ")));

        QVERIFY(QMetaObject::invokeMethod(stationPage, "save"));
        SqliteProbe probe(program.databasePath());
        // Runs the query anew at each call, which lets the wait below poll it. It has no WHERE, so
        // it counts on the profile's station being the only row.
        const auto stored = [&probe] { return probe.value(QStringLiteral("SELECT coordinates FROM Stations")).toString(); };
        QTRY_VERIFY_WITH_TIMEOUT(!stored().isEmpty(), 15000);
        // The column holds latitude and longitude in that order, joined by a semicolon.
        const QStringList parts = stored().split(QLatin1Char(';'));
        QCOMPARE(parts.size(), 2);
        QCOMPARE(parts.at(0).toDouble(), expected.latitude());
        QCOMPARE(parts.at(1).toDouble(), expected.longitude());
    }
};

QTEST_MAIN(CoordinatesMapProgramChecks)
#include "coordinates_program.moc"

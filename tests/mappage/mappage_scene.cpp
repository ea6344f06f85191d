// Shows the stations map view beside the map sidebar, and then the station coordinates map,
// over generated loopback tiles in a themed window and saves a screenshot of each look (normal,
// selected, lamps, lines, lines-pending; coordinates-viewing, -setting, -picked) in the light
// and dark themes into the folder given as the first argument, for a person to look at:
//     xvfb-run -a -s '-screen 0 1280x800x24' build/tests/mappage/scene/mappage_scene /work/shots/map-view
// A second argument N adds N stations spread over the whole city, each with a lamp and a pole
// joined by a line: the normal look then shows the city fitted with all of them.
#include "MapPageProfile.h"
#include "QuickTestSetup.h"
#include "TileFixture.h"

#include "map/layer/MapView.h"
#include "map/layer/TileGrid.h"
#include "profile/PIRUNSettings.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickWindow>
#include <QRandomGenerator>
#include <QTest>
#include <QUuid>
#include <QtQml/qqml.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <optional>

namespace {

QString uid(int n)
{
    return QStringLiteral("{00000000-0000-0000-0000-%1}").arg(n, 12, 10, QLatin1Char('0'));
}

// A few stations in a city centre, each with a chain of lamps and poles joined by cable lines.
MapPageProfile::Contents demo()
{
    struct Site
    {
        const char *name;
        const char *phone;
        double latitude, longitude;
        double stepLatitude, stepLongitude;
        int lamps;
        const char *color;
        int alerts;
        int modemType;
        std::optional<int> replyAge;  // seconds
    };
    const Site sites[] = {
        {"ШУ Тверская", "+79001230001", 55.7572, 37.6130, -0.00008, 0.00035, 6, "#ff8f00", 1, 0, 60},
        {"ШУ Охотный ряд", "+79001230002", 55.7545, 37.6215, 0.00030, 0.00004, 5, "#1e88e5", 0, 0, 90000},
        {"ШУ Манежная", "+79001230003", 55.7558, 37.6125, 0.00002, 0.00040, 4, "#8e24aa", 0, 2, std::nullopt},
        {"ШУ Петровка", "+79001230004", 55.7598, 37.6190, -0.00025, -0.00020, 4, "#43a047", 3, 0, std::nullopt},
    };
    MapPageProfile::Contents contents;
    int next = 1;
    for (const Site &site : sites) {
        contents.stations.append({QString::fromUtf8(site.name), QString::fromLatin1(site.phone),
                                  qMakePair(site.latitude, site.longitude), site.alerts, site.modemType,
                                  site.replyAge});
        QString previous;
        for (int i = 1; i <= site.lamps; ++i) {
            const QString lamp = uid(next++);
            contents.lamps.append({lamp, i % 3 == 0 ? 1 : 0, QString::fromLatin1(site.phone),
                                   site.latitude + site.stepLatitude * i, site.longitude + site.stepLongitude * i,
                                   QString::fromLatin1(site.color)});
            if (!previous.isEmpty())
                contents.lines.append({QString::fromLatin1(site.phone), previous, lamp});
            previous = lamp;
        }
    }
    contents.stations.append({QStringLiteral("ШУ Без места"), QStringLiteral("+79001230005"), std::nullopt, 0, 0, {}});
    return contents;
}

// The demo with `count` more stations spread over the city around it.
MapPageProfile::Contents city(int count)
{
    MapPageProfile::Contents contents = demo();
    QRandomGenerator random(count);
    for (int i = 0; i < count; ++i) {
        const double latitude = 55.70 + random.generateDouble() * 0.10;
        const double longitude = 37.50 + random.generateDouble() * 0.22;
        const QString phone = QStringLiteral("+7910%1").arg(i, 7, 10, QLatin1Char('0'));
        contents.stations.append({QStringLiteral("ШУ №%1").arg(i + 1), phone, qMakePair(latitude, longitude),
                                  i % 7 == 0 ? 1 : 0, 0, i % 3 == 0 ? std::optional<int>(60) : std::nullopt});
        const QString lamp = uid(100000 + 2 * i);
        const QString pole = uid(100001 + 2 * i);
        contents.lamps.append({lamp, 0, phone, latitude + 0.0002, longitude + 0.0004, QStringLiteral("#ff8f00")});
        contents.lamps.append({pole, 1, phone, latitude - 0.0002, longitude + 0.0006, QStringLiteral("#ff8f00")});
        contents.lines.append({phone, lamp, pole});
    }
    return contents;
}

// Tiles of every level the looks use over the demo's area and a view's width around it, and of
// the levels that show the whole city over the city.
void writeTiles(TileFixture &tiles)
{
    for (int z = 10; z <= 14; ++z) {
        const MapViewport view(z, QGeoCoordinate(55.75, 37.61), QSizeF(1, 1));
        const QPointF from = view.toWorld(QGeoCoordinate(55.85, 37.35));
        const QPointF to = view.toWorld(QGeoCoordinate(55.65, 37.87));
        for (int x = int(std::floor(from.x() / 256)); x <= int(std::floor(to.x() / 256)); ++x)
            for (int y = int(std::floor(from.y() / 256)); y <= int(std::floor(to.y() / 256)); ++y)
                tiles.writeTile(z, x, y);
    }
    for (int z = 15; z <= 18; ++z) {
        const MapViewport a(z, QGeoCoordinate(55.7640, 37.6000), QSizeF(1, 1));
        const MapViewport b(z, QGeoCoordinate(55.7490, 37.6330), QSizeF(1, 1));
        const QPointF from = a.toWorld(QGeoCoordinate(55.7640, 37.6000));
        const QPointF to = b.toWorld(QGeoCoordinate(55.7490, 37.6330));
        for (int x = int(std::floor(from.x() / 256)) - 3; x <= int(std::floor(to.x() / 256)) + 3; ++x)
            for (int y = int(std::floor(from.y() / 256)) - 2; y <= int(std::floor(to.y() / 256)) + 2; ++y)
                tiles.writeTile(z, x, y);
    }
}

// Loads the scene fixture into the engine, puts it into each look in turn and saves a
// screenshot of it once its map has its tiles; false when the scene did not load.
bool shoot(QQmlApplicationEngine &engine, const QString &fixture, const QString &mapName,
           std::initializer_list<const char *> looks, const QString &output, bool dark)
{
    engine.load(QUrl::fromLocalFile(QStringLiteral(DRAVIN_MAPPAGE_TEST_DIR "/fixtures/") + fixture));
    auto *window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    auto *map = window ? window->findChild<MapView *>(mapName) : nullptr;
    if (!map) {
        qCritical("the scene %s did not load", qPrintable(fixture));
        return false;
    }
    QTest::qWait(500);
    for (const char *look : looks) {
        QMetaObject::invokeMethod(window, "show", Q_ARG(QVariant, QString::fromLatin1(look)));
        QTest::qWait(900);
        if (!QTest::qWaitFor([&] { return map->pendingTileCount() == 0; }, 20000))
            qWarning("tiles still loading for %s", look);
        QTest::qWait(400);
        const QString file =
            QStringLiteral("%1/%2-%3.png").arg(output, QString::fromLatin1(look), dark ? "dark" : "light");
        window->grabWindow().save(file);
        qInfo("%s", qPrintable(file));
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        qCritical("usage: mappage_scene OUTPUT_FOLDER [STATIONS]");
        return 2;
    }
    const int extraStations = argc > 2 ? std::max(0, QString::fromLocal8Bit(argv[2]).toInt()) : 0;
    const QString output = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(output);
    QTemporaryDir cache;
    qputenv("XDG_CACHE_HOME", cache.path().toUtf8());

    QuickTestSetup setup;
    setup.prepareApplication();
    TileFixture tiles;
    writeTiles(tiles);
    if (!tiles.start()) {
        qCritical("the tile server did not start");
        return 1;
    }
    MapPageProfile profile;
    if (!profile.open(extraStations > 0 ? city(extraStations) : demo())) {
        qCritical("the demo profile could not be written");
        return 1;
    }

    for (const bool dark : {false, true}) {
        profile.settings().setDarkTheme(dark);
        const auto prepare = [&](QQmlApplicationEngine &engine) {
            setup.qmlEngineAvailable(&engine);
            profile.install(engine, tiles.address());
            engine.rootContext()->setContextProperty(QStringLiteral("darkTheme"), dark);
        };
        {
            QQmlApplicationEngine engine;
            prepare(engine);
            engine.rootContext()->setContextProperty(QStringLiteral("selectedLampUid"), uid(2));
            engine.rootContext()->setContextProperty(QStringLiteral("lineStartUid"), uid(3));
            if (!shoot(engine, QStringLiteral("Scene.qml"), QStringLiteral("stationsMapView"),
                       {"normal", "selected", "lamps", "lines", "lines-pending"}, output, dark))
                return 1;
        }
        QQmlApplicationEngine engine;
        prepare(engine);
        if (!shoot(engine, QStringLiteral("CoordinatesScene.qml"), QStringLiteral("map"),
                   {"coordinates-viewing", "coordinates-setting", "coordinates-picked"}, output, dark))
            return 1;
    }
    return 0;
}

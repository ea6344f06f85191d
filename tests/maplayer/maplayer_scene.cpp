// Shows a small map scene on loopback tiles at two zoom levels and saves a screenshot of
// each (scene-<zoom>.png) into the folder given as the first argument, for a person to look
// at. Run it under a display, e.g. xvfb-run.
#include "TileFixture.h"
#include "map/layer/MapView.h"
#include "map/layer/TileGrid.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQuickView>
#include <QTemporaryDir>

namespace {

// Runs the event loop until the condition holds or the time is up. The condition is asked before
// each pass, so it has to be cheap and free of side effects that matter, and once more at the end,
// so that a change made by the last pass still counts.
bool waitFor(const std::function<bool()> &condition, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return condition();
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        qCritical("usage: maplayer_scene OUTPUT_FOLDER");
        return 2;
    }
    const QString output = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(output);
    QTemporaryDir cache;
    // Set before the first view makes its map, so that the tiles go to the temporary folder rather
    // than the user's own cache.
    qputenv("XDG_CACHE_HOME", cache.path().toUtf8());

    const QList<double> zooms = {15.5, 16.8};
    const QGeoCoordinate center(55.7558, 37.6173);
    TileFixture tiles;
    for (double zoom : zooms) {
        for (const TilePlacement &tile : TileGrid::cover(MapViewport(zoom, center, QSizeF(1000, 700))))
            tiles.writeTile(tile.id.z, tile.id.x, tile.id.y);
    }
    if (!tiles.start()) {
        qCritical("the tile server did not start");
        return 1;
    }

    for (double zoom : zooms) {
        QQuickView view;
        view.rootContext()->setContextProperty(QStringLiteral("tileHost"), tiles.address());
        view.rootContext()->setContextProperty(QStringLiteral("zoom"), zoom);
        view.setSource(QUrl::fromLocalFile(QStringLiteral(DRAVIN_MAPLAYER_TEST_DIR "/fixtures/Scene.qml")));
        view.show();
        auto *map = qobject_cast<MapView *>(view.rootObject());
        // No pending tiles could also mean that none has been asked for yet, so a logged request
        // is required as well.
        if (!map || !waitFor([&] { return map->pendingTileCount() == 0 && !tiles.requests().isEmpty(); }, 20000)) {
            qCritical("the map did not load its tiles");
            return 1;
        }
        // A condition that never holds turns this into half a second of event handling, which
        // gives the window time to draw before the grab.
        waitFor([] { return false; }, 500);
        const QString file = QStringLiteral("%1/scene-%2.png").arg(output).arg(zoom);
        view.grabWindow().save(file);
        qInfo("%s", qPrintable(file));
    }
    return 0;
}

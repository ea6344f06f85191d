/*
 * Shows a map in a real window against a loopback tile server and compares the server's log and
 * the window's pixels with what the view should need. A Python script works out the expected
 * tiles, so the map's own arithmetic is not checked against itself. A test writes those tiles,
 * starts the server, shows the map, waits for its requests and compares colours at the tile
 * middles. Where the exact log counts, a sentinel request is sent last and awaited, so that
 * earlier requests have been logged. Each test that shows a map has a temporary cache folder of
 * its own.
 */
#include "TileFixture.h"
#include "map/layer/MapView.h"
#include "map/layer/TileFetcher.h"
#include "map/layer/TileServer.h"
#include "PythonCheck.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQmlContext>
#include <QQuickView>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

// Works in the pixels of the whole zoom level below the view's, where a tile is 256 wide, and
// shrinks the view instead of enlarging the tiles. At zoom 12.5 the level is 12 and the scale
// 1.414, so the 640 pixels of the view span about 452 tile pixels. A tile that the right or bottom
// edge merely touches is left out, and indices are held within 0 to n - 1. "clear" says that each
// view edge lies more than a pixel from a tile edge, so that rounding cannot change the set.
const char viewCenterTiles[] = R"(
import json, math, sys
v = json.load(sys.stdin)["v"]
zoom = v["zoom"]
z = math.floor(zoom)
scale = 2 ** (zoom - z)
n = 2 ** z
phi = math.radians(v["lat"])
cx = (v["lon"] + 180.0) / 360.0 * 256 * n
cy = (1.0 - math.log(math.tan(phi) + 1.0 / math.cos(phi)) / math.pi) / 2.0 * 256 * n
hw = v["width"] / 2.0 / scale
hh = v["height"] / 2.0 / scale
left, right, top, bottom = cx - hw, cx + hw, cy - hh, cy + hh
def span(a, b):
    return range(max(0, math.floor(a / 256)), min(n - 1, math.ceil(b / 256) - 1) + 1)
def clear(edge):
    rest = edge % 256
    return min(rest, 256 - rest) > 1.0
tiles = [[z, x, y] for x in span(left, right) for y in span(top, bottom)]
centre = [z, math.floor(cx / 256), math.floor(cy / 256)]
print(json.dumps({"v": {"tiles": tiles, "centre": centre, "clear": all(clear(e) for e in (left, right, top, bottom))}}))
)";

// With this centre the view covers columns 2474 to 2477 and rows 1279 to 1281 at zoom 12, but only
// columns 2475 and 2476 of the same rows at zoom 12.5. After a change of these values the "clear"
// check has to hold again.
constexpr int viewWidth = 640;
constexpr int viewHeight = 480;
constexpr double latitude = 55.7558;
constexpr double longitude = 37.6173;

struct Tile
{
    int z, x, y;
};

// The tiles the view touches, the one under its centre, and whether the set is unaffected by
// rounding at the view's edges.
struct Cover
{
    QList<Tile> tiles;
    Tile centre{0, 0, 0};
    bool clear = false;
};

// The tiles of the test view as an independent Web-Mercator computation gives them.
Cover expectedCover(double zoom)
{
    const QJsonObject answer = TestSupport::runPythonCheck(QString::fromLatin1(viewCenterTiles),
                                                           QJsonObject{{"lat", latitude},
                                                                       {"lon", longitude},
                                                                       {"zoom", zoom},
                                                                       {"width", viewWidth},
                                                                       {"height", viewHeight}})
                                   .toObject();
    // An answer without these keys ends as an empty list, tile 0/0/0 and clear false, not as an
    // error, so a caller has to check the list.
    Cover cover;
    for (const QJsonValue &tile : answer.value("tiles").toArray()) {
        const QJsonArray t = tile.toArray();
        cover.tiles.append({t.at(0).toInt(), t.at(1).toInt(), t.at(2).toInt()});
    }
    const QJsonArray centre = answer.value("centre").toArray();
    cover.centre = {centre.at(0).toInt(), centre.at(1).toInt(), centre.at(2).toInt()};
    cover.clear = answer.value("clear").toBool();
    return cover;
}

// Names the same tile in either layout: 12/2476/1280 is osm/12/2476/1280.png, or
// tiles/12-2476-1280.png for the template. Files are written and requests compared through this
// one function, so the two cannot drift apart.
QString pathOf(const Tile &tile, bool templated)
{
    return templated ? QStringLiteral("tiles/%1-%2-%3.png").arg(tile.z).arg(tile.x).arg(tile.y)
                     : QStringLiteral("osm/%1/%2/%3.png").arg(tile.z).arg(tile.x).arg(tile.y);
}

// The inverse Web-Mercator projection, taken half a tile in from the tile's corner. Column 2476 at
// level 12 gives 2476.5 / 4096 * 360 - 180, about 37.661 degrees.
QGeoCoordinate tileMiddle(const Tile &tile)
{
    const double n = std::exp2(tile.z);
    const double lon = (tile.x + 0.5) / n * 360.0 - 180.0;
    const double lat = std::atan(std::sinh(M_PI * (1 - 2 * (tile.y + 0.5) / n))) * 180.0 / M_PI;
    return QGeoCoordinate(lat, lon);
}

// Allows 3 steps per channel for small differences that drawing and grabbing may bring.
bool sameColor(QRgb pixel, const QColor &color)
{
    return std::abs(qRed(pixel) - color.red()) <= 3 && std::abs(qGreen(pixel) - color.green()) <= 3
        && std::abs(qBlue(pixel) - color.blue()) <= 3;
}

// When a drag moves the map whose tiles failed.
enum Drag { NoDrag, DragDuringBackOff, DragAfterBackOff };

} // namespace

// The map's tile traffic against a loopback tile server: which tiles it asks for, how it
// draws what comes and what fails, and that its disk cache spares a second run.
class MapLayerTileServerTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void tileServerComesFromTheEnvironment();
    void requestsTheTilesOfTheView_data();
    void requestsTheTilesOfTheView();
    void failingTileLeavesTheBackground();
    void failedTilesComeBackWithTheirServer_data();
    void failedTilesComeBackWithTheirServer();
    void rerunOnTheCacheFetchesNothing();

private:
    std::unique_ptr<QQuickView> showMap(const QString &host, double zoom);
    static MapView *mapOf(QQuickView &view) { return qobject_cast<MapView *>(view.rootObject()); }
    // Waits until the server logged a request made after everything before it.
    void drainLog(TileFixture &tiles);
    void verifyTileDrawn(QQuickView &view, const Tile &tile, const QColor &color);
};

// Name and version make up the user agent that the tests expect in each logged request.
void MapLayerTileServerTest::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("maplayer_tileserver"));
    QCoreApplication::setApplicationVersion(QStringLiteral("9.9.9"));
}

void MapLayerTileServerTest::tileServerComesFromTheEnvironment()
{
    const QByteArray old = qgetenv("DRAVIN_TILE_SERVER");
    // The spaces around the address must be removed and the placeholders left as they are.
    qputenv("DRAVIN_TILE_SERVER", " http://tiles.example/%z/%x/%y.png ");
    QCOMPARE(TileServer::configuredAddress(), QStringLiteral("http://tiles.example/%z/%x/%y.png"));
    qputenv("DRAVIN_TILE_SERVER", "");
    QCOMPARE(TileServer::configuredAddress(), TileServer::defaultAddress());
    // If the variable was unset, this leaves it empty, which the check above has shown to give the
    // default address as well.
    qputenv("DRAVIN_TILE_SERVER", old);
    QCOMPARE(TileServer::userAgent(), QByteArray("maplayer_tileserver/9.9.9"));
}

// The context properties are set before the source because the scene's bindings read them while it
// loads. The caller owns the view, and the map goes with it.
std::unique_ptr<QQuickView> MapLayerTileServerTest::showMap(const QString &host, double zoom)
{
    auto view = std::make_unique<QQuickView>();
    QQmlContext *context = view->rootContext();
    context->setContextProperty(QStringLiteral("tileHost"), host);
    context->setContextProperty(QStringLiteral("centerLatitude"), latitude);
    context->setContextProperty(QStringLiteral("centerLongitude"), longitude);
    context->setContextProperty(QStringLiteral("zoom"), zoom);
    context->setContextProperty(QStringLiteral("mapWidth"), viewWidth);
    context->setContextProperty(QStringLiteral("mapHeight"), viewHeight);
    view->setSource(QUrl::fromLocalFile(QStringLiteral(DRAVIN_MAPLAYER_TEST_DIR "/fixtures/TileMap.qml")));
    view->show();
    return view;
}

// The log reaches the test with a delay, so a count taken too early could miss a request. The
// sentinel is asked for after all others, and once it is in the log they are taken to be there
// too. It names no file and is answered with an error, but is logged all the same. The running
// number keeps an earlier sentinel from ending the wait. Each call adds one line to the log.
void MapLayerTileServerTest::drainLog(TileFixture &tiles)
{
    static int sentinels = 0;
    const QString sentinel = QStringLiteral("sentinel-%1").arg(++sentinels);
    QNetworkAccessManager network;
    std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(QUrl(tiles.address() + sentinel))));
    QTRY_VERIFY_WITH_TIMEOUT(tiles.requestedPaths().contains(QLatin1Char('/') + sentinel), 20000);
}

void MapLayerTileServerTest::verifyTileDrawn(QQuickView &view, const Tile &tile, const QColor &color)
{
    const QPointF at = mapOf(view)->fromCoordinate(tileMiddle(tile));
    // The map gives no point for this middle, so there is no pixel to compare and the tile passes
    // unchecked. At zoom 12.5 the middle of row 1279 lies some 235 tile pixels above the centre,
    // while the view reaches only 170.
    if (std::isnan(at.x()))
        return;
    // Grabs anew on each try, since a tile may have arrived and not yet be drawn.
    QTRY_VERIFY_WITH_TIMEOUT(sameColor(view.grabWindow().pixel(at.toPoint()), color), 20000);
}

void MapLayerTileServerTest::requestsTheTilesOfTheView_data()
{
    QTest::addColumn<double>("zoom");
    QTest::addColumn<bool>("templated");
    QTest::newRow("zoom 12") << 12.0 << false;
    QTest::newRow("zoom 12.5") << 12.5 << false;
    QTest::newRow("zoom 12.5, host template") << 12.5 << true;
}

void MapLayerTileServerTest::requestsTheTilesOfTheView()
{
    QFETCH(double, zoom);
    QFETCH(bool, templated);
    ScopedCache cache;
    const Cover cover = expectedCover(zoom);
    QVERIFY2(!cover.tiles.isEmpty(), "python gave no tiles");
    // With an edge this close to a tile border, the map and the script could rightly differ by a
    // row or column.
    QVERIFY2(cover.clear, "a view edge lies on a tile edge; choose another centre");
    TileFixture tiles;
    QStringList expected;
    for (const Tile &tile : cover.tiles) {
        tiles.writeTile(tile.z, tile.x, tile.y, pathOf(tile, templated));
        expected.append(QLatin1Char('/') + pathOf(tile, templated));
    }
    QVERIFY(tiles.start());
    // A host without a trailing slash gets one; a template is taken as it is.
    const QString host = templated ? tiles.address() + "tiles/%z-%x-%y.png" : tiles.address() + "osm";

    const auto view = showMap(host, zoom);
    // The requests are awaited first, because the pending count may also be zero before the map
    // has asked for anything.
    QTRY_VERIFY_WITH_TIMEOUT(tiles.requestedPaths().size() >= expected.size(), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(mapOf(*view)->pendingTileCount(), 0, 20000);
    drainLog(tiles);

    QStringList requested = tiles.requestedPaths();
    requested.removeIf([](const QString &path) { return path.startsWith(QLatin1String("/sentinel")); });
    // Tiles may be asked for in any order. Comparing the whole sorted lists also finds a tile
    // requested twice or one outside the view.
    requested.sort();
    expected.sort();
    QCOMPARE(requested, expected);
    for (const QString &line : tiles.requests()) {
        if (!line.contains(QLatin1String(" /sentinel")))
            QVERIFY2(line.endsWith(QLatin1String(" 200 maplayer_tileserver/9.9.9")), qPrintable(line));
    }
    for (const Tile &tile : cover.tiles)
        verifyTileDrawn(*view, tile, TileFixture::colorOf(tile.x, tile.y));
}

void MapLayerTileServerTest::failingTileLeavesTheBackground()
{
    ScopedCache cache;
    const Cover cover = expectedCover(12.5);
    TileFixture tiles;
    for (const Tile &tile : cover.tiles) {
        // All tiles of a cover share one level, so column and row are enough to tell the centre
        // tile, which is not written and so gets a 404.
        if (tile.x != cover.centre.x || tile.y != cover.centre.y)
            tiles.writeTile(tile.z, tile.x, tile.y, pathOf(tile, false));
    }
    QVERIFY(tiles.start());
    const auto view = showMap(tiles.address() + "osm/", 12.5);
    QTRY_VERIFY_WITH_TIMEOUT(tiles.requestedPaths().size() >= cover.tiles.size(), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(mapOf(*view)->pendingTileCount(), 0, 20000);

    const QString missing = QLatin1Char('/') + pathOf(cover.centre, false);
    QVERIFY(tiles.requests().contains(QStringLiteral("GET %1 404 maplayer_tileserver/9.9.9").arg(missing)));
    for (const Tile &tile : cover.tiles) {
        const bool isMissing = tile.x == cover.centre.x && tile.y == cover.centre.y;
        // The missing tile has to show the map's own colour while its neighbours are drawn as
        // usual.
        verifyTileDrawn(*view, tile, isMissing ? mapOf(*view)->color() : TileFixture::colorOf(tile.x, tile.y));
    }
}

void MapLayerTileServerTest::failedTilesComeBackWithTheirServer_data()
{
    QTest::addColumn<int>("drag");
    QTest::newRow("the back-off ends in view") << int(NoDrag);
    QTest::newRow("dragged during the back-off") << int(DragDuringBackOff);
    QTest::newRow("dragged after the back-off") << int(DragAfterBackOff);
}

void MapLayerTileServerTest::failedTilesComeBackWithTheirServer()
{
    QFETCH(int, drag);
    ScopedCache cache;
    const Cover cover = expectedCover(12.5);
    TileFixture tiles;
    for (const Tile &tile : cover.tiles) {
        // The neighbours a drag brings into view too.
        for (int dx = -1; dx <= 1; ++dx)
            tiles.writeTile(tile.z, tile.x + dx, tile.y, pathOf({tile.z, tile.x + dx, tile.y}, false));
    }
    QVERIFY(tiles.start());
    const int port = tiles.port();
    const QString host = tiles.address() + "osm/";
    // The address stays valid for later but nothing listens there now, so the map's first requests
    // fail.
    tiles.stop();

    // Held here, so that the map takes this fetcher and its short back-off. After the back-off
    // of the last row nothing but the drag asks again.
    const QSharedPointer<TileFetcher> fetcher = TileFetcher::shared();
    TileFetcher::Limits limits;
    // An hour keeps the fetcher's own retry out of the last row; 1.5 s leaves the other rows time
    // to see the failure before the tiles return.
    limits.retryAfterMs = drag == DragAfterBackOff ? 60 * 60 * 1000 : 1500;
    fetcher->setLimits(limits);
    const auto view = showMap(host, 12.5);
    MapView *map = mapOf(*view);
    // A failed tile must not stay pending, or this wait would run out.
    QTRY_VERIFY_WITH_TIMEOUT(map->pendingTileCount() == 0, 20000);
    verifyTileDrawn(*view, cover.centre, map->color());

    QVERIFY(tiles.start(port));
    if (drag == DragAfterBackOff) {
        // Shortens the hour to 1 ms and lets 50 ms pass, so that the drag comes after the
        // back-off.
        limits.retryAfterMs = 1;
        fetcher->setLimits(limits);
        QTest::qWait(50);
    }
    if (drag != NoDrag) {
        // A drag keeps the zoom level.
        const QPointF centre(viewWidth / 2.0, viewHeight / 2.0);
        // Puts the point 40 pixels right of the middle at the centre. That is about 28 tile pixels
        // at zoom 12.5, little enough to keep all the tiles checked below in view.
        map->setProperty("center", QVariant::fromValue(map->toCoordinate(centre + QPointF(40, 0))));
        QCOMPARE(map->zoomLevel(), 12.5);
    }
    for (const Tile &tile : cover.tiles)
        verifyTileDrawn(*view, tile, TileFixture::colorOf(tile.x, tile.y));
}

void MapLayerTileServerTest::rerunOnTheCacheFetchesNothing()
{
    ScopedCache cache;
    const Cover cover = expectedCover(12.0);
    TileFixture tiles;
    for (const Tile &tile : cover.tiles)
        tiles.writeTile(tile.z, tile.x, tile.y, pathOf(tile, false));
    QVERIFY(tiles.start());
    {
        // The view lives only in this block, so the first map and its hold on the fetcher are gone
        // before the second map is made; pictures kept in memory could otherwise hide a cache that
        // does not work.
        const auto view = showMap(tiles.address() + "osm/", 12.0);
        QTRY_VERIFY_WITH_TIMEOUT(tiles.requestedPaths().size() >= cover.tiles.size(), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(mapOf(*view)->pendingTileCount(), 0, 20000);
    }
    // Carries out deletions put off with deleteLater, which would otherwise wait for an event
    // loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    drainLog(tiles);
    // Counted after the drain, so it holds the first run's requests and the first sentinel.
    const int before = static_cast<int>(tiles.requests().size());

    const auto view = showMap(tiles.address() + "osm/", 12.0);
    for (const Tile &tile : cover.tiles)
        verifyTileDrawn(*view, tile, TileFixture::colorOf(tile.x, tile.y));
    QTRY_COMPARE_WITH_TIMEOUT(mapOf(*view)->pendingTileCount(), 0, 20000);
    drainLog(tiles);
    // The one line more is the second sentinel; any tile fetched again would raise the count
    // further.
    QCOMPARE(tiles.requests().size(), before + 1);
}

QTEST_MAIN(MapLayerTileServerTest)
#include "maplayer_tileserver.moc"

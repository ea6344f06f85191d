/*
 * Runs a tile fetcher against a loopback server and checks what it delivers, what it leaves on
 * disk and when it asks again. Each server test points the cache at a temporary folder, starts the
 * server, takes the shared fetcher, sets its limits and only then wants its addresses, so that the
 * requests run under those limits. Results are read from the fetcher's settled state and pictures,
 * from the cache folder and from the server's log. The address of one constant stands for the map
 * that wants the tiles, and forgetting it ends the interest. The last test needs no server and
 * looks only at the fetcher's lifetime.
 */
#include "TileFixture.h"
#include "map/layer/TileFetcher.h"

#include <QDirIterator>
#include <QImage>
#include <QNetworkDiskCache>
#include <QRandomGenerator>
#include <QtTest>

namespace {

// Sums the sizes of the files at all depths, hidden ones included, since a cache spreads its
// entries over subfolders. A missing folder gives 0.
qint64 folderBytes(const QString &folder)
{
    qint64 bytes = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        bytes += it.fileInfo().size();
    }
    return bytes;
}

// Looks through a second disk cache object opened on the same folder, so the answer comes from the
// files and not from the fetcher's own state. Metadata is invalid when the address has no entry.
bool isStored(const QString &cacheFolder, const QString &url)
{
    QNetworkDiskCache cache;
    cache.setCacheDirectory(cacheFolder);
    return cache.metaData(QUrl(url)).isValid();
}

QByteArray png(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A tile of noise, which PNG cannot shrink: about 200 KB.
QByteArray noiseTile(quint32 seed)
{
    // The seed fixes the noise, so each run serves the same bytes. 256 x 256 pixels with three
    // random bytes each make 196608 bytes before PNG's own overhead.
    QImage image(256, 256, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = 0xff000000u | (random.generate() & 0xffffffu);
    }
    return png(image);
}

// Only its address matters: it is the key under which the tests want and forget tiles.
const int owner = 0;

} // namespace

// The tile fetcher against a loopback server that answers as a hostile or failing one would:
// nothing unbounded reaches memory or disk, and failed tiles come back with their server.
class MapLayerTileFetchTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void boundedAnswers_data();
    void boundedAnswers();
    void diskCacheStaysWithinItsCap();
    void failedTileComesBack_data();
    void failedTileComesBack();
    void fetcherGoesWithItsLastMap();
};

void MapLayerTileFetchTest::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("maplayer_tilefetch"));
}

// "loads" expects a picture that is also stored on disk; "cut" expects the fetcher to hang up
// before the body ends. The last two rows have neither: their answers arrive whole and are refused
// for their content.
void MapLayerTileFetchTest::boundedAnswers_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("loads");
    QTest::addColumn<bool>("cut");
    QTest::newRow("a tile") << "tiles/1.png" << true << false;
    QTest::newRow("an answer that never ends") << "endless/1.png" << false << true;
    QTest::newRow("50 MiB announced") << "huge/1.png" << false << true;
    QTest::newRow("50 MiB unannounced") << "unsized/1.png" << false << true;
    QTest::newRow("garbage") << "garbage/1.png" << false << false;
    QTest::newRow("a picture too large for a tile") << "tiles/large.png" << false << false;
}

void MapLayerTileFetchTest::boundedAnswers()
{
    QFETCH(QString, path);
    QFETCH(bool, loads);
    QFETCH(bool, cut);
    ScopedCache cache;
    TileFixture server;
    server.writeTile(1, 0, 0, QStringLiteral("tiles/1.png"));
    // One bit per pixel and a single colour shrink to a few KB, so this file passes the byte limit
    // and can be refused only for its dimensions.
    QImage large(4096, 4096, QImage::Format_Mono);
    large.fill(0);
    server.writeFile(QStringLiteral("tiles/large.png"), png(large));
    QVERIFY(server.start());

    // The server streams the endless answer for two minutes and the large ones for 80 s: an
    // end within the waits below is the fetcher's, by the time-out or by the size. The limits
    // are small so that either comes soon (the endless answer sends 20 KiB/s, the large ones
    // 640 KiB/s); the tiles that load stay well below the size limit.
    const QSharedPointer<TileFetcher> fetcher = TileFetcher::shared();
    TileFetcher::Limits limits;
    // Each row can meet just one limit. In 500 ms the endless answer brings about 10 KiB, far
    // below 128 KiB, so the time-out ends it; the large answers pass 128 KiB after some 0.2 s,
    // while their time-out is an hour away.
    limits.transferTimeoutMs = path.startsWith(QLatin1String("endless")) ? 500 : 60 * 60 * 1000;
    limits.maxTileBytes = 128 * 1024;
    fetcher->setLimits(limits);
    const QString url = server.address() + path;
    // Made before the tile is wanted, so that no signal is missed; one address has to settle
    // exactly once.
    QSignalSpy settled(fetcher.data(), &TileFetcher::tileSettled);
    fetcher->want(&owner, {url});
    QTRY_VERIFY_WITH_TIMEOUT(fetcher->isSettled(url), 40000);
    QCOMPARE(settled.count(), 1);
    QCOMPARE(!fetcher->image(url).isNull(), loads);
    QCOMPARE(isStored(fetcher->cacheFolder(), url), loads);
    QVERIFY2(folderBytes(fetcher->cacheFolder()) < 2 * 1024 * 1024, "the cache folder holds no large answer");
    // The server notices the hang-up only when it writes again, so its log line can come after the
    // tile has settled.
    if (cut)
        QTRY_VERIFY_WITH_TIMEOUT(server.requests().contains(QLatin1String("CUT /") + path), 20000);
    fetcher->forget(&owner);
}

void MapLayerTileFetchTest::diskCacheStaysWithinItsCap()
{
    ScopedCache cache;
    TileFixture server;
    const int count = 40;
    qint64 served = 0;
    QStringList urls;
    for (int i = 0; i < count; ++i) {
        // A different seed for each tile, starting at 1, keeps the files distinct.
        const QByteArray tile = noiseTile(quint32(i + 1));
        served += tile.size();
        server.writeFile(QStringLiteral("noise/%1.png").arg(i), tile);
    }
    QVERIFY(server.start());
    for (int i = 0; i < count; ++i)
        urls.append(server.address() + QStringLiteral("noise/%1.png").arg(i));

    const QSharedPointer<TileFetcher> fetcher = TileFetcher::shared();
    TileFetcher::Limits limits;
    // Above the 200 KB or so of a noise tile, so that no tile is refused for its size and the disk
    // cap alone is tested.
    limits.maxTileBytes = 256 * 1024;
    limits.diskCacheBytes = 3 * 1024 * 1024;
    fetcher->setLimits(limits);
    // 40 tiles of at least 196608 bytes make about 7.8 million bytes, against 6.3 million for
    // twice the cap of 3 MiB. Without this surplus the cap might hold without anything being
    // evicted.
    QVERIFY2(served > 2 * limits.diskCacheBytes, "the tiles would overfill the cache twice");

    qint64 largest = 0;
    // Measured at each settled tile, because a passing excess would be gone by the end.
    connect(fetcher.data(), &TileFetcher::tileSettled, this,
            [&] { largest = std::max(largest, folderBytes(fetcher->cacheFolder())); });
    fetcher->want(&owner, urls);
    QTRY_VERIFY_WITH_TIMEOUT(std::all_of(urls.cbegin(), urls.cend(), [&](const QString &url) { return fetcher->isSettled(url); }),
                             60000);
    // The cap holds only about 15 of the 40 tiles, yet every picture must be available: eviction
    // from disk must not take it from the map.
    for (const QString &url : std::as_const(urls))
        QVERIFY2(!fetcher->image(url).isNull(), qPrintable(url));
    largest = std::max(largest, folderBytes(fetcher->cacheFolder()));
    QVERIFY2(largest <= limits.diskCacheBytes, qPrintable(QString::number(largest)));
    // An empty cache would also stay below the cap; the newest tile being there shows that tiles
    // are really stored.
    QVERIFY(isStored(fetcher->cacheFolder(), urls.last()));
    fetcher->forget(&owner);
}

void MapLayerTileFetchTest::failedTileComesBack_data()
{
    QTest::addColumn<bool>("awayDuringBackOff");
    QTest::newRow("wanted all along: the end of the back-off asks again") << false;
    QTest::newRow("out of view while its back-off ends, then in view again") << true;
}

void MapLayerTileFetchTest::failedTileComesBack()
{
    QFETCH(bool, awayDuringBackOff);
    ScopedCache cache;
    TileFixture server;
    server.writeTile(1, 0, 0, QStringLiteral("tiles/1.png"));
    QVERIFY(server.start());
    // The port is noted while the server runs, because the address wanted below contains it and
    // the server has to return on the same one.
    const int port = server.port();
    const QString url = server.address() + QStringLiteral("tiles/1.png");
    server.stop();

    const QSharedPointer<TileFetcher> fetcher = TileFetcher::shared();
    TileFetcher::Limits limits;
    limits.retryAfterMs = 300;
    fetcher->setLimits(limits);
    fetcher->want(&owner, {url});
    QTRY_VERIFY_WITH_TIMEOUT(fetcher->isSettled(url), 20000);
    QVERIFY(fetcher->image(url).isNull());
    if (awayDuringBackOff) {
        fetcher->forget(&owner);
        // With nobody wanting the tile, the fetcher has to drop the failure; otherwise the tile
        // would still count as settled when it is wanted again.
        QTRY_VERIFY_WITH_TIMEOUT(!fetcher->isSettled(url), 20000);
    }
    QVERIFY(server.start(port));
    if (awayDuringBackOff) {
        // The server is back, but nobody has wanted the tile since, so there must be no picture
        // before the next call.
        QVERIFY(fetcher->image(url).isNull());
        fetcher->want(&owner, {url});
    }
    // In the first row nothing was wanted a second time, so the picture can come only from the
    // fetcher's own retry.
    QTRY_VERIFY_WITH_TIMEOUT(!fetcher->image(url).isNull(), 30000);
    fetcher->forget(&owner);
}

// The fetcher goes as soon as the last map lets it go, also where no event loop runs (as when
// the maps go with their window after the program's loop has ended).
void MapLayerTileFetchTest::fetcherGoesWithItsLastMap()
{
    QSharedPointer<TileFetcher> held = TileFetcher::shared();
    // A QPointer turns null when its object is destroyed. No events are handled between the reset
    // and the check, so a deletion put off with deleteLater would fail here.
    const QPointer<TileFetcher> fetcher(held.data());
    held.reset();
    QVERIFY(fetcher.isNull());
}

QTEST_MAIN(MapLayerTileFetchTest)
#include "maplayer_tilefetch.moc"

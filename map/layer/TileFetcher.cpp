#include "TileFetcher.h"

#include "TileServer.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QImageReader>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStandardPaths>
#include <QThreadStorage>

namespace {

constexpr int maxInFlight = 6;
constexpr int memoryCacheKiB = 128 * 1024;
// Tiles are 256 pixels square, 512 for dense screens; a larger picture is not a tile.
constexpr int maxTileSide = 1024;
// Room for a stored answer's headers beside its body.
constexpr qint64 cacheEntryOverhead = 64 * 1024;
// How long a tile whose server names no expiry is used from the disk before it is checked again.
constexpr qint64 defaultFreshSeconds = 7 * 24 * 3600;

QThreadStorage<QWeakPointer<TileFetcher>> fetchers;

} // namespace

QSharedPointer<TileFetcher> TileFetcher::shared()
{
    QSharedPointer<TileFetcher> fetcher = fetchers.localData().toStrongRef();
    if (!fetcher) {
        // Deleted with the last reference, not later: the maps that go with their window in the
        // last turn of the program's event loop, or after it, would leave it to no one.
        fetcher = QSharedPointer<TileFetcher>(new TileFetcher);
        fetchers.setLocalData(fetcher);
    }
    return fetcher;
}

TileFetcher::TileFetcher()
{
    m_clock.start();
    m_images.setMaxCost(memoryCacheKiB);
    auto *cache = new QNetworkDiskCache(&m_network);
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/tiles");
    QDir().mkpath(folder);
    cache->setCacheDirectory(folder);
    m_network.setCache(cache);
    applyDiskCacheLimit();
    m_retryTimer.setSingleShot(true);
    connect(&m_retryTimer, &QTimer::timeout, this, &TileFetcher::retryFailed);
}

TileFetcher::~TileFetcher()
{
    for (QNetworkReply *reply : std::as_const(m_inFlight)) {
        reply->disconnect(this);
        reply->abort();
    }
}

void TileFetcher::setLimits(const Limits &limits)
{
    m_limits = limits;
    applyDiskCacheLimit();
}

QString TileFetcher::cacheFolder() const
{
    return static_cast<QNetworkDiskCache *>(m_network.cache())->cacheDirectory();
}

void TileFetcher::applyDiskCacheLimit()
{
    // The disk cache trims itself before it stores an answer, not after, and keeps the
    // answers in transfer beside its own: it gets the folder's room less those.
    const qint64 entryBytes = m_limits.maxTileBytes + cacheEntryOverhead;
    const qint64 room = m_limits.diskCacheBytes - (maxInFlight + 1) * entryBytes;
    static_cast<QNetworkDiskCache *>(m_network.cache())->setMaximumCacheSize(std::max(room, entryBytes));
}

QImage TileFetcher::image(const QString &url) const
{
    const QImage *image = m_images.object(url);
    return image ? *image : QImage();
}

bool TileFetcher::isSettled(const QString &url) const
{
    return m_images.contains(url) || hasFailedRecently(url);
}

bool TileFetcher::hasFailedRecently(const QString &url) const
{
    const auto failed = m_failedAt.constFind(url);
    return failed != m_failedAt.constEnd() && m_clock.elapsed() - failed.value() < m_limits.retryAfterMs;
}

void TileFetcher::want(const void *owner, const QStringList &urls)
{
    if (urls.isEmpty())
        m_wants.remove(owner);
    else
        m_wants.insert(owner, urls);
    pump();
}

void TileFetcher::forget(const void *owner)
{
    m_wants.remove(owner);
}

void TileFetcher::pump()
{
    // Takes the owners' lists in turn, most wanted first, so that no map waits behind another.
    QList<QStringList> lists = m_wants.values();
    QList<int> positions(lists.size(), 0);
    bool more = true;
    while (m_inFlight.size() < maxInFlight && more) {
        more = false;
        for (int i = 0; i < lists.size() && m_inFlight.size() < maxInFlight; ++i) {
            const QStringList &list = lists.at(i);
            int &position = positions[i];
            while (position < list.size()) {
                const QString &url = list.at(position++);
                if (m_inFlight.contains(url) || isSettled(url))
                    continue;
                start(url);
                break;
            }
            more = more || position < list.size();
        }
    }
}

void TileFetcher::start(const QString &url)
{
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::UserAgentHeader, TileServer::userAgent());
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = m_network.get(request);
    m_inFlight.insert(url, reply);
    connect(reply, &QNetworkReply::finished, this, [this, reply, url] { finished(url, reply); });
    // An answer that outgrows a tile, or outlasts the time-out, is cut off rather than gathered.
    const qint64 maxBytes = m_limits.maxTileBytes;
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply, maxBytes](qint64 received, qint64 total) {
        if (received > maxBytes || total > maxBytes)
            reply->abort();
    });
    auto *deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, reply, &QNetworkReply::abort);
    deadline->start(m_limits.transferTimeoutMs);
}

void TileFetcher::finished(const QString &url, QNetworkReply *reply)
{
    reply->deleteLater();
    m_inFlight.remove(url);
    QImage image;
    if (reply->error() == QNetworkReply::NoError && reply->bytesAvailable() <= m_limits.maxTileBytes)
        image = decodeTile(reply->readAll());
    if (image.isNull()) {
        fail(url, reply);
    } else {
        keepFresh(reply->url());
        m_failedAt.remove(url);
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        m_images.insert(url, new QImage(image), std::max<int>(1, static_cast<int>(image.sizeInBytes() / 1024)));
    }
    emit tileSettled(url);
    pump();
}

void TileFetcher::fail(const QString &url, QNetworkReply *reply)
{
    // Only pictures are kept: whatever the cache took of this answer goes.
    m_network.cache()->remove(reply->request().url());
    m_network.cache()->remove(reply->url());
    m_failedAt.insert(url, m_clock.elapsed());
    if (!m_retryTimer.isActive())
        m_retryTimer.start(m_limits.retryAfterMs);
}

void TileFetcher::retryFailed()
{
    const qint64 now = m_clock.elapsed();
    qint64 nextEnd = -1;
    for (auto failed = m_failedAt.begin(); failed != m_failedAt.end();) {
        const qint64 end = failed.value() + m_limits.retryAfterMs;
        if (end <= now) {
            failed = m_failedAt.erase(failed);
            continue;
        }
        nextEnd = nextEnd < 0 ? end : std::min(nextEnd, end);
        ++failed;
    }
    if (nextEnd >= 0)
        m_retryTimer.start(static_cast<int>(nextEnd - now));
    pump();
}

QImage TileFetcher::decodeTile(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > maxTileSide || size.height() > maxTileSide)
        return QImage();
    return reader.read();
}

void TileFetcher::keepFresh(const QUrl &url)
{
    QAbstractNetworkCache *cache = m_network.cache();
    QNetworkCacheMetaData meta = cache->metaData(url);
    if (!meta.isValid() || meta.expirationDate().isValid())
        return;
    meta.setExpirationDate(QDateTime::currentDateTimeUtc().addSecs(defaultFreshSeconds));
    cache->updateMetaData(meta);
}

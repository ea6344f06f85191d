#include "TileFetcher.h"

#include "TileServer.h"

#include <QDateTime>
#include <QDir>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStandardPaths>
#include <QThreadStorage>

namespace {

constexpr int maxInFlight = 6;
constexpr qint64 retryAfterMs = 60 * 1000;
constexpr qint64 diskCacheBytes = 256LL * 1024 * 1024;
constexpr int memoryCacheKiB = 128 * 1024;
// How long a tile whose server names no expiry is used from the disk before it is checked again.
constexpr qint64 defaultFreshSeconds = 7 * 24 * 3600;

QThreadStorage<QWeakPointer<TileFetcher>> fetchers;

} // namespace

QSharedPointer<TileFetcher> TileFetcher::shared()
{
    QSharedPointer<TileFetcher> fetcher = fetchers.localData().toStrongRef();
    if (!fetcher) {
        fetcher = QSharedPointer<TileFetcher>(new TileFetcher, &QObject::deleteLater);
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
    cache->setMaximumCacheSize(diskCacheBytes);
    m_network.setCache(cache);
}

TileFetcher::~TileFetcher()
{
    for (QNetworkReply *reply : std::as_const(m_inFlight)) {
        reply->disconnect(this);
        reply->abort();
    }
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
    return failed != m_failedAt.constEnd() && m_clock.elapsed() - failed.value() < retryAfterMs;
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
}

void TileFetcher::finished(const QString &url, QNetworkReply *reply)
{
    reply->deleteLater();
    m_inFlight.remove(url);
    QImage image;
    if (reply->error() == QNetworkReply::NoError)
        image.loadFromData(reply->readAll());
    if (image.isNull()) {
        m_failedAt.insert(url, m_clock.elapsed());
    } else {
        keepFresh(reply->url());
        m_failedAt.remove(url);
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        m_images.insert(url, new QImage(image), std::max<int>(1, static_cast<int>(image.sizeInBytes() / 1024)));
    }
    emit tileSettled(url);
    pump();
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

#pragma once

#include <QCache>
#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QTimer>

class QNetworkReply;
class QUrl;

// Loads tile images for the maps of this thread, asynchronously, a few at a time, nearest to
// each map's centre first. Answers come through a disk cache in the user's cache folder (a
// stored tile is used until its expiry, a week when the server names none) and stay decoded
// in memory while room allows. A tile server is not trusted: a transfer is cut off when it
// lasts too long or grows past the size of a tile, only pictures of a tile's size are
// decoded, and whatever is not such a picture is dropped from the disk cache. A tile that
// fails (an error status, a broken image, no network) is asked for again once its back-off
// has passed and a map still wants it; until then the maps leave their background there.
class TileFetcher : public QObject
{
    Q_OBJECT

public:
    // What bounds the fetching; the defaults serve the program, tests shorten the times.
    struct Limits
    {
        int transferTimeoutMs = 30 * 1000;
        qint64 maxTileBytes = 1024 * 1024;
        int retryAfterMs = 60 * 1000;
        // The most the cache folder holds, transfers in progress included.
        qint64 diskCacheBytes = 256LL * 1024 * 1024;
    };

    // The fetcher of the maps alive now; a new one, on the cache folder of that moment, when
    // none is.
    static QSharedPointer<TileFetcher> shared();
    ~TileFetcher() override;

    const Limits &limits() const { return m_limits; }
    void setLimits(const Limits &limits);
    QString cacheFolder() const;

    // The decoded tile, null while it is not loaded.
    QImage image(const QString &url) const;
    // Loaded, or failed and in its back-off.
    bool isSettled(const QString &url) const;
    // What an owner (a map) wants now, most wanted first; replaces its earlier wish. Failed
    // tiles stay in the wish, so that they are asked for again after their back-off.
    void want(const void *owner, const QStringList &urls);
    void forget(const void *owner);

    // The picture in a tile's bytes; null for anything but a picture of a tile's size.
    static QImage decodeTile(const QByteArray &bytes);

signals:
    // A wanted tile loaded or failed.
    void tileSettled(const QString &url);

private:
    TileFetcher();
    bool hasFailedRecently(const QString &url) const;
    void pump();
    void start(const QString &url);
    void finished(const QString &url, QNetworkReply *reply);
    void fail(const QString &url, QNetworkReply *reply);
    void retryFailed();
    void applyDiskCacheLimit();
    // Gives a stored tile that came without an expiry one, so that it is not asked for again
    // each time it is shown.
    void keepFresh(const QUrl &url);

    Limits m_limits;
    QNetworkAccessManager m_network;
    mutable QCache<QString, QImage> m_images;
    QHash<QString, QNetworkReply *> m_inFlight;
    QHash<QString, qint64> m_failedAt;
    QHash<const void *, QStringList> m_wants;
    QElapsedTimer m_clock;
    QTimer m_retryTimer;
};

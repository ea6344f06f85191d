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

class QNetworkReply;
class QUrl;

// Loads tile images for the maps of this thread, asynchronously, a few at a time, nearest to
// each map's centre first. Answers come through a disk cache in the user's cache folder (a
// stored tile is used until its expiry, a week when the server names none) and stay decoded
// in memory while room allows. A tile
// that fails (an error status, a broken image, no network) is retried only after a minute;
// until then the maps leave their background there.
class TileFetcher : public QObject
{
    Q_OBJECT

public:
    // The fetcher of the maps alive now; a new one, on the cache folder of that moment, when
    // none is.
    static QSharedPointer<TileFetcher> shared();
    ~TileFetcher() override;

    // The decoded tile, null while it is not loaded.
    QImage image(const QString &url) const;
    bool isSettled(const QString &url) const;
    // What an owner (a map) wants now, most wanted first; replaces its earlier wish.
    void want(const void *owner, const QStringList &urls);
    void forget(const void *owner);

signals:
    // A wanted tile loaded or failed.
    void tileSettled(const QString &url);

private:
    TileFetcher();
    bool hasFailedRecently(const QString &url) const;
    void pump();
    void start(const QString &url);
    void finished(const QString &url, QNetworkReply *reply);
    // Gives a stored tile that came without an expiry one, so that it is not asked for again
    // each time it is shown.
    void keepFresh(const QUrl &url);

    QNetworkAccessManager m_network;
    mutable QCache<QString, QImage> m_images;
    QHash<QString, QNetworkReply *> m_inFlight;
    QHash<QString, qint64> m_failedAt;
    QHash<const void *, QStringList> m_wants;
    QElapsedTimer m_clock;
};

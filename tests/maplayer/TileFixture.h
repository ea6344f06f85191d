#pragma once

#include <QColor>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Points the user's cache folder at a fresh temporary folder for its lifetime; a tile fetcher
// made meanwhile keeps its tiles there.
class ScopedCache
{
public:
    ScopedCache();
    ~ScopedCache();

private:
    QTemporaryDir m_dir;
    QByteArray m_old;
};

// Tiles for the map tests: PNG pictures written into a temporary folder and served on the
// loopback interface by python's http.server, which logs every request.
class TileFixture
{
public:
    TileFixture();
    ~TileFixture();

    // Starts the server, on the port given or an ephemeral one; false when python or the port
    // could not be had.
    bool start(int port = 0);
    // Ends the server; its port is free again afterwards and start(port()) brings it back.
    void stop();
    int port() const { return m_port; }
    QString address() const;
    QString folder() const { return m_dir.path(); }

    // Writes the tile "<z>/<x>/<y>.png" below the folder (or at the relative path given), filled
    // with colorOf(x, y), framed and labelled so that a screenshot shows where it lies.
    void writeTile(int z, int x, int y, const QString &relativePath = QString()) const;
    static QColor colorOf(int x, int y);
    void writeFile(const QString &relativePath, const QByteArray &bytes) const;

    // The logged requests: "<method> <path> <status> <user agent>", and "CUT <path>" for a body
    // the client hung up on.
    QStringList requests();
    // The paths of the logged GET requests.
    QStringList requestedPaths();

private:
    void readLog();

    QTemporaryDir m_dir;
    QProcess m_server;
    int m_port = 0;
    QStringList m_log;
    QByteArray m_pending;
};

#pragma once

#include <QColor>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Tiles for the map tests: PNG pictures written into a temporary folder and served on the
// loopback interface by python's http.server, which logs every request.
class TileFixture
{
public:
    TileFixture();
    ~TileFixture();

    // Starts the server; false when python or the port could not be had.
    bool start();
    QString address() const;
    QString folder() const { return m_dir.path(); }

    // Writes the tile "<z>/<x>/<y>.png" below the folder (or at the relative path given), filled
    // with colorOf(x, y), framed and labelled so that a screenshot shows where it lies.
    void writeTile(int z, int x, int y, const QString &relativePath = QString()) const;
    static QColor colorOf(int x, int y);

    // The logged requests: "<method> <path> <status> <user agent>".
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

/*
 * Runs a local Python tile server as a child process and gives map tests tiles and files to serve
 * from a temporary directory. The server's standard output is the only channel back: one line
 * announces the port, and the other non-empty lines collect as the request log. That output is
 * read only when start, stop or a request query asks for it, so the log is as fresh as the last
 * such call. The address is usable only after start has returned true.
 */
#include "TileFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>

ScopedCache::ScopedCache()
    : m_old(qgetenv("XDG_CACHE_HOME"))
{
    qputenv("XDG_CACHE_HOME", m_dir.path().toUtf8());
}

ScopedCache::~ScopedCache()
{
    qputenv("XDG_CACHE_HOME", m_old);
}

TileFixture::TileFixture() = default;

TileFixture::~TileFixture()
{
    stop();
}

void TileFixture::stop()
{
    if (m_server.state() != QProcess::NotRunning) {
        readLog();
        m_server.kill();
        m_server.waitForFinished(5000);
    }
}

bool TileFixture::start(int port)
{
    const QString script = QStringLiteral(DRAVIN_MAPLAYER_TEST_DIR "/tileserver.py");
    const QString python = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                             : QStringLiteral("python3");
    // Python's -u leaves stdout unbuffered; otherwise the port line could sit in the child's
    // buffer while the loop below waits for it.
    QStringList arguments{QStringLiteral("-u"), script, m_dir.path()};
    if (port)
        arguments.append(QString::number(port));
    // Clears the port of an earlier run, which would end the wait before the new server has
    // reported its own.
    m_port = 0;
    m_server.start(python, arguments);
    if (!m_server.waitForStarted(10000))
        return false;
    QElapsedTimer clock;
    clock.start();
    while (m_port == 0 && clock.elapsed() < 20000) {
        m_server.waitForReadyRead(500);
        readLog();
    }
    return m_port != 0;
}

QString TileFixture::address() const
{
    return QStringLiteral("http://127.0.0.1:%1/").arg(m_port);
}

QColor TileFixture::colorOf(int x, int y)
{
    // Tile 3/1 gets hue (201 + 151) % 360 = 352 and saturation 90 + 1 * 40 = 130, so a test can
    // compute the expected colour without reading the image.
    return QColor::fromHsv((x * 67 + y * 151) % 360, 90 + (x + y) % 3 * 40, 235);
}

void TileFixture::writeTile(int z, int x, int y, const QString &relativePath) const
{
    QImage image(256, 256, QImage::Format_RGB32);
    image.fill(colorOf(x, y));
    QPainter painter(&image);
    painter.setPen(QPen(QColor(90, 90, 90), 1));
    painter.drawRect(0, 0, 255, 255);
    QFont font = painter.font();
    font.setPixelSize(18);
    painter.setFont(font);
    painter.drawText(QRect(0, 0, 256, 60), Qt::AlignCenter, QStringLiteral("%1/%2/%3").arg(z).arg(x).arg(y));
    painter.end();
    const QString path = m_dir.filePath(relativePath.isEmpty() ? QStringLiteral("%1/%2/%3.png").arg(z).arg(x).arg(y)
                                                               : relativePath);
    QDir().mkpath(QFileInfo(path).path());
    image.save(path, "PNG");
}

void TileFixture::writeFile(const QString &relativePath, const QByteArray &bytes) const
{
    const QString path = m_dir.filePath(relativePath);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

void TileFixture::readLog()
{
    m_pending += m_server.readAllStandardOutput();
    int end;
    // Only complete lines are taken; a tail such as "PORT 80" waits in m_pending for its newline,
    // so a port split between reads is never cut short.
    while ((end = m_pending.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(m_pending.left(end)).trimmed();
        m_pending.remove(0, end + 1);
        if (line.startsWith(QLatin1String("PORT ")))
            m_port = line.mid(5).toInt();
        else if (!line.isEmpty())
            m_log.append(line);
    }
}

QStringList TileFixture::requests()
{
    readLog();
    return m_log;
}

QStringList TileFixture::requestedPaths()
{
    QStringList paths;
    for (const QString &line : requests()) {
        const QStringList fields = line.split(QLatin1Char(' '));
        if (fields.size() >= 2 && fields.at(0) == QLatin1String("GET"))
            paths.append(fields.at(1));
    }
    return paths;
}

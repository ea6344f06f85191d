#include "TestSupport.h"

#include "core/Clock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include <ctime>

#include <sys/stat.h>

namespace TestSupport {

QString dataFolderTemplate()
{
    // A container's small /dev/shm (64 MiB by default) would fill up under a parallel run.
    constexpr qint64 enoughMemory = qint64(1) << 30;
    const QFileInfo memory(QStringLiteral("/dev/shm"));
    const bool roomy = memory.isDir() && memory.isWritable()
                       && QStorageInfo(memory.filePath()).bytesAvailable() >= enoughMemory;
    const QString base = roomy ? memory.filePath() : QDir::tempPath();
    const QString name = QCoreApplication::applicationName();
    return base + QLatin1Char('/') + (name.isEmpty() ? QStringLiteral("dravin-test") : name) + QStringLiteral("-XXXXXX");
}

ScopedDataHome::ScopedDataHome()
    : m_dir(dataFolderTemplate())
    , m_oldData(qgetenv("XDG_DATA_HOME"))
    , m_oldConfig(qgetenv("XDG_CONFIG_HOME"))
{
    QDir(m_dir.path()).mkpath(QStringLiteral("data"));
    QDir(m_dir.path()).mkpath(QStringLiteral("config"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataPath()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.path() + QStringLiteral("/config")));
}

ScopedDataHome::~ScopedDataHome()
{
    qputenv("XDG_DATA_HOME", m_oldData);
    qputenv("XDG_CONFIG_HOME", m_oldConfig);
}

QString ScopedDataHome::dataPath() const
{
    return m_dir.path() + QStringLiteral("/data");
}

ScopedTimeZone::ScopedTimeZone(const QByteArray &zone)
    : m_old(qgetenv("TZ"))
    , m_hadOld(qEnvironmentVariableIsSet("TZ"))
{
    qputenv("TZ", zone);
    tzset();
}

ScopedTimeZone::~ScopedTimeZone()
{
    if (m_hadOld)
        qputenv("TZ", m_old);
    else
        qunsetenv("TZ");
    tzset();
}

ScopedClock::ScopedClock(const QDateTime &now)
{
    Clock::setFixedNow(now);
}

ScopedClock::~ScopedClock()
{
    Clock::setFixedNow(QDateTime());
}

void ScopedClock::advance(qint64 msecs)
{
    Clock::advance(msecs);
}

void ScopedClock::set(const QDateTime &now)
{
    Clock::setFixedNow(now);
}

QString sourceDir()
{
    return qEnvironmentVariable("DRAVIN_SOURCE_DIR", QStringLiteral(DRAVIN_SOURCE_DIR_DEFAULT));
}

} // namespace TestSupport

int TestSupport::accessMode(const QString &path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return -1;
    return int(status.st_mode & 07777);
}

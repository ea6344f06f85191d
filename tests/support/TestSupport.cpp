/*
 * Changes process or thread state for a test and puts it back when the scope ends: environment
 * variables, the time zone, the core's clock and a file's access rights. Each Scoped class saves
 * what it needs before its first change, except ScopedClock, which simply ends the fixing. Since
 * the state is shared, scopes of one kind should end in the reverse order of their making.
 */
#include "TestSupport.h"

#include "core/Clock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include <ctime>
#include <utility>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// The thread's capabilities (two words each, as the kernel's version 3 has them).
struct Capabilities
{
    // Process id 0 means the calling thread.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
};

bool readCapabilities(Capabilities &caps)
{
    return syscall(SYS_capget, &caps.header, caps.data) == 0;
}

bool writeCapabilities(Capabilities &caps)
{
    return syscall(SYS_capset, &caps.header, caps.data) == 0;
}

// The rights by which root reads what access bits refuse.
constexpr quint32 kAccessOverride = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

} // namespace

namespace TestSupport {

QString dataFolderTemplate()
{
    // A container's small /dev/shm (64 MiB by default) would fill up under a parallel run.
    constexpr qint64 enoughMemory = qint64(1) << 30;
    const QFileInfo memory(QStringLiteral("/dev/shm"));
    // A /dev/shm of 64 MiB fails the 1 GiB test, so the folder then goes under the ordinary
    // temporary path.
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
    // A variable that was unset comes back empty, which the XDG rules treat as unset.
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
    // The C library reads TZ again here; setting the variable alone may leave the old zone in use.
    tzset();
}

ScopedTimeZone::~ScopedTimeZone()
{
    // An empty TZ means UTC while an unset one means the system's zone, so the saved text alone
    // could not tell them apart.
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
    // An invalid time ends the fixing. An outer ScopedClock is not restored.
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

int timeLimit(int msecs)
{
    return msecs * DRAVIN_TEST_TIME_FACTOR;
}

} // namespace TestSupport

int TestSupport::accessMode(const QString &path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return -1;
    // The mask drops the file type and keeps the special bits: 0100644 becomes 0644.
    return int(status.st_mode & 07777);
}

TestSupport::ScopedUnreadable::ScopedUnreadable(const QString &path)
    : m_path(path)
    , m_mode(accessMode(path))
{
    Capabilities caps;
    if (readCapabilities(caps)) {
        m_effective = caps.data[0].effective;
        // Only the effective set shrinks. The permitted set keeps the rights, which is what lets
        // end() raise them again, on this same thread.
        caps.data[0].effective &= ~kAccessOverride;
        writeCapabilities(caps);
    }
    ::chmod(QFile::encodeName(path).constData(), 0);
}

bool TestSupport::ScopedUnreadable::holds() const
{
    QFile file(m_path);
    return !m_ended && !file.open(QIODevice::ReadOnly);
}

void TestSupport::ScopedUnreadable::end()
{
    // The destructor calls end() too, so a second call must change nothing.
    if (std::exchange(m_ended, true))
        return;
    // A mode of -1 means there was no file to restore.
    if (m_mode >= 0)
        ::chmod(QFile::encodeName(m_path).constData(), mode_t(m_mode));
    Capabilities caps;
    if (readCapabilities(caps)) {
        caps.data[0].effective = m_effective;
        writeCapabilities(caps);
    }
}

#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QTemporaryDir>

// Helpers shared by the tests: a private data folder, a fixed time zone and a fixed "now".
namespace TestSupport {

// The template of a temporary folder for databases and data files: in memory where the machine
// has /dev/shm, as SQLite's syncs to a disk that other builds keep busy cost more than the work
// itself. (Not for serial devices: Qt names a port under /dev by its path below /dev.)
QString dataFolderTemplate();

// Points the generic data and config locations at a fresh temporary folder for its lifetime.
class ScopedDataHome
{
public:
    ScopedDataHome();
    ~ScopedDataHome();
    QString path() const { return m_dir.path(); }
    QString dataPath() const;

private:
    QTemporaryDir m_dir;
    QByteArray m_oldData;
    QByteArray m_oldConfig;
};

// Sets TZ (e.g. "Europe/Moscow", "UTC", "Australia/Sydney") for its lifetime.
class ScopedTimeZone
{
public:
    explicit ScopedTimeZone(const QByteArray &zone);
    ~ScopedTimeZone();

private:
    QByteArray m_old;
    bool m_hadOld;
};

// Fixes the core's clock at an instant for its lifetime.
class ScopedClock
{
public:
    explicit ScopedClock(const QDateTime &now);
    ~ScopedClock();
    void advance(qint64 msecs);
    void set(const QDateTime &now);
};

// The source tree, for fixtures kept beside the tests.
QString sourceDir();

// A limit of `msecs` for waiting on the program, made as many times longer as the build's tools
// (the sanitizers) make everything slower.
int timeLimit(int msecs);

// The file's access bits as the file system holds them (0600, 0755 ...); -1 when it is missing.
int accessMode(const QString &path);

// Makes the file at path one this thread has no right to read, for its lifetime or until end():
// its access bits are cleared and, as root (whom access bits do not stop), the thread gives up
// its right to pass over them. Files the test made stay usable: they are its own.
class ScopedUnreadable
{
public:
    explicit ScopedUnreadable(const QString &path);
    ~ScopedUnreadable() { end(); }
    ScopedUnreadable(const ScopedUnreadable &) = delete;
    ScopedUnreadable &operator=(const ScopedUnreadable &) = delete;
    // Whether the file really cannot be read now.
    bool holds() const;
    // The file readable again.
    void end();

private:
    QString m_path;
    int m_mode = -1;
    bool m_ended = false;
    quint32 m_effective = 0; // the thread's effective capabilities before (the first word)
};

} // namespace TestSupport

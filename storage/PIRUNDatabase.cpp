/*
 * Keeps the current profile's database manager behind a mutex; operations copy the shared pointer
 * under the lock and work on the copy, so setFolder can swap files while they finish on the old
 * one.
 */
#include "storage/PIRUNDatabase.h"

#include <QDir>
#include <QMutexLocker>

PIRUNDatabase::PIRUNDatabase(const QString &folder, QObject *parent)
    : QObject(parent)
    , m_manager(makeManager(folder))
{
    // Queued signal connections can only carry these types across threads once they are
    // registered.
    qRegisterMetaType<MapLamp>();
    qRegisterMetaType<MapLine>();
    initDatabase();
}

PIRUNDatabase::~PIRUNDatabase() = default;

QString PIRUNDatabase::fileName()
{
    return QStringLiteral("com.dravin.skelvar.sqlite");
}

std::shared_ptr<DbManager> PIRUNDatabase::makeManager(const QString &folder)
{
    return std::make_shared<DbManager>(QDir(folder), fileName(), DbManager::Wal);
}

std::shared_ptr<DbManager> PIRUNDatabase::manager() const
{
    QMutexLocker locker(&m_managerMutex);
    return m_manager;
}

DbManager::Client PIRUNDatabase::openClient() const
{
    // The lock is already released here, so a slow open does not hold up other threads.
    const std::shared_ptr<DbManager> current = manager();
    return current->open(DbManager::ForeignKeys::On);
}

QString PIRUNDatabase::path() const
{
    return manager()->path();
}

void PIRUNDatabase::setFolder(const QString &folder)
{
    // Directly connected slots finish before the swap, so their writes still reach the old
    // folder's file.
    emit aboutToChangeProfile();
    std::shared_ptr<DbManager> replaced = makeManager(folder);
    {
        // Only the pointer exchange is locked; the old manager is let go after the mutex is free.
        QMutexLocker locker(&m_managerMutex);
        m_manager.swap(replaced);
    }
    // A worker inside an operation holds its own reference to the old manager.
    replaced.reset();
    initDatabase();
}

#include "storage/PIRUNDatabase.h"

#include "profile/ProfilesManager.h"

#include <QMutexLocker>

PIRUNDatabase::PIRUNDatabase(ProfilesManager &profiles, QObject *parent)
    : QObject(parent)
    , m_profiles(profiles)
{
    qRegisterMetaType<MapLamp>();
    qRegisterMetaType<MapLine>();
    m_manager = makeManager();
    connect(&m_profiles, &ProfilesManager::currentProfileChanged, this, &PIRUNDatabase::changeProfile);
    initDatabase();
}

PIRUNDatabase::~PIRUNDatabase() = default;

std::shared_ptr<DbManager> PIRUNDatabase::makeManager() const
{
    return std::make_shared<DbManager>(m_profiles.currentProfileDir(), ProfilesManager::databaseFileName(),
                                       DbManager::Wal);
}

std::shared_ptr<DbManager> PIRUNDatabase::manager() const
{
    QMutexLocker locker(&m_managerMutex);
    return m_manager;
}

DbManager::Client PIRUNDatabase::openClient() const
{
    const std::shared_ptr<DbManager> current = manager();
    return current->open(DbManager::ForeignKeys::On);
}

QString PIRUNDatabase::path() const
{
    return manager()->path();
}

void PIRUNDatabase::changeProfile()
{
    emit aboutToChangeProfile();
    std::shared_ptr<DbManager> replaced = makeManager();
    {
        QMutexLocker locker(&m_managerMutex);
        m_manager.swap(replaced);
    }
    // A worker inside an operation holds its own reference to the old manager.
    replaced.reset();
    initDatabase();
}

/*
 * The base opens the folder current at construction; each later switch passes the new path to
 * setFolder().
 */
#include "profile/ProfileDatabase.h"

#include "profile/ProfilesManager.h"

ProfileDatabase::ProfileDatabase(ProfilesManager &profiles, QObject *parent)
    : PIRUNDatabase(profiles.currentProfileDir().path(), parent)
{
    connect(&profiles, &ProfilesManager::currentProfileChanged, this,
            [this, &profiles] { setFolder(profiles.currentProfileDir().path()); });
}

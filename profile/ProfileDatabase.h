#pragma once

#include "storage/PIRUNDatabase.h"

class ProfilesManager;

// The database of the current profile: opened in the current profile's folder, it moves
// along with every profile switch.
class ProfileDatabase : public PIRUNDatabase
{
public:
    explicit ProfileDatabase(ProfilesManager &profiles, QObject *parent = nullptr);
};

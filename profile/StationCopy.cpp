// Copying a station into another profile: the station row, its schedule and status,
// then its energy readings, written through a database opened on that profile only.
#include "profile/ProfilesManager.h"

#include "storage/PIRUNDatabase.h"

bool ProfilesManager::addStationToProfile(const QString &profile, const Station &station,
                                          const QList<AccumStatisticsPoint> &statistics)
{
    if (!m_profileNames.contains(profile))
        return false;
    PIRUNDatabase database(ProfilesManager(profile).currentProfileDir().path());
    // A profile that already holds the phone refuses the station (unique phone).
    if (!database.addStation(station))
        return false;
    return database.replaceAccumStatistics(station.phone, statistics);
}

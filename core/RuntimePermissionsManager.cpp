/*
 * Answers each permission request by emitting the matching granted signal. Each get method hands
 * request a list of names and a pair of signal pointers, and request calls the first of them. The
 * signal is therefore emitted before the get method returns, so receivers must be connected
 * beforehand. The name lists are function-local statics, built on first use and shared by
 * reference afterwards.
 */
#include "RuntimePermissionsManager.h"

RuntimePermissionsManager::RuntimePermissionsManager(QObject *parent)
    : QObject(parent)
{
}

const QStringList &RuntimePermissionsManager::storagePermissionNames()
{
    static const QStringList names{QStringLiteral("android.permission.WRITE_EXTERNAL_STORAGE"),
                                   QStringLiteral("android.permission.READ_EXTERNAL_STORAGE")};
    return names;
}

const QStringList &RuntimePermissionsManager::smsPermissionNames()
{
    static const QStringList names{QStringLiteral("android.permission.RECEIVE_SMS"),
                                   QStringLiteral("android.permission.READ_SMS"),
                                   QStringLiteral("android.permission.SEND_SMS"),
                                   QStringLiteral("android.permission.READ_PHONE_STATE")};
    return names;
}

const QStringList &RuntimePermissionsManager::locationPermissionNames()
{
    static const QStringList names{QStringLiteral("android.permission.ACCESS_COARSE_LOCATION"),
                                   QStringLiteral("android.permission.ACCESS_FINE_LOCATION")};
    return names;
}

// Calling a signal through its member pointer emits it just as a direct call would. The template
// is defined in this source file, so its callers must stay here too.
template<typename Granted, typename Denied>
void RuntimePermissionsManager::request(const QStringList &names, Granted granted, Denied denied)
{
    // The desktop grants at installation: the names are not asked for.
    Q_UNUSED(names)
    Q_UNUSED(denied)
    (this->*granted)();
}

void RuntimePermissionsManager::getStoragePermission()
{
    request(storagePermissionNames(), &RuntimePermissionsManager::storageGranted,
            &RuntimePermissionsManager::storageDenied);
}

void RuntimePermissionsManager::getSmsPermission()
{
    request(smsPermissionNames(), &RuntimePermissionsManager::smsGranted, &RuntimePermissionsManager::smsDenied);
}

void RuntimePermissionsManager::getLocationPermission()
{
    request(locationPermissionNames(), &RuntimePermissionsManager::locationGranted,
            &RuntimePermissionsManager::locationDenied);
}

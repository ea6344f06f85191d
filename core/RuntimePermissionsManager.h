#pragma once

#include <QObject>
#include <QStringList>

// Asks the platform for the rights needed at run time. The desktop grants them with
// the installation, so every request is answered "granted" at once.
class RuntimePermissionsManager : public QObject
{
    Q_OBJECT
public:
    explicit RuntimePermissionsManager(QObject *parent = nullptr);

    static const QStringList &storagePermissionNames();
    static const QStringList &smsPermissionNames();
    static const QStringList &locationPermissionNames();

    Q_INVOKABLE void getStoragePermission();
    Q_INVOKABLE void getSmsPermission();
    Q_INVOKABLE void getLocationPermission();

signals:
    void storageGranted();
    void smsGranted();
    void locationGranted();
    void storageDenied();
    void smsDenied();
    void locationDenied();

private:
    template<typename Granted, typename Denied>
    void request(const QStringList &names, Granted granted, Denied denied);
};

/*
 * Checks that permission requests are answered with a grant during the call itself, with no dialog
 * or event loop in between, and that the Android permission name lists keep certain entries. One
 * table drives the request checks: a row names a method and its two signals as text, and the test
 * spies on both signals while calling the method by name.
 */
#include "core/RuntimePermissionsManager.h"

#include <QSignalSpy>
#include <QtTest>

class TestPermissions : public QObject
{
    Q_OBJECT
private slots:
    void everyRequestIsGrantedAtOnce_data();
    void everyRequestIsGrantedAtOnce();
    void permissionNames();
};

void TestPermissions::everyRequestIsGrantedAtOnce_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("granted");
    QTest::addColumn<QByteArray>("denied");
    // SIGNAL() turns a signature into the prefixed string that the text form of QSignalSpy
    // expects; a plain method name would not be recognised.
    QTest::newRow("storage") << QByteArray("getStoragePermission") << QByteArray(SIGNAL(storageGranted()))
                             << QByteArray(SIGNAL(storageDenied()));
    QTest::newRow("sms") << QByteArray("getSmsPermission") << QByteArray(SIGNAL(smsGranted()))
                         << QByteArray(SIGNAL(smsDenied()));
    QTest::newRow("location") << QByteArray("getLocationPermission") << QByteArray(SIGNAL(locationGranted()))
                              << QByteArray(SIGNAL(locationDenied()));
}

void TestPermissions::everyRequestIsGrantedAtOnce()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, granted);
    QFETCH(QByteArray, denied);

    RuntimePermissionsManager manager;
    QSignalSpy grantedSpy(&manager, granted.constData());
    QSignalSpy deniedSpy(&manager, denied.constData());
    // Calling by name works just for methods known to the meta-object. The manager lives in this
    // thread, so the call is direct and the count can be read at once.
    QVERIFY(QMetaObject::invokeMethod(&manager, request.constData()));
    QCOMPARE(grantedSpy.count(), 1);
    // A repeated request must signal again, or a caller waiting for its answer would hang.
    QVERIFY(QMetaObject::invokeMethod(&manager, request.constData()));
    QCOMPARE(grantedSpy.count(), 2);
    QCOMPARE(deniedSpy.count(), 0);
}

void TestPermissions::permissionNames()
{
    QCOMPARE(RuntimePermissionsManager::smsPermissionNames().size(), 4);
    QCOMPARE(RuntimePermissionsManager::smsPermissionNames().last(),
             QStringLiteral("android.permission.READ_PHONE_STATE"));
    QCOMPARE(RuntimePermissionsManager::locationPermissionNames().first(),
             QStringLiteral("android.permission.ACCESS_COARSE_LOCATION"));
}

QTEST_GUILESS_MAIN(TestPermissions)
#include "tst_permissions.moc"

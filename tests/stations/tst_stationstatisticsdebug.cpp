/*
 * Builds the settings, database, log, modem manager and stations list on one profile, asks a
 * single GSM station for one day of hourly statistics and reads the result back from the database.
 * The readings arrive while the event loop runs, so the test polls for them instead of checking
 * right after the request.
 */
#include "TestSupport.h"

#include "profile/PIRUNSettings.h"
#include "profile/ProfilesManager.h"
#include "profile/ProfileDatabase.h"
#include "core/RuntimePermissionsManager.h"
#include "stations/StationObject.h"
#include "stations/StationsListModel.h"
#include "storage/PIRUNDatabase.h"
#include "storage/PIRUNLogListModel.h"
#include "transport/DebugSMSProvider.h"
#include "transport/ModemManager.h"

#include <QtTest>

// The program's objects as they run with --debug: a station asked for its statistics stores
// the simulated cabinet's readings in the profile's database.
class TestStationStatisticsDebug : public QObject
{
    Q_OBJECT
private slots:
    void refreshStatisticsStoresReadings();
};

void TestStationStatisticsDebug::refreshStatisticsStoresReadings()
{
    // The fixed seed gives the same sequence of draws in every run.
    QRandomGenerator random(9);
    DebugSMSProvider::setTestSeams(0.01, &random);
    TestSupport::ScopedDataHome home;
    TestSupport::ScopedClock clock(QDateTime(QDate(2026, 12, 17), QTime(10, 0), Qt::UTC));
    RuntimePermissionsManager permissions;
    ProfilesManager profiles(QString(), nullptr);
    profiles.setCurrentProfile(QStringLiteral("A"));
    ProfileDatabase database(profiles);
    PIRUNSettings settings(profiles);
    settings.setSmsSendIntervalMSec(5);
    PIRUNLogListModel log(database);
    {
        // The block destroys the stations list and then the modem manager while the log, settings
        // and database still exist, and before the generator is withdrawn below.
        ModemManager modems(&permissions, &settings, true);
        StationsListModel stations(permissions, database, settings, modems, log, profiles);
        const QString phone = QStringLiteral("+7100003");
        QVERIFY(stations.addStation(QStringLiteral("Шкаф"), phone, QString(), int(StationEnums::Type::GSM)));
        StationObject *station = stations.getStationObject(phone);
        QVERIFY(station);
        const QDateTime from(QDate(2026, 12, 16), QTime(0, 0), Qt::UTC);
        QVERIFY(station->refreshStatistics(from, from.addDays(1), 3600) > 0);
        // One day in steps of 3600 s with both ends included gives 24 + 1 = 25 points.
        QTRY_COMPARE_WITH_TIMEOUT(database.getAccumStatistics(phone, from, from.addDays(1), 0).size(), 25, 10000);
        const QList<StatisticsPoint> stored = database.getAccumStatistics(phone, from, from.addDays(1), 0);
        for (int i = 1; i < stored.size(); ++i) {
            QCOMPARE(stored.at(i - 1).time.secsTo(stored.at(i).time), 3600);
            // Equal neighbours pass, but a reading must not fall.
            QVERIFY(stored.at(i).p1 >= stored.at(i - 1).p1);
            QCOMPARE(int(stored.at(i).phases), 3);
        }
    }
    DebugSMSProvider::setTestSeams(1.0, nullptr);
}

QTEST_MAIN(TestStationStatisticsDebug)
#include "tst_stationstatisticsdebug.moc"

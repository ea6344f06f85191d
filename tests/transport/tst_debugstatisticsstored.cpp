/*
 * Follows a statistics request from a station's synchronisation object through the simulated modem
 * to the profile database and back. SMSStationSync sends the request and emits the decoded
 * readings; the connected lambda stores each one and keeps a copy. The test then reads the same
 * period from the database and compares it with the copies, reading by reading. The generator,
 * data home and clock are set up before the objects that work with them and so outlive them.
 */
#include "TestSupport.h"

#include "profile/PIRUNSettings.h"
#include "profile/ProfilesManager.h"
#include "profile/ProfileDatabase.h"
#include "core/RuntimePermissionsManager.h"
#include "protocol/SMSStationSync.h"
#include "storage/PIRUNDatabase.h"
#include "transport/DebugSMSProvider.h"
#include "transport/ModemManager.h"

#include <QSignalSpy>
#include <QtTest>

// A statistics request to a simulated cabinet of the debug modem manager, its readings stored
// in the profile's database the way the station object stores them, and read back.
class TestDebugStatisticsStored : public QObject
{
    Q_OBJECT
private slots:
    void readingsReachTheDatabase_data();
    void readingsReachTheDatabase();
};

void TestDebugStatisticsStored::readingsReachTheDatabase_data()
{
    QTest::addColumn<QString>("phone");
    QTest::addColumn<int>("phases");
    // The cabinet with four lines reports three phases, the one with a single line reports one
    // counter.
    QTest::newRow("four lines") << "+7100003" << 3;
    QTest::newRow("one line") << "+7100000" << 1;
}

void TestDebugStatisticsStored::readingsReachTheDatabase()
{
    QFETCH(QString, phone);
    QFETCH(int, phases);
    QRandomGenerator random(5);
    DebugSMSProvider::setTestSeams(0.01, &random);
    TestSupport::ScopedDataHome home;
    TestSupport::ScopedClock clock(QDateTime(QDate(2026, 12, 17), QTime(10, 0), Qt::UTC));
    ProfilesManager profiles(QString(), nullptr);
    profiles.setCurrentProfile(QStringLiteral("A"));
    ProfileDatabase database(profiles);
    PIRUNSettings settings(profiles);
    // Set before the modem manager is built from these settings.
    settings.setSmsSendIntervalMSec(5);
    RuntimePermissionsManager permissions;
    {
        ModemManager modems(&permissions, &settings, true);
        // The synchronisation object below is built on this provider, so a null one must end the
        // test here.
        QVERIFY(modems.getGsmProvider());

        Station station;
        station.name = QStringLiteral("Шкаф");
        station.phone = phone;
        station.modemType = StationEnums::Type::GSM;
        QVERIFY(database.addStation(station));

        SMSStationSync sync(modems.getGsmProvider(), nullptr, station.name, phone, QString());
        std::vector<StatisticsPoint> received;
        QObject::connect(&sync, &AbstractStationSync::statisticsReceived, &database,
                         [&](std::vector<StatisticsPoint> points) {
                             for (const StatisticsPoint &point : points) {
                                 // Stored before it is counted in received, so once 25 readings
                                 // have been received, each has already been passed to the
                                 // database.
                                 database.addAccumStatisticsPoint(phone, point);
                                 received.push_back(point);
                             }
                         });
        QSignalSpy errors(&sync, &AbstractStationSync::statisticsError);
        const QDateTime from(QDate(2026, 12, 16), QTime(0, 0), Qt::UTC);
        sync.requestStatistics(from, from.addDays(1), 3600);
        QTRY_COMPARE_WITH_TIMEOUT(received.size(), size_t(25), 10000);
        QCOMPARE(errors.count(), 0);

        // An hour wider on both sides, from 23:00 to 01:00, so the readings at the two midnights
        // lie well inside the range and a stray hourly reading next to them would raise the count
        // above 25.
        const QList<StatisticsPoint> stored =
            database.getAccumStatistics(phone, from.addSecs(-3600), from.addDays(1).addSecs(3600), 0);
        QCOMPARE(stored.size(), 25);
        for (int i = 0; i < stored.size(); ++i) {
            // Stored readings carry the UTC date and time of day of each reading.
            QCOMPARE(QDateTime(stored.at(i).time.date(), stored.at(i).time.time(), Qt::UTC),
                     from.addSecs(qint64(i) * 3600));
            // Compared with what was received and not with fixed values: the counters are random,
            // only their way through the database is under test.
            QCOMPARE(stored.at(i).p1, received[size_t(i)].p1);
            QCOMPARE(stored.at(i).p2, received[size_t(i)].p2);
            QCOMPARE(stored.at(i).p3, received[size_t(i)].p3);
            QCOMPARE(int(stored.at(i).phases), phases);
        }
    }
    DebugSMSProvider::setTestSeams(1.0, nullptr);
}

QTEST_GUILESS_MAIN(TestDebugStatisticsStored)
#include "tst_debugstatisticsstored.moc"

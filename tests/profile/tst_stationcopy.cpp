/*
 * Checks that addStationToProfile() writes a station with its readings into another profile's
 * database while the current one stays open. The source is filled through a ProfileDatabase; the
 * result is read back through a second manager pinned to "north", and the reading rows of both
 * files are compared by SQL. The refusal cases check that no folder or database is created.
 */
#include "SqliteProbe.h"
#include "TestSupport.h"

#include "profile/ProfilesManager.h"
#include "profile/ProfileDatabase.h"
#include "storage/PIRUNDatabase.h"

#include <QtTest>

class TestStationCopy : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void copiesStationScheduleStatusAndReadings();
    void refusesUnknownProfile();
};

void TestStationCopy::initTestCase()
{
    QLoggingCategory::setFilterRules(QStringLiteral("dravin.sql=false"));
}

void TestStationCopy::copiesStationScheduleStatusAndReadings()
{
    TestSupport::ScopedDataHome home;
    // Local time is five hours ahead of UTC, so the first reading, 23:30 UTC on 1 March, falls at
    // 04:30 on 2 March locally. Any shift between local time and UTC during the copy would show in
    // the compared rows.
    TestSupport::ScopedTimeZone zone("Asia/Yekaterinburg");
    ProfilesManager profiles(QString(), nullptr);
    QVERIFY(profiles.addProfile("north"));
    ProfileDatabase database(profiles);

    Station station;
    station.name = "Depot";
    station.phone = "+79001112233";
    station.password = "9";
    station.schedule = QList<SchedulePoint>{SchedulePoint(SchedulePoint::Sunset, 0, {1})};
    station.status.mode = StationEnums::Mode::Auto;
    station.status.temperature = 7;
    QVERIFY(database.addStation(station));
    QVERIFY(database.updateTarifficator(station.phone, Station::Tarifficator(true, 5, {1, 2, 3, 4})));
    database.setStationsSortOrder({{station.phone, 4}});
    const QDateTime t(QDate(2026, 3, 1), QTime(23, 30), Qt::UTC);
    database.addAccumStatisticsPoint(station.phone, StatisticsPoint(t, 1, 2, 3, 3));
    database.addAccumStatisticsPoint(station.phone, StatisticsPoint(t.addSecs(3600), 4, 5, 6, 1));
    const auto readings = database.queryAccumStatistics(station.phone, QDateTime(QDate(2000, 1, 1), QTime(0, 0)),
                                                        QDateTime(QDate(2030, 1, 1), QTime(0, 0)));
    QCOMPARE(readings.size(), 2);

    const QString currentPath = database.path();
    // The station is read back from the database so that it carries the tariffs stored above;
    // otherwise their absence from the copy would prove nothing.
    QVERIFY(profiles.addStationToProfile("north", database.getStations().first(), readings));
    QCOMPARE(database.path(), currentPath);  // the current profile is untouched

    ProfilesManager north(QStringLiteral("north"));
    ProfileDatabase other(north);
    const QList<Station> copied = other.getStations();
    QCOMPARE(copied.size(), 1);
    Station expected = station;
    expected.tarifficator = Station::Tarifficator();  // neither tariffs nor position travel
    QCOMPARE(copied.first(), expected);
    // The source holds position 4, while -1 shows that the copy has none.
    QCOMPARE(other.getStationSortOrder(station.phone), -1);
    TestSupport::SqliteProbe source(database.path());
    TestSupport::SqliteProbe target(other.path());
    const QString rows = "SELECT timedate, P1, P2, P3, num_phases FROM AccumStatisticsSum ORDER BY timedate";
    QCOMPARE(target.rows(rows), source.rows(rows));

    // The phone is taken there now.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("names a stored station.s cabinet"));
    // A phone already stored in the target makes the whole call fail and adds no second station.
    QVERIFY(!profiles.addStationToProfile("north", station, readings));
    QCOMPARE(other.getStations().size(), 1);

    // No readings: the station alone.
    station.phone = "+79005550000";
    QVERIFY(profiles.addStationToProfile("north", station, {}));
    QCOMPARE(other.getStations().size(), 2);
}

void TestStationCopy::refusesUnknownProfile()
{
    TestSupport::ScopedDataHome home;
    ProfilesManager profiles(QString(), nullptr);
    QDir(profiles.profilesRoot()).mkpath("empty-folder");  // a folder without a database is no profile
    Station station;
    station.phone = "1";
    QVERIFY(!profiles.addStationToProfile("empty-folder", station, {}));
    QVERIFY(!profiles.addStationToProfile("nowhere", station, {}));
    QVERIFY(!QFileInfo::exists(profiles.profilesRoot().filePath("nowhere")));
    // A refused call must not turn the bare folder into a profile by creating a database in it.
    QVERIFY(!QFileInfo::exists(profiles.profilesRoot().filePath("empty-folder/" + ProfilesManager::databaseFileName())));
}

QTEST_GUILESS_MAIN(TestStationCopy)
#include "tst_stationcopy.moc"

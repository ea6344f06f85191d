// The stations list loads every station's sent-SMS counter at the interval start in one query;
// what it shows must equal what each station reads on its own.
#include "ProfileGenerator.h"
#include "StationFixture.h"

#include "stations/StationsListModel.h"

#include <QtTest>

using TestSupport::ProfileGenerator;

class TestStationsLoading : public QObject
{
    Q_OBJECT
private slots:
    void listMatchesPerStationReads_data();
    void listMatchesPerStationReads();
};

void TestStationsLoading::listMatchesPerStationReads_data()
{
    QTest::addColumn<int>("interval");
    QTest::newRow("day") << int(PIRUNSettings::Day);
    QTest::newRow("month") << int(PIRUNSettings::Month);
    QTest::newRow("year") << int(PIRUNSettings::Year);
}

void TestStationsLoading::listMatchesPerStationReads()
{
    QFETCH(int, interval);
    StationFixture fixture;
    fixture.settings.setSmsCounterInterval(interval);
    constexpr int count = 60;
    QVERIFY(ProfileGenerator::fill(fixture.database, count));

    StationsListModel list(fixture.permissions, fixture.database, fixture.settings, fixture.modemManager,
                           fixture.logModel, fixture.profiles);
    QCOMPARE(list.rowCount(), count);

    const QDateTime start = StationObject::sentMessagesIntervalStartTime(&fixture.settings);
    int subtracted = 0;
    int untouched = 0;
    for (const Station &record : fixture.database.getStations()) {
        const StationObject *listed = list.getStationObject(record.phone);
        QVERIFY(listed);
        // The old path: a station object on its own, reading its counter with its own query.
        const auto single = StationObject::fromRecord(&fixture.database, nullptr, &fixture.modemManager,
                                                      &fixture.logModel, nullptr, &fixture.settings, record);
        const int counter = record.status.messageCounter.value_or(0);
        const int atStart = counter > 0 ? fixture.database.getSentMessages(record.phone, start, counter) : 0;
        QCOMPARE(listed->sentMessagesByInterval(), counter - atStart);
        QCOMPARE(listed->sentMessagesByInterval(), single->sentMessagesByInterval());
        QCOMPARE(listed->syncState(), single->syncState());
        QCOMPARE(listed->station().schedule, record.schedule);
        QCOMPARE(listed->station().tarifficator, record.tarifficator);
        (atStart > 0 ? subtracted : untouched)++;
    }
    // The generated profile has both kinds of station.
    QVERIFY(subtracted > 0);
    QVERIFY(untouched > 0);
}

QTEST_MAIN(TestStationsLoading)
#include "tst_stationsloading.moc"

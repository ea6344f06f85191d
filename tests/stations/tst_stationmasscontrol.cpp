/*
 * Tests StationMassControlHelper, which condenses the mode, line states and time zones of the
 * selected stations into common values that an operator can then override. Each test stores its
 * stations in a fixture's database, builds the stations list and the helper on it, and selects
 * stations by phone. The tests then compare the helper's values, its modified flags and the number
 * of its signals. Changes made to a station afterwards reach the helper through a queued
 * connection, so the event loop has to run before they show.
 */
#include "StationFixture.h"

#include "stations/StationMassControlHelper.h"
#include "stations/StationsListModel.h"

#include <QtTest>

using namespace TestSupport;

// What a selection of stations has in common, and the operator's choices.
class TestStationMassControl : public QObject
{
    Q_OBJECT

private:
    using Lines = QList<StationEnums::State>;

    // Makes a GSM station with just the values the helper condenses. Leaving out the zone means
    // that the station's time zone is unknown.
    static Station station(const QString &phone, StationEnums::Mode mode, const Lines &lines,
                           std::optional<double> zone = std::nullopt)
    {
        Station record = StationFixture::record(phone, StationEnums::Type::GSM, mode);
        record.status.relayState = lines;
        record.status.timezoneHours = zone;
        return record;
    }

    // Holds the objects in the order they depend on each other: the list refers to the fixture and
    // the helper to the list. Members are destroyed in reverse, so the helper goes first.
    struct Setup
    {
        explicit Setup(const QList<Station> &records)
        {
            // The stations are stored before the list is created, so they are there from its
            // start.
            for (const Station &record : records)
                QVERIFY(fixture.database.addStation(record));
            list = std::make_unique<StationsListModel>(fixture.permissions, fixture.database, fixture.settings,
                                                       fixture.modemManager, fixture.logModel, fixture.profiles);
            helper = std::make_unique<StationMassControlHelper>(*list);
        }
        StationFixture fixture;
        std::unique_ptr<StationsListModel> list;
        std::unique_ptr<StationMassControlHelper> helper;
    };

private slots:
    void aggregates_data()
    {
        using S = StationEnums::State;
        using M = StationEnums::Mode;
        QTest::addColumn<QList<Station>>("records");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QVariantList>("status");
        QTest::addColumn<QList<double>>("zones");

        QTest::newRow("all manual") << QList<Station>{station("A", M::Manual, {S::On}), station("B", M::Manual, {S::Off})}
                                    << int(M::Manual) << QVariantList{1} << QList<double>{};
        QTest::newRow("auto and manual") << QList<Station>{station("A", M::Auto, {S::Off}), station("B", M::Manual, {S::On})}
                                         << int(M::None) << QVariantList{1} << QList<double>{};
        // This row and the next hold the same two modes in opposite order with different results:
        // None followed by Auto gives Auto, while Auto followed by None gives None.
        QTest::newRow("none then auto") << QList<Station>{station("A", M::None, {}), station("B", M::Auto, {})}
                                        << int(M::Auto) << QVariantList{} << QList<double>{};
        QTest::newRow("auto then none") << QList<Station>{station("A", M::Auto, {}), station("B", M::None, {})}
                                        << int(M::None) << QVariantList{} << QList<double>{};
        // The line state depends on the order too: On then Power50 gives 2, and the reverse in the
        // next row gives 1.
        QTest::newRow("on then power50")
            << QList<Station>{station("A", M::Manual, {S::On}), station("B", M::Manual, {S::Power50})} << int(M::Manual)
            << QVariantList{2} << QList<double>{};
        QTest::newRow("power50 then on")
            << QList<Station>{station("A", M::Manual, {S::Power50}), station("B", M::Manual, {S::On})} << int(M::Manual)
            << QVariantList{1} << QList<double>{};
        // The result is as long as the longest list. The second line exists in B alone, so its
        // value 7 comes from there.
        QTest::newRow("off then power50, longer list")
            << QList<Station>{station("A", M::Manual, {S::Off}), station("B", M::Manual, {S::Power50, S::Power0})}
            << int(M::Manual) << QVariantList{0, 7} << QList<double>{};
        QTest::newRow("power50 then power0")
            << QList<Station>{station("A", M::Manual, {S::Power50}), station("B", M::Manual, {S::Power0})}
            << int(M::Manual) << QVariantList{7} << QList<double>{};
        // Zones 5, 3, 5 and an unknown one give 3 and 5: sorted, without duplicates, and with the
        // unknown one left out.
        QTest::newRow("time zones") << QList<Station>{station("A", M::Auto, {}, 5.0), station("B", M::Auto, {}, 3.0),
                                                      station("C", M::Auto, {}, 5.0), station("D", M::Auto, {})}
                                    << int(M::Auto) << QVariantList{} << QList<double>{3.0, 5.0};
    }

    void aggregates()
    {
        QFETCH(QList<Station>, records);
        QFETCH(int, mode);
        QFETCH(QVariantList, status);
        QFETCH(QList<double>, zones);
        Setup setup(records);
        QStringList phones;
        // Given in reverse: the stations list's order decides.
        for (const Station &record : records)
            phones.prepend(record.phone);
        QSignalSpy stations(setup.helper.get(), &StationMassControlHelper::stationsChanged);
        setup.helper->setStations(phones);
        // One selection means one signal, however many stations it holds.
        QCOMPARE(stations.count(), 1);
        QCOMPARE(int(setup.helper->mode()), mode);
        QCOMPARE(setup.helper->status(), status);
        QCOMPARE(setup.helper->timezones(), zones);
    }

    void selection()
    {
        Setup setup({station("A", StationEnums::Mode::Manual, {})});
        // A repeated phone counts once and a phone without a station is ignored, so three entries
        // leave one.
        setup.helper->setStations({"A", "A", "nobody"});
        QCOMPARE(setup.helper->stations(), QStringList{"A"});
        QVERIFY(!setup.helper->dimmingEnabled());
        // Clearing the selection must also reset the mode, which was Manual from the station
        // before.
        setup.helper->setStations({});
        QCOMPARE(setup.helper->mode(), StationEnums::Mode::None);
        QCOMPARE(setup.helper->status(), QVariantList());
    }

    void operatorChoices()
    {
        Setup setup({station("A", StationEnums::Mode::Manual, {StationEnums::State::On}, 3.0)});
        setup.helper->setStations({"A"});
        QSignalSpy mode(setup.helper.get(), &StationMassControlHelper::modeChanged);
        QSignalSpy modeModified(setup.helper.get(), &StationMassControlHelper::modeModifiedChanged);
        // Choosing the mode that is already shown changes nothing, so there is no signal and the
        // choice does not count as modified.
        setup.helper->setMode(StationEnums::Mode::Manual);
        QCOMPARE(mode.count(), 0);
        QVERIFY(!setup.helper->modeModified());
        setup.helper->setMode(StationEnums::Mode::Auto);
        setup.helper->setMode(StationEnums::Mode::None);
        // Two real changes, from Manual to Auto and then to None, but the flag turned true once
        // and stayed so.
        QCOMPARE(mode.count(), 2);
        QCOMPARE(modeModified.count(), 1);

        QSignalSpy zones(setup.helper.get(), &StationMassControlHelper::timezonesChanged);
        QSignalSpy zoneModified(setup.helper.get(), &StationMassControlHelper::timezoneModifiedChanged);
        setup.helper->setTimezone(4);
        // Repeating the same zone signals again, unlike repeating a mode; only the modified flag
        // stays quiet the second time.
        setup.helper->setTimezone(4);
        QCOMPARE(zones.count(), 2);
        QCOMPARE(zoneModified.count(), 1);

        // While the operator's status stands, a station's change does not replace it.
        setup.helper->setStatus({0});
        StationObject *object = setup.list->getStationObject(QStringLiteral("A"));
        // The signal is emitted by hand while the station itself still has its line On. Had the
        // helper aggregated again, the status would no longer be the operator's 0.
        emit object->relayStateChanged();
        QCoreApplication::sendPostedEvents(); // the helper hears of it through a queued connection
        QCOMPARE(setup.helper->status(), QVariantList{0});

        // A new selection clears every flag and aggregates anew.
        setup.helper->setStations({"A"});
        QVERIFY(!setup.helper->modeModified());
        QVERIFY(!setup.helper->statusModified());
        QVERIFY(!setup.helper->timezoneModified());
        QCOMPARE(setup.helper->mode(), StationEnums::Mode::Manual);
        QCOMPARE(setup.helper->timezones(), QList<double>{3.0});
    }

    void followsStationsQueued()
    {
        Setup setup({station("A", StationEnums::Mode::Manual, {StationEnums::State::On}, 3.0)});
        setup.helper->setStations({"A"});
        StationObject *object = setup.list->getStationObject(QStringLiteral("A"));
        object->setProperty("timezoneHours", 5.0);
        // Still the old zone, because the queued notice has not been delivered yet. The wait below
        // runs the event loop until 5.0 arrives.
        QCOMPARE(setup.helper->timezones(), QList<double>{3.0});
        QTRY_COMPARE_WITH_TIMEOUT(setup.helper->timezones(), QList<double>{5.0}, 10000);
        // A station deleted meanwhile keeps its last copy.
        setup.list->repopulateFromDb();
        // The selection must survive the list being filled again from the database.
        QCOMPARE(setup.helper->stations(), QStringList{"A"});
    }
};

QTEST_MAIN(TestStationMassControl)
#include "tst_stationmasscontrol.moc"

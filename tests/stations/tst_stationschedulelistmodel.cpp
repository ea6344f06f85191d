/*
 * Checks how the schedules of several stations become the rows of one list: merging, order,
 * activation times, editing and following later changes. Setup builds the chain the tests need, in
 * this order: records into the database, a StationsListModel that loads them, and the schedule
 * model on top of that list. A test then chooses stations with setStations and reads the rows back
 * through roles, get() or rows(). Where the result depends on the time of day, a ScopedClock fixes
 * the clock before Setup runs.
 */
#include "StationFixture.h"

#include "stations/StationScheduleListModel.h"
#include "stations/StationsListModel.h"

#include <QAbstractItemModelTester>
#include <QtTest>

using namespace TestSupport;

// The merged schedule of the chosen stations.
class TestStationScheduleListModel : public QObject
{
    Q_OBJECT

private:
    // For stations three hours ahead of UTC this moment lies between the 06:00 and 20:00 points
    // used below, so one is past and the other still to come.
    static QDateTime fixedNow() { return QDateTime(QDate(2026, 5, 20), QTime(13, 30), Qt::UTC); }

    // Gives every record a place and a zone of UTC+3; tests about a missing place or another zone
    // change the record afterwards.
    static Station scheduled(const QString &phone, const QList<SchedulePoint> &points,
                             StationEnums::PowerControl control = StationEnums::PowerControl::ControlNone)
    {
        Station record = StationFixture::record(phone, StationEnums::Type::GSM, StationEnums::Mode::Auto, control);
        record.schedule = points;
        record.coordinates = Station::Coordinates(55.75, 37.62);
        record.status.timezoneHours = 3.0;
        return record;
    }

    // The members are declared in the order they depend on each other, so destruction runs
    // backwards: tester, model, list and last the fixture they were built on.
    struct Setup
    {
        explicit Setup(const QList<Station> &records)
        {
            for (const Station &record : records)
                QVERIFY(fixture.database.addStation(record));
            list = std::make_unique<StationsListModel>(fixture.permissions, fixture.database, fixture.settings,
                                                       fixture.modemManager, fixture.logModel, fixture.profiles);
            model = std::make_unique<StationScheduleListModel>(*list);
            // Watches the model for the whole test and reports a broken row signal or index as a
            // failure of the running test.
            tester = std::make_unique<QAbstractItemModelTester>(
                model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        }
        StationFixture fixture;
        std::unique_ptr<StationsListModel> list;
        std::unique_ptr<StationScheduleListModel> model;
        std::unique_ptr<QAbstractItemModelTester> tester;
    };

    static QVariantList states(const StationScheduleListModel &model, int row)
    {
        return model.data(model.index(row), StationScheduleListModel::StatusRole).toList();
    }

private slots:
    void merge_data()
    {
        QTest::addColumn<QList<Station>>("records");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QVariantList>("firstStates");
        QTest::addColumn<bool>("dimming");

        // Type 1 counts from sunset and the offset is in milliseconds: -1800000 is half an hour
        // before it. The list holds one state for each line.
        const SchedulePoint sunsetOnOn(1, -1800000, {1, 1});
        const SchedulePoint sunsetOnOff(1, -1800000, {1, 0});
        QTest::newRow("identical sun points") << QList<Station>{scheduled("A", {sunsetOnOn}), scheduled("B", {sunsetOnOn})}
                                              << 1 << QVariantList{1, 1} << false;
        // Same type and offset, but the second line is on at A and off at B, so the points can't
        // share a row; A's row comes first.
        QTest::newRow("different states") << QList<Station>{scheduled("A", {sunsetOnOn}), scheduled("B", {sunsetOnOff})}
                                          << 2 << QVariantList{1, 1} << false;
        // 6 * 3600000 ms after midnight is 06:00. State 2 comes from the station with
        // ControlRavelux, state 1 from a plain relay.
        const SchedulePoint dimmed(0, 6 * 3600000, {2});
        const SchedulePoint relay(0, 6 * 3600000, {1});
        const auto ravelux = StationEnums::PowerControl::ControlRavelux;
        QTest::newRow("dimming then relay")
            << QList<Station>{scheduled("A", {dimmed}, ravelux), scheduled("B", {relay})} << 1 << QVariantList{2}
            << true;
        // The same pair as above the other way round: whichever station comes first, there is one
        // row, it shows 2 and it counts as dimming.
        QTest::newRow("relay then dimming")
            << QList<Station>{scheduled("A", {relay}), scheduled("B", {dimmed}, ravelux)} << 1 << QVariantList{2}
            << true;
        // {1} and {1, 0} agree on the line they both have, so they merge and the row takes the
        // longer list; a conflict on a shared line would split them.
        QTest::newRow("more lines extend the row")
            << QList<Station>{scheduled("A", {SchedulePoint(0, 6 * 3600000, {1})}),
                              scheduled("B", {SchedulePoint(0, 6 * 3600000, {1, 0})})}
            << 1 << QVariantList{1, 0} << false;
    }

    void merge()
    {
        QFETCH(QList<Station>, records);
        QFETCH(int, rows);
        QFETCH(QVariantList, firstStates);
        QFETCH(bool, dimming);
        ScopedClock clock(fixedNow());
        Setup setup(records);
        QStringList phones;
        for (const Station &record : records)
            phones.append(record.phone);
        setup.model->setStations(phones);
        QCOMPARE(setup.model->count(), rows);
        QCOMPARE(states(*setup.model, 0), firstStates);
        QCOMPARE(setup.model->rows().at(0).dimming, dimming);
        QCOMPARE(setup.model->dimmingEnabled(), dimming ? 1 : 0);
    }

    void selection()
    {
        Setup setup({scheduled("A", {}), scheduled("B", {})});
        QSignalSpy stations(setup.model.get(), &StationScheduleListModel::stationsChanged);
        // A repeated phone and one that no station has are both dropped, and the whole choice is
        // announced by a single signal.
        setup.model->setStations({"B", "A", "B", "nobody"});
        QCOMPARE(stations.count(), 1);
        // Each station once, in the order of the stations list.
        QCOMPARE(setup.model->stations(), (QStringList{"A", "B"}));
    }

    void rowsWithoutPlaceComeFirst()
    {
        ScopedClock clock(fixedNow());
        // The station without a place has the later time, 20:00 against 05:00, and stands second
        // in the list, so neither time nor list order could bring its row to the top.
        Station placeless = scheduled("B", {SchedulePoint(0, 20 * 3600000, {1})});
        placeless.coordinates.reset();
        Setup setup({scheduled("A", {SchedulePoint(0, 5 * 3600000, {0})}), placeless});
        setup.model->setStations({"A", "B"});
        QCOMPARE(setup.model->count(), 2);
        // Without coordinates there is no activation time for today, which is how the test tells
        // the two rows apart.
        QVERIFY(!setup.model->data(setup.model->index(0), StationScheduleListModel::TodayActivationRole).isValid());
        QVERIFY(setup.model->data(setup.model->index(1), StationScheduleListModel::TodayActivationRole).isValid());
    }

    void activationTimes()
    {
        // With the local zone set to UTC, the LocalTime value expected below doesn't depend on the
        // machine.
        ScopedTimeZone zone("UTC");
        ScopedClock clock(fixedNow()); // 16:30 at the station
        Setup setup({scheduled("A", {SchedulePoint(0, 6 * 3600000, {0}), SchedulePoint(0, 20 * 3600000, {1})})});
        setup.model->setStations({"A"});
        // The map gives the station's wall clock marked as UTC: 06:00 at UTC+3 stays 06:00 and is
        // not turned into 03:00.
        const QVariantMap morning = setup.model->get(0).toMap();
        QCOMPARE(morning.value("todayActivation").toDateTime(), QDateTime(QDate(2026, 5, 20), QTime(6, 0), Qt::UTC));
        // Already past today: the next one is tomorrow's.
        QCOMPARE(morning.value("nextActivation").toDateTime(), QDateTime(QDate(2026, 5, 21), QTime(6, 0), Qt::UTC));
        QCOMPARE(morning.value("offsetTime").toTime(), QTime(6, 0));
        // At the station it is 16:30, so the 20:00 point is still ahead and its next activation
        // falls on the same day.
        const QVariant shown = setup.model->data(setup.model->index(1), StationScheduleListModel::NextActivationRole);
        QCOMPARE(shown.toDateTime(), QDateTime(QDate(2026, 5, 20), QTime(20, 0), Qt::LocalTime));
        QVERIFY(!setup.model->get(2).isValid());
    }

    void editing()
    {
        Setup setup({scheduled("A", {SchedulePoint(0, 6 * 3600000, {0})})});
        setup.model->setStations({"A"});
        QSignalSpy points(setup.model.get(), &StationScheduleListModel::pointsChanged);
        // States may come as numbers or as text, so "0" has to read as 0. The offset of 1000 ms is
        // earlier than 06:00, yet the new row is expected at index 1: it is appended, not sorted
        // in.
        setup.model->addPoint(StationScheduleListModel::ScheduleRegular, 1000, {1, "0"});
        QCOMPARE(setup.model->count(), 2);
        QCOMPARE(points.count(), 1);
        QCOMPARE(states(*setup.model, 1), (QVariantList{1, 0}));
        // With two rows, -1 and 2 are the nearest indexes outside. These calls must change nothing
        // and stay silent, so the signal count remains 1.
        setup.model->changePoint(-1, StationScheduleListModel::ScheduleSunset, 0, {});
        setup.model->changePoint(2, StationScheduleListModel::ScheduleSunset, 0, {});
        setup.model->removePoint(2);
        QCOMPARE(points.count(), 1);
        setup.model->changePoint(1, StationScheduleListModel::ScheduleSunset, -60000, {1});
        QCOMPARE(setup.model->points().at(1).toMap().value("type").toInt(), 1);
        setup.model->removePoint(0);
        QCOMPARE(setup.model->count(), 1);
        // One signal each for the accepted add, change and removal.
        QCOMPARE(points.count(), 3);
    }

    void blankRowZone_data()
    {
        QTest::addColumn<QList<double>>("zones");
        QTest::addColumn<int>("expected");
        // Halfway between +3 and +5 is +4 hours, 4 * 3600 = 14400 seconds; the middle of -5, -4
        // and -3 is -4 hours, so -14400.
        QTest::newRow("+3 and +5") << QList<double>{3, 5} << 14400;
        QTest::newRow("-5, -4 and -3") << QList<double>{-5, -4, -3} << -14400;
    }

    void blankRowZone()
    {
        QFETCH(QList<double>, zones);
        QFETCH(int, expected);
        QList<Station> records;
        QStringList phones;
        for (int i = 0; i < zones.size(); ++i) {
            // The loop index serves as the phone, which keeps the records apart. Their schedules
            // are empty, so the only row later is the one added by hand.
            Station record = scheduled(QString::number(i), {});
            record.status.timezoneHours = zones.at(i);
            records.append(record);
            phones.append(record.phone);
        }
        Setup setup(records);
        setup.model->setStations(phones);
        // A row added by hand comes from no station's schedule, so its zone has to be worked out
        // from all the chosen stations.
        setup.model->addPoint(StationScheduleListModel::ScheduleRegular, 0, {});
        QCOMPARE(setup.model->rows().last().zoneSeconds, std::optional<qint32>(expected));
    }

    void relayCount()
    {
        Station two = scheduled("A", {});
        two.status.relayState = {StationEnums::State::On, StationEnums::State::Off};
        Station unknown = scheduled("B", {});
        unknown.status.relayState.clear();
        Setup setup({two, unknown});
        QCOMPARE(setup.model->relayCount(), 0);
        setup.model->setStations({"A"});
        QCOMPARE(setup.model->relayCount(), 2);
        // A station whose relay states are unknown still matters: choosing it as well raises the
        // count from 2 to 4.
        setup.model->setStations({"A", "B"});
        QCOMPARE(setup.model->relayCount(), 4);
    }

    void followsScheduleChanges()
    {
        Setup setup({scheduled("A", {SchedulePoint(0, 6 * 3600000, {0})})});
        setup.model->setStations({"A"});
        QSignalSpy points(setup.model.get(), &StationScheduleListModel::pointsChanged);
        StationObject *station = setup.list->getStationObject(QStringLiteral("A"));
        // Writes two points through the station's property, past the schedule model, so only the
        // station's own notification can bring the model from one row to two.
        station->setProperty("schedule", QVariantList{QVariantMap{{"type", 0}, {"offset", 1000}, {"status", QVariantList{1}}},
                                                      QVariantMap{{"type", 1}, {"offset", 0}, {"status", QVariantList{0}}}});
        QCOMPARE(points.count(), 0); // queued
        QTRY_COMPARE_WITH_TIMEOUT(setup.model->count(), 2, 10000);
    }
};

QTEST_MAIN(TestStationScheduleListModel)
#include "tst_stationschedulelistmodel.moc"

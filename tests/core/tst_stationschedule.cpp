/*
 * Follows a schedule from a single point to the state a station should be in. A UTC instant
 * becomes station wall-clock time, a point becomes a moment on that day, and scheduledStateAt()
 * picks the point that applies. Station time is carried in a QDateTime marked Qt::UTC, so its
 * digits show the station's clock and the host's zone does not shift them. placedStation()
 * supplies the coordinates and zone that placing a point needs, and individual cases take one
 * away. The last slots cover the maps for schedule and statistics points.
 */
#include "TestSupport.h"

#include "core/Station.h"
#include "core/SunTimes.h"

#include <QtTest>

// Station wall-clock time, schedule activation, the state a schedule prescribes and the
// map forms handed to QML.
class TestStationSchedule : public QObject
{
    Q_OBJECT
private slots:
    void stationLocalTime_data();
    void stationLocalTime();
    void localTimeFromLocalZone();
    void pointActivationTime_data();
    void pointActivationTime();
    void stationPointActivationNeedsPlaceAndZone();
    void scheduledStateAt_data();
    void scheduledStateAt();
    void sunRelativeTimeline();
    void samePointInstantLaterWins();
    void scheduledStateKeepsStoredValues();
    void schedulePointMapForm();
    void statisticsPointMapForm();

private:
    static Station placedStation(const QList<SchedulePoint> &schedule);
};

namespace {
using S = StationEnums::State;
const QDate day(2024, 3, 20);
// Wall-clock time on the fixed day, marked Qt::UTC like the values under test, so that comparisons
// do not depend on the host's zone.
QDateTime at(const QTime &time) { return QDateTime(day, time, Qt::UTC); }
} // namespace

// Builds a station whose schedule can be evaluated: coordinates, a zone and mode Auto. The stored
// relays are both Power50, so a result that merely repeats them stands out from the Off and On
// states expected in scheduledStateAt().
Station TestStationSchedule::placedStation(const QList<SchedulePoint> &schedule)
{
    Station station;
    station.coordinates = Station::Coordinates(55.75, 37.62);
    station.status.timezoneHours = 3;
    station.status.mode = StationEnums::Mode::Auto;
    station.status.relayState = {S::Power50, S::Power50};
    station.schedule = schedule;
    return station;
}

void TestStationSchedule::stationLocalTime_data()
{
    QTest::addColumn<QVariant>("zone"); // invalid: no time zone
    QTest::addColumn<int>("clockOffset");
    QTest::addColumn<QDateTime>("utc");
    QTest::addColumn<int>("timeSpec");
    QTest::addColumn<QDateTime>("expected");

    const QDateTime utc(QDate(2024, 1, 1), QTime(22, 0, 0, 250), Qt::UTC);
    // Without a zone the clock offset is not applied either; the time comes back as given.
    QTest::newRow("no zone, offset ignored") << QVariant() << 300 << utc << int(Qt::UTC) << utc;
    // 22:00 plus 3:30 is 01:30 on the next day, and the clock offset of -20 seconds makes it
    // 01:29:40.
    QTest::newRow("half-hour zone and offset")
        << QVariant(3.5) << -20 << QDateTime(QDate(2024, 1, 1), QTime(22, 0), Qt::UTC) << int(Qt::UTC)
        << QDateTime(QDate(2024, 1, 2), QTime(1, 29, 40), Qt::UTC);
    QTest::newRow("quarter-hour zone keeps milliseconds")
        << QVariant(5.75) << 0 << utc << int(Qt::UTC) << QDateTime(QDate(2024, 1, 2), QTime(3, 45, 0, 250), Qt::UTC);
    // 02:00 minus 3:30 falls on the previous day, which here also changes the year.
    QTest::newRow("zone behind UTC")
        << QVariant(-3.5) << 0 << QDateTime(QDate(2024, 1, 1), QTime(2, 0), Qt::UTC) << int(Qt::UTC)
        << QDateTime(QDate(2023, 12, 31), QTime(22, 30), Qt::UTC);
    // The digits are the same as for a UTC result, 22:00 plus 3 hours; just the label changes to
    // local time, with no further shift by the host's zone.
    QTest::newRow("read as local time")
        << QVariant(3.0) << 0 << utc << int(Qt::LocalTime) << QDateTime(QDate(2024, 1, 2), QTime(1, 0, 0, 250), Qt::LocalTime);
}

void TestStationSchedule::stationLocalTime()
{
    QFETCH(QVariant, zone);
    QFETCH(int, clockOffset);
    QFETCH(QDateTime, utc);
    QFETCH(int, timeSpec);
    QFETCH(QDateTime, expected);
    TestSupport::ScopedTimeZone timeZone("Europe/Moscow");

    Station station;
    if (zone.isValid())
        station.status.timezoneHours = zone.toDouble();
    station.status.localTimeOffsetSec = clockOffset;
    const QDateTime result = ::stationLocalTime(station, utc, Qt::TimeSpec(timeSpec));
    // Spec, date and time are compared one by one because QDateTime equality looks at the instant:
    // the same instant shown with other digits would otherwise pass.
    QCOMPARE(result.timeSpec(), expected.timeSpec());
    QCOMPARE(result.date(), expected.date());
    QCOMPARE(result.time(), expected.time());
}

void TestStationSchedule::localTimeFromLocalZone()
{
    // Times read back from the database carry Qt::LocalTime: the same instant gives
    // the same station time.
    TestSupport::ScopedTimeZone timeZone("America/New_York");
    Station station;
    station.status.timezoneHours = 3;
    const QDateTime utc(QDate(2024, 7, 1), QTime(12, 0), Qt::UTC);
    // 08:00 in New York and 12:00 UTC are one instant in July. Both must give 15:00 in zone 3, so
    // the input is converted to UTC before the zone is added.
    QCOMPARE(::stationLocalTime(station, utc.toLocalTime()), ::stationLocalTime(station, utc));
    QCOMPARE(::stationLocalTime(station, utc.toLocalTime()), QDateTime(QDate(2024, 7, 1), QTime(15, 0), Qt::UTC));
}

void TestStationSchedule::pointActivationTime_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QDateTime>("expected");

    // Expected sun times come from the same functions the code can use, so these rows check how
    // the offset is applied and not the astronomy.
    const QDateTime sunset = sunsetOnDate(day, 3, 55.75, 37.62);
    const QDateTime sunrise = sunriseOnDate(day, 3, 55.75, 37.62);
    // For a regular point the offset is a time of day in milliseconds: 18 * 3600000 is 18:00.
    QTest::newRow("regular") << 0 << 18 * 3600000 << at(QTime(18, 0));
    // The sign is dropped for regular points: -3600000 means 01:00, not 23:00 of the day before.
    QTest::newRow("regular negative offset") << 0 << -3600000 << at(QTime(1, 0));
    // 24 hours wraps to 00:00 of the same day and does not move to the next one.
    QTest::newRow("regular a whole day") << 0 << 24 * 3600000 << at(QTime(0, 0));
    // For sun-relative points the sign counts, here a quarter of an hour before sunset. Such a
    // result is not wrapped either: six hours after sunset keeps its date on the following day.
    QTest::newRow("sunset before") << 1 << -15 * 60000 << sunset.addSecs(-15 * 60);
    QTest::newRow("sunrise after") << 2 << 30 * 60000 << sunrise.addSecs(30 * 60);
    QTest::newRow("sunset across midnight") << 1 << 6 * 3600000 << sunset.addSecs(6 * 3600);
    // A kind other than 0, 1 or 2 yields an invalid QDateTime, which callers have to check for.
    QTest::newRow("unknown kind") << 3 << 0 << QDateTime();
}

void TestStationSchedule::pointActivationTime()
{
    QFETCH(int, type);
    QFETCH(int, offset);
    QFETCH(QDateTime, expected);
    const QDateTime result =
        ::pointActivationTime(SchedulePoint(type, offset, {1}), at(QTime(12, 34)), 3, 55.75, 37.62);
    QCOMPARE(result, expected);
    if (expected.isValid())
        QCOMPARE(result.timeSpec(), Qt::UTC);
}

// Even a regular point, which needs no sun calculation, gets no activation time when the
// coordinates or the zone are missing. The caller sees an empty optional.
void TestStationSchedule::stationPointActivationNeedsPlaceAndZone()
{
    const SchedulePoint point(0, 3600000, {1});
    Station station = placedStation({point});
    QCOMPARE(::stationPointActivation(station, at(QTime(5, 0)), point), std::optional<QDateTime>(at(QTime(1, 0))));
    station.coordinates.reset();
    QVERIFY(!::stationPointActivation(station, at(QTime(5, 0)), point));
    station = placedStation({point});
    station.status.timezoneHours.reset();
    QVERIFY(!::stationPointActivation(station, at(QTime(5, 0)), point));
}

void TestStationSchedule::scheduledStateAt_data()
{
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QList<S>>("states");

    const QList<S> off{S::Off, S::Off};
    const QList<S> on{S::On, S::Power0};
    // The schedule repeats daily: before 06:00 no point of this day has passed, so the last one,
    // from 18:00, still holds.
    QTest::newRow("before the first point: last point of the evening") << QTime(5, 59, 59) << on;
    // A point takes effect strictly after its moment. At 06:00:00.000 the former state still
    // applies, and one millisecond later the new one does.
    QTest::newRow("at the first point: not yet") << QTime(6, 0) << on;
    QTest::newRow("just after the first point") << QTime(6, 0, 0, 1) << off;
    QTest::newRow("midday") << QTime(12, 0) << off;
    QTest::newRow("at the second point") << QTime(18, 0) << off;
    QTest::newRow("after the second point") << QTime(18, 0, 0, 1) << on;
    QTest::newRow("late evening") << QTime(23, 59, 59) << on;
}

void TestStationSchedule::scheduledStateAt()
{
    QFETCH(QTime, time);
    QFETCH(QList<S>, states);
    // Raw state numbers become enumerators: {0, 0} gives Off twice and {1, 7} gives On and Power0.
    const Station station = placedStation({SchedulePoint(0, 6 * 3600000, {0, 0}),
                                           SchedulePoint(0, 18 * 3600000, {1, 7})});
    const StationStatus result = ::scheduledStateAt(station, at(time));
    QCOMPARE(result.mode, StationEnums::Mode::Auto);
    QCOMPARE(result.relayState, states);

    // Stored mode None is evaluated like Auto.
    Station noMode = station;
    noMode.status.mode = StationEnums::Mode::None;
    QCOMPARE(::scheduledStateAt(noMode, at(time)).relayState, states);

    // Manual: the stored status whatever the schedule holds.
    Station manual = station;
    manual.status.mode = StationEnums::Mode::Manual;
    QCOMPARE(::scheduledStateAt(manual, at(time)), manual.status);

    // Without a place or a zone no point can be placed, regular ones included.
    Station unplaced = station;
    unplaced.coordinates.reset();
    // The result is a blank status, not the stored one, so a caller cannot confuse "cannot be
    // worked out" with a manual station's relays.
    QCOMPARE(::scheduledStateAt(unplaced, at(time)), StationStatus());
    Station unzoned = station;
    unzoned.status.timezoneHours.reset();
    QCOMPARE(::scheduledStateAt(unzoned, at(time)), StationStatus());

    // No schedule, or an empty one.
    Station unset = station;
    unset.schedule.reset();
    QCOMPARE(::scheduledStateAt(unset, at(time)), StationStatus());
    Station empty = station;
    empty.schedule = QList<SchedulePoint>();
    QCOMPARE(::scheduledStateAt(empty, at(time)), StationStatus());
}

void TestStationSchedule::sunRelativeTimeline()
{
    // Off 10 minutes after sunrise, on 5 minutes before sunset, a regular dimming at 01:00.
    const Station station = placedStation({SchedulePoint(2, 10 * 60000, {0}),
                                           SchedulePoint(1, -5 * 60000, {1}),
                                           SchedulePoint(0, -3600000, {2})});
    const QDateTime offAt = sunriseOnDate(day, 3, 55.75, 37.62).addSecs(10 * 60);
    const QDateTime onAt = sunsetOnDate(day, 3, 55.75, 37.62).addSecs(-5 * 60);
    // 00:30 lies before the first moment of the day, so the evening's On carries over midnight.
    QCOMPARE(::scheduledStateAt(station, at(QTime(0, 30))).relayState, QList<S>{S::On});
    QCOMPARE(::scheduledStateAt(station, at(QTime(1, 30))).relayState, QList<S>{S::Power50});
    QCOMPARE(::scheduledStateAt(station, offAt).relayState, QList<S>{S::Power50});
    QCOMPARE(::scheduledStateAt(station, offAt.addMSecs(1)).relayState, QList<S>{S::Off});
    QCOMPARE(::scheduledStateAt(station, onAt.addMSecs(1)).relayState, QList<S>{S::On});
}

void TestStationSchedule::samePointInstantLaterWins()
{
    // Offsets of 3600000 and -3600000 both mean 01:00. At 02:00 the tie goes to the one later in
    // the list, which gives On, so sorting has to keep the list order of equal moments.
    const Station station = placedStation({SchedulePoint(0, 3600000, {0}), SchedulePoint(0, -3600000, {1}),
                                           SchedulePoint(0, 20 * 3600000, {2})});
    QCOMPARE(::scheduledStateAt(station, at(QTime(2, 0))).relayState, QList<S>{S::On});
}

// Evaluating a schedule replaces the relay states and leaves zone, clock offset, power,
// temperature and reply time as stored.
void TestStationSchedule::scheduledStateKeepsStoredValues()
{
    Station station = placedStation({SchedulePoint(0, 0, {1, 1, 1})});
    station.status.localTimeOffsetSec = 12;
    station.status.currentPower = {1, 2, 3};
    station.status.temperature = 30;
    station.status.lastStatusReply = at(QTime(9, 0));
    const StationStatus result = ::scheduledStateAt(station, at(QTime(12, 0)));
    QCOMPARE(result.relayState, QList<S>({S::On, S::On, S::On})); // the point's length, not the station's
    QCOMPARE(result.timezoneHours, station.status.timezoneHours);
    QCOMPARE(result.localTimeOffsetSec, 12);
    QCOMPARE(result.currentPower, station.status.currentPower);
    QCOMPARE(result.temperature, station.status.temperature);
    QCOMPARE(result.lastStatusReply, station.status.lastStatusReply);
}

void TestStationSchedule::schedulePointMapForm()
{
    // offsetTime needs some date to be a QDateTime, and takes the current one; the clock is pinned
    // so that it is known.
    TestSupport::ScopedClock clock(QDateTime(QDate(2024, 5, 6), QTime(10, 0), Qt::UTC));
    const SchedulePoint point(1, -5400000, {0, 7, 2});
    const QVariantMap map = schedulePointToVariant(point);
    QCOMPARE(map.value("type").toInt(), 1);
    QCOMPARE(map.value("offset").toInt(), -5400000);
    // 5400000 ms is 90 minutes. The time shows the size of the offset without its sign, so reading
    // the map back has to use "offset" to restore -5400000.
    QCOMPARE(map.value("offsetTime").toDateTime().time(), QTime(1, 30));
    QCOMPARE(map.value("offsetTime").toDateTime().date(), QDate(2024, 5, 6));
    QCOMPARE(map.value("status").toList(), QVariantList({0, 7, 2}));
    QCOMPARE(schedulePointFromVariant(map), point);

    QCOMPARE(schedulePointFromVariant(QVariant()), SchedulePoint(0, 0, {}));
    // List entries are converted to integers, so the text "1" and the number 2.0 are both
    // accepted; absent keys count as 0.
    QCOMPARE(schedulePointFromVariant(QVariantMap{{"status", QVariantList{"1", 2.0}}}), SchedulePoint(0, 0, {1, 2}));
    QCOMPARE(schedulePointFromVariant(QStringLiteral("text")), SchedulePoint());

    const QList<SchedulePoint> list{point, SchedulePoint(0, 1, {1})};
    // Two variants holding this list type must compare by content, not by mere identity.
    QCOMPARE(QVariant::fromValue(list), QVariant::fromValue(QList<SchedulePoint>(list)));
    QVERIFY(QVariant::fromValue(list) != QVariant::fromValue(QList<SchedulePoint>{point}));
}

void TestStationSchedule::statisticsPointMapForm()
{
    const QDateTime time(QDate(2024, 1, 1), QTime(10, 0), Qt::UTC);
    // A point built from a time alone reports noData, which tells a missing measurement from a
    // real reading of zero.
    const QVariantMap empty = statisticsPointToVariant(StatisticsPoint(time));
    QCOMPARE(empty.size(), 7);
    QCOMPARE(empty.value("P").toDouble(), 0.0);
    QCOMPARE(empty.value("noData").toBool(), true);
    QCOMPARE(empty.value("phases").toInt(), 3);
    QCOMPARE(empty.value("time").toDateTime(), time);

    const QVariantMap measured = statisticsPointToVariant(StatisticsPoint(time, 1.5, 2.25, 3, 259));
    // The total is the sum of the three values: 1.5 + 2.25 + 3 = 6.75.
    QCOMPARE(measured.value("P").toDouble(), 6.75);
    QCOMPARE(measured.value("p2").toDouble(), 2.25);
    QCOMPARE(measured.value("noData").toBool(), false);
    QCOMPARE(measured.value("phases").toInt(), 3); // low 8 bits of 259
}

QTEST_GUILESS_MAIN(TestStationSchedule)
#include "tst_stationschedule.moc"

/*
 * Checks how accumulated meter readings are stored, read back and turned into evenly spaced series
 * and power. One group of tests calls the free functions on hand-made series; the rest write
 * readings through PIRUNDatabase and read them back through it, or straight from the SQLite file
 * with a probe. Each database test starts from stations "A" and "B" without readings, while
 * "nobody" is a phone that is not registered. A recurring theme is time: the interval queries
 * match date and time fields as if they were UTC, whereas the closest-reading lookups compare true
 * instants.
 */
#include "SqliteProbe.h"
#include "StorageFixture.h"
#include "TestSupport.h"

#include "storage/PIRUNDatabase.h"

#include <QtTest>

using TestSupport::SqliteProbe;

namespace {

// The time comes first so that the date can be left at the day shared by most tests. Both "10:00"
// and "10:00:05" parse.
QDateTime utc(const char *time, const char *date = "2026-03-10")
{
    return QDateTime(QDate::fromString(QString::fromLatin1(date), Qt::ISODate),
                     QTime::fromString(QString::fromLatin1(time)), Qt::UTC);
}

AccumStatisticsPoint reading(const char *time, double p1, double p2 = 0, double p3 = 0, quint8 phases = 3)
{
    return AccumStatisticsPoint(utc(time), p1, p2, p3, phases);
}

// The phone number doubles as the name, and it is the key by which the tests address a station in
// every database call.
Station station(const QString &phone)
{
    Station s;
    s.name = phone;
    s.phone = phone;
    s.password = "1";
    return s;
}

// A reading as the cabinet protocol reports it.
StatisticsPoint measured(const QDateTime &time, double p1, double p2 = 0, double p3 = 0, int phases = 3)
{
    return StatisticsPoint(time, p1, p2, p3, phases);
}

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills the table for the
// slot of the same name without the suffix, which then runs once per row, so the two names must
// stay paired.
class TestStatisticsStorage : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void resample_data();
    void resample();
    void power_data();
    void power();
    void averageAndDiff();

    void readingsPerMinute();
    void intervalQueryUsesUtcFields_data();
    void intervalQueryUsesUtcFields();
    void closestReadings();
    void gridSeriesFromDatabase();
    void everyStationsPowerAsEachStations_data();
    void everyStationsPowerAsEachStations();
    void replaceKeepsInstantsAndRollsBack();

private:
    // Owns the database. m_db only points into it, so it is valid from init() to cleanup() and
    // must not be kept beyond that.
    std::unique_ptr<TestSupport::StorageFixture> m_storage;
    PIRUNDatabase *m_db = nullptr;
};

void TestStatisticsStorage::init()
{
    // Qt Test calls init() before every test function and every data row, so readings written for
    // one row are never seen by the next.
    m_storage = std::make_unique<TestSupport::StorageFixture>();
    m_db = &m_storage->database;
    QVERIFY(m_db->addStation(station("A")));
    QVERIFY(m_db->addStation(station("B")));
}

void TestStatisticsStorage::cleanup()
{
    // Cleared first, so the pointer never outlives the fixture it points into.
    m_db = nullptr;
    m_storage.reset();
}

void TestStatisticsStorage::resample_data()
{
    QTest::addColumn<QList<QTime>>("readings");
    QTest::addColumn<QTime>("expected");  // null: no data

    // The single grid point is 10:00 with an hourly step, so its window runs from 09:30 to 10:30.
    // Here both readings are 20 minutes away, and the tie goes to the later one.
    QTest::newRow("middle of two, the later") << QList<QTime>{QTime(9, 40), QTime(10, 20)} << QTime(10, 20);
    QTest::newRow("exact time wins") << QList<QTime>{QTime(9, 40), QTime(9, 50), QTime(10, 0), QTime(10, 20)}
                                     << QTime(10, 0);
    QTest::newRow("window start included") << QList<QTime>{QTime(9, 30)} << QTime(9, 30);
    // 09:00 lies before the window and 10:30 is its excluded end, so that reading would belong to
    // the 11:00 point instead. Each reading on a border thus falls into one window.
    QTest::newRow("window end excluded") << QList<QTime>{QTime(9, 0), QTime(10, 30)} << QTime();
    QTest::newRow("nothing near") << QList<QTime>{QTime(8, 0), QTime(11, 0)} << QTime();
}

void TestStatisticsStorage::resample()
{
    QFETCH(QList<QTime>, readings);
    QFETCH(QTime, expected);
    AccumStatisticsSeries series;
    double value = 1;
    for (const QTime &t : readings)
        series.append(AccumStatisticsPoint(QDateTime(QDate(2026, 3, 10), t, Qt::UTC), value++, 0, 0, 1));
    const auto result = resampleAccumStatistics(utc("10:00"), utc("11:00"), series, 3600000);
    QCOMPARE(result.size(), 1);
    if (expected.isNull()) {
        // Without a reading in the window the point is still produced: it carries the grid time
        // and -1 in its values, so the series keeps its even spacing.
        QCOMPARE(result[0].timedate, utc("10:00"));
        QCOMPARE(result[0].values(0), -1.0);
        QCOMPARE(result[0].values(2), -1.0);
    } else {
        QCOMPARE(result[0].timedate.time(), expected);  // a copy keeps its own time
        QCOMPARE(result[0].numPhases, quint8(1));
    }
}

void TestStatisticsStorage::power_data()
{
    QTest::addColumn<AccumStatisticsSeries>("series");
    QTest::addColumn<double>("expected");  // -1: no data at 10:00

    QTest::newRow("two readings an hour apart") << AccumStatisticsSeries{reading("10:00", 1000), reading("11:00", 2500)}
                                                << 1500.0;
    // The rise is scaled down to the interval: 1500 over 80 minutes gives 1500 * 60 / 80 = 1125.
    QTest::newRow("next reading beyond the interval")
        << AccumStatisticsSeries{reading("10:00", 1000), reading("11:20", 2500)} << 1125.0;
    // A reading inside the interval is preferred to one after it, and its rise is taken unscaled:
    // 1800 - 1000 = 800, not 960 for a full hour. The 11:40 reading plays no part.
    QTest::newRow("last reading within the interval")
        << AccumStatisticsSeries{reading("10:00", 1000), reading("10:50", 1800), reading("11:40", 2500)} << 800.0;
    // 91 minutes is just over the limit of 90, so nothing is estimated. The next row sits exactly
    // on the limit and still counts: 1500 * 60 / 90 = 1000.
    QTest::newRow("gap over one and a half intervals")
        << AccumStatisticsSeries{reading("10:00", 1000), reading("11:31", 2500)} << -1.0;
    QTest::newRow("gap of exactly one and a half")
        << AccumStatisticsSeries{reading("10:00", 1000), reading("11:30", 2500)} << 1000.0;
    // A zero total counts as a missing reading; otherwise the whole 2500 on the meter would show
    // up as one hour's consumption.
    QTest::newRow("zero reading at the start") << AccumStatisticsSeries{reading("10:00", 0), reading("11:00", 2500)}
                                               << -1.0;
    QTest::newRow("meter went backwards") << AccumStatisticsSeries{reading("10:00", 3000), reading("11:00", 2500)}
                                          << -1.0;
    QTest::newRow("single reading") << AccumStatisticsSeries{reading("10:00", 3000)} << -1.0;
    QTest::newRow("first reading after the interval")
        << AccumStatisticsSeries{reading("11:10", 3000), reading("12:00", 3500)} << -1.0;
}

void TestStatisticsStorage::power()
{
    QFETCH(AccumStatisticsSeries, series);
    QFETCH(double, expected);
    const auto result = accumToPower(utc("10:00"), utc("11:00"), 3600000, series);
    QCOMPARE(result.size(), 1);
    QCOMPARE(result[0].timedate, utc("10:00"));
    QCOMPARE(result[0].values(0), expected);
}

void TestStatisticsStorage::averageAndDiff()
{
    const AccumStatisticsSeries series{reading("10:00", 10, 0, 0, 1), reading("10:20", 20, 0, 0, 3),
                                       reading("11:00", 40), reading("11:10", 30)};
    const auto averages = averageAccumStatistics(series, 3600000);
    // The hourly groups are 10:00 with 10:20, and 11:00 with 11:10: (10 + 20) / 2 = 15 and (40 +
    // 30) / 2 = 35. Averaging does not reject a falling value, unlike the differences below.
    QCOMPARE(averages.size(), 2);
    QCOMPARE(averages[0].values(0), 15.0);
    QCOMPARE(averages[0].numPhases, quint8(3));
    QCOMPARE(averages[1].values(0), 35.0);

    const auto diffs = diffAccumStatistics(series);
    QCOMPARE(diffs.size(), 2);  // 40 -> 30 went backwards
    // A difference is stamped with the later reading of its pair, so 20 - 10 appears at 10:20.
    QCOMPARE(diffs[0].timedate, utc("10:20"));
    QCOMPARE(diffs[0].values(0), 10.0);
    QCOMPARE(diffs[1].values(0), 20.0);
    QVERIFY(diffAccumStatistics({reading("10:00", 1)}).isEmpty());
}

void TestStatisticsStorage::readingsPerMinute()
{
    m_db->addAccumStatisticsPoint("A", measured(utc("10:00:05"), 1, 2, 3));
    // Falls in the same minute as the reading above. Seconds are cut off on storing, so both map
    // to 10:00 and the later call replaces values and phase count alike.
    m_db->addAccumStatisticsPoint("A", measured(utc("10:00:40"), 4, 5, 6, 1));
    m_db->addAccumStatisticsPoint("A", StatisticsPoint(utc("10:05:00")));  // no data: not a zero reading
    m_db->addAccumStatisticsPoint("nobody", measured(utc("10:00:00"), 1, 1, 1));
    SqliteProbe probe(m_db->path());
    // The query has no station filter, so the single row also proves that neither the empty point
    // nor the reading for the unknown phone was stored.
    QCOMPARE(probe.rows("SELECT timedate, P1, P2, P3, num_phases FROM AccumStatisticsSum"),
             (QList<QVariantList>{{utc("10:00").toSecsSinceEpoch(), 4.0, 5.0, 6.0, 1}}));
    QCOMPARE(m_db->getLastStaticsUpdate("A"), utc("10:00"));
    // Checked separately because comparing two QDateTime values compares instants and would not
    // notice a different time spec.
    QCOMPARE(m_db->getLastStaticsUpdate("A").timeSpec(), Qt::UTC);
    QVERIFY(!m_db->getLastStaticsUpdate("B").isValid());
    QVERIFY(!m_db->getLastStaticsUpdate("nobody").isValid());
}

void TestStatisticsStorage::intervalQueryUsesUtcFields_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::newRow("UTC") << QByteArray("UTC");
    QTest::newRow("UTC+5") << QByteArray("Asia/Yekaterinburg");
}

void TestStatisticsStorage::intervalQueryUsesUtcFields()
{
    QFETCH(QByteArray, zone);
    TestSupport::ScopedTimeZone timeZone(zone);
    m_db->addAccumStatisticsPoint("A", measured(utc("10:00"), 100, 200, 300));
    m_db->addAccumStatisticsPoint("A", measured(utc("10:02"), 101, 201, 301));

    const QDate day(2026, 3, 10);
    // The bounds are local, yet 09:59 to 10:01 must find the reading stored at 10:00 UTC.
    // Converted as true instants in the UTC+5 row, they would become 04:59 to 05:01 UTC and match
    // nothing.
    const auto points = m_db->queryAccumStatistics("A", QDateTime(day, QTime(9, 59), Qt::LocalTime),
                                                   QDateTime(day, QTime(10, 1), Qt::LocalTime));
    QCOMPARE(points.size(), 1);
    QCOMPARE(points[0].timedate.timeSpec(), Qt::LocalTime);
    QCOMPARE(points[0].timedate.time(), QTime(10, 0));
    QCOMPARE(points[0].timedate.date(), day);
    QCOMPARE(points[0].values(2), 300.0);
    QVERIFY(m_db->queryAccumStatistics("nobody", QDateTime(day, QTime(0, 0)), QDateTime(day, QTime(23, 0))).isEmpty());

    // Bounds included; the same in every zone.
    const auto all = m_db->getAccumStatistics("A", QDateTime(day, QTime(10, 0)), QDateTime(day, QTime(10, 2)), 0);
    QCOMPARE(all.size(), 2);
    QCOMPARE(all[1], StatisticsPoint(QDateTime(day, QTime(10, 2), Qt::LocalTime), 101, 201, 301, 3));

    // The grid and the power series behave alike with a UTC-specified bound.
    const auto grid = m_db->getAccumStatistics("A", utc("09:58"), utc("10:04"), 120);
    // A step of 120 seconds gives slots at 09:58, 10:00 and 10:02; the end, 10:04, is not a slot.
    // A slot with no reading near it stays in the list, marked noData.
    QCOMPARE(grid.size(), 3);
    QCOMPARE(grid[1].time, QDateTime(day, QTime(10, 0), Qt::LocalTime));
    QCOMPARE(grid[2].time, QDateTime(day, QTime(10, 2), Qt::LocalTime));
    QVERIFY(!grid[1].noData && !grid[2].noData);
    QVERIFY(grid[0].noData);
    QCOMPARE(grid[0].time, QDateTime(day, QTime(9, 58), Qt::LocalTime));
}

void TestStatisticsStorage::closestReadings()
{
    TestSupport::ScopedTimeZone timeZone("Asia/Yekaterinburg");
    m_db->addAccumStatisticsPoint("A", measured(utc("10:00"), 1, 2, 3, 1));
    m_db->addAccumStatisticsPoint("A", measured(utc("12:00"), 4, 5, 6, 1));

    // True instants: 16:00 at UTC+5 is 11:00 UTC.
    const QDateTime local = QDateTime(QDate(2026, 3, 10), QTime(16, 0), Qt::LocalTime);
    // If the fields were taken as UTC here, 16:00 would lie after both readings and no later one
    // would be found.
    const StatisticsPoint later = m_db->getClosestLaterPoint("A", local);
    QVERIFY(!later.noData);
    QCOMPARE(later.time, utc("12:00"));
    QCOMPARE(later.p1, 4.0);
    QCOMPARE(later.phases, quint8(1));  // as stored
    QCOMPARE(m_db->getClosestEarlierPoint("A", local).time, utc("10:00"));

    const StatisticsPoint before = m_db->getClosestEarlierPoint("A", utc("09:00"));
    // When nothing is found, the result is a noData point that echoes the requested time and has
    // three phases.
    QVERIFY(before.noData);
    QCOMPARE(before.time, utc("09:00"));
    QCOMPARE(before.phases, quint8(3));
    QVERIFY(m_db->getClosestLaterPoint("B", utc("09:00")).noData);
}

void TestStatisticsStorage::gridSeriesFromDatabase()
{
    const char *times[] = {"10:00", "11:00", "12:00", "12:30"};
    const double values[] = {1000, 2500, 3000, 3200};
    for (int i = 0; i < 4; ++i)
        m_db->addAccumStatisticsPoint("A", measured(utc(times[i]), values[i]));

    const auto power = m_db->getPowerStatistics("A", utc("10:00"), utc("14:00"), 3600);
    QCOMPARE(power.size(), 4);
    QCOMPARE(power[0].p1, 1500.0);
    QCOMPARE(power[1].p1, 500.0);
    // The rise is not stretched to a full hour, which would give 400.
    QCOMPARE(power[2].p1, 200.0);  // 12:00 -> 12:30, counted over the whole hour
    QVERIFY(power[3].noData);      // no reading from 13:00 on
    QCOMPARE(power[3].time, QDateTime(QDate(2026, 3, 10), QTime(13, 0), Qt::LocalTime));

    const auto nobody = m_db->getPowerStatistics("nobody", utc("10:00"), utc("13:00"), 3600);
    // With a step, an unknown station still yields the full grid of noData slots. With a step of 0
    // the stored readings themselves are returned, so the list is empty.
    QCOMPARE(nobody.size(), 3);
    QVERIFY(nobody[0].noData && nobody[2].noData);
    QVERIFY(m_db->getAccumStatistics("nobody", utc("10:00"), utc("13:00"), 0).isEmpty());
    QCOMPARE(m_db->getAccumStatistics("nobody", utc("10:00"), utc("13:00"), 3600).size(), 3);
}

void TestStatisticsStorage::everyStationsPowerAsEachStations_data()
{
    QTest::addColumn<int>("intervalSec");
    QTest::addColumn<QDateTime>("from");
    QTest::addColumn<QDateTime>("to");
    // Ranges starting on a reading, between readings, at midnight; grids finer and coarser than
    // the readings.
    QTest::newRow("hourly") << 3600 << utc("00:00", "2026-03-02") << utc("23:59", "2026-03-05");
    // Slots fall at 20 and 50 minutes past the hour, while the generated readings start out on the
    // hour.
    QTest::newRow("half-hourly, odd start") << 1800 << utc("17:20", "2026-03-02") << utc("03:00", "2026-03-06");
    QTest::newRow("daily") << 86400 << utc("00:00", "2026-03-01") << utc("23:59", "2026-03-07");
    QTest::newRow("ten minutes") << 600 << utc("09:00", "2026-03-03") << utc("15:00", "2026-03-03");
}

// The power series of every station read at once are each station's own series read alone,
// over irregular readings: gaps, readings off the hour, meter replacements, readings on either
// side of the range. A station without readings gets no series.
void TestStatisticsStorage::everyStationsPowerAsEachStations()
{
    QFETCH(int, intervalSec);
    QFETCH(QDateTime, from);
    QFETCH(QDateTime, to);
    // A small linear congruential generator with a fixed seed, so a failure can be repeated. The
    // unsigned arithmetic wraps by definition, and the low 8 bits are dropped because they are the
    // least random ones.
    quint32 state = 777;
    const auto next = [&state](quint32 range) {
        state = state * 1103515245u + 12345u;
        return (state >> 8) % range;
    };
    const QStringList phones{"A", "B", "C", "D", "E"};
    // init() has already added "A" and "B".
    for (const QString &phone : phones.mid(2))
        QVERIFY(m_db->addStation(station(phone)));
    // "E" keeps no readings.
    for (const QString &phone : phones.first(4)) {
        AccumStatisticsSeries readings;
        double p[3] = {1000, 2000, 3000};
        QDateTime time = utc("00:00", "2026-03-01");
        while (time < utc("00:00", "2026-03-08")) {
            for (double &phase : p)
                phase = next(40) == 0 ? double(next(500)) : phase + next(900) + next(100) / 7.0;
            // About one reading in nine is left out while time and meter move on, so the next one
            // carries the rise of both steps.
            if (next(9) != 0)
                readings.append(AccumStatisticsPoint(time, p[0], p[1], p[2], quint8(1 + next(3))));
            const quint32 kind = next(20);
            // One step in 20 is a gap of 2 to 31 hours, three in 20 last 5 to 104 minutes, which
            // shifts later readings off the hour, and the rest are one hour.
            time = time.addSecs(kind == 0 ? 3600 * (2 + next(30)) : kind < 4 ? 60 * (5 + next(100)) : 3600);
        }
        QVERIFY(m_db->replaceAccumStatistics(phone, readings));
    }

    QHash<QString, QList<StatisticsPoint>> all;
    m_db->forEachPowerStatistics(from, to, intervalSec, [&all](const QString &phone, const QList<StatisticsPoint> &series) {
        // Each station must be reported once. On failure the macro returns from the lambda only,
        // but the test is still marked as failed.
        QVERIFY2(!all.contains(phone), qPrintable(phone));
        all.insert(phone, series);
    });
    // Keeps the loop below from passing merely because nothing was reported.
    QVERIFY(!all.isEmpty());
    QVERIFY(!all.contains(QStringLiteral("E")));
    for (const QString &phone : phones) {
        const QList<StatisticsPoint> alone = m_db->getPowerStatistics(phone, from, to, intervalSec);
        QVERIFY(!alone.isEmpty());
        if (!all.contains(phone)) {
            // A station may be left out of the joint result only if its own series holds no data
            // at all.
            QVERIFY(std::all_of(alone.begin(), alone.end(), [](const StatisticsPoint &point) { return point.noData; }));
            continue;
        }
        QVERIFY2(all.value(phone) == alone, qPrintable(phone));
    }
}

void TestStatisticsStorage::replaceKeepsInstantsAndRollsBack()
{
    TestSupport::ScopedTimeZone timeZone("Asia/Yekaterinburg");
    m_db->addAccumStatisticsPoint("A", measured(utc("10:00"), 1, 2, 3, 1));
    m_db->addAccumStatisticsPoint("A", measured(utc("23:30"), 4, 5, 6));
    m_db->addAccumStatisticsPoint("B", measured(utc("08:00"), 9, 9, 9));

    const QDate day(2026, 3, 10);
    // The points come back with local time spec but the stored fields. Writing them must reverse
    // that: treating 10:00 at UTC+5 as an instant would store 05:00 UTC.
    const auto readings = m_db->queryAccumStatistics("A", QDateTime(day, QTime(0, 0)), QDateTime(day, QTime(23, 59)));
    QCOMPARE(readings.size(), 2);
    QVERIFY(m_db->replaceAccumStatistics("B", readings));
    SqliteProbe probe(m_db->path());
    const QString rows = "SELECT timedate, P1, num_phases FROM AccumStatisticsSum"
                         " WHERE station_id = (SELECT id FROM Stations WHERE phone_number = ?) ORDER BY timedate";
    // Equal rows also show that the earlier 08:00 reading of "B" is gone: its readings are
    // replaced, not merged.
    QCOMPARE(probe.rows(rows, {"B"}), probe.rows(rows, {"A"}));
    QVERIFY(!m_db->replaceAccumStatistics("nobody", readings));

    // A statement that fails half-way leaves the station's readings as they were.
    QVERIFY(probe.exec("CREATE TRIGGER refuse BEFORE INSERT ON AccumStatisticsSum WHEN NEW.P1 < 0"
                       " BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    // The first reading passes the trigger and the second is refused.
    AccumStatisticsSeries bad{reading("01:00", 1), reading("02:00", -1)};
    // Expects the warning too: Qt Test fails the test if no matching message arrives.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("refused"));
    QVERIFY(!m_db->replaceAccumStatistics("B", bad));
    QCOMPARE(probe.rows(rows, {"B"}), probe.rows(rows, {"A"}));

    // An empty series is a valid replacement and clears the station, unlike an unknown phone,
    // which is refused.
    QVERIFY(m_db->replaceAccumStatistics("B", {}));
    QVERIFY(probe.rows(rows, {"B"}).isEmpty());
}

// Runs with a QCoreApplication, so no display is needed. The moc output is included below because
// the Q_OBJECT class is defined in a source file, not a header.
QTEST_GUILESS_MAIN(TestStatisticsStorage)
#include "tst_statisticsstorage.moc"

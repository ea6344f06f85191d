/*
 * Feeds single reply lines of a cabinet to the parsers and compares the typed values that come
 * back. Most parsers return an optional that is empty when the line cannot be read, so the tables
 * pair a "parsed" flag with the expected values. The parsers for mode, addresses and phones return
 * a plain value instead, and their tables have no such flag. The clock is fixed once, before the
 * first case, because the electrical data is stamped with the current time.
 */
#include "TestSupport.h"

#include "core/Clock.h"
#include "protocol/ConfigReplies.h"
#include "protocol/ScheduleReplies.h"
#include "protocol/StatusReplies.h"

#include <QtTest>

using State = StationEnums::State;
using States = std::vector<State>;

class TestReplyParsers : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void deviceTime_data();
    void deviceTime();
    void lineLevels_data();
    void lineLevels();
    void contactorStates_data();
    void contactorStates();
    void electricalValues();
    void statusMode_data();
    void statusMode();
    void numbers();
    void powerOnTime();
    void coordinates_data();
    void coordinates();
    void rs485Addresses_data();
    void rs485Addresses();
    void alertPhones_data();
    void alertPhones();
    void alertMargins();
    void schedule_data();
    void schedule();
    void scheduleWithUnreadableTime();
    void lineSchedule_data();
    void lineSchedule();
    void tariffs();

private:
    // Held in an optional so that the clock is replaced in initTestCase() and not when the object
    // is constructed. It stays in force until the test object is destroyed.
    std::optional<TestSupport::ScopedClock> m_clock;
};

// Qt Test runs this once before all the cases. electricalValues() relies on it: with a running
// clock, the time stored by the parser and the time read for the comparison could differ.
void TestReplyParsers::initTestCase()
{
    m_clock.emplace(QDateTime(QDate(2026, 12, 17), QTime(10, 0), Qt::UTC));
}

// The clock reading and the zone come back separately, and the reading is not shifted by the zone:
// 13:05:09 stays the same for +3, -2 and +5.5.
void TestReplyParsers::deviceTime_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("parsed");
    QTest::addColumn<QDateTime>("clock");
    QTest::addColumn<double>("zone");
    const QDateTime clock(QDate(2026, 12, 17), QTime(13, 5, 9));
    QTest::newRow("plus three") << "Time: 17.12.2026 13:05:09 +3" << true << clock << 3.0;
    QTest::newRow("minus two") << "Time: 17.12.2026 13:05:09 -2" << true << clock << -2.0;
    QTest::newRow("fraction") << "Time: 17.12.2026 13:05:09 +5.5" << true << clock << 5.5;
    // The plus sign may be missing, and a zone of two digits is read whole.
    QTest::newRow("twelve") << "Time: 17.12.2026 13:05:09 12" << true << clock << 12.0;
    QTest::newRow("fifteen reads one digit") << "Time: 17.12.2026 13:05:09 +15" << true << clock << 1.0;
    // The expected result is a refusal, whatever the label suggests: this line differs from the
    // accepted ones in the case of its prefix and in its date separators.
    QTest::newRow("any separator") << "TIME: 17/12/2026 13:05:09 6" << false << QDateTime() << 0.0;
    QTest::newRow("no zone") << "Time: 17.12.2026 13:05:09" << false << QDateTime() << 0.0;
    // The line has the right shape but February has no 31st, so the date itself must be checked as
    // well as the pattern.
    QTest::newRow("no such date") << "Time: 31.02.2026 13:05:09 3" << false << QDateTime() << 0.0;
}

void TestReplyParsers::deviceTime()
{
    QFETCH(QString, line);
    QFETCH(bool, parsed);
    const auto result = parseDeviceTime(line);
    QCOMPARE(result.has_value(), parsed);
    // QCOMPARE leaves the function on a mismatch, so from here "parsed" also says whether result
    // holds a value and may be dereferenced.
    if (parsed) {
        QFETCH(QDateTime, clock);
        QFETCH(double, zone);
        QCOMPARE(result->first, clock);
        QCOMPARE(result->second, zone);
    }
}

// Levels go through the same rounding as single codes: 75 gives Power70 and 30 gives Power0. The
// number of levels is not fixed, as the rows with five and two show.
void TestReplyParsers::lineLevels_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("parsed");
    QTest::addColumn<QList<State>>("levels");
    QTest::newRow("status") << "PLC: OFF 50 75 100 30" << true
                            << QList<State>{State::Off, State::Power50, State::Power70, State::On, State::Power0};
    // The acknowledgement ends in OK, which must not be taken for a level.
    QTest::newRow("acknowledgement") << "PLCSET 70 80 OK" << true << QList<State>{State::Power70, State::Power80};
    QTest::newRow("lower case") << "plc: off 90" << true << QList<State>{State::Off, State::Power90};
    // The prefix alone is not enough: a line without a single level gives no result, not an empty
    // list.
    QTest::newRow("no levels") << "PLC: ??" << false << QList<State>{};
}

void TestReplyParsers::lineLevels()
{
    QFETCH(QString, line);
    QFETCH(bool, parsed);
    QFETCH(QList<State>, levels);
    const auto result = parseLineLevels(line);
    QCOMPARE(result.has_value(), parsed);
    if (parsed)
        QCOMPARE(*result, States(levels.begin(), levels.end()));
}

// Exactly four outputs are expected, each 0 or 1 and separated by one blank; anything else is
// refused.
void TestReplyParsers::contactorStates_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("parsed");
    QTest::addColumn<QList<State>>("outputs");
    QTest::newRow("status") << "C4: 1 0 0 1" << true << QList<State>{State::On, State::Off, State::Off, State::On};
    // The digits in "CONTACT4" and "(1..4)" belong to the heading and must not be read as outputs.
    QTest::newRow("after switching") << "CONTACT4 STATE (1..4): 0 1 0 0" << true
                                     << QList<State>{State::Off, State::On, State::Off, State::Off};
    QTest::newRow("two spaces") << "C4: 1  0  0  1" << false << QList<State>{};
    QTest::newRow("three outputs") << "C4: 1 0 0" << false << QList<State>{};
}

void TestReplyParsers::contactorStates()
{
    QFETCH(QString, line);
    QFETCH(bool, parsed);
    QFETCH(QList<State>, outputs);
    const auto result = parseContactorStates(line);
    QCOMPARE(result.has_value(), parsed);
    if (parsed)
        QCOMPARE(*result, States(outputs.begin(), outputs.end()));
}

// The three powers are stored as p1 to p3 and their sum as P: 1.5 + 2.25 + 3 = 6.75. The keys
// differ in letter case, which matters when looking them up. With only two values there is no
// result at all, not a partial sum.
void TestReplyParsers::electricalValues()
{
    const auto data = parseElectricalData("P: 1.5 2.25 3");
    QVERIFY(data);
    QCOMPARE(data->value("p1").toDouble(), 1.5);
    QCOMPARE(data->value("p2").toDouble(), 2.25);
    QCOMPARE(data->value("p3").toDouble(), 3.0);
    QCOMPARE(data->value("P").toDouble(), 6.75);
    QCOMPARE(data->value("time").toDateTime(), Clock::currentDateTime());
    QVERIFY(!parseElectricalData("P: 1.5 2.25"));

    const auto summary = parseElectricalSummary("E: 15234.125");
    QVERIFY(summary);
    QCOMPARE(summary->value("P").toDouble(), 15234.125);
    // Q is filled with 0 although the line carries just the one value, which is stored as P.
    QCOMPARE(summary->value("Q"), QVariant(0));
    QVERIFY(!parseElectricalSummary("E: none"));
}

// A mode comes back for any text, and it is Manual unless the line clearly says otherwise; X shows
// that fallback.
void TestReplyParsers::statusMode_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<StationEnums::Mode>("mode");
    QTest::newRow("A") << "MD: A" << StationEnums::Mode::Auto;
    QTest::newRow("M") << "MD: M" << StationEnums::Mode::Manual;
    // A plain search for the letter A would find one in MANUAL and report automatic mode, so this
    // word must be told apart first, in lower case too.
    QTest::newRow("MANUAL holds an A") << "MD: MANUAL" << StationEnums::Mode::Manual;
    QTest::newRow("manual lower case") << "md: manual" << StationEnums::Mode::Manual;
    QTest::newRow("AUTO") << "MD: AUTO" << StationEnums::Mode::Auto;
    QTest::newRow("no a") << "MD: X" << StationEnums::Mode::Manual;
}

void TestReplyParsers::statusMode()
{
    QFETCH(QString, line);
    QFETCH(StationEnums::Mode, mode);
    QCOMPARE(parseStatusMode(line), mode);
}

void TestReplyParsers::numbers()
{
    // QCOMPARE wants the same type on both sides, so the expected number is wrapped in an
    // optional.
    QCOMPARE(parseSignedNumber("Temp: -5"), std::optional<int>(-5));
    QCOMPARE(parseSignedNumber("RSSI: -64 dBm"), std::optional<int>(-64));
    // The digits are found but do not fit an int, and the result is 0. parseCount() below gives no
    // value for the same digits.
    QCOMPARE(parseSignedNumber("Temp: 99999999999"), std::optional<int>(0));
    QVERIFY(!parseSignedNumber("Temp: n/a"));
    // A count has no sign: the minus is passed over and only the digits are read.
    QCOMPARE(parseCount("TX: -12"), std::optional<int>(12));
    QVERIFY(!parseCount("TX: 99999999999"));
    QVERIFY(!parseCount("TX:"));
}

void TestReplyParsers::powerOnTime()
{
    // The reply has no seconds and no zone, so the time is taken as local with seconds at zero.
    QCOMPARE(parsePowerOnTime("ON: 14.12.2026 05:07"), std::optional<QDateTime>(QDateTime(QDate(2026, 12, 14), QTime(5, 7))));
    QVERIFY(!parsePowerOnTime("ON: never"));
}

// The label before the numbers and the separator between them may vary, from "Lat=" and "; " to a
// single semicolon or blank. What has to be there is a decimal point in both numbers.
void TestReplyParsers::coordinates_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("parsed");
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    QTest::newRow("configuration") << "GPS: Lat=48.70862520; Lon=44.51310680" << true << 48.7086252 << 44.5131068;
    QTest::newRow("semicolon only") << "AGPS: 48.5;44.25" << true << 48.5 << 44.25;
    QTest::newRow("both negative") << "MGPS: Lat=-33.5; Lon=-70.25" << true << -33.5 << -70.25;
    // Only a blank separates the numbers here, and the minus belongs to the second one; it must
    // not be swallowed as a separator.
    QTest::newRow("negative longitude") << "GPS: 48.5 -44.25" << true << 48.5 << -44.25;
    // Whole numbers are refused, so 48 has to be written as 48.0 to be read.
    QTest::newRow("no decimal point") << "GPS: Lat=48; Lon=44" << false << 0.0 << 0.0;
}

void TestReplyParsers::coordinates()
{
    QFETCH(QString, line);
    QFETCH(bool, parsed);
    const auto result = parseCoordinates(line);
    QCOMPARE(result.has_value(), parsed);
    if (parsed) {
        QFETCH(double, latitude);
        QFETCH(double, longitude);
        // Latitude comes first in the tuple and longitude second, the same order as in the line.
        QCOMPARE(std::get<0>(*result), latitude);
        QCOMPARE(std::get<1>(*result), longitude);
    }
}

// An empty meter and a contactor of -1 stand for "not in the line", which lets the table use plain
// types in place of optionals.
void TestReplyParsers::rs485Addresses_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("meter");
    QTest::addColumn<qlonglong>("contactor");
    QTest::addColumn<bool>("unreadable");
    QTest::newRow("both") << "ADDR: CNT4=17; CNTR=0A12" << "0A12" << 17LL << false;
    // The meter address ends at the first character that is neither a letter nor a digit, so "-7"
    // is not part of it.
    QTest::newRow("meter only, cut at the separator") << "ADDR: CNTR=AB12-7" << "AB12" << -1LL << false;
    QTest::newRow("64-bit contactor") << "ADDR: CNT4=9000000000" << QString() << 9000000000LL << false;
    // Twenty digits do not fit 64 bits. The contactor stays unset but the flag is raised, which
    // separates this from the next row, where no address was given and the flag stays false.
    QTest::newRow("overflowing contactor") << "ADDR: CNT4=99999999999999999999" << QString() << -1LL << true;
    QTest::newRow("neither") << "ADDR: none" << QString() << -1LL << false;
}

void TestReplyParsers::rs485Addresses()
{
    QFETCH(QString, line);
    QFETCH(QString, meter);
    QFETCH(qlonglong, contactor);
    QFETCH(bool, unreadable);
    const Rs485Addresses result = parseRs485Addresses(line);
    QCOMPARE(result.meter.value_or(QString()), meter);
    QCOMPARE(result.contactor.value_or(-1), contactor);
    QCOMPARE(result.contactorUnreadable, unreadable);
}

// Unused slots are skipped, whether they say "empty" or have nothing after the equals sign. Slot
// numbers are not kept: P3 becomes the second entry. If no slot is used, the result is an empty
// list.
void TestReplyParsers::alertPhones_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("phones");
    QTest::newRow("two of five") << "PH: P1=+79001234567; P2=empty; P3=89007654321; P4=; P5=empty"
                                 << QStringList{"+79001234567", "89007654321"};
    QTest::newRow("none") << "PH: P1=empty; P2=empty" << QStringList{};
}

void TestReplyParsers::alertPhones()
{
    QFETCH(QString, line);
    QFETCH(QStringList, phones);
    QCOMPARE(parseAlertPhones(line), phones);
}

// The first element is DP and the second DM. A value may lack decimals and the ALARM: prefix may
// be missing, but both values must be there.
void TestReplyParsers::alertMargins()
{
    const auto margins = parseAlertMargins("ALARM: DP=15.5; DM=10");
    QVERIFY(margins);
    QCOMPARE(std::get<0>(*margins), 15.5);
    QCOMPARE(std::get<1>(*margins), 10.0);
    const auto equal = parseAlertMargins("DP=5.0; DM=5.0");
    QVERIFY(equal);
    QCOMPARE(std::get<0>(*equal), std::get<1>(*equal));
    QVERIFY(!parseAlertMargins("ALARM: DP=15.5"));
}

// Each point gets four states whatever the line names: "1 3" becomes 1, 0, 1, 0, and a time
// followed by no lines becomes all zeros. Times become signed milliseconds, with seconds optional:
// +00:17:00 is 17 * 60000 = 1020000.
void TestReplyParsers::schedule_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QList<SchedulePoint>>("points");
    const QList<qint32> on13{1, 0, 1, 0};
    const QList<qint32> allOff{0, 0, 0, 0};
    QTest::newRow("cabinet's reply")
        << "GETSDL #1 SS+00:17:00 1 3; #2 SR+00:05:00 ;"
        << QList<SchedulePoint>{SchedulePoint(1, 17 * 60000, on13), SchedulePoint(2, 5 * 60000, allOff)};
    // The minus covers the whole time, so -00:30 is -1800000. Line numbers may also be written
    // without blanks: 1234 names all four lines.
    QTest::newRow("negative sunrise, seconds")
        << "GETSDL #1 SR-00:30 ; #2 ML=20:00:15 1234;"
        << QList<SchedulePoint>{SchedulePoint(2, -1800000, allOff),
                                SchedulePoint(0, 20 * 3600000 + 15000, {1, 1, 1, 1})};
    // A part that does not look like a schedule item is skipped, and the items around it are still
    // read.
    QTest::newRow("blank tail and stray part skipped")
        << "GETSDL #1 SS+00:10 1;garbage; #2 SR+00:20 2;   "
        << QList<SchedulePoint>{SchedulePoint(1, 600000, {1, 0, 0, 0}), SchedulePoint(2, 1200000, {0, 1, 0, 0})};
    // A bare command is a valid schedule without points, so the result is an empty list and not a
    // failure.
    QTest::newRow("empty") << "GETSDL" << QList<SchedulePoint>{};
}

void TestReplyParsers::schedule()
{
    QFETCH(QString, line);
    QFETCH(QList<SchedulePoint>, points);
    const auto result = parseSchedule(line);
    QVERIFY(result);
    QCOMPARE(QList<SchedulePoint>(result->begin(), result->end()), points);
}

// An item whose time is impossible, here 75 minutes, makes the whole reply fail, even though the
// second item is fine. This is stricter than for a stray part, because skipping the item would
// silently lose a switching point.
void TestReplyParsers::scheduleWithUnreadableTime()
{
    QVERIFY(!parseSchedule("GETSDL #1 SS+00:75 1; #2 SR+00:05 ;"));
    QVERIFY(!parseLineSchedule("GETPLCSDL1 #1 SS+00:75 D=70;"));
}

void TestReplyParsers::lineSchedule_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("parsed");
    QTest::addColumn<int>("index");
    QTest::addColumn<QList<SchedulePoint>>("points");
    QTest::newRow("line 3")
        << "GETPLCSDL3 #1 SS+00:17 D=85; #1 sr-00:05 D=off;" << true << 2
        << QList<SchedulePoint>{SchedulePoint(1, 17 * 60000, {0, 0, 5}), SchedulePoint(2, -5 * 60000, {0, 0, 0})};
    // Lower case, repeated blanks and a missing last semicolon are all accepted.
    QTest::newRow("line 1 regular") << "getplcsdl1 #2   ML=06:30:15  D=100" << true << 0
                                    << QList<SchedulePoint>{SchedulePoint(0, 6 * 3600000 + 30 * 60000 + 15000, {1})};
    // Blanks after the last semicolon make this parser refuse the line, whereas parseSchedule()
    // skips them.
    QTest::newRow("blank tail") << "GETPLCSDL1 #1 SS+00:17 D=70;  " << false << 0 << QList<SchedulePoint>{};
    // Lines are numbered from 1, so 0 is refused; subtracting 1 from it would give no usable
    // index.
    QTest::newRow("line 0") << "GETPLCSDL0 #1 SS+00:17 D=70;" << false << 0 << QList<SchedulePoint>{};
    QTest::newRow("no number") << "GETPLCSDL #1 SS+00:17 D=70;" << false << 0 << QList<SchedulePoint>{};
}

void TestReplyParsers::lineSchedule()
{
    QFETCH(QString, line);
    QFETCH(bool, parsed);
    const auto result = parseLineSchedule(line);
    QCOMPARE(result.has_value(), parsed);
    if (parsed) {
        QFETCH(int, index);
        QFETCH(QList<SchedulePoint>, points);
        // The column is an int and the parser returns a size_t, hence the cast; QCOMPARE needs
        // matching types.
        QCOMPARE(result->first, size_t(index));
        QCOMPARE(QList<SchedulePoint>(result->second.begin(), result->second.end()), points);
    }
}

// Tsum is taken from the line and not worked out: the four tariffs here add up to 337285.46, while
// the expected total is 337285.44. Tariffs missing from the line count as 0, but at least one
// figure must be readable.
void TestReplyParsers::tariffs()
{
    const auto full = parseTariffs("TARIFFS, kWh: Tsum=337285.44 T1=336214.06 T2=1071.39 T3=0.00 T4=0.01");
    QVERIFY(full);
    QCOMPARE(*full, Station::Tarifficator(false, 337285.44, {336214.06, 1071.39, 0.0, 0.01}));
    const auto sumOnly = parseTariffs("TARIFFS: Tsum=12");
    QVERIFY(sumOnly);
    QCOMPARE(*sumOnly, Station::Tarifficator(false, 12, {0, 0, 0, 0}));
    QVERIFY(!parseTariffs("TARIFFS: none"));
}

QTEST_GUILESS_MAIN(TestReplyParsers)
#include "tst_replyparsers.moc"

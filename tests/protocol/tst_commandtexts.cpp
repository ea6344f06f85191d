/*
 * Checks, character by character, the commands the protocol code builds for a cabinet, and how
 * level codes, log text and argument checks behave at their edges. Most cases come in pairs: a
 * slot ending in _data fills a table, and its namesake fetches one row at a time and compares. The
 * schedule cases build SchedulePoint values with two small helpers and hand them to the relay
 * builder, the line builder or both. The cases share no state, so they can run alone or in any
 * order.
 */
#include "protocol/CabinetCommands.h"
#include "protocol/LevelCodes.h"
#include "protocol/ScheduleCommands.h"

#include <QtTest>

#include <algorithm>

using State = StationEnums::State;

namespace {

// Schedule offsets are in milliseconds, so 15 * minute is 900000 and is printed as 00:15.
constexpr int minute = 60 * 1000;
constexpr int hour = 60 * minute;

// The type decides the prefix in the command: 0 gives ML, 1 gives SS and 2 gives SR. For ML the
// offset is the time of day, so 23 * hour prints 23:00; for the other two it is a signed distance
// from the event.
SchedulePoint point(int type, int offset, const QList<qint32> &states)
{
    return SchedulePoint(type, offset, states);
}

QList<qint32> states(std::initializer_list<State> list)
{
    QList<qint32> result;
    for (State state : list)
        result << qint32(state);
    return result;
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in _data is not a
// case of its own; it is tied to its test by name alone, so the two must be renamed together.
class TestCommandTexts : public QObject
{
    Q_OBJECT
private slots:
    void levelCodes_data();
    void levelCodes();
    void codeToState_data();
    void codeToState();
    void statisticsInterval_data();
    void statisticsInterval();
    void statisticsCommandUsesEachDatesZone();
    void timeCommand_data();
    void timeCommand();
    void lineCommands_data();
    void lineCommands();
    void alertPhones_data();
    void alertPhones();
    void fixedFormats();
    void sendableArguments_data();
    void sendableArguments();
    void newPasswordNeverLogged_data();
    void newPasswordNeverLogged();
    void relayScheduleInNominalOrder();
    void scheduleItems_data();
    void scheduleItems();
    void lineSchedules();
    void emptySchedules();
    void linesLeftOut();
    void offsetsOfADayOrMoreDoNotFit();
};

void TestCommandTexts::levelCodes_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("code");
    QTest::newRow("Off") << int(State::Off) << "OFF";
    QTest::newRow("On") << int(State::On) << "100";
    QTest::newRow("Power50") << int(State::Power50) << "50";
    QTest::newRow("Power60") << int(State::Power60) << "60";
    QTest::newRow("Power70") << int(State::Power70) << "70";
    QTest::newRow("Power80") << int(State::Power80) << "80";
    QTest::newRow("Power90") << int(State::Power90) << "90";
    // Power0 and Off are different codes: a line at zero level sends "0", a line switched off
    // sends "OFF".
    QTest::newRow("Power0") << int(State::Power0) << "0";
    // A number that matches no state falls back to full power, above the known range as well as
    // below zero.
    QTest::newRow("unknown") << 42 << "100";
    QTest::newRow("negative") << -1 << "100";
}

void TestCommandTexts::levelCodes()
{
    QFETCH(int, state);
    QFETCH(QString, code);
    QCOMPARE(stateToLevelCode(state), code);
}

// The reverse mapping rounds down to the nearest step, so 65 gives Power60 and 99 gives Power90.
// Whatever is below 50 or is not a number gives Power0, and 100 or more gives On.
void TestCommandTexts::codeToState_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<State>("state");
    QTest::newRow("off") << "off" << State::Off;
    QTest::newRow("OFF") << "OFF" << State::Off;
    QTest::newRow("0") << "0" << State::Power0;
    QTest::newRow("49") << "49" << State::Power0;
    QTest::newRow("abc") << "abc" << State::Power0;
    // The minus sign has to count: if only the digits were read, this would come out as Power70.
    QTest::newRow("negative") << "-70" << State::Power0;
    // This is 2^32, too large for an int. It is treated like text that is no number and not like
    // 250, which gives On.
    QTest::newRow("beyond 32 bits") << "4294967296" << State::Power0;
    QTest::newRow("50") << "50" << State::Power50;
    QTest::newRow("59") << "59" << State::Power50;
    QTest::newRow("65") << "65" << State::Power60;
    QTest::newRow("75") << "75" << State::Power70;
    QTest::newRow("85") << "85" << State::Power80;
    QTest::newRow("99") << "99" << State::Power90;
    QTest::newRow("100") << "100" << State::On;
    QTest::newRow("250") << "250" << State::On;
}

void TestCommandTexts::codeToState()
{
    QFETCH(QString, code);
    QFETCH(State, state);
    QCOMPARE(levelCodeToState(code), state);
}

void TestCommandTexts::statisticsInterval_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("half hour") << 1800 << "00:30";
    QTest::newRow("hour and a half") << 5400 << "01:30";
    // Hours do not wrap at a day: 86400 / 3600 is 24, so the text is 24:00 and not 00:00.
    QTest::newRow("day") << 86400 << "24:00";
    // 3659 seconds is 1 hour, 0 minutes and 59 seconds; the remainder is cut off, not rounded up
    // to 01:01.
    QTest::newRow("seconds dropped") << 3659 << "01:00";
}

void TestCommandTexts::statisticsInterval()
{
    QFETCH(int, seconds);
    QFETCH(QString, text);
    QCOMPARE(statisticsIntervalText(seconds), text);
}

// The two dates are given in different zones on purpose. Each is printed with its own clock
// reading, so 06:30 at UTC+3 stays 06:30; converting both to UTC would print 03:30.
void TestCommandTexts::statisticsCommandUsesEachDatesZone()
{
    const QDateTime from(QDate(2026, 12, 1), QTime(0, 0), Qt::UTC);
    const QDateTime to(QDate(2026, 12, 2), QTime(6, 30), Qt::OffsetFromUTC, 3 * 3600);
    QCOMPARE(statisticsCommand(from, to, 5400),
             QStringLiteral("GETSTAT T1=01.12.2026;00:00; T2=02.12.2026;06:30; INT=01:30;"));
}

// The clock reading is shifted by the exact offset, while the zone field holds whole hours only,
// rounded away from zero at a half. So 5.5 moves 10:00 to 15:30 but is sent as 06.
void TestCommandTexts::timeCommand_data()
{
    QTest::addColumn<double>("hours");
    QTest::addColumn<QString>("command");
    // Now is 17.12.2026 10:00:00 UTC.
    QTest::newRow("whole zone") << 3.0 << "SETTIME 17.12.2026; 13:00:00; 03;";
    // The zone has two digits plus a minus when negative; a positive zone carries no plus sign.
    QTest::newRow("west") << -5.0 << "SETTIME 17.12.2026; 05:00:00; -05;";
    QTest::newRow("half east rounds up") << 5.5 << "SETTIME 17.12.2026; 15:30:00; 06;";
    QTest::newRow("half west rounds away") << -3.5 << "SETTIME 17.12.2026; 06:30:00; -04;";
    QTest::newRow("zero") << 0.0 << "SETTIME 17.12.2026; 10:00:00; 00;";
    // 10:00 plus 14 hours is midnight, so the date has to move on to the 18th together with the
    // time.
    QTest::newRow("next day") << 14.0 << "SETTIME 18.12.2026; 00:00:00; 14;";
}

void TestCommandTexts::timeCommand()
{
    QFETCH(double, hours);
    QFETCH(QString, command);
    const QDateTime now(QDate(2026, 12, 17), QTime(10, 0), Qt::UTC);
    // The leading :: is needed because this slot has the same name as the function under test;
    // without it the call would find the slot, which takes no arguments.
    QCOMPARE(::timeCommand(hours, now), command);
}

// The relay command names the lines that are lit, counted from 1, while the level command has one
// code for each line in order. A dimmed line such as Power50 counts as lit; Power0 and Off do not.
void TestCommandTexts::lineCommands_data()
{
    QTest::addColumn<QList<State>>("lines");
    QTest::addColumn<QString>("relay");
    QTest::addColumn<QString>("levels");
    QTest::newRow("mixed") << QList<State>{State::On, State::Power0, State::Power50, State::Off}
                           << "SETRELE 1 3" << "PLCSET 100 0 50 OFF";
    QTest::newRow("dimmed") << QList<State>{State::Off, State::Power0, State::On, State::Power70}
                            << "SETRELE 3 4" << "PLCSET OFF 0 100 70";
    // With no line lit the relay command still ends in the blank after its name, and the
    // comparison depends on it.
    QTest::newRow("all off keeps the blank") << QList<State>{State::Off, State::Off}
                                             << "SETRELE " << "PLCSET OFF OFF";
}

void TestCommandTexts::lineCommands()
{
    QFETCH(QList<State>, lines);
    QFETCH(QString, relay);
    QFETCH(QString, levels);
    // The column holds a QList, while the commands are built from a std::vector, so the row is
    // copied over.
    const std::vector<State> list(lines.begin(), lines.end());
    QCOMPARE(relayStateCommand(list), relay);
    QCOMPARE(lineLevelCommand(list), levels);
}

// The command has five slots whatever the input: missing numbers are filled with "empty" and a
// sixth is dropped. Blanks, brackets and dashes are removed, the leading plus is kept.
void TestCommandTexts::alertPhones_data()
{
    QTest::addColumn<QStringList>("phones");
    QTest::addColumn<QString>("command");
    // Five digits are too few and leave the slot as "empty"; the six-digit numbers in the last row
    // are accepted.
    QTest::newRow("second too short")
        << QStringList{"+7 (900) 123-45-67", "12345"}
        << "SETPN P1=+79001234567; P2=empty; P3=empty; P4=empty; P5=empty;";
    QTest::newRow("none") << QStringList{} << "SETPN P1=empty; P2=empty; P3=empty; P4=empty; P5=empty;";
    QTest::newRow("sixth ignored")
        << QStringList{"111111", "222222", "333333", "444444", "555555", "666666"}
        << "SETPN P1=111111; P2=222222; P3=333333; P4=444444; P5=555555;";
}

void TestCommandTexts::alertPhones()
{
    QFETCH(QStringList, phones);
    QFETCH(QString, command);
    QCOMPARE(alertPhonesCommand(phones), command);
}

void TestCommandTexts::fixedFormats()
{
    // Coordinates carry six decimals, so 48.7086252 becomes 48.708625 and -44.5 is padded with
    // zeros.
    QCOMPARE(coordinatesCommand(48.7086252, -44.5), QStringLiteral("SETGPS Lat=48.708625; Lon=-44.500000;"));
    QCOMPARE(alertTargetsCommand(15.5, 10), QStringLiteral("SETALARM DP=15.5; DM=10.0;"));
    QCOMPARE(addressesCommand(12, "0A7"), QStringLiteral("SETADDR CONTACT4=12; COUNTER=0A7;"));
    // The contactor address is wider than 32 bits; nine billion would be cut short in an int.
    QCOMPARE(contactorAddressCommand(9000000000LL), QStringLiteral("SETADDR CONTACT4=9000000000;"));
    // Text such as %1 inside an argument must come out unchanged. With chained QString::arg()
    // calls, a later value would be put in place of a marker that an earlier value brought in.
    QCOMPARE(meterAddressCommand("%1x"), QStringLiteral("SETADDR COUNTER=%1x;"));
    QCOMPARE(passwordCommand("p%1w"), QStringLiteral("SETSMSPWD p%1w"));
    // The first argument chooses the command: true gives SETALARMCONF, false gives SETNORMCONF,
    // and only the latter ends in SAVE.
    QCOMPARE(radioConfigCommand(true, 868100000, 14, 7, 9, 1, 'R', "A1"),
             QStringLiteral("SETALARMCONF FREQ=868100000;PWR=14;BW=7;SF=9;CR=1;MODE=R;ADDR=A1;"));
    QCOMPARE(radioConfigCommand(false, 433000000, 20, 9, 12, 4, 'R', "%2"),
             QStringLiteral("SETNORMCONF FREQ=433000000;PWR=20;BW=9;SF=12;CR=4;MODE=R;ADDR=%2;SAVE;"));
}

// An argument must be expressible in Latin-1, which has é but no Cyrillic letters. It must also be
// free of ; and =, since these separate the fields of a command such as "SETADDR CONTACT4=12;
// COUNTER=0A7;". Empty text passes, so a caller that needs a value has to check for that itself.
void TestCommandTexts::sendableArguments_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("sendable");
    QTest::newRow("plain") << "Secret12" << true;
    QTest::newRow("latin-1") << QStringLiteral("caf\u00e9") << true;
    QTest::newRow("cyrillic") << QStringLiteral("\u043f\u0430\u0440\u043e\u043b\u044c") << false;
    QTest::newRow("semicolon") << "ab;c" << false;
    QTest::newRow("equals") << "a=b" << false;
    QTest::newRow("empty") << "" << true;
}

void TestCommandTexts::sendableArguments()
{
    QFETCH(QString, text);
    QFETCH(bool, sendable);
    QCOMPARE(isSendableArgument(text), sendable);
}

// Whatever follows SETSMSPWD is replaced by three asterisks, also when something stands before the
// command word. The number of asterisks is fixed, so the log does not show the length either.
void TestCommandTexts::newPasswordNeverLogged_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QString>("logged");
    QTest::newRow("command") << QByteArray("SETSMSPWD n3wP4ss") << "SETSMSPWD ***";
    QTest::newRow("after the old password") << QByteArray("1234 SETSMSPWD n3wP4ss") << "1234 SETSMSPWD ***";
    QTest::newRow("other commands unchanged") << QByteArray("GETSTATUS") << "GETSTATUS";
}

void TestCommandTexts::newPasswordNeverLogged()
{
    QFETCH(QByteArray, command);
    QFETCH(QString, logged);
    QCOMPARE(commandTextForLog(command), logged);
}

// Sorting by offset alone would put sunset at -30 minutes first. The comparison places the points
// by where they fall in a day instead: sunrise, then sunset, then 23:00. The numbers after #
// follow the sorted order.
void TestCommandTexts::relayScheduleInNominalOrder()
{
    std::vector<SchedulePoint> points{
        point(1, -30 * minute, states({State::On, State::Off})),
        point(0, 23 * hour, states({State::Off, State::Off})),
        point(2, 15 * minute, states({State::On, State::On})),
    };
    // std::sort needs a strict ordering, so schedulePointPrecedes must return false for two equal
    // points.
    std::sort(points.begin(), points.end(), schedulePointPrecedes);
    QCOMPARE(buildRelayScheduleCommand(points),
             QByteArray("SETSDL #1 SR+00:15 1 2; #2 SS-00:30 1; #3 ML=23:00 ;"));
}

// Each row is one point printed by both builders. The relay item lists the lines that are exactly
// On, whereas the line item gives the level code of its own line after D=.
void TestCommandTexts::scheduleItems_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QList<qint32>>("lines");
    QTest::addColumn<QByteArray>("relay");
    QTest::addColumn<QByteArray>("dimmed");
    QTest::newRow("sunset at the event") << 1 << 0 << states({State::On})
                                         << QByteArray("SETSDL #1 SS+00:00 1;")
                                         << QByteArray("SETPLCSDL1 #1 SS+00:00 D=100;");
    // The sign stands before the whole time, so -90 minutes is -01:30. Power70 is missing from the
    // relay list, although relayStateCommand() does count a dimmed line.
    QTest::newRow("sunset before") << 1 << -90 * minute << states({State::Power70})
                                   << QByteArray("SETSDL #1 SS-01:30 ;")
                                   << QByteArray("SETPLCSDL1 #1 SS-01:30 D=70;");
    // The extra 15000 ms appear as :15 in the relay command and are dropped from the line command,
    // which has minutes only.
    QTest::newRow("seconds only in relay") << 0 << (6 * hour + 30 * minute + 15000) << states({State::Power0})
                                           << QByteArray("SETSDL #1 ML=06:30:15 ;")
                                           << QByteArray("SETPLCSDL1 #1 ML=06:30 D=0;");
    QTest::newRow("exactly on lines") << 2 << 0 << states({State::On, State::Off, State::On, State::On})
                                      << QByteArray("SETSDL #1 SR+00:00 1 3 4;")
                                      << QByteArray("SETPLCSDL1 #1 SR+00:00 D=100;");
}

void TestCommandTexts::scheduleItems()
{
    QFETCH(int, type);
    QFETCH(int, offset);
    QFETCH(QList<qint32>, lines);
    QFETCH(QByteArray, relay);
    QFETCH(QByteArray, dimmed);
    const std::vector<SchedulePoint> points{point(type, offset, lines)};
    QCOMPARE(buildRelayScheduleCommand(points), relay);
    // value(0) gives an empty array if no command was built, so that case ends as a failed
    // comparison and not as an access out of range.
    QCOMPARE(buildLineScheduleCommands(points).value(0), dimmed);
}

// Each line gets its own command holding all the points, in the order they were given: 22:00 stays
// ahead of sunset because the builder does not sort. Two states per point make two commands, and
// one state makes one.
void TestCommandTexts::lineSchedules()
{
    const std::vector<SchedulePoint> points{
        point(2, 5 * minute, states({State::Off, State::Power50})),
        point(0, 22 * hour, states({State::Power80, State::Power0})),
        point(1, 0, states({State::On, State::Power90})),
    };
    // The outer parentheses keep the preprocessor from splitting the macro's arguments at the
    // commas inside the braces.
    QCOMPARE(buildLineScheduleCommands(points),
             (QList<QByteArray>{"SETPLCSDL1 #1 SR+00:05 D=OFF; #2 ML=22:00 D=80; #3 SS+00:00 D=100;",
                                "SETPLCSDL2 #1 SR+00:05 D=50; #2 ML=22:00 D=0; #3 SS+00:00 D=90;"}));
    QCOMPARE(buildLineScheduleCommands({point(1, 0, states({State::On}))}),
             QList<QByteArray>{"SETPLCSDL1 #1 SS+00:00 D=100;"});
}

// Without points there are no states to count lines from, so a bare command is built for each of
// the four lines.
void TestCommandTexts::emptySchedules()
{
    QCOMPARE(buildRelayScheduleCommand({}), QByteArray("SETSDL"));
    QCOMPARE(buildLineScheduleCommands({}),
             (QList<QByteArray>{"SETPLCSDL1", "SETPLCSDL2", "SETPLCSDL3", "SETPLCSDL4"}));
}

void TestCommandTexts::linesLeftOut()
{
    const QList<qint32> five = states({State::On, State::On, State::On, State::On, State::On});
    QCOMPARE(linesLeftOutOfLineSchedule({point(0, 0, five)}), QList<int>{5});
    QCOMPARE(linesLeftOutOfLineSchedule({point(0, 0, states({State::On, State::On})),
                                         point(0, hour, states({State::On}))}),
             QList<int>{2});
    QCOMPARE(linesLeftOutOfLineSchedule({point(0, 0, states({State::On, State::On}))}), QList<int>{});
    // The missing line is really not sent.
    QCOMPARE(buildLineScheduleCommands({point(0, 0, states({State::On, State::On})),
                                        point(0, hour, states({State::On}))})
                 .size(),
             1);
}

// The limit is strict on both sides: 86399999 ms fits and 86400000 does not. One offset out of
// range is enough to refuse the whole list, and the states play no part in it.
void TestCommandTexts::offsetsOfADayOrMoreDoNotFit()
{
    QVERIFY(scheduleOffsetsFit({point(0, 24 * hour - 1, {}), point(1, -(24 * hour - 1), {})}));
    QVERIFY(!scheduleOffsetsFit({point(0, 0, {}), point(0, 24 * hour, {})}));
    QVERIFY(!scheduleOffsetsFit({point(2, -24 * hour, {})}));
}

// The guiless main makes a QCoreApplication only, so no display is needed. The moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestCommandTexts)
#include "tst_commandtexts.moc"

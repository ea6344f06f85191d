/*
 * Checks the station record as a value: its defaults, its enumeration numbers, how it copies and
 * compares, and how its types cross threads. A second group covers the address functions, where
 * normalizePhone() brings an address to a plain form that depends on the modem type and the two
 * comparison functions are judged by whether such forms match. In the rows the type is a bare int,
 * 0 for GSM, 1 for LoRa and 2 for none, so that numbers outside the enumeration can be passed too.
 */
#include "core/Station.h"

#include <QMetaEnum>
#include <QSignalSpy>
#include <QtTest>

// The station record, its enumerations and the address forms.
class TestStation : public QObject
{
    Q_OBJECT
signals:
    // The test object owns these signals so that valuesTravelQueued() can emit them from its own
    // thread to a receiver living in another.
    void tarifficatorSignal(const Station::Tarifficator &value);
    void statesSignal(const QList<StationEnums::State> &states);

private slots:
    void defaultRecord();
    void enumerationNumbers();
    void optionalMembersSurviveCopies();
    void valuesTravelQueued();
    void normalizePhone_data();
    void normalizePhone();
    void phonesEqual_data();
    void phonesEqual();
    void phonesEqualAnyType_data();
    void phonesEqualAnyType();
};

void TestStation::defaultRecord()
{
    const Station station;
    QCOMPARE(station.modemType, StationEnums::Type::None);
    QCOMPARE(station.status.mode, StationEnums::Mode::None);
    QCOMPARE(station.powerControl, StationEnums::PowerControl::ControlNone);
    // The ratios start at 1, not 0, so multiplying by an unset ratio leaves a reading unchanged.
    QCOMPARE(station.transformationRatioI, 1.0);
    QCOMPARE(station.transformationRatioU, 1.0);
    // These members are optional, so "not known" stays distinct from a real zero, an empty list or
    // an empty string.
    QVERIFY(!station.coordinates && !station.schedule && !station.alertPhones && !station.meterAddress);
    QVERIFY(!station.contactorAddress && !station.status.timezoneHours && !station.status.lastStatusReply);
    QVERIFY(station.alertMargins.isEmpty() && station.status.relayState.isEmpty());
    QCOMPARE(station.status.localTimeOffsetSec, 0);
    QCOMPARE(station.tarifficator, Station::Tarifficator(false, 0, {0, 0, 0, 0}));
    QCOMPARE(station, Station());
}

// Fixes the numbers behind the enumerators, because other code passes them as plain integers: a
// schedule point holding {1, 7} means On and Power0. Renumbering would change the meaning of such
// values without a compile error.
void TestStation::enumerationNumbers()
{
    using S = StationEnums::State;
    QCOMPARE(int(S::Off), 0);
    QCOMPARE(int(S::On), 1);
    QCOMPARE(int(S::Power0), 7);
    QCOMPARE(int(S::Power50), 2);
    QCOMPARE(int(S::Power90), 6);
    QCOMPARE(int(StationEnums::Mode::None), 2);
    QCOMPARE(int(StationEnums::Type::LoRa), 1);
    QCOMPARE(int(StationEnums::PowerControl::ControlRavelux), 1);

    // Declaration order is kept for the meta-object: Power0 third, with 7.
    const QMetaEnum states = QMetaEnum::fromType<StationEnums::State>();
    // Key indexes follow declaration order while values do not: index 2 is Power0 with value 7,
    // whereas value 2 is Power50. Code that walks the meta-enum must therefore call value() and
    // not use the index as the state.
    QCOMPARE(states.keyCount(), 8);
    QCOMPARE(states.key(2), "Power0");
    QCOMPARE(states.value(2), 7);
    QCOMPARE(states.valueToKey(7), "Power0");
    QVERIFY(states.isScoped());

    // With this class info set to "false", QML does not get the enumerators directly under the
    // type and has to name the enumeration too. That keeps names used twice, such as None in Mode
    // and Type, from colliding.
    const QMetaObject &meta = StationEnums::staticMetaObject;
    const int info = meta.indexOfClassInfo("RegisterEnumClassesUnscoped");
    QVERIFY(info >= 0);
    QCOMPARE(meta.classInfo(info).value(), "false");
}

void TestStation::optionalMembersSurviveCopies()
{
    // An optional holding an empty list is not the same as an unset one: the copy keeps
    // has_value() true and compares unequal to a default station.
    Station withEmptyList;
    withEmptyList.schedule = QList<SchedulePoint>();
    withEmptyList.alertPhones = QStringList();
    const Station copy = withEmptyList;
    QVERIFY(copy.schedule.has_value());
    QVERIFY(copy.schedule->isEmpty());
    QVERIFY(copy.alertPhones.has_value());
    QVERIFY(copy != Station());

    Station moved = Station(copy);
    QVERIFY(moved.schedule.has_value());
    const Station unset;
    // Assigning from an unset station must clear what the target held, not merely skip the members
    // that have no value.
    moved = unset;
    QVERIFY(!moved.schedule.has_value());
    QVERIFY(!moved.alertPhones.has_value());

    // The field-wise constructor keeps every member in its place.
    const StationStatus status(StationEnums::Mode::Manual, {StationEnums::State::Power0}, 3.5, -20,
                               {1, 2, 3}, 10.5, 42, -7, QDateTime::fromSecsSinceEpoch(100),
                               QDateTime::fromSecsSinceEpoch(200), QDateTime::fromSecsSinceEpoch(300));
    const Station full(QStringLiteral("Name"), QStringLiteral("+7900"), QStringLiteral("pw"),
                       Station::Coordinates(55.75, 37.62),
                       QList<SchedulePoint>{SchedulePoint(1, -60000, {1, 7})},
                       QDateTime::fromSecsSinceEpoch(1), QDateTime::fromSecsSinceEpoch(2),
                       QDateTime::fromSecsSinceEpoch(3), QDateTime::fromSecsSinceEpoch(4), 12,
                       QStringLiteral("0045"), QStringList{QStringLiteral("+7911")},
                       {Station::AlertMargin(10, 20)}, 40, 2, status,
                       Station::Tarifficator(true, 10, {1, 2, 3, 4}), StationEnums::Type::LoRa,
                       StationEnums::PowerControl::ControlRavelux);
    QCOMPARE(full.password, QStringLiteral("pw"));
    QCOMPARE(full.coordinates->second, 37.62);
    // Schedule points keep their states as raw integers, unlike relayState, which holds
    // enumerators.
    QCOMPARE(full.schedule->first().status, QList<qint32>({1, 7}));
    QCOMPARE(*full.lastConfigReply, QDateTime::fromSecsSinceEpoch(4));
    QCOMPARE(*full.contactorAddress, 12);
    QCOMPARE(full.alertMargins.first().second, 20.0);
    QCOMPARE(full.transformationRatioI, 40.0);
    QCOMPARE(full.status.relayState.first(), StationEnums::State::Power0);
    QCOMPARE(*full.status.timezoneHours, 3.5);
    QCOMPARE(*full.status.temperature, -7);
    QCOMPARE(*full.status.lastStatusReply, QDateTime::fromSecsSinceEpoch(300));
    QCOMPARE(full.tarifficator.tariffs[3], 4.0);
    QCOMPARE(full.modemType, StationEnums::Type::LoRa);
    QCOMPARE(Station(full), full);
}

void TestStation::valuesTravelQueued()
{
    // Signals, slots and properties carry them under their qualified names.
    QCOMPARE(QMetaType::fromType<Station::Tarifficator>().name(), "Station::Tarifficator");
    QCOMPARE(QMetaType::fromType<StationEnums::Mode>().name(), "StationEnums::Mode");
    QCOMPARE(QMetaType::fromType<StationEnums::State>().name(), "StationEnums::State");
    QCOMPARE(QMetaType::fromType<StationEnums::Type>().name(), "StationEnums::Type");
    QCOMPARE(QMetaType::fromType<StationEnums::PowerControl>().name(), "StationEnums::PowerControl");
    QCOMPARE(QMetaType::fromType<QList<StationEnums::State>>().name(), "QList<StationEnums::State>");
    QCOMPARE(QMetaType::fromType<QList<SchedulePoint>>().name(), "QList<SchedulePoint>");

    QThread thread;
    QObject receiver;
    // The receiver must live in the other thread: a blocking queued connection within one thread
    // would deadlock. Its lambdas run there and write to this function's locals.
    receiver.moveToThread(&thread);
    Station::Tarifficator received;
    QList<StationEnums::State> receivedStates;
    connect(this, &TestStation::tarifficatorSignal, &receiver,
            [&](const Station::Tarifficator &value) { received = value; }, Qt::BlockingQueuedConnection);
    connect(this, &TestStation::statesSignal, &receiver,
            [&](const QList<StationEnums::State> &states) { receivedStates = states; },
            Qt::BlockingQueuedConnection);
    thread.start();
    const Station::Tarifficator sent(true, 5.5, {1, 2, 3, 4});
    // The emit returns after the lambda has finished in the other thread, so the locals are
    // written without a lock and are still in scope.
    emit tarifficatorSignal(sent);
    emit statesSignal({StationEnums::State::Power0, StationEnums::State::On});
    // Waiting here lets the thread end before receiver and thread are destroyed; destroying a
    // QThread that still runs aborts the program.
    thread.quit();
    thread.wait();
    QCOMPARE(received, sent);
    QCOMPARE(receivedStates, QList<StationEnums::State>({StationEnums::State::Power0, StationEnums::State::On}));
}

void TestStation::normalizePhone_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("normal");

    // GSM form keeps digits and one leading plus. No country code is worked out, so a number
    // starting with 8 stays as it is in the next row.
    QTest::newRow("gsm international") << QStringLiteral("  +7 (900) 123-45-67 ") << 0 << QStringLiteral("+79001234567");
    QTest::newRow("gsm national") << QStringLiteral("8 900 123 45 67") << 0 << QStringLiteral("89001234567");
    // The bracket comes before the plus, so the plus no longer leads and is dropped. Blanks do not
    // count as something before it, and the next row shows that this includes a tab and a no-break
    // space.
    QTest::newRow("gsm plus not first") << QStringLiteral("(+7)900") << 0 << QStringLiteral("7900");
    QTest::newRow("gsm plus after leading blanks") << QStringLiteral("\t\u00a0 +7 900") << 0 << QStringLiteral("+7900");
    QTest::newRow("gsm two pluses") << QStringLiteral("++7") << 0 << QStringLiteral("+7");
    QTest::newRow("gsm letters dropped") << QStringLiteral("A1b2") << 0 << QStringLiteral("12");
    QTest::newRow("gsm arabic-indic digits kept") << QStringLiteral("+\u0661\u0662-3") << 0
                                                  << QStringLiteral("+\u0661\u06623");
    QTest::newRow("gsm empty") << QString() << 0 << QString();
    // LoRa form removes ASCII white space and semicolons but keeps letters and their case. A
    // no-break space survives here, though GSM form drops it.
    QTest::newRow("lora blanks and semicolons") << QStringLiteral("ab 12;\tCD") << 1 << QStringLiteral("ab12CD");
    QTest::newRow("lora line breaks") << QStringLiteral("\r\nA\v\fB") << 1 << QStringLiteral("AB");
    QTest::newRow("lora non-ascii space kept") << QStringLiteral("A\u00a0B") << 1 << QStringLiteral("A\u00a0B");
    QTest::newRow("none unchanged") << QStringLiteral("ab 12") << 2 << QStringLiteral("ab 12");
    // Numbers that name no modem type give an empty string instead of the address unchanged, which
    // type 2 does.
    QTest::newRow("unknown type") << QStringLiteral("+7900") << 5 << QString();
    QTest::newRow("negative type") << QStringLiteral("+7900") << -1 << QString();
}

void TestStation::normalizePhone()
{
    QFETCH(QString, address);
    QFETCH(int, type);
    QFETCH(QString, normal);
    // The leading :: picks the free function; without it the name would find this test method.
    QCOMPARE(::normalizePhone(address, type), normal);
}

// Two addresses match when their normal forms are equal and not empty. "abc" and "def" both reduce
// to nothing as GSM numbers, and without the second condition they would count as the same phone.
void TestStation::phonesEqual_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("equal");

    QTest::newRow("gsm written apart") << 0 << QStringLiteral("+7 (900) 123-45-67") << QStringLiteral("+79001234567") << true;
    QTest::newRow("gsm national vs international") << 0 << QStringLiteral("89001234567") << QStringLiteral("+79001234567") << false;
    QTest::newRow("gsm no digits") << 0 << QStringLiteral("abc") << QStringLiteral("def") << false;
    QTest::newRow("lora blanks") << 1 << QStringLiteral("ab 12;") << QStringLiteral("ab12") << true;
    QTest::newRow("lora case matters") << 1 << QStringLiteral("ab12") << QStringLiteral("AB12") << false;
    QTest::newRow("none exact") << 2 << QStringLiteral("ab 12") << QStringLiteral("ab 12") << true;
    QTest::newRow("none blanks matter") << 2 << QStringLiteral("ab 12") << QStringLiteral("ab12") << false;
    QTest::newRow("none both empty") << 2 << QString() << QString() << false;
    // An unknown type normalises everything to nothing: that must not match any reply to any station.
    QTest::newRow("unknown type") << 5 << QStringLiteral("+7900") << QStringLiteral("+7900") << false;
    QTest::newRow("unknown type apart") << 5 << QStringLiteral("1") << QStringLiteral("2") << false;
}

void TestStation::phonesEqual()
{
    QFETCH(int, type);
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, equal);
    QCOMPARE(::phonesEqual(type, a, b), equal);
    // Swapping the arguments must not change the answer.
    QCOMPARE(::phonesEqual(type, b, a), equal);
}

void TestStation::phonesEqualAnyType_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("equal");

    // A match under one modem type is enough. As GSM numbers both reduce to "1", although as LoRa
    // addresses A1 and B1 differ.
    QTest::newRow("same gsm digits") << QStringLiteral("A1") << QStringLiteral("B1") << true;
    QTest::newRow("gsm written apart") << QStringLiteral("+7 900") << QStringLiteral("+7900") << true;
    // GSM form leaves nothing of either address, so the match has to come from LoRa form, which
    // removes the semicolon.
    QTest::newRow("lora address") << QStringLiteral("ab;cd") << QStringLiteral("abcd") << true;
    QTest::newRow("lora apart") << QStringLiteral("ab") << QStringLiteral("cd") << false;
    // The second address is not empty as given but becomes so in LoRa form; two empty forms do not
    // match.
    QTest::newRow("both empty") << QString() << QStringLiteral(" ;") << false;
}

void TestStation::phonesEqualAnyType()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, equal);
    QCOMPARE(::phonesEqualAnyType(a, b), equal);
}

QTEST_GUILESS_MAIN(TestStation)
#include "tst_station.moc"

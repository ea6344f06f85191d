/*
 * Checks both directions of the SMS protocol against fakes: which commands each operation sends,
 * and which signals and log entries each reply line produces. For sending, RecordingProvider keeps
 * the calls to send(); for receiving, the tests hand text to onReceived() or let the fake provider
 * report it. RecordingSync writes log entries and signals into one list of strings, so a single
 * comparison covers content, order and the absence of extra events. The table-driven tests pair a
 * data function with a body that runs once per row. The last test uses the plain synchronisation
 * object with a real log model instead.
 */
#include "FakeSMSProvider.h"
#include "TestSupport.h"

#include "profile/ProfilesManager.h"
#include "profile/ProfileDatabase.h"
#include "protocol/SMSStationSync.h"
#include "storage/PIRUNDatabase.h"
#include "storage/PIRUNLogListModel.h"

#include <QtTest>

#include <functional>

using State = StationEnums::State;

namespace {

const QString stationPhone = QStringLiteral("+79001112233");

// Records what the synchronisation object hands to the transport, with the expected replies.
class RecordingProvider : public FakeSMSProvider
{
public:
    // The arguments of one send() call as they were passed. The command table checks
    // expectedReplies along with the text, since the transport is told with each command how many
    // messages to expect.
    struct Sent
    {
        QByteArray phone;
        QByteArray password;
        QByteArray data;
        int expectedReplies;
        QString logText;
    };
    QList<Sent> sends;

    void send(QByteArray phone, QByteArray password, QByteArray data,
              AbstractSMSProvider::ExpectedReplies expectedReplies = 1, QString logText = QString()) override
    {
        // The arguments are copied here, not moved, because the base class still needs them in the
        // forwarded call.
        sends.append({phone, password, data, expectedReplies, logText});
        FakeSMSProvider::send(phone, password, data, expectedReplies, logText);
    }
};

// Keeps the log entries and the emitted signals in one list, in the order they happened.
class RecordingSync : public SMSStationSync
{
public:
    // No log model is passed, since writeLog() is overridden to catch the entries. The signals are
    // connected in the constructor body, when events already exists and before a test can call
    // anything.
    RecordingSync(std::shared_ptr<AbstractSMSProvider> provider, const QString &phone = stationPhone)
        : SMSStationSync(std::move(provider), nullptr, QStringLiteral("Station 1"), phone, QStringLiteral("1234"))
    {
        recordSignals();
    }

    QStringList events;

protected:
    void writeLog(LogKind kind, const QString &text) override
    {
        // The names are indexed by the numeric value of LogKind, so a new or moved kind needs the
        // same change here; a value above 3 would read past the array.
        static const char *const names[] = {"info", "success", "error", "alert"};
        // Both texts go in through one arg() call, so a percent sign in the message, as in
        // "+15.5%, -10%", is not taken for a placeholder.
        events << QStringLiteral("%1: %2").arg(QLatin1String(names[int(kind)]), text);
    }

private:
    // States are printed as their numbers. In the tables below 0 is off, 1 is on or 100, 2 is 50,
    // 4 is 70, 5 is 80, 6 is 90 and 7 is the level sent as 0.
    static QString states(const std::vector<State> &list)
    {
        QStringList texts;
        for (State state : list)
            texts << QString::number(int(state));
        return texts.join(' ');
    }
    static QString points(const std::vector<SchedulePoint> &list)
    {
        QStringList texts;
        for (const SchedulePoint &point : list) {
            QStringList lines;
            for (qint32 state : point.status)
                lines << QString::number(state);
            texts << QStringLiteral("%1/%2/%3").arg(point.type).arg(point.offset).arg(lines.join(','));
        }
        return texts.join(' ');
    }
    void add(const QString &event) { events << event; }

    // Sender and receiver are the same object in one thread, so each lambda runs inside the emit.
    // That keeps a signal in its true place among the log entries; a queued connection would put
    // it after them.
    void recordSignals()
    {
        connect(this, &AbstractStationSync::coordinatesReceived, this, [this](std::tuple<double, double> c) {
            // arg() prints a double with six significant digits, so 48.70862520 shows as 48.7086.
            // The rounding happens in this text and not in the signalled value.
            add(QStringLiteral("coordinates %1 %2").arg(std::get<0>(c)).arg(std::get<1>(c)));
        });
        connect(this, &AbstractStationSync::scheduleReceived, this,
                [this](std::vector<SchedulePoint> s) { add("schedule " + points(s)); });
        connect(this, &AbstractStationSync::scheduleByLineReceived, this, [this](size_t line, std::vector<SchedulePoint> s) {
            add(QStringLiteral("line schedule %1: ").arg(line) + points(s));
        });
        // The time is printed as seconds since the epoch, which does not depend on the time zone
        // chosen in init().
        connect(this, &AbstractStationSync::statisticsReceived, this, [this](std::vector<StatisticsPoint> p) {
            QStringList texts;
            for (const StatisticsPoint &point : p)
                texts << QStringLiteral("%1/%2/%3/%4/%5").arg(point.time.toSecsSinceEpoch()).arg(point.p1).arg(point.p2).arg(point.p3).arg(point.phases);
            add("statistics " + texts.join(' '));
        });
        connect(this, &AbstractStationSync::contactorAddressReceived, this,
                [this](qlonglong a) { add(QStringLiteral("contactor %1").arg(a)); });
        connect(this, &AbstractStationSync::meterAddressReceived, this, [this](QString a) { add("meter " + a); });
        connect(this, &AbstractStationSync::alertPhonesReceived, this,
                [this](QStringList p) { add("alert phones " + p.join(',')); });
        connect(this, &AbstractStationSync::alertTargetsReceived, this, [this](std::vector<std::tuple<double, double>> t) {
            QStringList texts;
            for (const auto &pair : t)
                texts << QStringLiteral("%1/%2").arg(std::get<0>(pair)).arg(std::get<1>(pair));
            add("alert targets " + texts.join(' '));
        });
        connect(this, &AbstractStationSync::modeReceived, this,
                [this](StationEnums::Mode m) { add(QStringLiteral("mode %1").arg(int(m))); });
        connect(this, &AbstractStationSync::stateReceived, this,
                [this](std::vector<State> s) { add("state " + states(s)); });
        // Only the clock digits of the QDateTime are printed, not its own zone; the zone reported
        // by the cabinet is the separate second value.
        connect(this, &AbstractStationSync::timeReceived, this, [this](QDateTime t, double zone) {
            add(QStringLiteral("time %1 %2").arg(t.toString("dd.MM.yyyy HH:mm:ss")).arg(zone));
        });
        connect(this, &AbstractStationSync::electricalDataReceived, this, [this](QVariantMap d) {
            add(QStringLiteral("power %1 %2 %3 %4").arg(d["p1"].toDouble()).arg(d["p2"].toDouble()).arg(d["p3"].toDouble()).arg(d["P"].toDouble()));
        });
        connect(this, &AbstractStationSync::electricalSummaryReceived, this,
                [this](QVariantMap d) { add(QStringLiteral("energy %1").arg(d["P"].toDouble())); });
        connect(this, &AbstractStationSync::temperatureReceived, this,
                [this](int t) { add(QStringLiteral("temperature %1").arg(t)); });
        connect(this, &AbstractStationSync::poweronTimeReceived, this,
                [this](QDateTime t) { add("power on " + t.toString("dd.MM.yyyy HH:mm")); });
        connect(this, &AbstractStationSync::sentMessagesReceived, this,
                [this](int n) { add(QStringLiteral("sent %1").arg(n)); });
        connect(this, &AbstractStationSync::rssiReceived, this, [this](int r) { add(QStringLiteral("rssi %1").arg(r)); });
        connect(this, &AbstractStationSync::tarifficatorReceived, this, [this](Station::Tarifficator t) {
            add(QStringLiteral("tariffs %1 %2 %3 %4 %5 %6").arg(t.enabled).arg(t.sum).arg(t.tariffs[0]).arg(t.tariffs[1]).arg(t.tariffs[2]).arg(t.tariffs[3]));
        });
        connect(this, &AbstractStationSync::powerControlReceived, this,
                [this](StationEnums::PowerControl p) { add(QStringLiteral("power control %1").arg(int(p))); });
        connect(this, &AbstractStationSync::statisticsError, this, [this] { add("statistics error"); });
        connect(this, &AbstractStationSync::timeError, this, [this] { add("time error"); });
        connect(this, &AbstractStationSync::electricalSummaryError, this, [this] { add("energy error"); });
    }
};

using Operation = std::function<void(AbstractStationSync &)>;

struct Expected
{
    QByteArray data;
    int replies;
};

// Schedule offsets are in milliseconds, and the tables below write them as multiples of this.
constexpr int minute = 60 * 1000;

// The points are not in upload order: types 1, 0, 2 here, while the upload numbers type 2 first,
// then 1, then 0. Types 1 and 2 are written as a signed shift from SS and SR, type 0 as a time of
// day, so -30 minutes gives SS-00:30 and 23 hours gives ML=23:00.
std::vector<SchedulePoint> relaySchedule()
{
    return {SchedulePoint(1, -30 * minute, {1, 0}), SchedulePoint(0, 23 * 60 * minute, {0, 0}),
            SchedulePoint(2, 15 * minute, {1, 1})};
}

} // namespace

// Lets the function type be a column of a QtTest data table. The macro has to stand outside any
// namespace and before the first use of the type as a column.
Q_DECLARE_METATYPE(Operation)

class TestSMSStationSync : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void commands_data();
    void commands();
    void newPasswordTravelsUnderTheOldOne();
    void withoutTransportOnlyTheLogEntry();
    void statusReply();
    void unclaimedLines_data();
    void unclaimedLines();
    void lineBreaks();
    void otherAddressChangesNothing();
    void addressWrittenAnotherWay();
    void replyLines_data();
    void replyLines();
    void entriesReachTheSystemLog();

private:
    std::optional<TestSupport::ScopedClock> m_clock;
    std::optional<TestSupport::ScopedTimeZone> m_zone;
};

void TestSMSStationSync::init()
{
    // The clock is given in UTC while the local zone is three hours ahead, so 10:00 is 13:00
    // locally. Code that mixes the two shows up as a three-hour difference in the expected texts.
    m_zone.emplace("Europe/Moscow");
    m_clock.emplace(QDateTime(QDate(2026, 12, 17), QTime(10, 0), Qt::UTC));
}

void TestSMSStationSync::cleanup()
{
    // Undone in the reverse of the order in init().
    m_clock.reset();
    m_zone.reset();
}

void TestSMSStationSync::commands_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<QList<QByteArray>>("commands");
    QTest::addColumn<QList<int>>("replies");

    // A row gives the operation, the log entries it must leave, the commands it must send and the
    // reply count announced with each command. The last two lists run in parallel and are both
    // empty where nothing may be sent.
    const auto row = [](const char *name, Operation operation, QStringList log, QList<QByteArray> commands,
                        QList<int> replies) {
        QTest::newRow(name) << operation << log << commands << replies;
    };
    using S = AbstractStationSync;
    row("config", [](S &s) { s.requestConfig(); }, {"info: Запрос конфигурации"}, {"GETCONFIG1"}, {2});
    row("status", [](S &s) { s.requestStatus(); }, {"info: Запрос статуса"}, {"GETSTATUS"}, {1});
    row("relay schedule", [](S &s) { s.requestSchedule(0); }, {"info: Запрос расписания"}, {"GETSDL"}, {1});
    // Kinds 1 and 2 send the same command; only the announced number of replies differs, one here
    // and two in the next row.
    row("one-line schedule", [](S &s) { s.requestSchedule(1); }, {"info: Запрос расписания"}, {"GETPLCSDL"}, {1});
    row("lines schedule", [](S &s) { s.requestSchedule(2); }, {"info: Запрос расписания"}, {"GETPLCSDL"}, {2});
    // The entry is written before the kind is looked at, so an unknown kind still leaves the log
    // line but sends nothing.
    row("unknown schedule kind", [](S &s) { s.requestSchedule(3); }, {"info: Запрос расписания"}, {}, {});
    row("statistics",
        [](S &s) {
            // The offset of +4 hours differs from the local zone. The command must keep the digits
            // of the value passed in: converted to Moscow time, the start would read
            // 30.11.2026;23:00. The interval of 5400 seconds becomes 01:30.
            const QDateTime from(QDate(2026, 12, 1), QTime(0, 0), Qt::OffsetFromUTC, 4 * 3600);
            s.requestStatistics(from, from.addDays(1), 5400);
        },
        {"info: Запрос статистики за 01.12.2026;00:00 по 02.12.2026;00:00 с интервалом 01:30"},
        {"GETSTAT T1=01.12.2026;00:00; T2=02.12.2026;00:00; INT=01:30;"}, {2});
    row("tariffs", [](S &s) { s.requestTariffs(); }, {"info: Запрос тарифов"}, {"GETTARIFFS"}, {1});
    // The percent sign must reach the command unchanged, so the password cannot be used as a
    // format string with placeholders.
    row("password", [](S &s) { s.setRemotePassword("n3w%1"); }, {"info: Установка пароля"}, {"SETSMSPWD n3w%1"}, {1});
    // A refused password leaves two entries, the intention and then the reason, and no command.
    // The next row refuses a semicolon in the same way, the character that ends fields in other
    // commands.
    row("password the cabinet cannot receive", [](S &s) { s.setRemotePassword(QStringLiteral("пароль")); },
        {"info: Установка пароля", "error: Пароль не установлен: он содержит символы, которые устройство не примет"}, {}, {});
    row("password with a separator", [](S &s) { s.setRemotePassword("a;b"); },
        {"info: Установка пароля", "error: Пароль не установлен: он содержит символы, которые устройство не примет"}, {}, {});
    // The time sent is UTC plus the given zone, 10:00 + 3 = 13:00, and the zone follows as two
    // digits.
    row("time whole zone", [](S &s) { s.setRemoteTime(3); }, {"info: Установка времени и часового пояса"},
        {"SETTIME 17.12.2026; 13:00:00; 03;"}, {1});
    // The clock keeps the half hour while the zone field holds whole hours: 10:00 + 5:30 = 15:30
    // with zone 06. Going west, 10:00 - 3:30 = 06:30 with zone -04, so halves round away from zero
    // on both sides.
    row("time half zone", [](S &s) { s.setRemoteTime(5.5); }, {"info: Установка времени и часового пояса"},
        {"SETTIME 17.12.2026; 15:30:00; 06;"}, {1});
    row("time west", [](S &s) { s.setRemoteTime(-3.5); }, {"info: Установка времени и часового пояса"},
        {"SETTIME 17.12.2026; 06:30:00; -04;"}, {1});
    row("coordinates", [](S &s) { s.setRemoteCoordinates({48.5, -44.25}); }, {"info: Установка координат устройства"},
        {"SETGPS Lat=48.500000; Lon=-44.250000;"}, {1});
    row("auto", [](S &s) { s.setRemoteMode(StationEnums::Mode::Auto); }, {"info: Установка автоматического режима"}, {"AUTO"}, {1});
    row("manual", [](S &s) { s.setRemoteMode(StationEnums::Mode::Manual); }, {"info: Установка ручного режима"}, {"MANUAL"}, {1});
    // Mode None is dropped before the log entry, unlike an unknown schedule kind.
    row("no mode", [](S &s) { s.setRemoteMode(StationEnums::Mode::None); }, {}, {}, {});
    // The command lists the numbers, counted from 1, of the lines to switch on. Power50 counts as
    // on and Power0 as off, so On, Power0, Power50, Off gives 1 and 3.
    row("relays", [](S &s) { s.setRemoteState({State::On, State::Power0, State::Power50, State::Off}, StationEnums::PowerControl::ControlNone); },
        {"info: Установка состояния линий"}, {"SETRELE 1 3"}, {1});
    // With no line on, the list is empty but the space after the command word stays; the
    // comparison is exact.
    row("relays all off", [](S &s) { s.setRemoteState({State::Off, State::Off}, StationEnums::PowerControl::ControlNone); },
        {"info: Установка состояния линий"}, {"SETRELE "}, {1});
    // With dimming, Off and Power0 are different values on the wire, OFF and 0, and On is sent as
    // 100. Every line is named by position, not by number.
    row("dimmed lines", [](S &s) { s.setRemoteState({State::Off, State::Power0, State::On, State::Power70}, StationEnums::PowerControl::ControlRavelux); },
        {"info: Установка состояния линий с диммированием"}, {"PLCSET OFF 0 100 70"}, {1});
    row("unknown power control", [](S &s) { s.setRemoteState({State::On}, static_cast<StationEnums::PowerControl>(5)); }, {}, {}, {});
    // The meter address travels as text, so its leading zero survives.
    row("addresses", [](S &s) { s.setRemoteAddresses(12, "0A7"); }, {"info: Установка адреса контактора и счетчика"},
        {"SETADDR CONTACT4=12; COUNTER=0A7;"}, {1});
    // One bad part holds back the whole command: the valid contactor address 12 is not sent
    // either.
    row("addresses with a bad meter", [](S &s) { s.setRemoteAddresses(12, "0A7=1"); },
        {"info: Установка адреса контактора и счетчика", "error: Адрес счетчика не установлен: он содержит недопустимые символы"}, {}, {});
    // The address does not fit in 32 bits, whose largest unsigned value is 4294967295, so it has
    // to stay a 64-bit number all the way to the text.
    row("contactor", [](S &s) { s.setRemoteContactorAddress(9000000000LL); }, {"info: Установка адреса контактора"},
        {"SETADDR CONTACT4=9000000000;"}, {1});
    row("meter", [](S &s) { s.setRemoteMeterAddress("12AB"); }, {"info: Установка адреса счетчика"}, {"SETADDR COUNTER=12AB;"}, {1});
    // The last two letters are Cyrillic and only look like the Latin ones in the row above. They
    // have no Latin-1 form, so the address is refused.
    row("meter not Latin-1", [](S &s) { s.setRemoteMeterAddress(QStringLiteral("12АВ")); },
        {"info: Установка адреса счетчика", "error: Адрес счетчика не установлен: он содержит недопустимые символы"}, {}, {});
    // Spaces, brackets and hyphens are stripped from the first number. The second is too short to
    // be accepted and its place reads empty, as do the unused ones, so that five fields are sent.
    row("alert phones", [](S &s) { s.setRemoteAlertPhones({"+7 (900) 123-45-67", "12345"}); }, {"info: Установка номеров оповещения"},
        {"SETPN P1=+79001234567; P2=empty; P3=empty; P4=empty; P5=empty;"}, {1});
    // Only the first pair is used, with one decimal place; the second pair leaves no trace in the
    // command.
    row("alert targets", [](S &s) { s.setRemoteAlertTargets({{15.5, 10.0}, {1.0, 2.0}}); }, {"info: Установка пределов оповещения"},
        {"SETALARM DP=15.5; DM=10.0;"}, {1});
    // With no pair to take values from, the call ends without an entry or a command.
    row("no alert targets", [](S &s) { s.setRemoteAlertTargets({}); }, {}, {}, {});
    // Both radio commands carry the same fields in the same order. The normal form in the next row
    // differs in its name and in the closing SAVE field.
    row("alarm radio", [](S &s) { s.setRemoteRadioConfig(true, 868100000, 14, 7, 9, 1, 'R', "A1"); },
        {"info: Установка настроек оповещения удаленного радио-передатчика"},
        {"SETALARMCONF FREQ=868100000;PWR=14;BW=7;SF=9;CR=1;MODE=R;ADDR=A1;"}, {1});
    row("normal radio", [](S &s) { s.setRemoteRadioConfig(false, 868100000, 14, 7, 9, 1, 'R', "A1"); },
        {"info: Установка стандартных настроек удаленного радио-передатчика"},
        {"SETNORMCONF FREQ=868100000;PWR=14;BW=7;SF=9;CR=1;MODE=R;ADDR=A1;SAVE;"}, {1});
    row("radio address with a separator", [](S &s) { s.setRemoteRadioConfig(false, 868100000, 14, 7, 9, 1, 'R', "A1;B"); },
        {"info: Установка стандартных настроек удаленного радио-передатчика",
         "error: Настройки радио-передатчика не установлены: адрес содержит недопустимые символы"}, {}, {});
    // The points come out sorted and numbered anew, each followed by the numbers of its lit lines.
    // The point with no lit line keeps the space before its semicolon.
    row("relay schedule upload", [](S &s) { s.setRemoteSchedule(relaySchedule(), 0); }, {"info: Установка расписания"},
        {"SETSDL #1 SR+00:15 1 2; #2 SS-00:30 1; #3 ML=23:00 ;"}, {1});
    row("dimmed schedule upload",
        [](S &s) {
            // Two lines give two commands, each with the same three sorted points and its own
            // level. The second entries 2, 6 and 7 of the status lists become 50, 90 and 0 in
            // SETPLCSDL2.
            s.setRemoteSchedule({SchedulePoint(0, 22 * 60 * minute, {5, 7}), SchedulePoint(2, 5 * minute, {0, 2}),
                                 SchedulePoint(1, 0, {1, 6})}, 2);
        },
        {"info: Установка расписания"},
        {"SETPLCSDL1 #1 SR+00:05 D=OFF; #2 SS+00:00 D=100; #3 ML=22:00 D=80;",
         "SETPLCSDL2 #1 SR+00:05 D=50; #2 SS+00:00 D=90; #3 ML=22:00 D=0;"}, {1, 1});
    row("dimmed schedule leaving a line out",
        [](S &s) { s.setRemoteSchedule({SchedulePoint(1, 0, {1, 1}), SchedulePoint(2, 0, {0})}, 1); },
        {"info: Установка расписания", "error: Расписание не записывается для линий: 2"},
        {"SETPLCSDL1 #1 SR+00:00 D=OFF; #2 SS+00:00 D=100;"}, {1});
    // Without points there is no status list to tell the number of lines, so the bare command goes
    // out for all four.
    row("empty dimmed schedule", [](S &s) { s.setRemoteSchedule({}, 1); }, {"info: Установка расписания"},
        {"SETPLCSDL1", "SETPLCSDL2", "SETPLCSDL3", "SETPLCSDL4"}, {1, 1, 1, 1});
    row("schedule kind unknown", [](S &s) { s.setRemoteSchedule(relaySchedule(), 3); }, {"info: Установка расписания"}, {}, {});
    // The offset is exactly 24 hours, the smallest value refused, as a point must lie less than a
    // day away.
    row("schedule point a day away",
        [](S &s) { s.setRemoteSchedule({SchedulePoint(0, 24 * 60 * minute, {1})}, 0); },
        {"info: Установка расписания", "error: Расписание не отправлено: время точки должно быть меньше суток"}, {}, {});
}

void TestSMSStationSync::commands()
{
    QFETCH(Operation, operation);
    QFETCH(QStringList, log);
    QFETCH(QList<QByteArray>, commands);
    QFETCH(QList<int>, replies);

    auto provider = std::make_shared<RecordingProvider>();
    RecordingSync sync(provider);
    // Commands are handed to the provider within the call, so the results can be compared at once
    // without an event loop. No reply is delivered, and events holds just what the operation
    // itself wrote.
    operation(sync);
    QCOMPARE(sync.events, log);
    QList<QByteArray> sentTexts;
    QList<int> sentReplies;
    for (const RecordingProvider::Sent &sent : provider->sends) {
        QCOMPARE(sent.phone, stationPhone.toUtf8());
        QCOMPARE(sent.password, QByteArray("1234"));
        sentTexts << sent.data;
        sentReplies << sent.expectedReplies;
    }
    QCOMPARE(sentTexts, commands);
    QCOMPARE(sentReplies, replies);
}

void TestSMSStationSync::newPasswordTravelsUnderTheOldOne()
{
    auto provider = std::make_shared<RecordingProvider>();
    RecordingSync sync(provider);
    sync.setRemotePassword("n3w");
    // setRemotePassword() alone leaves the local password as it was; setPassword() changes it. The
    // first command was handed over with the old password by then, so only the status request
    // carries the new one.
    sync.setPassword("n3w");
    sync.requestStatus();
    QCOMPARE(provider->sends.size(), 2);
    QCOMPARE(provider->sends.at(0).password, QByteArray("1234"));
    QCOMPARE(provider->sends.at(1).password, QByteArray("n3w"));
    // The new password reaches the wire only: every log shows the command masked.
    QCOMPARE(provider->sends.at(0).data, QByteArray("SETSMSPWD n3w"));
    QCOMPARE(provider->sends.at(0).logText, QStringLiteral("SETSMSPWD ***"));
    QCOMPARE(provider->sends.at(1).logText, QStringLiteral("GETSTATUS"));
}

void TestSMSStationSync::withoutTransportOnlyTheLogEntry()
{
    // A null provider is allowed: each operation writes its entry and stops there, and the message
    // state does not change as if something were on its way.
    RecordingSync sync(nullptr);
    sync.requestStatus();
    sync.setRemoteMode(StationEnums::Mode::Manual);
    sync.setRemoteSchedule(relaySchedule(), 0);
    QCOMPARE(sync.events, (QStringList{"info: Запрос статуса", "info: Установка ручного режима", "info: Установка расписания"}));
    QCOMPARE(sync.messageState(), AbstractStationSync::MessageNone);
}

void TestSMSStationSync::statusReply()
{
    auto provider = std::make_shared<FakeSMSProvider>();
    RecordingSync sync(provider);
    QSignalSpy states(&sync, &AbstractStationSync::messageStateChanged);
    // The text takes the provider's own route here instead of a direct onReceived() call, so the
    // connection between the two objects is tested too. The nine lines must count as one message,
    // with a single state change.
    provider->reportUnknownReply(stationPhone.toUtf8(),
                                 "MD: A\r\nC4: 1 0 0 1\r\nP: 1.5 2.5 3\r\nE: 15234.125\r\nTemp: -5\r\nRSSI: -64\r\n"
                                 "Time: 17.12.2026 13:05:09 6\r\nON: 14.12.2026 05:07\r\nTX: 123");
    // The report is queued and needs the event loop. The lines are handled in one pass, so the
    // list below is complete once the state change is seen.
    QTRY_COMPARE_WITH_TIMEOUT(states.size(), 1, 10000);
    QCOMPARE(sync.messageState(), AbstractStationSync::MessageReceived);
    // Built with the same Qt format and in local time, so the expected text does not depend on how
    // Qt spells the date. In the list below the total power 7 is 1.5 + 2.5 + 3, and some readers
    // emit before they log while others log first.
    const QString powerOn = QDateTime(QDate(2026, 12, 14), QTime(5, 7)).toString(Qt::TextDate);
    QCOMPARE(sync.events, (QStringList{
                              "mode 0",
                              "info: Обновлен режим работы: 'Автоматический'",
                              "power control 0",
                              "state 1 0 0 1",
                              "info: Обновлен статус реле",
                              "power 1.5 2.5 3 7",
                              "info: Обновлена информация о мгновенной мощности",
                              "energy 15234.1",
                              "info: Обновлена информация об энергопотреблении",
                              "info: Обновлена информация о температуре: -5 С",
                              "temperature -5",
                              "rssi -64",
                              "info: Обновлена информация об уровне сигнала: -64 dBm",
                              "time 17.12.2026 13:05:09 6",
                              "info: Обновлено время устройства: 2026-12-17 13:05:09, пояс: 6",
                              "power on 14.12.2026 05:07",
                              "info: Обновлена информация о последнем времени включения: " + powerOn,
                              "sent 123",
                              "info: Обновлено количество отправленных SMS",
                          }));
    // The temperature text ends in the Cyrillic letter Es.
    QVERIFY(sync.events.at(9).endsWith(QChar(0x0421)));
}

void TestSMSStationSync::unclaimedLines_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QStringList>("events");
    // A line that no reader takes becomes an error entry if it contains the word error in either
    // case, and otherwise an alert that quotes it.
    QTest::newRow("error") << QByteArray("Command Error 5") << QStringList{"error: Command Error 5"};
    QTest::newRow("ERROR in capitals") << QByteArray("SETRELE ERROR: AUTO MODE") << QStringList{"error: SETRELE ERROR: AUTO MODE"};
    // The leading space is kept, hence the two spaces after the colon in the expected entry.
    QTest::newRow("anything else") << QByteArray(" Door open") << QStringList{"alert: Сообщение от устройства:  Door open"};
    QTest::newRow("blank lines") << QByteArray("\n   \r\n\n") << QStringList{};
    // These prefixes are matched without regard to case and before the search for the word error:
    // the first and last lines contain it and still leave no entry.
    QTest::newRow("ignored prefixes") << QByteArray("CTYPE error\nLAT=1\nlon=2\nRelay state: x\nP1=error") << QStringList{};
    // A known prefix is not enough. When its reader cannot make sense of the value, the line goes
    // on to the general rule and ends as an alert.
    QTest::newRow("declined by its reader") << QByteArray("TEMP: n/a") << QStringList{"alert: Сообщение от устройства: TEMP: n/a"};
    // The doubled spaces make the four values unreadable, and no state or power control signal may
    // come from a half-read line.
    QTest::newRow("unreadable contactor line changes nothing")
        << QByteArray("C4: 1  0  0  1") << QStringList{"alert: Сообщение от устройства: C4: 1  0  0  1"};
    QTest::newRow("unreadable line levels") << QByteArray("PLC: error") << QStringList{"error: PLC: error"};
}

void TestSMSStationSync::unclaimedLines()
{
    QFETCH(QByteArray, reply);
    QFETCH(QStringList, events);
    auto provider = std::make_shared<FakeSMSProvider>();
    RecordingSync sync(provider);
    sync.onReceived(stationPhone.toUtf8(), reply);
    QCOMPARE(sync.events, events);
    // The state is set for the whole message, even where its lines were blank or ignored and left
    // no events.
    QCOMPARE(sync.messageState(), AbstractStationSync::MessageReceived);
}

void TestSMSStationSync::lineBreaks()
{
    auto provider = std::make_shared<FakeSMSProvider>();
    RecordingSync crlf(provider);
    RecordingSync lf(provider);
    crlf.onReceived(stationPhone.toUtf8(), "Temp: 5\r\nRSSI: -70");
    lf.onReceived(stationPhone.toUtf8(), "Temp: 5\nRSSI: -70");
    QCOMPARE(crlf.events, lf.events);
    // Each of the two lines gives a signal and an entry. The count guards against both lists being
    // equal because they are empty.
    QCOMPARE(crlf.events.size(), 4);

    RecordingSync lone(provider);
    // A carriage return without a line feed does not end a line, so the text stays one alert with
    // the character inside.
    lone.onReceived(stationPhone.toUtf8(), "Hello\rWorld");
    QCOMPARE(lone.events, QStringList{"alert: Сообщение от устройства: Hello\rWorld"});
}

void TestSMSStationSync::otherAddressChangesNothing()
{
    auto provider = std::make_shared<FakeSMSProvider>();
    RecordingSync sync(provider);
    QSignalSpy states(&sync, &AbstractStationSync::messageStateChanged);
    // The text holds a readable line, an error and an unknown line, so each way of making an event
    // would show if the address were not checked first.
    sync.onReceived("+79009999999", "MD: A\nSome error\nHello");
    provider->reportUnknownReply("+79009999999", "Temp: 5");
    // Without this the queued report would still be waiting, and the checks below would pass
    // without having tested it.
    QCoreApplication::sendPostedEvents(); // the transport's queued report
    QCOMPARE(sync.events, QStringList{});
    QCOMPARE(states.size(), 0);
    QCOMPARE(sync.messageState(), AbstractStationSync::MessageNone);
}

void TestSMSStationSync::addressWrittenAnotherWay()
{
    auto provider = std::make_shared<FakeSMSProvider>();
    // The same number in another spelling. Addresses have to be compared in a reduced form,
    // because replies come in under the plain digits.
    RecordingSync sync(provider, "+7 (900) 111-22-33");
    sync.onReceived(stationPhone.toUtf8(), "TEMP: 7");
    QCOMPARE(sync.events, (QStringList{"info: Обновлена информация о температуре: 7 С", "temperature 7"}));
}

void TestSMSStationSync::replyLines_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QStringList>("events");
    // Status lines and the answers to mode and switching commands.
    QTest::newRow("auto mode") << QByteArray("AUTO MODE") << QStringList{"mode 0", "success: Режим работы автоматический"};
    // Lower case is accepted as well. Lines with MODE answer a command and log a success, while
    // the MD: line in the next row is part of a status and logs plain information.
    QTest::newRow("manual mode") << QByteArray("manual mode") << QStringList{"mode 1", "success: Режим работы ручной"};
    QTest::newRow("mode word") << QByteArray("MD: MANUAL") << QStringList{"mode 1", "info: Обновлен режим работы: 'Ручной'"};
    // Both words appear, and the line counts as on because ON comes first; the next row has off
    // alone.
    QTest::newRow("relay on and off") << QByteArray("R: ON/OFF")
                                      << QStringList{"power control 0", "state 1", "info: Обновлен статус реле"};
    QTest::newRow("relay off") << QByteArray("r: off") << QStringList{"power control 0", "state 0", "info: Обновлен статус реле"};
    // Levels are brought down to a known step: 75 becomes 4, the number for 70, and 30 becomes 7,
    // the number for 0. The value 100 is the same as on.
    QTest::newRow("line levels") << QByteArray("PLC: OFF 50 75 100 30")
                                 << QStringList{"power control 1", "state 0 2 4 1 7", "info: Обновлен статус диммирования линий"};
    // An answer to switching gives the state but no power control signal, unlike the C4: line of a
    // status.
    QTest::newRow("contactor switched") << QByteArray("CONTACT4 STATE (1..4): 0 1 0 0")
                                        << QStringList{"state 0 1 0 0", "success: Реле устройства успешно установлены в ручном режиме"};
    // Here the information entry comes before the signal, the other way round from the PLC: line,
    // and the success entry closes the answer.
    QTest::newRow("levels set") << QByteArray("PLCSET 70 80 OK")
                                << QStringList{"info: Обновлен статус диммирования линий", "state 4 5",
                                               "success: Мощность линий успешно установлена в ручном режиме"};
    // The level 50 in the refused command must not be reported as a state; only the error entry
    // remains.
    QTest::newRow("levels refused") << QByteArray("PLCSET 50 ERROR: AUTO MODE")
                                    << QStringList{"error: Не удалось установить мощность линий в ручном режиме"};
    QTest::newRow("clock unreadable") << QByteArray("Time: not set")
                                      << QStringList{"time error", "error: Время на устройстве не установлено"};
    // The digits have the right form, but February has no 30th day. The date must be checked as a
    // date and then takes the same path as unreadable text.
    QTest::newRow("clock on no such date") << QByteArray("Time: 30.02.2026 10:00:00 3")
                                           << QStringList{"time error", "error: Время на устройстве не установлено"};
    // The order differs from the clock rows: the entry comes first and the error signal second.
    QTest::newRow("energy unreadable") << QByteArray("E: ---")
                                       << QStringList{"error: Ошибка в получении энергопотребления", "energy error"};
    // The count exceeds 2147483647, the largest 32-bit int. The reader declines it, so the raw
    // line is shown and no wrapped number is signalled.
    QTest::newRow("sent count too large") << QByteArray("TX: 99999999999")
                                          << QStringList{"alert: Сообщение от устройства: TX: 99999999999"};
    // Configuration lines and acknowledgements.
    QTest::newRow("coordinates") << QByteArray("GPS: Lat=48.70862520; Lon=-44.51310680")
                                 << QStringList{"info: Обновлены координаты подстанции", "coordinates 48.7086 -44.5131"};
    // Whole numbers without a decimal point are not read as coordinates, so the line falls through
    // to the alert.
    QTest::newRow("coordinates without decimals") << QByteArray("AGPS: 48; 44")
                                                  << QStringList{"alert: Сообщение от устройства: AGPS: 48; 44"};
    // One line carries two values, and each gives its own signal and entry. The next row shows
    // that the meter part also works without the contactor part.
    QTest::newRow("addresses") << QByteArray("ADDR: CNT4=17; CNTR=0A12")
                               << QStringList{"contactor 17", "info: Обновлен адрес контактора по шине RS-485",
                                              "meter 0A12", "info: Обновлен адрес счетчика по шине RS-485"};
    QTest::newRow("meter address only") << QByteArray("ADDR: CNTR=AB12")
                                        << QStringList{"meter AB12", "info: Обновлен адрес счетчика по шине RS-485"};
    // The number is larger than a signed 64-bit integer can hold, about 9.2 x 10^18. It gets an
    // error of its own that quotes the line, and no contactor signal.
    QTest::newRow("overflowing contactor") << QByteArray("ADDR: CNT4=99999999999999999999")
                                           << QStringList{"error: Неверный адрес контактора по шине RS-485: ADDR: CNT4=99999999999999999999"};
    QTest::newRow("no address") << QByteArray("ADDR: none") << QStringList{"alert: Сообщение от устройства: ADDR: none"};
    // Places marked empty are skipped, so the list holds two numbers and no blank entry, and
    // positions in it are not the P numbers.
    QTest::newRow("alert phones") << QByteArray("PH: P1=+79001234567; P2=empty; P3=89007654321")
                                  << QStringList{"alert phones +79001234567,89007654321",
                                                 "info: Обновлен список телефонов, получающих оповещения от устройства"};
    // The signs in the entry are added by the text: DP is shown with a plus and DM with a minus,
    // while the signal carries both as positive numbers.
    QTest::newRow("alert margins") << QByteArray("ALARM: DP=15.5; DM=10")
                                   << QStringList{"info: Обновлена информация о предельном отклонении суточного энергопотребления: +15.5%, -10%",
                                                  "alert targets 15.5/10"};
    // The same values are read without the ALARM: prefix.
    QTest::newRow("alert margins bare") << QByteArray("DP=5.0; DM=5.0")
                                        << QStringList{"info: Обновлена информация о предельном отклонении суточного энергопотребления: +5%, -5%",
                                                       "alert targets 5/5"};
    QTest::newRow("time set") << QByteArray("SETTIME OK") << QStringList{"success: Текущее время успешно записано на устройство"};
    QTest::newRow("coordinates set") << QByteArray("SETGPS OK") << QStringList{"success: Координаты успешно записаны на устройство"};
    // A refusal is not claimed by the reader of the OK answer, so it reaches the general rule and
    // is logged as it came.
    QTest::newRow("coordinates refused") << QByteArray("SETGPS ERROR") << QStringList{"error: SETGPS ERROR"};
    QTest::newRow("margins set") << QByteArray("SETALARM OK") << QStringList{"success: Критические пределы отклонения установлены"};
    QTest::newRow("normal radio set") << QByteArray("SETNORMCONF OK") << QStringList{"success: Стандартные настройки радио-устройства установлены"};
    QTest::newRow("alarm radio set") << QByteArray("SETALARMCONF OK") << QStringList{"success: Настройки оповещения радио-устройства установлены"};
    // The answer repeats the fields instead of saying OK, and a P1= field is enough for success.
    QTest::newRow("phones set") << QByteArray("SETPN P1=empty") << QStringList{"success: Номера телефонов оповещения записаны в устройство"};
    // The command word is recognised but no field follows. The line is swallowed without an entry,
    // so it does not show up as an alert either.
    QTest::newRow("phones set silently") << QByteArray("SETPN 1") << QStringList{};
    // Schedules and tariffs.
    QTest::newRow("schedule") << QByteArray("GETSDL #1 SS+00:17:00 1 3; #2 SR+00:05:00 ;")
                              << QStringList{"info: Обновлено расписание", "schedule 1/1020000/1,0,1,0 2/300000/0,0,0,0"};
    // Minutes of 75 are out of range, and one bad point rejects the whole schedule instead of
    // giving a shorter one.
    QTest::newRow("schedule unreadable time") << QByteArray("GETSDL #1 SS+00:75 1;")
                                              << QStringList{"error: Ошибка при получении расписания"};
    QTest::newRow("line schedule") << QByteArray("GETPLCSDL3 #1 SS+00:17 D=85; #1 SR+00:05 D=OFF;")
                                   << QStringList{"info: Обновлено расписание", "line schedule 2: 1/1020000/0,0,5 2/300000/0,0,0"};
    QTest::newRow("line schedule unreadable") << QByteArray("GETPLCSDL0 #1 SS+00:17 D=85;")
                                              << QStringList{"error: Ошибка при получении PLC расписания"};
    // The cabinet confirms by echoing the schedule, so the echo must count as success and must not
    // be taken for a schedule that was requested.
    QTest::newRow("schedule written") << QByteArray("SETSDL #1 SS+00:17 1;") << QStringList{"success: Расписание успешно записано на устройство"};
    QTest::newRow("line schedule refused") << QByteArray("SETPLCSDL1 ERROR") << QStringList{"error: Не удалось записать расписание на устройство"};
    // The first value is the enabled flag, 0 for this line. The total and the first tariff lose
    // their decimals only in the recorded text, which has six digits.
    QTest::newRow("tariffs") << QByteArray("TARIFFS, kWh: Tsum=337285.44 T1=336214.06 T2=1071.39 T3=0.00 T4=0.01")
                             << QStringList{"tariffs 0 337285 336214 1071.39 0 0.01", "info: Обновлена информация по тарифам"};
    QTest::newRow("tariffs without values") << QByteArray("TARIFFS: none") << QStringList{"alert: Сообщение от устройства: TARIFFS: none"};
    // Statistics.
    QTest::newRow("meter statistics") << QByteArray("GSM206 AAAAAAAAAAUAAA4QAAAAAQ==")
                                      << QStringList{"statistics 0/50/0/0/1 3600/10/0/0/1"};
    // The model at the start of the line is matched without regard to case. The body is passed on
    // as it is, since base64 does depend on case.
    QTest::newRow("meter model in capitals and lower case") << QByteArray("gse307 AAAAAAAAAAU=") << QStringList{"statistics 0/50/0/0/1"};
    QTest::newRow("phase statistics") << QByteArray("GETSTAT AAAOEAAAAAEAAAACAAAAAw==")
                                      << QStringList{"statistics 3600/1/2/3/3"};
    // A reply that reports an error is quoted in full in the entry, and the signal after it tells
    // listeners that no points will follow.
    QTest::newRow("statistics error") << QByteArray("GETSTAT ERROR: NO DATA")
                                      << QStringList{"error: Невозможно получить статистику, шкаф управления сообщает: GETSTAT ERROR: NO DATA",
                                                     "statistics error"};
    // The body is the same one that the row for lower case reads without trouble, so it is the
    // word Invalid that decides. No points may be signalled next to it.
    QTest::newRow("statistics invalid with a body") << QByteArray("GSE102 Invalid AAAAAAAAAAU=")
                                                    << QStringList{"error: Невозможно получить статистику, шкаф управления сообщает: GSE102 Invalid AAAAAAAAAAU=",
                                                                   "statistics error"};
    // The character # is not in the base64 alphabet. Strict decoding is needed here, because a
    // lenient one would skip it and return empty data without complaint.
    QTest::newRow("statistics not base64") << QByteArray("GETSTAT ####")
                                           << QStringList{"error: Невозможно получить статистику, шкаф управления сообщает: GETSTAT ####",
                                                          "statistics error"};
}

void TestSMSStationSync::replyLines()
{
    QFETCH(QByteArray, reply);
    QFETCH(QStringList, events);
    auto provider = std::make_shared<FakeSMSProvider>();
    RecordingSync sync(provider);
    // Direct call with a matching address, so the readers run at once and no waiting is needed.
    sync.onReceived(stationPhone.toUtf8(), reply);
    QCOMPARE(sync.events, events);
}

void TestSMSStationSync::entriesReachTheSystemLog()
{
    // Declared first and so destroyed last: the profile, the database and the log model are gone
    // before the temporary data home is.
    TestSupport::ScopedDataHome home;
    ProfilesManager profiles(QString(), nullptr);
    profiles.setCurrentProfile(QStringLiteral("A"));
    ProfileDatabase database(profiles);
    PIRUNLogListModel log(database);
    // Entries from opening the profile and the log are brought in and then cleared, so the rows
    // counted below come from this test alone.
    log.drainPending();
    QCoreApplication::processEvents();
    log.clearLog();

    auto provider = std::make_shared<FakeSMSProvider>();
    // The real class is used here, since RecordingSync replaces writeLog() and would keep the
    // entries from the model. The object is declared after the log and is destroyed before it, so
    // its pointer stays valid.
    SMSStationSync sync(provider, &log, QStringLiteral("Шкаф 1"), stationPhone, QStringLiteral("1234"));
    sync.requestStatus();
    m_clock->advance(2000); // entries of one second would merge
    sync.onReceived(stationPhone.toUtf8(), "Door open\nSETRELE ERROR: AUTO MODE\nSETTIME OK");
    // Three lines that end in three kinds of entry: an alert, an error and a success. Together
    // with the status request they make the four rows expected below.
    log.drainPending();
    QCoreApplication::processEvents();

    QStringList rows;
    for (int i = 0; i < log.rowCount(); ++i) {
        const QModelIndex index = log.index(i);
        // Type, station, phone and message are joined with bars, so one search text can check
        // neighbouring fields together.
        rows << QStringLiteral("%1|%2|%3|%4")
                    .arg(log.data(index, PIRUNLogListModel::TypeRole).toString(),
                         log.data(index, PIRUNLogListModel::StationNameRole).toString(),
                         log.data(index, PIRUNLogListModel::PhoneRole).toString(),
                         log.data(index, PIRUNLogListModel::MessageRole).toString());
    }
    QVERIFY2(rows.filter("Запрос статуса").size() == 1, qPrintable(rows.join('\n')));
    // filter() with a string looks for plain text, so the bar and the plus sign have no special
    // meaning. The name and the phone must stand side by side in at least four rows, one request
    // and three reply lines.
    QVERIFY2(rows.filter("Шкаф 1|+79001112233|").size() >= 4, qPrintable(rows.join('\n')));
    QVERIFY2(rows.filter("Сообщение от устройства: Door open").size() == 1, qPrintable(rows.join('\n')));
    QVERIFY2(rows.filter("SETRELE ERROR: AUTO MODE").size() == 1, qPrintable(rows.join('\n')));
    QVERIFY2(rows.filter("Текущее время успешно записано на устройство").size() == 1, qPrintable(rows.join('\n')));
}

// Runs on a QCoreApplication, which gives the queued signals an event loop without needing a
// display. The moc include below is required because the Q_OBJECT class is defined in a source
// file.
QTEST_GUILESS_MAIN(TestSMSStationSync)
#include "tst_smsstationsync.moc"

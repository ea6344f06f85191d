/*
 * Plays the part of the cabinets so that the program can run without a modem. Each message handed
 * over is reported as sent at once, then its text is matched against the known commands, which
 * read or change a simulated station kept per phone number. Replies are built as text and emitted
 * later by single-shot timers as unknownReplyReceived, carrying the phone but no message id.
 * Stations are generated on first contact and keep their changes between commands. The delay scale
 * and the random source are shared by all instances.
 */
#include "DebugSMSProvider.h"

#include "core/Clock.h"
#include "transport/DebugStatistics.h"

#include <QDebug>
#include <QRegularExpression>
#include <QStringList>
#include <QTime>
#include <QTimer>

#include <cmath>

namespace {

// Multiplies each reply delay in scheduleReply: at 0.01 a delay of 28 s becomes 280 ms.
double g_delayScale = 1.0;
// Borrowed, never deleted here; null selects the global generator.
QRandomGenerator *g_random = nullptr;

// Every maximal run of decimal digits in text, in order.
QStringList digitRuns(const QString &text)
{
    static const QRegularExpression runs(QStringLiteral("\\d+"));
    QStringList result;
    for (auto it = runs.globalMatch(text); it.hasNext();)
        result << it.next().captured(0);
    return result;
}

QString kindText(int kind)
{
    switch (kind) {
    case SchedulePoint::Regular: return QStringLiteral("ML");
    case SchedulePoint::Sunset: return QStringLiteral("SS");
    case SchedulePoint::Sunrise: return QStringLiteral("SR");
    default: return QString();
    }
}

// The offset as a time of day with its sign; empty beyond one day.
QString signedOffset(qint32 offsetMs, const QString &format)
{
    // Widened before abs(), because the lowest qint32 has no positive counterpart in 32 bits.
    const qint64 magnitude = std::abs(qint64(offsetMs));
    const QString sign = offsetMs < 0 ? QStringLiteral("-") : QStringLiteral("+");
    // From 24 hours on only the sign is returned, since QTime cannot hold such a value. Below
    // that, -5400000 ms gives "-01:30:00" with the format HH:mm:ss.
    if (magnitude >= 24 * 3600 * 1000)
        return sign;
    return sign + QTime::fromMSecsSinceStartOfDay(int(magnitude)).toString(format);
}

QString fixed(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

} // namespace

DebugSMSProvider::DebugSMSProvider(int sendIntervalMs, int responseTimeoutMs, const Queue &initialQueue,
                                   QObject *parent)
    : AbstractSMSProvider(sendIntervalMs, int(StationEnums::Type::GSM), 3, responseTimeoutMs, initialQueue, parent)
    , m_baseLatitude(48.7086252)
    , m_baseLongitude(44.5131068)
{
    // After the base's own connections, so a reply is tied to its message before it is logged.
    connect(this, &AbstractSMSProvider::messageReplyReceived, this,
            [this](QUuid, QByteArray phone, QByteArray data) { logReceived(phone, data); }, Qt::QueuedConnection);
    connect(this, &AbstractSMSProvider::unknownReplyReceived, this, &DebugSMSProvider::logReceived,
            Qt::QueuedConnection);
}

void DebugSMSProvider::stop()
{
    emit stopped();
}

// Affects all providers in the process, including replies scheduled from now on by existing ones.
// The caller keeps ownership of the generator, which must outlive its use here; 1.0 and null
// restore the defaults.
void DebugSMSProvider::setTestSeams(double delayScale, QRandomGenerator *random)
{
    g_delayScale = delayScale;
    g_random = random;
}

QRandomGenerator *DebugSMSProvider::random()
{
    return g_random ? g_random : QRandomGenerator::global();
}

double DebugSMSProvider::uniform()
{
    return random()->generateDouble();
}

// The number itself selects the kind of cabinet: a 3 anywhere gives four lines, and a 9 makes it
// dimming, independently of each other. So 101 has one line, 103 has four, and 139 has four
// dimmable ones.
int DebugSMSProvider::lineCount(const QString &phone)
{
    return phone.contains(QLatin1Char('3')) ? 4 : 1;
}

bool DebugSMSProvider::isDimming(const QString &phone)
{
    return phone.contains(QLatin1Char('9'));
}

// State 1 and any number not listed read as "100". "OFF" and "0" stay distinct: the first is state
// 0, the second state 7.
QString DebugSMSProvider::stateToText(int state)
{
    switch (state) {
    case 0: return QStringLiteral("OFF");
    case 2: return QStringLiteral("50");
    case 3: return QStringLiteral("60");
    case 4: return QStringLiteral("70");
    case 5: return QStringLiteral("80");
    case 6: return QStringLiteral("90");
    case 7: return QStringLiteral("0");
    default: return QStringLiteral("100");
    }
}

// Rounds down to the nearest level there is: 75 becomes Power70, and 100 or more becomes On. Below
// 50 the result is Power0, not Off; text that is no number, or too large for one, ends there too.
int DebugSMSProvider::textToState(const QString &text)
{
    if (text.compare(QLatin1String("OFF"), Qt::CaseInsensitive) == 0)
        return int(StationEnums::State::Off);
    bool ok = false;
    uint level = text.toUInt(&ok);
    if (!ok)
        level = 0;
    if (level < 50) return int(StationEnums::State::Power0);
    if (level < 60) return int(StationEnums::State::Power50);
    if (level < 70) return int(StationEnums::State::Power60);
    if (level < 80) return int(StationEnums::State::Power70);
    if (level < 90) return int(StationEnums::State::Power80);
    if (level < 100) return int(StationEnums::State::Power90);
    return int(StationEnums::State::On);
}

// Null for a phone without an entry; unlike transmitMessage, this look-up creates none. The
// pointer leads into m_simulatedStations, so use it at once and do not store it.
const Station *DebugSMSProvider::simulatedStation(const QString &phone) const
{
    const auto it = m_simulatedStations.constFind(phone);
    return it == m_simulatedStations.cend() ? nullptr : &it.value();
}

void DebugSMSProvider::transmitMessage(Message &message)
{
    qDebug() << "Sending DEBUG SMS:" << message.phone << " >> " << message.logText;
    emit logInfo(message.phone, tr("Отправлено DEBUG SMS: ") + message.logText);
    // Emitted before a reply is scheduled, and also for commands the cabinet does not know.
    emit messageSent(message.id);

    const QString phone = QString::fromUtf8(message.phone);
    auto cabinet = m_simulatedStations.find(phone);
    if (cabinet == m_simulatedStations.end())
        cabinet = m_simulatedStations.insert(phone, generateStation(phone));
    // The station is passed by reference, so mode, relay and coordinate changes last until the
    // next command. The result is not needed here: an unknown command simply gets no reply.
    answer(message.phone, message.data, cabinet.value());
}

// Returns true when the command was recognised, even if the reply reports an error. Matching is
// case-sensitive and the first hit wins.
bool DebugSMSProvider::answer(const QByteArray &phone, const QByteArray &command, Station &cabinet)
{
    const QString phoneText = QString::fromUtf8(phone);
    const auto reply = [&](const QString &text, int minimum, int maximum) {
        scheduleReply(phone, text.toLatin1(), minimum, maximum);
    };

    // Must be tested before GETSTAT, which is a part of this word; otherwise a status request
    // would be answered with statistics.
    if (command.contains("GETSTATUS")) {
        reply(statusReply(cabinet, phoneText), 1, 29);
    } else if (command.contains("GETTARIFFS")) {
        reply(QStringLiteral("TARIFFS, kWh: Tsum=337285.44 T1=336214.06 T2=1071.39 T3=0.00 T4=0.01"), 1, 29);
    } else if (command.contains("GETSTAT")) {
        answerStatistics(phone, command, cabinet);
    } else if (command.contains("GETSDL")) {
        reply(scheduleReplyText(cabinet), 1, 9);
    } else if (command.contains("GETPLCSDL")) {
        for (int line = 1; line <= lineCount(phoneText); ++line)
            reply(lineScheduleReplyText(cabinet, line), 10 * (line - 1), 10 * (line - 1) + 10);
    } else if (command.contains("PLCSET")) {
        reply(setLevels(command, cabinet), 1, 9);
    } else if (command.startsWith("MANUAL")) {
        // Opens the way for PLCSET and SETRELE, which are refused in any other mode.
        cabinet.status.mode = StationEnums::Mode::Manual;
        reply(QStringLiteral("MANUAL MODE"), 1, 9);
    } else if (command.startsWith("AUTO")) {
        cabinet.status.mode = StationEnums::Mode::Auto;
        reply(QStringLiteral("AUTO MODE"), 1, 9);
    } else if (command.startsWith("SETRELE")) {
        reply(switchRelays(command, cabinet), 1, 9);
    } else if (command.startsWith("GETCONFIG1")) {
        const Station::Coordinates where = cabinet.coordinates.value_or(Station::Coordinates(0.0, 0.0));
        reply(QStringLiteral("GPS: Lat=%1; Lon=%2\r\n").arg(fixed(where.first, 8), fixed(where.second, 8)), 1, 9);
    } else if (command.startsWith("SETGPS")) {
        reply(setCoordinates(command, cabinet), 1, 9);
    } else {
        // Unknown to the cabinet: no answer; the queue expires the message.
        return false;
    }
    return true;
}

void DebugSMSProvider::answerStatistics(const QByteArray &phone, const QByteArray &command, Station &cabinet)
{
    // The readings are computed off this thread, with noise of their own drawn from a seed;
    // message k arrives about three seconds after message k - 1.
    DebugStatistics::answerStatistics(this, command, cabinet, lineCount(QString::fromUtf8(phone)) == 4,
                                      random()->generate(), [this, phone](int index, const QByteArray &message) {
                                          // Message 2 is due after 6, 7 or 8 s. The phone is
                                          // captured by value because the callback can run after
                                          // this method has returned.
                                          scheduleReply(phone, message, 3 * index, 3 * index + 3);
                                      });
}

void DebugSMSProvider::scheduleReply(const QByteArray &phone, const QByteArray &reply, int minimumSeconds,
                                     int maximumSeconds)
{
    // The upper bound is excluded, so 1 and 29 give 1 to 28 s. An empty range yields the minimum
    // without drawing a random number.
    const int seconds = maximumSeconds > minimumSeconds ? random()->bounded(minimumSeconds, maximumSeconds)
                                                        : minimumSeconds;
    const int delayMs = int(std::lround(seconds * 1000.0 * g_delayScale));
    // With the provider as context object, a pending reply is dropped if the provider is destroyed
    // first. The lambda owns copies of phone and text.
    QTimer::singleShot(delayMs, this, [this, phone, reply] { emit unknownReplyReceived(phone, reply); });
}

void DebugSMSProvider::logReceived(const QByteArray &phone, const QByteArray &data)
{
    emit logInfo(phone, tr("Получено DEBUG SMS: ") + QString::fromUtf8(data));
}

// Reports the state the schedule gives for now, computed into a separate status; the stored
// cabinet is not updated.
QString DebugSMSProvider::statusReply(const Station &cabinet, const QString &phone) const
{
    const QDateTime nowUtc = Clock::currentDateTimeUtc();
    const StationStatus scheduled = scheduledStateAt(cabinet, stationLocalTime(cabinet, nowUtc, Qt::UTC));
    const int lines = lineCount(phone);

    QList<int> states;
    for (StationEnums::State state : scheduled.relayState)
        states << int(state);
    // Fills up with On to the line count, so that first() and the per-phase access below always
    // find an element.
    while (states.size() < lines)
        states << int(StationEnums::State::On);

    QString lineReport;
    if (isDimming(phone)) {
        QStringList levels;
        for (int state : states)
            levels << stateToText(state);
        lineReport = QStringLiteral("PLC: ") + levels.join(QLatin1Char(' '));
    } else if (lines == 1) {
        lineReport = states.first() != 0 ? QStringLiteral("R: ON") : QStringLiteral("R: OFF");
    } else {
        QStringList outputs;
        for (int state : states)
            outputs << (state != 0 ? QStringLiteral("1") : QStringLiteral("0"));
        lineReport = QStringLiteral("C4: ") + outputs.join(QLatin1Char(' '));
    }

    QStringList powers;
    // With four lines each phase is scaled by the line of the same index, and the fourth line adds
    // no power. With one line its state scales all three phases. A phase without a stored value
    // counts as 0.
    for (int phase = 0; phase < 3; ++phase) {
        const double stored = phase < cabinet.status.currentPower.size() ? cabinet.status.currentPower.at(phase) : 0.0;
        const int state = lines == 4 ? states.at(phase) : states.first();
        powers << fixed(stored * DebugStatistics::levelPercent(state) / 100.0, 2);
    }

    // The offset models a cabinet clock that runs wrong: -90 makes the reported time 90 s early.
    const QDateTime clock = stationLocalTime(cabinet, nowUtc, Qt::LocalTime).addSecs(cabinet.status.localTimeOffsetSec);
    const QString powerOn = cabinet.status.powerOnTime
        ? cabinet.status.powerOnTime->toString(QStringLiteral("dd.MM.yyyy HH:mm"))
        : QString();
    // The first arg() call fills the nine places %1 to %9 in one pass; %10 and %11 are then the
    // lowest left for the second call.
    return QStringLiteral("MD: %1\r\n%2\r\nP: %3 %4 %5\r\nE: %6\r\nTemp: %7\r\nRSSI: -64\r\nTime: %8 %9\r\nON: %10\r\nTX: %11")
        .arg(cabinet.status.mode != StationEnums::Mode::Auto ? QStringLiteral("M") : QStringLiteral("A"), lineReport,
             powers.at(0), powers.at(1), powers.at(2), fixed(cabinet.status.accumulatedPower.value_or(0.0), 3),
             QString::number(cabinet.status.temperature.value_or(20)),
             clock.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")),
             QString::number(int(cabinet.status.timezoneHours.value_or(6.0))))
        .arg(powerOn, QString::number(cabinet.status.messageCounter.value_or(100)));
}

// Lists, for each point, the numbers of the lines that are not off. A first point at sunset,
// offset 600000 ms and states 5 0 3 0, gives " #1 SS+00:10:00 1 3;". Without a schedule only the
// word GETSDL remains.
QString DebugSMSProvider::scheduleReplyText(const Station &cabinet)
{
    QString text = QStringLiteral("GETSDL");
    const QList<SchedulePoint> points = cabinet.schedule.value_or(QList<SchedulePoint>());
    for (int i = 0; i < points.size(); ++i) {
        const SchedulePoint &point = points.at(i);
        QStringList lines;
        for (int line = 0; line < point.status.size(); ++line) {
            if (point.status.at(line) != 0)
                lines << QString::number(line + 1);
        }
        text += QStringLiteral(" #%1 %2%3 %4;")
                    .arg(QString::number(i + 1), kindText(point.type),
                         signedOffset(point.offset, QStringLiteral("HH:mm:ss")), lines.join(QLatin1Char(' ')));
    }
    return text;
}

// Counts lines from 1. A point with no state for the line reads as OFF; state 5 at sunset plus ten
// minutes gives " #1 SS+00:10 D=80;".
QString DebugSMSProvider::lineScheduleReplyText(const Station &cabinet, int line)
{
    QString text = QStringLiteral("GETPLCSDL") + QString::number(line);
    for (const SchedulePoint &point : cabinet.schedule.value_or(QList<SchedulePoint>())) {
        const QString level = line <= point.status.size() ? stateToText(point.status.at(line - 1)) : QStringLiteral("OFF");
        text += QStringLiteral(" #1 %1%2 D=%3;")
                    .arg(kindText(point.type), signedOffset(point.offset, QStringLiteral("HH:mm")), level);
    }
    return text;
}

QString DebugSMSProvider::setLevels(const QByteArray &command, Station &cabinet) const
{
    const QString trimmed = QString::fromLatin1(command).trimmed();
    if (cabinet.status.mode != StationEnums::Mode::Manual)
        return trimmed + QStringLiteral(" ERROR: AUTO MODE");
    const QStringList levels = digitRuns(QString::fromLatin1(command).mid(6));
    QList<StationEnums::State> &relays = cabinet.status.relayState;
    for (int line = 0; line < levels.size() && line < relays.size(); ++line)
        relays[line] = StationEnums::State(textToState(levels.at(line)));
    return trimmed + QStringLiteral(" OK");
}

QString DebugSMSProvider::switchRelays(const QByteArray &command, Station &cabinet) const
{
    if (cabinet.status.mode != StationEnums::Mode::Manual)
        return QStringLiteral("SETRELE ERROR: AUTO MODE");
    QList<StationEnums::State> &relays = cabinet.status.relayState;
    // The command names the complete set of closed relays, so all are opened first. "SETRELE 1 3"
    // on four relays ends as "1 0 1 0".
    for (StationEnums::State &state : relays)
        state = StationEnums::State::Off;
    for (const QString &run : digitRuns(QString::fromLatin1(command).mid(7))) {
        bool ok = false;
        quint32 line = run.toUInt(&ok);
        if (!ok)
            line = 0;
        // The number is reduced to a byte, so 257 gives index 0 and switches relay 1.
        const quint32 index = (line - 1u) % 256u; // line 0 wraps to 255 and switches nothing
        if (index < quint32(relays.size()))
            relays[int(index)] = StationEnums::State::On;
    }
    QStringList outputs;
    for (StationEnums::State state : relays)
        outputs << (state != StationEnums::State::Off ? QStringLiteral("1") : QStringLiteral("0"));
    return QStringLiteral("CONTACT4 STATE (1..4): ") + outputs.join(QLatin1Char(' '));
}

QString DebugSMSProvider::setCoordinates(const QByteArray &command, Station &cabinet)
{
    // The fractional part is mandatory: 48.5 matches, a bare 48 does not. Unless exactly two such
    // numbers are found, the old coordinates stay.
    static const QRegularExpression number(QStringLiteral("\\-?\\d+(?:\\.\\d+)"));
    QList<double> values;
    for (auto it = number.globalMatch(QString::fromLatin1(command)); it.hasNext();)
        values << it.next().captured(0).toDouble();
    if (values.size() != 2)
        return QStringLiteral("SETGPS ERROR");
    cabinet.coordinates = Station::Coordinates(values.at(0), values.at(1));
    return QStringLiteral("SETGPS OK");
}

// Draws its random values in a fixed order, so a seeded generator reproduces the same cabinet;
// moving or adding a draw changes every value after it.
Station DebugSMSProvider::generateStation(const QString &phone) const
{
    using StationEnums::State;
    const int lines = lineCount(phone);
    const QList<qint32> sunsetStates = lines == 1
        ? QList<qint32>{int(State::On)}
        : QList<qint32>{int(State::Power80), int(State::Power70), int(State::Power60), int(State::Off)};
    // Whole minutes from 0 to 29, in milliseconds: 12 becomes 720000.
    const qint32 sunsetOffset = random()->bounded(0, 30) * 60 * 1000;
    const qint32 sunriseOffset = random()->bounded(0, 30) * 60 * 1000;
    const QList<SchedulePoint> schedule{SchedulePoint(SchedulePoint::Sunset, sunsetOffset, sunsetStates),
                                        SchedulePoint(SchedulePoint::Sunrise, sunriseOffset,
                                                      QList<qint32>(lines, int(State::Off)))};

    StationStatus status;
    status.mode = StationEnums::Mode::Auto;
    status.relayState = QList<State>(lines, State::Off);
    status.timezoneHours = 6.0;
    status.localTimeOffsetSec = 0;
    const double p1 = 4000.0 * uniform();
    const double p2 = 4000.0 * uniform();
    const double p3 = 4000.0 * uniform();
    status.currentPower = {p1, p2, p3};
    status.accumulatedPower = 15000.0 + 99999.0 * uniform();
    status.messageCounter = 100;
    status.temperature = random()->bounded(10, 35);
    status.powerOnTime = Clock::currentDateTime().addDays(-3);

    Station cabinet;
    cabinet.name = QStringLiteral("Generated");
    cabinet.phone = phone;
    // Moves the cabinet by less than 0.05 degrees north, and likewise east below, so generated
    // stations lie close together.
    const double latitude = m_baseLatitude + uniform() / 20.0;
    const double longitude = m_baseLongitude + uniform() / 20.0;
    cabinet.coordinates = Station::Coordinates(latitude, longitude);
    cabinet.schedule = schedule;
    cabinet.contactorAddress = 1;
    cabinet.meterAddress = QStringLiteral("0");
    cabinet.alertPhones = QStringList();
    cabinet.alertMargins = {Station::AlertMargin(5.0, 5.0)};
    cabinet.transformationRatioI = 1.0;
    cabinet.transformationRatioU = 1.0;
    // Assigned before the schedule is evaluated, as scheduledStateAt receives the whole cabinet
    // and its result replaces this status.
    cabinet.status = status;
    cabinet.tarifficator = Station::Tarifficator();
    cabinet.modemType = StationEnums::Type::GSM;
    cabinet.powerControl = StationEnums::PowerControl::ControlNone;

    // Start in the state that the schedule prescribes now.
    cabinet.status = scheduledStateAt(cabinet, stationLocalTime(cabinet, Clock::currentDateTimeUtc(), Qt::LocalTime));
    return cabinet;
}

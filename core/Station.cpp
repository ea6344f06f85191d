/*
 * Implements the station records and the logic on them: equality, address matching, clock
 * conversion, schedule evaluation and the map forms for QML. Address comparison works on what
 * normalizePhone returns, so a match depends on the modem type. To evaluate a schedule,
 * scheduledStateAt turns each point into an instant through stationPointActivation and
 * pointActivationTime, then picks the acting one. Those instants are the station's wall-clock time
 * stamped as UTC, so the time passed in must use the same frame, which stationLocalTime gives by
 * default.
 */
#include "Station.h"

#include "core/Clock.h"
#include "core/SunTimes.h"

#include <QMap>

#include <cmath>
#include <cstdlib>

namespace {
constexpr qint64 msecsPerDay = 24 * 3600 * 1000;
} // namespace

// The type is stored unchecked; an unknown one shows up later, as a null time from
// pointActivationTime.
SchedulePoint::SchedulePoint(qint32 type, qint32 offset, const QList<qint32> &status)
    : type(type)
    , offset(offset)
    , status(status)
{
}

// Clears noData, which is true by default. A phases value of 259 is stored as 3, since only the
// low byte is kept.
StatisticsPoint::StatisticsPoint(const QDateTime &time, double p1, double p2, double p3, qint32 phases)
    : time(time)
    , p1(p1)
    , p2(p2)
    , p3(p3)
    , noData(false)
    , phases(static_cast<quint8>(phases & 0xff))
{
}

// Sets the time alone; the member defaults leave the powers at 0 and noData true.
StatisticsPoint::StatisticsPoint(const QDateTime &time)
    : time(time)
{
}

StationStatus::StationStatus(StationEnums::Mode mode, const QList<StationEnums::State> &relayState,
                             const std::optional<double> &timezoneHours, qint32 localTimeOffsetSec,
                             const QList<double> &currentPower,
                             const std::optional<double> &accumulatedPower,
                             const std::optional<qint32> &messageCounter,
                             const std::optional<qint32> &temperature,
                             const std::optional<QDateTime> &powerOnTime,
                             const std::optional<QDateTime> &lastStatusRequest,
                             const std::optional<QDateTime> &lastStatusReply)
    : mode(mode)
    , relayState(relayState)
    , timezoneHours(timezoneHours)
    , localTimeOffsetSec(localTimeOffsetSec)
    , currentPower(currentPower)
    , accumulatedPower(accumulatedPower)
    , messageCounter(messageCounter)
    , temperature(temperature)
    , powerOnTime(powerOnTime)
    , lastStatusRequest(lastStatusRequest)
    , lastStatusReply(lastStatusReply)
{
}

// The request and reply times take part, so two statuses with the same relay states still differ
// when one was reported later. A new field must be added here, or a change in it goes unnoticed.
bool operator==(const StationStatus &a, const StationStatus &b)
{
    return a.mode == b.mode && a.relayState == b.relayState && a.timezoneHours == b.timezoneHours
        && a.localTimeOffsetSec == b.localTimeOffsetSec && a.currentPower == b.currentPower
        && a.accumulatedPower == b.accumulatedPower && a.messageCounter == b.messageCounter
        && a.temperature == b.temperature && a.powerOnTime == b.powerOnTime
        && a.lastStatusRequest == b.lastStatusRequest && a.lastStatusReply == b.lastStatusReply;
}

// The sum is stored as given and is not calculated from the tariffs.
Station::Tarifficator::Tarifficator(bool enabled, double sum, const std::array<double, 4> &tariffs)
    : enabled(enabled)
    , sum(sum)
    , tariffs(tariffs)
{
}

// The arguments are matched by position: nine empty optionals run from coordinates to alertPhones,
// and both transformation ratios start at 1.0, so they leave a value unscaled when multiplied.
Station::Station()
    : Station(QString(), QString(), QString(), std::nullopt, std::nullopt, std::nullopt, std::nullopt,
              std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, {}, 1.0, 1.0,
              StationStatus(), Tarifficator(), StationEnums::Type::None,
              StationEnums::PowerControl::ControlNone)
{
}

// Several neighbouring parameters share a type, such as the four request and reply times and the
// two ratios. The compiler accepts them in a swapped order, so check the order at each call.
Station::Station(const QString &name, const QString &phone, const QString &password,
                 const std::optional<Coordinates> &coordinates,
                 const std::optional<QList<SchedulePoint>> &schedule,
                 const std::optional<QDateTime> &lastStatisticsRequest,
                 const std::optional<QDateTime> &lastStatisticsReply,
                 const std::optional<QDateTime> &lastConfigRequest,
                 const std::optional<QDateTime> &lastConfigReply,
                 const std::optional<qint64> &contactorAddress,
                 const std::optional<QString> &meterAddress,
                 const std::optional<QStringList> &alertPhones, const QList<AlertMargin> &alertMargins,
                 double transformationRatioI, double transformationRatioU, const StationStatus &status,
                 const Tarifficator &tarifficator, StationEnums::Type modemType,
                 StationEnums::PowerControl powerControl)
    : name(name)
    , phone(phone)
    , password(password)
    , coordinates(coordinates)
    , schedule(schedule)
    , lastStatisticsRequest(lastStatisticsRequest)
    , lastStatisticsReply(lastStatisticsReply)
    , lastConfigRequest(lastConfigRequest)
    , lastConfigReply(lastConfigReply)
    , contactorAddress(contactorAddress)
    , meterAddress(meterAddress)
    , alertPhones(alertPhones)
    , alertMargins(alertMargins)
    , transformationRatioI(transformationRatioI)
    , transformationRatioU(transformationRatioU)
    , status(status)
    , tarifficator(tarifficator)
    , modemType(modemType)
    , powerControl(powerControl)
{
}

// Optionals compare by presence first: a schedule that was never read differs from an engaged
// empty list. The ratios are compared exactly, without a tolerance.
bool operator==(const Station &a, const Station &b)
{
    return a.name == b.name && a.phone == b.phone && a.password == b.password
        && a.coordinates == b.coordinates && a.schedule == b.schedule
        && a.lastStatisticsRequest == b.lastStatisticsRequest
        && a.lastStatisticsReply == b.lastStatisticsReply && a.lastConfigRequest == b.lastConfigRequest
        && a.lastConfigReply == b.lastConfigReply && a.contactorAddress == b.contactorAddress
        && a.meterAddress == b.meterAddress && a.alertPhones == b.alertPhones
        && a.alertMargins == b.alertMargins && a.transformationRatioI == b.transformationRatioI
        && a.transformationRatioU == b.transformationRatioU && a.status == b.status
        && a.tarifficator == b.tarifficator && a.modemType == b.modemType
        && a.powerControl == b.powerControl;
}

// ---- Station addresses ----

namespace {

// Narrower than QChar::isSpace, which would also accept Unicode blanks such as the no-break space.
bool isAsciiSpace(char16_t unit)
{
    return unit == ' ' || (unit >= '\t' && unit <= '\r'); // \t \n \v \f \r
}

// Two passes: the first looks only at the first character that is not white space, to decide about
// the "+"; the second collects the digits. Thus " +1 (23) 4" gives "+1234", while "1+2" gives
// "12".
QString normalizeGsm(const QString &address)
{
    QString result;
    result.reserve(12);
    // A "+" counts only as the first character after leading white space.
    for (const QChar c : address) {
        if (c.isSpace())
            continue;
        if (c == QLatin1Char('+'))
            result.append(c);
        break;
    }
    for (const QChar c : address) {
        const char16_t unit = c.unicode();
        const bool asciiDigit = unit >= '0' && unit <= '9';
        // Decimal digits of other scripts are kept but not converted, so they do not equal their
        // ASCII counterparts. ASCII characters are settled by the range test alone.
        if (asciiDigit || (unit > 127 && c.category() == QChar::Number_DecimalDigit))
            result.append(c);
    }
    return result;
}

// The address without ASCII white space and ";" (the "\s|;" of a pattern without Unicode
// properties), in one pass.
QString normalizeLoRa(const QString &address)
{
    QString result;
    result.reserve(address.size());
    for (const QChar c : address) {
        if (!isAsciiSpace(c.unicode()) && c != QLatin1Char(';'))
            result.append(c);
    }
    return result;
}

} // namespace

// The type is a plain int, so values outside the enumeration can arrive; they end in the default
// branch with an empty form, which phonesEqual refuses to match.
QString normalizePhone(const QString &address, int modemType)
{
    switch (modemType) {
    case int(StationEnums::Type::GSM):
        return normalizeGsm(address);
    case int(StationEnums::Type::LoRa):
        return normalizeLoRa(address);
    case int(StationEnums::Type::None):
        return address;
    default:
        return QString();
    }
}

bool phonesEqual(int modemType, const QString &a, const QString &b)
{
    const QString normalA = normalizePhone(a, modemType);
    // Testing one form for emptiness is enough, because equality then means that the other is not
    // empty either.
    return !normalA.isEmpty() && normalA == normalizePhone(b, modemType);
}

// "AB" and "A B" have no digits, so their GSM forms are empty and do not match; the LoRa forms are
// both "AB", and the result is true. Two empty addresses fail both comparisons.
bool phonesEqualAnyType(const QString &a, const QString &b)
{
    return phonesEqual(int(StationEnums::Type::GSM), a, b)
        || phonesEqual(int(StationEnums::Type::LoRa), a, b);
}

// ---- Station time ----

QDateTime stationLocalTime(const Station &station, const QDateTime &utc, Qt::TimeSpec timeSpec)
{
    if (!station.status.timezoneHours)
        return utc;
    // Fractional zones work: 5.5 hours give 19800 seconds. With a clock offset of -60 seconds,
    // 12:00 UTC becomes 17:29 at the station.
    const qint64 zoneSecs = static_cast<qint64>(3600.0 * *station.status.timezoneHours);
    const QDateTime shifted =
        utc.toUTC().addSecs(zoneSecs + station.status.localTimeOffsetSec);
    // The shifted date and time are stamped anew, not converted, so the clock reading stays the
    // same whatever timeSpec is.
    return QDateTime(shifted.date(), shifted.time(), timeSpec);
}

// ---- Schedules ----

QDateTime pointActivationTime(const SchedulePoint &point, const QDateTime &day, double zoneHours,
                              double latitude, double longitude)
{
    // Only the date of day matters; its time of day is ignored.
    const QDate date = day.date();
    switch (point.type) {
    case SchedulePoint::Sunset:
        // The shift is signed: -1800000 means 30 minutes before sunset. It is added to a full date
        // and time, so a large shift can lead into a neighbouring date.
        return sunsetOnDate(date, zoneHours, latitude, longitude).addMSecs(point.offset);
    case SchedulePoint::Sunrise:
        return sunriseOnDate(date, zoneHours, latitude, longitude).addMSecs(point.offset);
    case SchedulePoint::Regular: {
        // Widening to 64 bits first matters, because the absolute value of the smallest qint32
        // does not fit in 32 bits. An offset of 21600000 gives 06:00; one of a whole day or more
        // gives midnight.
        const qint64 msecs = std::llabs(static_cast<qint64>(point.offset));
        const QTime time = msecs < msecsPerDay
            ? QTime::fromMSecsSinceStartOfDay(static_cast<int>(msecs))
            : QTime(0, 0);
        return QDateTime(date, time, Qt::UTC);
    }
    default:
        return QDateTime();
    }
}

std::optional<QDateTime> stationPointActivation(const Station &station, const QDateTime &day,
                                                const SchedulePoint &point)
{
    // Both values are required even for a Regular point, which does not use them in its
    // calculation.
    if (!station.coordinates || !station.status.timezoneHours)
        return std::nullopt;
    return pointActivationTime(point, day, *station.status.timezoneHours,
                               station.coordinates->first, station.coordinates->second);
}

StationStatus scheduledStateAt(const Station &station, const QDateTime &t)
{
    // In manual mode the schedule has no say, so the reported status is returned whole.
    if (station.status.mode == StationEnums::Mode::Manual)
        return station.status;
    // A default status has mode None and no relay states, which tells the caller that nothing is
    // prescribed. The same is returned below when no point yields a valid time.
    if (!station.schedule || station.schedule->isEmpty())
        return StationStatus();

    // The day's timeline; a later point with the same instant replaces the earlier one.
    QMap<QDateTime, SchedulePoint> timeline;
    for (const SchedulePoint &point : *station.schedule) {
        const std::optional<QDateTime> at = stationPointActivation(station, t, point);
        if (at && at->isValid())
            timeline.insert(*at, point);
    }
    // This check must come before the lookup, since last() and std::prev need at least one entry.
    if (timeline.isEmpty())
        return StationStatus();

    // lowerBound finds the first point at or after t, so a point acts only once its instant has
    // passed. With points at 06:00 and 20:00, noon finds 20:00 and steps back to 06:00; 03:00
    // finds the first entry and wraps to 20:00; 22:00 finds the end and steps back to 20:00.
    auto next = timeline.lowerBound(t);
    // Before the day's first point the evening's last point still acts.
    const SchedulePoint &acting = next == timeline.begin() ? timeline.last() : std::prev(next).value();

    // Starts from the reported status, so power, temperature and times are carried over; only the
    // mode and relay states are replaced.
    StationStatus result = station.status;
    result.mode = StationEnums::Mode::Auto;
    result.relayState.clear();
    result.relayState.reserve(acting.status.size());
    for (const qint32 state : acting.status)
        result.relayState.append(static_cast<StationEnums::State>(state));
    return result;
}

// ---- Map forms for QML ----

QVariantMap schedulePointToVariant(const SchedulePoint &point)
{
    QVariantList status;
    status.reserve(point.status.size());
    for (const qint32 state : point.status)
        status.append(state);
    // The time is for display: it drops the sign and wraps at a day, so -1800000 shows as 00:30
    // and 90000000 as 01:00. The exact value stays in "offset".
    const qint64 msecs = std::llabs(static_cast<qint64>(point.offset)) % msecsPerDay;
    const QDateTime offsetTime(Clock::currentDateTime().date(),
                               QTime::fromMSecsSinceStartOfDay(static_cast<int>(msecs)));
    return {
        {QStringLiteral("type"), point.type},
        {QStringLiteral("offset"), point.offset},
        {QStringLiteral("offsetTime"), offsetTime},
        {QStringLiteral("status"), status},
    };
}

// Reads "offset" and ignores "offsetTime", so an edited time must be written back to "offset" to
// take effect. Missing keys read as 0 or an empty list, which makes an empty map a Regular point
// at midnight with no states.
SchedulePoint schedulePointFromVariant(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    SchedulePoint point;
    point.type = map.value(QStringLiteral("type")).toInt();
    point.offset = map.value(QStringLiteral("offset")).toInt();
    const QVariantList status = map.value(QStringLiteral("status")).toList();
    point.status.reserve(status.size());
    for (const QVariant &state : status)
        point.status.append(state.toInt());
    return point;
}

// "P" is the sum of the three phase values, calculated here and not stored in the point.
QVariantMap statisticsPointToVariant(const StatisticsPoint &point)
{
    return {
        {QStringLiteral("time"), point.time},
        {QStringLiteral("P"), point.p1 + point.p2 + point.p3},
        {QStringLiteral("p1"), point.p1},
        {QStringLiteral("p2"), point.p2},
        {QStringLiteral("p3"), point.p3},
        {QStringLiteral("noData"), point.noData},
        {QStringLiteral("phases"), int(point.phases)},
    };
}

#pragma once

#include "core/StationEnums.h"

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <array>
#include <optional>

// One entry of a station's daily schedule.
struct SchedulePoint
{
    enum Kind { Regular = 0, Sunset = 1, Sunrise = 2 };

    SchedulePoint() = default;
    SchedulePoint(qint32 type, qint32 offset, const QList<qint32> &status);

    qint32 type = Regular;
    // Regular: milliseconds after midnight; sunset/sunrise: signed shift from the event.
    qint32 offset = 0;
    // StationEnums::State per line, line 1 first.
    QList<qint32> status;

    friend bool operator==(const SchedulePoint &a, const SchedulePoint &b)
    {
        return a.type == b.type && a.offset == b.offset && a.status == b.status;
    }
    friend bool operator!=(const SchedulePoint &a, const SchedulePoint &b) { return !(a == b); }
};

// One energy sample of a station.
struct StatisticsPoint
{
    StatisticsPoint() = default;
    // A measured sample; phases keeps its low 8 bits.
    StatisticsPoint(const QDateTime &time, double p1, double p2, double p3, qint32 phases);
    // A time without measurement.
    explicit StatisticsPoint(const QDateTime &time);

    QDateTime time;
    double p1 = 0;
    double p2 = 0;
    double p3 = 0;
    bool noData = true;
    quint8 phases = 3;

    friend bool operator==(const StatisticsPoint &a, const StatisticsPoint &b)
    {
        return a.time == b.time && a.p1 == b.p1 && a.p2 == b.p2 && a.p3 == b.p3
            && a.noData == b.noData && a.phases == b.phases;
    }
    friend bool operator!=(const StatisticsPoint &a, const StatisticsPoint &b) { return !(a == b); }
};

// The last reported state of a station. An empty optional means "not reported yet".
struct StationStatus
{
    StationStatus() = default;
    StationStatus(StationEnums::Mode mode, const QList<StationEnums::State> &relayState,
                  const std::optional<double> &timezoneHours, qint32 localTimeOffsetSec,
                  const QList<double> &currentPower, const std::optional<double> &accumulatedPower,
                  const std::optional<qint32> &messageCounter, const std::optional<qint32> &temperature,
                  const std::optional<QDateTime> &powerOnTime,
                  const std::optional<QDateTime> &lastStatusRequest,
                  const std::optional<QDateTime> &lastStatusReply);

    StationEnums::Mode mode = StationEnums::Mode::None;
    QList<StationEnums::State> relayState; // line 1 first
    std::optional<double> timezoneHours;   // hours east of UTC
    qint32 localTimeOffsetSec = 0;         // cabinet clock against the expected local time
    QList<double> currentPower;            // per phase, as reported
    std::optional<double> accumulatedPower;
    std::optional<qint32> messageCounter;
    std::optional<qint32> temperature;
    std::optional<QDateTime> powerOnTime;
    std::optional<QDateTime> lastStatusRequest;
    std::optional<QDateTime> lastStatusReply;

    friend bool operator==(const StationStatus &a, const StationStatus &b);
    friend bool operator!=(const StationStatus &a, const StationStatus &b) { return !(a == b); }
};

// The stored record of one control cabinet, keyed by its phone (LoRa: its radio address).
struct Station
{
    struct Tarifficator
    {
        Tarifficator() = default;
        Tarifficator(bool enabled, double sum, const std::array<double, 4> &tariffs);

        bool enabled = false; // a status request also asks for the tariff readings
        double sum = 0;       // kWh over all tariffs
        std::array<double, 4> tariffs{}; // kWh, tariff 1 first

        friend bool operator==(const Tarifficator &a, const Tarifficator &b)
        {
            return a.enabled == b.enabled && a.sum == b.sum && a.tariffs == b.tariffs;
        }
        friend bool operator!=(const Tarifficator &a, const Tarifficator &b) { return !(a == b); }
    };

    using Coordinates = QPair<double, double>;  // latitude, longitude in degrees
    using AlertMargin = QPair<double, double>;  // plus and minus deviation in percent

    Station();
    Station(const QString &name, const QString &phone, const QString &password,
            const std::optional<Coordinates> &coordinates,
            const std::optional<QList<SchedulePoint>> &schedule,
            const std::optional<QDateTime> &lastStatisticsRequest,
            const std::optional<QDateTime> &lastStatisticsReply,
            const std::optional<QDateTime> &lastConfigRequest,
            const std::optional<QDateTime> &lastConfigReply,
            const std::optional<qint64> &contactorAddress,
            const std::optional<QString> &meterAddress,
            const std::optional<QStringList> &alertPhones,
            const QList<AlertMargin> &alertMargins,
            double transformationRatioI, double transformationRatioU,
            const StationStatus &status, const Tarifficator &tarifficator,
            StationEnums::Type modemType, StationEnums::PowerControl powerControl);

    QString name;
    QString phone;
    QString password;
    std::optional<Coordinates> coordinates;
    // Empty: never read or set; an engaged empty list: the station has no points.
    std::optional<QList<SchedulePoint>> schedule;
    std::optional<QDateTime> lastStatisticsRequest;
    std::optional<QDateTime> lastStatisticsReply;
    std::optional<QDateTime> lastConfigRequest;
    std::optional<QDateTime> lastConfigReply;
    std::optional<qint64> contactorAddress;
    std::optional<QString> meterAddress;
    std::optional<QStringList> alertPhones;
    QList<AlertMargin> alertMargins;
    double transformationRatioI = 1.0;
    double transformationRatioU = 1.0;
    StationStatus status;
    Tarifficator tarifficator;
    StationEnums::Type modemType = StationEnums::Type::None;
    StationEnums::PowerControl powerControl = StationEnums::PowerControl::ControlNone;

    friend bool operator==(const Station &a, const Station &b);
    friend bool operator!=(const Station &a, const Station &b) { return !(a == b); }
};

// ---- Station addresses ----

// The one normal form of a station address for a modem type (StationEnums::Type):
// GSM "+" (only when the trimmed address starts with it) and the digits; LoRa the address
// without ASCII white space and ";"; None unchanged; any other type empty.
QString normalizePhone(const QString &address, int modemType);
// Exact comparison of the normal forms. Empty forms never match: with an unknown type every
// address is empty, and a reply must not be matched to every station.
bool phonesEqual(int modemType, const QString &a, const QString &b);
// Equal as GSM numbers, else compared as LoRa addresses.
bool phonesEqualAnyType(const QString &a, const QString &b);

// ---- Station time ----

// The station's wall-clock time for a UTC instant: UTC plus the zone plus the measured clock
// offset, carried as date and time of day stamped with the given Qt::TimeSpec. A station without a
// time zone gets the instant back unchanged.
QDateTime stationLocalTime(const Station &station, const QDateTime &utc, Qt::TimeSpec timeSpec = Qt::UTC);

// ---- Schedules ----

// When the point acts on the date of `day`, as the zone's wall-clock time stamped as UTC.
// Null for an unknown kind.
QDateTime pointActivationTime(const SchedulePoint &point, const QDateTime &day, double zoneHours,
                              double latitude, double longitude);
// The same with the station's zone and place; empty without coordinates or time zone.
std::optional<QDateTime> stationPointActivation(const Station &station, const QDateTime &day,
                                                const SchedulePoint &point);
// The state that the station's schedule prescribes at `t` (the station's wall-clock frame).
StationStatus scheduledStateAt(const Station &station, const QDateTime &t);

// ---- Map forms for QML ----

QVariantMap schedulePointToVariant(const SchedulePoint &point);
SchedulePoint schedulePointFromVariant(const QVariant &value);
QVariantMap statisticsPointToVariant(const StatisticsPoint &point);

Q_DECLARE_METATYPE(SchedulePoint)
Q_DECLARE_METATYPE(StatisticsPoint)
Q_DECLARE_METATYPE(StationStatus)
Q_DECLARE_METATYPE(Station::Tarifficator)
Q_DECLARE_METATYPE(Station)

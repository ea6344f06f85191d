#pragma once

#include "core/Station.h"

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QString>
#include <QVariant>

#include <optional>

// The stored forms of the station record's members, one pair of functions per
// column form. Writers produce the value to bind (an invalid QVariant binds NULL);
// readers never fail: malformed values read as empty or zero.
namespace StationColumns {

using Bindings = QMap<QString, QVariant>;

// A text to bind: never NULL, also for a null QString.
QVariant textColumn(const QString &text);

// Line states: "OFF", "ON", "P0", "P50" ... "P90"; read after lower-casing.
QString stateText(StationEnums::State state);
StationEnums::State stateFromText(const QString &text);

// JSON array of state texts in the indented layout.
QByteArray statesToJson(const QList<StationEnums::State> &states);
QList<StationEnums::State> statesFromJson(const QVariant &value);

QString scheduleTypeText(qint32 type);
qint32 scheduleTypeFromText(const QString &text);
QByteArray scheduleActionToJson(const QList<qint32> &status);
QList<qint32> scheduleActionFromJson(const QVariant &value);

QVariant coordinatesToColumn(const std::optional<Station::Coordinates> &coordinates);
std::optional<Station::Coordinates> coordinatesFromColumn(const QVariant &value);

QVariant contactorAddressToColumn(const std::optional<qint64> &address);
std::optional<qint64> contactorAddressFromColumn(const QVariant &value);
QVariant meterAddressToColumn(const std::optional<QString> &address);
std::optional<QString> meterAddressFromColumn(const QVariant &value);

QVariant alertPhonesToColumn(const std::optional<QStringList> &phones);
std::optional<QStringList> alertPhonesFromColumn(const QVariant &value);
QVariant alertMarginsToColumn(const QList<Station::AlertMargin> &margins);
QList<Station::AlertMargin> alertMarginsFromColumn(const QVariant &value);

QString modeText(StationEnums::Mode mode);
StationEnums::Mode modeFromText(const QVariant &value);
QString powerControlText(StationEnums::PowerControl control);
StationEnums::PowerControl powerControlFromText(const QVariant &value);

QVariant currentPowerToColumn(const QList<double> &power);
QList<double> currentPowerFromColumn(const QVariant &value);

QByteArray tariffsToJson(const std::array<double, 4> &tariffs);
std::array<double, 4> tariffsFromJson(const QVariant &value);

// Whole seconds since the epoch; NULL for an empty optional.
QVariant timeToColumn(const std::optional<QDateTime> &time);
std::optional<QDateTime> timeFromColumn(const QVariant &value);
QVariant optionalToColumn(const std::optional<double> &value);
QVariant optionalToColumn(const std::optional<qint32> &value);
std::optional<double> optionalDoubleFromColumn(const QVariant &value);
std::optional<qint32> optionalIntFromColumn(const QVariant &value);

// The 17 station columns (":name" ... ":power_control") and the 11 status
// columns (":mode" ... ":last_status_reply"), each merged with the extra values.
Bindings stationBindings(const Station &station, const Bindings &extra = {});
Bindings statusBindings(const StationStatus &status, const Bindings &extra = {});

// The station columns as read back, in the order stationFromRow expects them.
inline constexpr char kSelectStationsText[] =
    "SELECT id, name, phone_number, password, modem_type, coordinates, contactor_address, meter_address,"
    " alert_phones, alert_margins, transformation_ratio_I, transformation_ratio_U, schedule_loaded,"
    " last_statistics_request, last_statistics_reply, last_config_request, last_config_reply, mode, relay_state,"
    " timezone_hours, local_time_offset_sec, current_power, accumulated_power, message_counter, temperature,"
    " power_on_time, last_status_request, last_status_reply, power_control FROM Stations";

// A record from one row of kSelectStationsText; Row is anything with value(int) -> QVariant.
template <typename Row>
Station stationFromRow(const Row &row, const std::optional<QList<SchedulePoint>> &schedule,
                       const Station::Tarifficator &tarifficator)
{
    Station station;
    station.name = row.value(1).toString();
    station.phone = row.value(2).toString();
    station.password = row.value(3).toString();
    station.modemType = static_cast<StationEnums::Type>(row.value(4).toInt());
    station.coordinates = coordinatesFromColumn(row.value(5));
    station.contactorAddress = contactorAddressFromColumn(row.value(6));
    station.meterAddress = meterAddressFromColumn(row.value(7));
    station.alertPhones = alertPhonesFromColumn(row.value(8));
    station.alertMargins = alertMarginsFromColumn(row.value(9));
    station.transformationRatioI = row.value(10).toDouble();
    station.transformationRatioU = row.value(11).toDouble();
    station.schedule = schedule;
    station.lastStatisticsRequest = timeFromColumn(row.value(13));
    station.lastStatisticsReply = timeFromColumn(row.value(14));
    station.lastConfigRequest = timeFromColumn(row.value(15));
    station.lastConfigReply = timeFromColumn(row.value(16));

    StationStatus &status = station.status;
    status.mode = modeFromText(row.value(17));
    status.relayState = statesFromJson(row.value(18));
    status.timezoneHours = optionalDoubleFromColumn(row.value(19));
    status.localTimeOffsetSec = row.value(20).toInt();
    status.currentPower = currentPowerFromColumn(row.value(21));
    status.accumulatedPower = optionalDoubleFromColumn(row.value(22));
    status.messageCounter = optionalIntFromColumn(row.value(23));
    status.temperature = optionalIntFromColumn(row.value(24));
    status.powerOnTime = timeFromColumn(row.value(25));
    status.lastStatusRequest = timeFromColumn(row.value(26));
    status.lastStatusReply = timeFromColumn(row.value(27));

    station.powerControl = powerControlFromText(row.value(28));
    station.tarifficator = tarifficator;
    return station;
}


} // namespace StationColumns

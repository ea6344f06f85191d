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

} // namespace StationColumns

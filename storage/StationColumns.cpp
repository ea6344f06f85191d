/*
 * Converts the fields of stations, their status, schedule points and tariffs to database column
 * values and back. Lists travel as JSON arrays, enum values as short words, times as whole seconds
 * since the epoch, and an absent optional as SQL NULL. stationBindings and statusBindings gather
 * the writing half into maps from statement placeholders to values, while each reading function
 * takes the value of one column. Readers report no errors: unreadable input becomes a default, an
 * empty list or no value. Nothing here keeps state between calls, so their order is free.
 */
#include "storage/StationColumns.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QStringList>

namespace StationColumns {

namespace {

using StationEnums::State;

// SQLite hands JSON back as a blob or as text, depending on how it was written.
QByteArray columnBytes(const QVariant &value)
{
    if (value.metaType().id() == QMetaType::QString)
        return value.toString().toUtf8();
    return value.toByteArray();
}

// Gives no value for NULL, for malformed JSON and for JSON whose top level is not an array. A
// stored "[]" is different: it gives a present but empty array.
std::optional<QJsonArray> jsonArray(const QVariant &value)
{
    if (value.isNull())
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(columnBytes(value));
    if (!document.isArray())
        return std::nullopt;
    return document.array();
}

// An empty text, never a null one: Qt binds a null QString as SQL NULL.
const QString kEmptyText = QString(QLatin1String(""));

QByteArray indented(const QJsonArray &array)
{
    return QJsonDocument(array).toJson(QJsonDocument::Indented);
}

} // namespace

// The default branch covers State::Off and also numbers that match no enumerator, which
// scheduleActionToJson can cast in. Every word written here must be known to stateFromText, or the
// state reads back as Off.
QString stateText(State state)
{
    switch (state) {
    case State::On: return QStringLiteral("ON");
    case State::Power0: return QStringLiteral("P0");
    case State::Power50: return QStringLiteral("P50");
    case State::Power60: return QStringLiteral("P60");
    case State::Power70: return QStringLiteral("P70");
    case State::Power80: return QStringLiteral("P80");
    case State::Power90: return QStringLiteral("P90");
    default: return QStringLiteral("OFF");
    }
}

// Case does not matter, so "p50" and "P50" are the same state. Unknown or empty text means Off:
// "P55", for example, switches nothing on.
State stateFromText(const QString &text)
{
    const QString lower = text.toLower();
    if (lower == QLatin1String("on"))
        return State::On;
    if (lower == QLatin1String("p0"))
        return State::Power0;
    if (lower == QLatin1String("p50"))
        return State::Power50;
    if (lower == QLatin1String("p60"))
        return State::Power60;
    if (lower == QLatin1String("p70"))
        return State::Power70;
    if (lower == QLatin1String("p80"))
        return State::Power80;
    if (lower == QLatin1String("p90"))
        return State::Power90;
    return State::Off;
}

// An empty list is stored as an empty array, not as NULL.
QByteArray statesToJson(const QList<State> &states)
{
    QJsonArray array;
    for (State state : states)
        array.append(stateText(state));
    return indented(array);
}

// Each array element gives exactly one state, so positions are kept: ["ON","x","P50"] becomes On,
// Off, Power50. An element that is not a string reads as empty text and so as Off.
QList<State> statesFromJson(const QVariant &value)
{
    QList<State> states;
    if (const auto array = jsonArray(value)) {
        for (const QJsonValue &element : *array)
            states << stateFromText(element.toString());
    }
    return states;
}

// A type outside the three known ones is stored as empty text, which scheduleTypeFromText turns
// into Regular.
QString scheduleTypeText(qint32 type)
{
    switch (type) {
    case SchedulePoint::Regular: return QStringLiteral("REGULAR");
    case SchedulePoint::Sunset: return QStringLiteral("SUNSET");
    case SchedulePoint::Sunrise: return QStringLiteral("SUNRISE");
    default: return kEmptyText;
    }
}

// Unlike the state words, these are compared with their case: "sunset" in small letters is read as
// Regular.
qint32 scheduleTypeFromText(const QString &text)
{
    if (text == QLatin1String("SUNRISE"))
        return SchedulePoint::Sunrise;
    if (text == QLatin1String("SUNSET"))
        return SchedulePoint::Sunset;
    return SchedulePoint::Regular;
}

// The numbers are State values held as qint32 and share the words of the relay states. A number
// that is no State is stored as "OFF", so it does not survive a round trip.
QByteArray scheduleActionToJson(const QList<qint32> &status)
{
    QJsonArray array;
    for (qint32 state : status)
        array.append(stateText(static_cast<State>(state)));
    return indented(array);
}

QList<qint32> scheduleActionFromJson(const QVariant &value)
{
    QList<qint32> status;
    for (State state : statesFromJson(value))
        status << static_cast<qint32>(state);
    return status;
}

QVariant coordinatesToColumn(const std::optional<Station::Coordinates> &coordinates)
{
    if (!coordinates)
        return QVariant();
    // The shortest text that reads back as the same double: a place keeps its position.
    return QStringLiteral("%1;%2").arg(QString::number(coordinates->first, 'g', QLocale::FloatingPointShortest),
                                       QString::number(coordinates->second, 'g', QLocale::FloatingPointShortest));
}

std::optional<Station::Coordinates> coordinatesFromColumn(const QVariant &value)
{
    if (value.isNull())
        return std::nullopt;
    const QStringList parts = value.toString().split(QLatin1Char(';'));
    // Empty text splits into one empty part, so it ends here too, as does text with a second
    // semicolon.
    if (parts.size() != 2)
        return std::nullopt;
    return Station::Coordinates(parts[0].toDouble(), parts[1].toDouble());
}

// Keeps NULL free to mean "no value": a null QString is bound as empty text.
QVariant textColumn(const QString &text)
{
    return text.isNull() ? kEmptyText : text;
}

QVariant contactorAddressToColumn(const std::optional<qint64> &address)
{
    return address ? QVariant(*address) : QVariant();
}

// Zero is a valid address. A negative number or text that is not a whole number counts as no
// address.
std::optional<qint64> contactorAddressFromColumn(const QVariant &value)
{
    if (value.isNull())
        return std::nullopt;
    bool ok = false;
    const qint64 address = value.toLongLong(&ok);
    if (!ok || address < 0)
        return std::nullopt;
    return address;
}

// An address that is present but null or empty is stored as empty text and comes back as present;
// only a missing one becomes NULL.
QVariant meterAddressToColumn(const std::optional<QString> &address)
{
    return address ? textColumn(*address) : QVariant();
}

std::optional<QString> meterAddressFromColumn(const QVariant &value)
{
    if (value.isNull())
        return std::nullopt;
    const QString text = value.toString();
    // The comparison is made on text, so -1 stored as a number is recognised as "no address" as
    // well.
    if (text == QLatin1String("-1"))
        return std::nullopt;
    return text;
}

QVariant alertPhonesToColumn(const std::optional<QStringList> &phones)
{
    if (!phones)
        return QVariant();
    return indented(QJsonArray::fromStringList(*phones));
}

// NULL means no list was set, while "[]" means a list without phones; the two stay apart in both
// directions. A column that is not NULL but holds no readable array gives the empty list.
std::optional<QStringList> alertPhonesFromColumn(const QVariant &value)
{
    if (value.isNull())
        return std::nullopt;
    QStringList phones;
    if (const auto array = jsonArray(value)) {
        for (const QJsonValue &element : *array)
            phones << element.toString();
    }
    return phones;
}

QVariant alertMarginsToColumn(const QList<Station::AlertMargin> &margins)
{
    if (margins.isEmpty())
        return QVariant();
    // In the pair, first is the plus deviation and second the minus one: the margin (10, 5) is
    // stored with plus_deviation 10 and minus_deviation 5. alertMarginsFromColumn must keep the
    // same order, or the limits change sides.
    QJsonArray array;
    for (const Station::AlertMargin &margin : margins)
        array.append(QJsonObject{{QStringLiteral("minus_deviation"), margin.second},
                                 {QStringLiteral("plus_deviation"), margin.first}});
    return indented(array);
}

// NULL gives the empty list, matching what is written for one. A key missing from an object reads
// as 0.
QList<Station::AlertMargin> alertMarginsFromColumn(const QVariant &value)
{
    QList<Station::AlertMargin> margins;
    if (const auto array = jsonArray(value)) {
        for (const QJsonValue &element : *array) {
            const QJsonObject object = element.toObject();
            margins << Station::AlertMargin(object.value(QStringLiteral("plus_deviation")).toDouble(),
                                            object.value(QStringLiteral("minus_deviation")).toDouble());
        }
    }
    return margins;
}

// Any mode other than Auto and Manual is stored as empty text and read back as None.
QString modeText(StationEnums::Mode mode)
{
    switch (mode) {
    case StationEnums::Mode::Auto: return QStringLiteral("AUTO");
    case StationEnums::Mode::Manual: return QStringLiteral("MANUAL");
    default: return kEmptyText;
    }
}

// Case is ignored. NULL turns into empty text and so into None, like any unknown word.
StationEnums::Mode modeFromText(const QVariant &value)
{
    const QString lower = value.toString().toLower();
    if (lower == QLatin1String("manual"))
        return StationEnums::Mode::Manual;
    if (lower == QLatin1String("auto"))
        return StationEnums::Mode::Auto;
    return StationEnums::Mode::None;
}

QString powerControlText(StationEnums::PowerControl control)
{
    return control == StationEnums::PowerControl::ControlRavelux ? QStringLiteral("Ravelux") : kEmptyText;
}

StationEnums::PowerControl powerControlFromText(const QVariant &value)
{
    return value.toString().toLower() == QLatin1String("ravelux") ? StationEnums::PowerControl::ControlRavelux
                                                                  : StationEnums::PowerControl::ControlNone;
}

// No readings are stored as NULL, not as "[]" as statesToJson does; currentPowerFromColumn reads
// both as an empty list.
QVariant currentPowerToColumn(const QList<double> &power)
{
    if (power.isEmpty())
        return QVariant();
    QJsonArray array;
    for (double value : power)
        array.append(value);
    return indented(array);
}

QList<double> currentPowerFromColumn(const QVariant &value)
{
    QList<double> power;
    if (const auto array = jsonArray(value)) {
        for (const QJsonValue &element : *array)
            power << element.toDouble();
    }
    return power;
}

QByteArray tariffsToJson(const std::array<double, 4> &tariffs)
{
    QJsonArray array;
    for (double tariff : tariffs)
        array.append(tariff);
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

std::array<double, 4> tariffsFromJson(const QVariant &value)
{
    // Zeroed first, because the array may be shorter than four: "[3,5]" gives 3, 5, 0, 0. Elements
    // past the fourth are ignored, and NULL leaves all four at 0.
    std::array<double, 4> tariffs{};
    if (const auto array = jsonArray(value)) {
        for (qsizetype i = 0; i < array->size() && i < qsizetype(tariffs.size()); ++i)
            tariffs[size_t(i)] = array->at(i).toDouble();
    }
    return tariffs;
}

// An invalid time is stored as NULL, the same as a missing one. Fractions of a second are dropped.
QVariant timeToColumn(const std::optional<QDateTime> &time)
{
    if (!time || !time->isValid())
        return QVariant();
    return time->toSecsSinceEpoch();
}

std::optional<QDateTime> timeFromColumn(const QVariant &value)
{
    if (value.isNull())
        return std::nullopt;
    bool ok = false;
    const qint64 seconds = value.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    // The same instant, expressed in local time whatever zone the written value had.
    return QDateTime::fromSecsSinceEpoch(seconds);
}

QVariant optionalToColumn(const std::optional<double> &value)
{
    return value ? QVariant(*value) : QVariant();
}

// Without this overload a qint32 optional would convert to the double one and be bound as a
// floating-point number.
QVariant optionalToColumn(const std::optional<qint32> &value)
{
    return value ? QVariant(*value) : QVariant();
}

std::optional<double> optionalDoubleFromColumn(const QVariant &value)
{
    // Tested before converting, since a null variant of a number type converts to 0 and reports
    // success; NULL would then pass for a real zero.
    if (value.isNull())
        return std::nullopt;
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok ? std::optional<double>(number) : std::nullopt;
}

std::optional<qint32> optionalIntFromColumn(const QVariant &value)
{
    if (value.isNull())
        return std::nullopt;
    bool ok = false;
    const qint32 number = value.toInt(&ok);
    return ok ? std::optional<qint32>(number) : std::nullopt;
}

// The keys are the statement's placeholders, colon included. Of the schedule only its presence is
// bound here, as :schedule_loaded, not its points.
Bindings stationBindings(const Station &station, const Bindings &extra)
{
    Bindings bindings{
        {QStringLiteral(":name"), textColumn(station.name)},
        {QStringLiteral(":phone"), textColumn(station.phone)},
        {QStringLiteral(":password"), textColumn(station.password)},
        {QStringLiteral(":modem_type"), static_cast<int>(station.modemType)},
        {QStringLiteral(":coordinates"), coordinatesToColumn(station.coordinates)},
        {QStringLiteral(":contactor_address"), contactorAddressToColumn(station.contactorAddress)},
        {QStringLiteral(":meter_address"), meterAddressToColumn(station.meterAddress)},
        {QStringLiteral(":alert_phones"), alertPhonesToColumn(station.alertPhones)},
        {QStringLiteral(":alert_margins"), alertMarginsToColumn(station.alertMargins)},
        {QStringLiteral(":transformation_ratio_I"), station.transformationRatioI},
        {QStringLiteral(":transformation_ratio_U"), station.transformationRatioU},
        {QStringLiteral(":schedule_loaded"), station.schedule.has_value()},
        {QStringLiteral(":last_statistics_request"), timeToColumn(station.lastStatisticsRequest)},
        {QStringLiteral(":last_statistics_reply"), timeToColumn(station.lastStatisticsReply)},
        {QStringLiteral(":last_config_request"), timeToColumn(station.lastConfigRequest)},
        {QStringLiteral(":last_config_reply"), timeToColumn(station.lastConfigReply)},
        {QStringLiteral(":power_control"), powerControlText(station.powerControl)},
    };
    // Inserted last, so an entry in extra replaces one above with the same name.
    bindings.insert(extra);
    return bindings;
}

// Fields without a value are bound as NULL rather than left out, so writing them clears an older
// value. The relay states are the exception among the lists: when empty they are bound as "[]".
Bindings statusBindings(const StationStatus &status, const Bindings &extra)
{
    Bindings bindings{
        {QStringLiteral(":mode"), modeText(status.mode)},
        {QStringLiteral(":relay_state"), statesToJson(status.relayState)},
        {QStringLiteral(":timezone_hours"), optionalToColumn(status.timezoneHours)},
        {QStringLiteral(":local_time_offset_sec"), status.localTimeOffsetSec},
        {QStringLiteral(":current_power"), currentPowerToColumn(status.currentPower)},
        {QStringLiteral(":accumulated_power"), optionalToColumn(status.accumulatedPower)},
        {QStringLiteral(":message_counter"), optionalToColumn(status.messageCounter)},
        {QStringLiteral(":temperature"), optionalToColumn(status.temperature)},
        {QStringLiteral(":power_on_time"), timeToColumn(status.powerOnTime)},
        {QStringLiteral(":last_status_request"), timeToColumn(status.lastStatusRequest)},
        {QStringLiteral(":last_status_reply"), timeToColumn(status.lastStatusReply)},
    };
    // As in stationBindings, the caller's entries win over those built from the status.
    bindings.insert(extra);
    return bindings;
}

} // namespace StationColumns

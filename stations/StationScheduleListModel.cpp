/*
 * Merges the schedules of the selected stations into one editable list of rows and tells when each
 * row acts today, tomorrow and next. Selecting stations copies their records and watches their
 * schedule signals; updateModel then rebuilds the rows from those copies, joining equal points and
 * blending the places and zones of the stations that share them. Activation times are not stored
 * but worked out from the clock, the row's place and its zone on each read. Edits change only the
 * rows, not the copied records, so the next rebuild replaces them; points hands out the edited
 * result.
 */
#include "StationScheduleListModel.h"

#include "core/Clock.h"
#include "stations/StationObject.h"
#include "stations/StationsListModel.h"

#include <QDebug>
#include <QSet>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

QVariantList statesToVariant(const QList<qint32> &states)
{
    QVariantList list;
    list.reserve(states.size());
    for (qint32 state : states)
        list.append(int(state));
    return list;
}

QList<qint32> statesFromVariant(const QVariantList &list)
{
    QList<qint32> states;
    states.reserve(list.size());
    for (const QVariant &state : list)
        states.append(state.toInt());
    return states;
}

// Line states agree on every line both describe; between a dimming and a relay schedule only
// on and off count.
bool statesAgree(const QList<qint32> &a, const QList<qint32> &b, bool sameKind)
{
    // Lines beyond the shorter list are not compared, so an empty list agrees with any other.
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        // Levels 70 and 30 differ between two dimming schedules, while 70 in a dimming schedule
        // agrees with 1 in a relay one, as neither is 0.
        if (sameKind ? a.at(i) != b.at(i) : (a.at(i) == 0) != (b.at(i) == 0))
            return false;
    }
    return true;
}

// Keeps the date and clock reading but labels them as local time, so a display that converts to
// local time doesn't shift them: 18:30 at the station is shown as 18:30.
QVariant asShownTime(const std::optional<QDateTime> &time)
{
    if (!time)
        return {};
    return QDateTime(time->date(), time->time(), Qt::LocalTime);
}

QVariant asStationTime(const std::optional<QDateTime> &time)
{
    return time ? QVariant(*time) : QVariant();
}

// Drops the sign, so -1800000 ms gives 00:30. Widening to 64 bits first keeps the smallest 32-bit
// value from overflowing when negated. An offset of a day or more is capped at 86400000, which
// yields an invalid QTime.
QTime offsetTime(qint32 offset)
{
    return QTime::fromMSecsSinceStartOfDay(int(std::min<qint64>(std::llabs(qint64(offset)), 86400000)));
}

} // namespace

StationScheduleListModel::StationScheduleListModel(StationsListModel &stationsList, QObject *parent)
    : QAbstractListModel(parent)
    , m_stationsList(stationsList)
{
}

StationScheduleListModel::~StationScheduleListModel()
{
    for (const auto &connection : std::as_const(m_connections))
        disconnect(connection);
}

int StationScheduleListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant StationScheduleListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return {};
    const ScheduleRow &row = m_rows.at(index.row());
    switch (role) {
    case TypeRole:
        return int(row.point.type);
    case OffsetRole:
        return int(row.point.offset);
    case StatusRole:
        return statesToVariant(row.point.status);
    case TodayActivationRole:
        return asShownTime(todayActivation(row));
    case TomorrowActivationRole:
        return asShownTime(tomorrowActivation(row));
    case NextActivationRole:
        return asShownTime(nextActivation(row));
    case OffsetTimeRole:
        return offsetTime(row.point.offset);
    default:
        return {};
    }
}

QHash<int, QByteArray> StationScheduleListModel::roleNames() const
{
    static const QHash<int, QByteArray> names{{TypeRole, "type"},
                                              {OffsetRole, "offset"},
                                              {StatusRole, "status"},
                                              {TodayActivationRole, "todayActivation"},
                                              {TomorrowActivationRole, "tomorrowActivation"},
                                              {NextActivationRole, "nextActivation"},
                                              {OffsetTimeRole, "offsetTime"}};
    return names;
}

// ---- selection ----

QStringList StationScheduleListModel::stations() const
{
    QStringList phones;
    for (const Station &record : m_records)
        phones.append(record.phone);
    return phones;
}

void StationScheduleListModel::setStations(const QStringList &phones)
{
    // Each station once, in the order of the stations list, so the merge never depends on hashing.
    const QList<StationObject *> selected = m_stationsList.stationsOfPhones(phones);
    setStationObjects(selected);
}

void StationScheduleListModel::setStationObjects(const QList<StationObject *> &stations)
{
    qDebug() << "Updating schedule stations";
    // The old connections go first; a station that stays selected would otherwise be connected
    // twice and rebuild the list twice per change.
    for (const auto &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_records.clear();
    for (StationObject *station : stations) {
        // Queued, because the slot comes back into this method and replaces the connections; this
        // way it runs from the event loop and not in the middle of the station's emit.
        m_connections.append(connect(station, &StationObject::scheduleChanged, this,
                                     &StationScheduleListModel::onStationScheduleUpdated, Qt::QueuedConnection));
        m_records.append(station->station());
    }
    // Listeners to stationsChanged still see the old rows; the new ones follow with the model
    // reset.
    emit stationsChanged();
    updateModel();
}

// Selects the same phones again to get fresh copies of the records. The rebuild discards edits
// made in the rows.
void StationScheduleListModel::onStationScheduleUpdated()
{
    qDebug() << "Updating schedule points due to station schedule change";
    setStations(stations());
}

int StationScheduleListModel::dimmingEnabled() const
{
    for (const Station &record : m_records)
        if (record.powerControl != StationEnums::PowerControl::ControlNone)
            return 1;
    return 0;
}

int StationScheduleListModel::relayCount() const
{
    int count = 0;
    for (const Station &record : m_records) {
        // A station with no reported lines counts as having 4, so together with a two-line station
        // it gives 4. An empty selection gives 0.
        const int lines = record.status.relayState.isEmpty() ? 4 : int(record.status.relayState.size());
        count = std::max(count, lines);
    }
    return count;
}

QVariantList StationScheduleListModel::points() const
{
    QVariantList list;
    list.reserve(m_rows.size());
    for (const ScheduleRow &row : m_rows)
        list.append(schedulePointToVariant(row.point));
    return list;
}

// ---- merging ----

void StationScheduleListModel::updateModel()
{
    // Sets how far each further station pulls a shared row's place and zone: 1 to 5 stations give
    // 2, 8 give 4.
    const int weight = std::max(2, int(m_records.size()) / 2);
    QList<ScheduleRow> rows;
    for (const Station &record : std::as_const(m_records)) {
        if (!record.schedule)
            continue;
        const bool dimming = record.powerControl != StationEnums::PowerControl::ControlNone;
        std::optional<qint32> zone;
        if (record.status.timezoneHours)
            zone = qint32(3600.0 * *record.status.timezoneHours);

        for (const SchedulePoint &point : *record.schedule) {
            // A point joins the first row with the same type, exactly the same offset and agreeing
            // states, so the result depends on the order of the stations.
            auto match = std::find_if(rows.begin(), rows.end(), [&](const ScheduleRow &row) {
                return row.point.type == point.type && row.point.offset == point.offset
                    && statesAgree(row.point.status, point.status, row.dimming == dimming);
            });
            if (match == rows.end()) {
                rows.append(ScheduleRow{point, record.coordinates, zone, dimming});
                continue;
            }
            ScheduleRow &row = *match;
            // A fixed-weight step towards the new station's place and zone.
            if (record.coordinates) {
                if (!row.coordinates) {
                    row.coordinates = record.coordinates;
                } else {
                    // With weight 2, a row at 50.0 and a station at 52.0 give 26 + (50 - 25) = 51;
                    // with weight 4 they give 13 + (50 - 12.5) = 50.5.
                    auto step = [weight](double a, double v) { return v / weight + (a - a / weight); };
                    row.coordinates = Station::Coordinates(step(row.coordinates->first, record.coordinates->first),
                                                           step(row.coordinates->second, record.coordinates->second));
                }
            }
            if (zone) {
                if (!row.zoneSeconds) {
                    row.zoneSeconds = zone;
                } else {
                    // A double, so that the divisions keep their fractions until the final
                    // rounding: 10800 and 14400 with weight 2 give 12600.
                    const double z = *row.zoneSeconds;
                    row.zoneSeconds = qint32(std::round(double(*zone) / weight + (z - z / weight)));
                }
            }
            // The longer list completes the row. This must come before the loop below, which
            // writes to the row's states by the indexes of point.status.
            if (point.status.size() > row.point.status.size())
                row.point.status.append(point.status.mid(row.point.status.size()));
            // Dimming levels replace on and off: a row with 1 takes 70 from a dimming station.
            // Once marked as dimming, the row accepts further dimming points only if their levels
            // are equal on the common lines.
            if (!row.dimming && dimming) {
                for (qsizetype i = 0; i < point.status.size(); ++i)
                    row.point.status[i] = point.status.at(i);
                row.dimming = true;
            }
        }
    }

    // Rows without an activation first, then by today's activation; ties keep their order.
    std::stable_sort(rows.begin(), rows.end(), [](const ScheduleRow &a, const ScheduleRow &b) {
        const std::optional<QDateTime> ta = todayActivation(a);
        const std::optional<QDateTime> tb = todayActivation(b);
        // Testing b first makes two rows without a time compare as equal; std::stable_sort needs
        // such a strict ordering.
        if (!tb)
            return false;
        if (!ta)
            return true;
        return *ta < *tb;
    });

    beginResetModel();
    m_rows = rows;
    endResetModel();
    emit pointsChanged();
}

// ---- times ----

std::optional<QDateTime> StationScheduleListModel::stationNow(const ScheduleRow &row)
{
    // The result is labelled UTC but reads as the station's wall clock: 12:00 UTC with a zone of
    // 10800 seconds gives 15:00.
    if (!row.zoneSeconds)
        return std::nullopt;
    return Clock::currentDateTimeUtc().addSecs(*row.zoneSeconds);
}

std::optional<QDateTime> StationScheduleListModel::todayActivation(const ScheduleRow &row)
{
    const std::optional<QDateTime> now = stationNow(row);
    if (!now || !row.coordinates)
        return std::nullopt;
    // Dividing by 3600.0 keeps part-hour zones: 19800 seconds are passed as 5.5 hours.
    return pointActivationTime(row.point, *now, *row.zoneSeconds / 3600.0, row.coordinates->first,
                               row.coordinates->second);
}

std::optional<QDateTime> StationScheduleListModel::tomorrowActivation(const ScheduleRow &row)
{
    const std::optional<QDateTime> now = stationNow(row);
    if (!now || !row.coordinates)
        return std::nullopt;
    return pointActivationTime(row.point, now->addDays(1), *row.zoneSeconds / 3600.0, row.coordinates->first,
                               row.coordinates->second);
}

std::optional<QDateTime> StationScheduleListModel::nextActivation(const ScheduleRow &row)
{
    const std::optional<QDateTime> now = stationNow(row);
    if (!now || !row.coordinates)
        return std::nullopt;
    const std::optional<QDateTime> today = todayActivation(row);
    const std::optional<QDateTime> tomorrow = tomorrowActivation(row);
    qDebug() << "L:" << *now << "T:" << *today << "M" << *tomorrow;
    // A point that acts at this very moment still counts as today's; at 15:00 one of 14:00 gives
    // tomorrow's time.
    return *today < *now ? tomorrow : today;
}

// ---- editing ----

StationScheduleListModel::ScheduleRow StationScheduleListModel::blankRow() const
{
    ScheduleRow row;
    double latitudeSum = 0;
    double longitudeSum = 0;
    qint32 zoneSum = 0;
    int placed = 0;
    for (const Station &record : m_records) {
        // Stations lacking a place or a zone are left out of both the sums and the count, so the
        // result is a plain mean of the rest: zones 10800 and 14400 give 12600. If none is left,
        // the row has no place or zone and its activation times stay empty.
        if (!record.coordinates || !record.status.timezoneHours)
            continue;
        latitudeSum += record.coordinates->first;
        longitudeSum += record.coordinates->second;
        zoneSum = qint32(zoneSum + 3600.0 * *record.status.timezoneHours);
        ++placed;
    }
    if (placed > 0) {
        row.coordinates = Station::Coordinates(latitudeSum / placed, longitudeSum / placed);
        row.zoneSeconds = zoneSum / placed;
    }
    return row;
}

void StationScheduleListModel::addPoint(ScheduleType type, int offsetMs, const QVariantList &status)
{
    ScheduleRow row = blankRow();
    row.point = SchedulePoint(int(type), offsetMs, statesFromVariant(status));
    // The new row goes to the end whatever its time; the order by today's activation returns with
    // the next updateModel.
    const int position = int(m_rows.size());
    beginInsertRows(QModelIndex(), position, position);
    m_rows.append(row);
    endInsertRows();
    emit pointsChanged();
}

void StationScheduleListModel::changePoint(int index, ScheduleType type, int offsetMs, const QVariantList &status)
{
    if (index < 0 || index >= m_rows.size())
        return;
    // The row keeps its merged place and zone, and also its position, even if its new time belongs
    // elsewhere.
    ScheduleRow &row = m_rows[index];
    row.point.type = int(type);
    row.point.offset = offsetMs;
    row.point.status = statesFromVariant(status);
    const QModelIndex changed = this->index(index);
    // An empty role list means that all roles may have changed, which covers the activation times
    // that follow from type and offset.
    emit dataChanged(changed, changed, {});
    emit pointsChanged();
}

void StationScheduleListModel::removePoint(int index)
{
    if (index < 0 || index >= m_rows.size())
        return;
    beginRemoveRows(QModelIndex(), index, index);
    m_rows.removeAt(index);
    endRemoveRows();
    emit pointsChanged();
}

// Unlike data, this hands out the activation times as computed, without relabelling them as local
// time, so the two can denote different instants for the same row.
QVariant StationScheduleListModel::get(int index) const
{
    if (index < 0 || index >= m_rows.size())
        return {};
    const ScheduleRow &row = m_rows.at(index);
    return QVariantMap{{QStringLiteral("type"), int(row.point.type)},
                       {QStringLiteral("offset"), int(row.point.offset)},
                       {QStringLiteral("status"), statesToVariant(row.point.status)},
                       {QStringLiteral("todayActivation"), asStationTime(todayActivation(row))},
                       {QStringLiteral("tomorrowActivation"), asStationTime(tomorrowActivation(row))},
                       {QStringLiteral("nextActivation"), asStationTime(nextActivation(row))},
                       {QStringLiteral("offsetTime"), offsetTime(row.point.offset)}};
}

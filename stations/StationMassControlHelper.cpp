/*
 * Presents a selection of stations as one, with a common mode, a merged line status and the set of
 * timezones. setStations copies the station records and listens to the station objects; a change
 * there refreshes the copies and recomputes the matching aggregate. Once the user sets a value,
 * its modified flag stops that aggregate from overwriting it, until the flag is cleared or another
 * selection is made.
 */
#include "StationMassControlHelper.h"

#include "stations/StationObject.h"
#include "stations/StationsListModel.h"

#include <QDebug>
#include <QSet>

#include <algorithm>

namespace {

// Rank of a line state for the status aggregate: the dimmest state of a line wins over brighter
// ones, and full power over everything. Off and unknown values have none.
int stateRank(quint32 state)
{
    // The lower rank wins in aggregateStatus. Ranks do not follow the state numbers: 7 has rank 1
    // and so beats 2 with rank 50.
    switch (state) {
    case 1:
        return 100;
    case 2:
        return 50;
    case 3:
        return 60;
    case 4:
        return 70;
    case 5:
        return 80;
    case 6:
        return 90;
    case 7:
        return 1;
    default:
        return 0;
    }
}

} // namespace

StationMassControlHelper::StationMassControlHelper(StationsListModel &stationsList, QObject *parent)
    : QObject(parent)
    , m_stationsList(stationsList)
{
}

StationMassControlHelper::~StationMassControlHelper()
{
    for (const auto &connection : std::as_const(m_connections))
        disconnect(connection);
}

QStringList StationMassControlHelper::stations() const
{
    QStringList phones;
    for (const Station &record : m_records)
        phones.append(record.phone);
    return phones;
}

void StationMassControlHelper::setStations(const QStringList &phones)
{
    // Each station once, in the order of the stations list, so the aggregates never depend on hashing.
    const QList<StationObject *> selected = m_stationsList.stationsOfPhones(phones);

    qDebug() << "Updating schedule stations";
    // Without this, stations no longer selected would go on triggering aggregates, and those
    // selected again would trigger them twice.
    for (const auto &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_records.clear();
    m_objects.clear();
    for (StationObject *station : std::as_const(selected)) {
        // The handler runs from the event loop and rereads every record, so it needs neither the
        // station's pointer nor its index, and it sees the state at that later moment.
        m_connections.append(connect(
            station, &StationObject::modeChanged, this,
            [this] {
                refreshRecords();
                aggregateMode();
            },
            Qt::QueuedConnection));
        m_connections.append(connect(
            station, &StationObject::relayStateChanged, this,
            [this] {
                refreshRecords();
                aggregateStatus();
            },
            Qt::QueuedConnection));
        m_connections.append(connect(
            station, &StationObject::timezoneHoursChanged, this,
            [this] {
                refreshRecords();
                aggregateTimezones();
            },
            Qt::QueuedConnection));
        // Both lists grow together: index i means the same station in each, which refreshRecords
        // relies on.
        m_records.append(station->station());
        m_objects.append(QPointer<StationObject>(station));
    }

    // The flags must be cleared before the aggregates below, which return at once while theirs is
    // set.
    if (m_modeModified) {
        m_modeModified = false;
        emit modeModifiedChanged();
    }
    if (m_statusModified) {
        m_statusModified = false;
        emit statusModifiedChanged();
    }
    if (m_timezoneModified) {
        m_timezoneModified = false;
        emit timezoneModifiedChanged();
    }
    aggregateMode();
    aggregateStatus();
    aggregateTimezones();
    emit stationsChanged();
}

void StationMassControlHelper::refreshRecords()
{
    for (qsizetype i = 0; i < m_records.size(); ++i)
        if (const StationObject *station = m_objects.at(i).data())
            m_records[i] = station->station();
}

bool StationMassControlHelper::dimmingEnabled() const
{
    // One dimmable station is enough; an empty selection gives false.
    return std::any_of(m_records.cbegin(), m_records.cend(), [](const Station &record) {
        return record.powerControl != StationEnums::PowerControl::ControlNone;
    });
}

QVariantList StationMassControlHelper::status() const
{
    QVariantList list;
    for (quint32 state : m_status)
        list.append(int(state));
    return list;
}

void StationMassControlHelper::setModeModified(bool value)
{
    if (value == m_modeModified)
        return;
    // Clearing the flag does not recompute the mode: the set value stays until a selected
    // station's mode changes or setStations runs.
    m_modeModified = value;
    emit modeModifiedChanged();
}

void StationMassControlHelper::setStatusModified(bool value)
{
    if (value == m_statusModified)
        return;
    m_statusModified = value;
    emit statusModifiedChanged();
}

void StationMassControlHelper::setMode(StationEnums::Mode newMode)
{
    // Choosing the mode already shown is no edit and leaves the flag alone.
    if (newMode == m_mode)
        return;
    m_mode = newMode;
    emit modeChanged();
    if (!m_modeModified) {
        m_modeModified = true;
        emit modeModifiedChanged();
    }
}

void StationMassControlHelper::setStatus(const QList<int> &newStatus)
{
    QList<quint32> status;
    // The conversion wraps negative numbers, and status() turns them back into the same int.
    for (int state : newStatus)
        status.append(quint32(state));
    if (status == m_status)
        return;
    m_status = status;
    emit statusChanged();
    if (!m_statusModified) {
        m_statusModified = true;
        emit statusModifiedChanged();
    }
}

void StationMassControlHelper::setTimezone(double newTimezone)
{
    // Replaces the whole list, however many zones the stations had. There is no comparison, so
    // setting the same zone again also signals and marks an edit.
    m_timezones = {newTimezone};
    emit timezonesChanged();
    if (!m_timezoneModified) {
        m_timezoneModified = true;
        emit timezoneModifiedChanged();
    }
}

void StationMassControlHelper::aggregateMode()
{
    if (m_modeModified)
        return;
    // None stands both for "no mode seen yet" and for "the stations differ".
    StationEnums::Mode common = StationEnums::Mode::None;
    for (const Station &record : std::as_const(m_records)) {
        const StationEnums::Mode mode = record.status.mode;
        if (common != StationEnums::Mode::None && common != mode) {
            common = StationEnums::Mode::None;
            // Leaving here keeps the result: with modes A, B, B the third record would otherwise
            // make B the common mode.
            break;
        }
        common = mode;
    }
    if (common != m_mode) {
        m_mode = common;
        emit modeChanged();
    }
}

void StationMassControlHelper::aggregateStatus()
{
    if (m_statusModified)
        return;
    QList<quint32> lines;
    for (const Station &record : std::as_const(m_records)) {
        const auto &relayState = record.status.relayState;
        for (qsizetype i = 0; i < relayState.size(); ++i) {
            const quint32 state = quint32(relayState.at(i));
            if (i >= lines.size()) {
                // Stations may have different numbers of lines; the first one to have a line sets
                // its starting state. [5, 4] and [3, 6, 2] give [3, 4, 2]: 3 ranks below 5, 6
                // ranks above 4, and the third line comes from the second station.
                lines.append(state);
                continue;
            }
            quint32 &line = lines[i];
            if (state == 1)
                line = 1;
            else if (state >= 2 && state <= 7 && line >= 1 && line <= 7 && stateRank(state) < stateRank(line))
                line = state;
        }
    }
    // Signals just on a real change, since a relay change often leaves the merged lines as they
    // were.
    if (lines != m_status) {
        m_status = lines;
        emit statusChanged();
    }
}

void StationMassControlHelper::aggregateTimezones()
{
    if (m_timezoneModified)
        return;
    QList<double> zones;
    for (const Station &record : std::as_const(m_records))
        if (record.status.timezoneHours && !zones.contains(*record.status.timezoneHours))
            zones.append(*record.status.timezoneHours);
    // Sorted, so the comparison does not depend on the order of the stations: zones 3, 2, 3 give
    // [2, 3].
    std::sort(zones.begin(), zones.end());
    if (zones != m_timezones) {
        m_timezones = zones;
        emit timezonesChanged();
    }
}

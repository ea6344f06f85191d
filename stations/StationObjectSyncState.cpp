// The station's synchronisation state and the work of the one-minute tick.
#include "StationObject.h"

#include "profile/PIRUNSettings.h"
#include "storage/PIRUNLogListModel.h"
#include "transport/AbstractSMSProvider.h"

#include <QDebug>

#include <cstdlib>

namespace {

// How far back the schedule execution check looks for a point that acted.
constexpr int scheduleSearchDays = 7;
// A status within this many seconds of a schedule point may show the lines before or after it.
constexpr int scheduleToleranceSecs = 600;

// Never returns an empty list: when scheduledStateAt gives no line states, four lines that are off
// take their place, so scheduleMatches has something to compare a reply with.
QList<StationEnums::State> prescribedLines(const Station &station, const QDateTime &t)
{
    QList<StationEnums::State> lines = scheduledStateAt(station, t).relayState;
    if (lines.isEmpty())
        lines = QList<StationEnums::State>(4, StationEnums::State::Off);
    return lines;
}

} // namespace

QString StationObject::syncStateText() const
{
    switch (m_syncState) {
    case StateOk:
        return QString();
    case StateErrorStatus:
        return tr("Состояние линий не соответствует расписанию");
    case StateErrorTime:
        return tr("Время не установлено");
    case StateErrorTimeSkew:
        return tr("Сбито время на устройстве");
    case StateWaiting:
        return tr("Ожидание ответа от устройства");
    case StateNotResponding:
        return tr("Устройство не отвечает");
    case StateNeedsUpdate:
        return tr("Требуется обновление состояния");
    case StateModemUnavailable:
        return tr("Нет возможности передачи сообщений");
    case StateEmptyLocalStation:
        return tr("Нет данных устройства, обновите их");
    case StateDisabled:
        return tr("Управление отключено");
    }
    return QString();
}

QColor StationObject::syncStateColor() const
{
    if (!m_settings)
        return QColor();
    switch (m_syncState) {
    case StateOk:
        return m_settings->colorOk();
    case StateErrorStatus:
    case StateErrorTime:
    case StateErrorTimeSkew:
        return m_settings->colorError();
    case StateWaiting:
        return m_settings->colorWaiting();
    case StateNotResponding:
        return m_settings->colorNotResponding();
    case StateNeedsUpdate:
    case StateEmptyLocalStation:
        return m_settings->colorNeedsUpdate();
    case StateModemUnavailable:
    case StateDisabled:
        // No message can be sent: a fixed grey that suits the theme.
        return m_settings->darkTheme() ? QColor(46, 46, 46) : QColor(158, 158, 158);
    }
    return QColor();
}

// Emits on each call, even when the state is the same as before, so the signal alone is no proof
// of a change.
void StationObject::updateSyncState()
{
    m_syncState = evaluateSyncState();
    emit syncStateChanged();
}

// Returns the first condition that applies, so the order is the priority. An obstacle to sending
// hides a pending or timed-out message, and either of those hides what the stored status says.
StationObject::SyncState StationObject::evaluateSyncState() const
{
    if (m_station.modemType == StationEnums::Type::None)
        return StateDisabled;
    if (!providerUsable())
        return StateModemUnavailable;
    // A station that has not talked since it was loaded has nothing under way.
    const AbstractStationSync::MessageState messageState =
        m_sync ? m_sync->messageState() : AbstractStationSync::MessageNone;
    if (messageState == AbstractStationSync::MessageTimeout)
        return StateNotResponding;
    if (messageState == AbstractStationSync::MessageSent)
        return StateWaiting;

    const StationStatus &status = m_station.status;
    // A station that has replied but has no zone has no time set; one with neither a zone nor a
    // reply has no data at all.
    if (!status.timezoneHours)
        return status.lastStatusReply ? StateErrorTime : StateEmptyLocalStation;
    if (!status.lastStatusReply)
        return StateNeedsUpdate;
    const qint64 age = status.lastStatusReply->secsTo(Clock::currentDateTime());
    const qint64 expiry = qint64(m_settings ? m_settings->statusUpdateExpirationMinutes() : 0) * 60;
    // Strictly greater: with an expiry of 60 minutes, a reply 3600 seconds old is still current
    // and one 3601 seconds old is not. Without settings the expiry is 0, so a reply is out of date
    // after one second.
    if (expiry < age)
        return StateNeedsUpdate;
    const qint64 maxSkew = qint64(m_settings ? m_settings->maxTimeSkewMinutes() : 0) * 60;
    if (std::abs(qint64(status.localTimeOffsetSec)) >= maxSkew)
        return StateErrorTimeSkew;
    // Reached only with a last reply present, which scheduleMatches dereferences without a check
    // of its own.
    return lineStatesMatchSchedule() ? StateOk : StateErrorStatus;
}

namespace {

// Whether two lists are the same: a list shared with another is the same list, so the common
// case costs no comparison of the points.
template <typename T>
bool sameList(const QList<T> &a, const QList<T> &b)
{
    return a.isSharedWith(b) || a == b;
}

// Whether everything lineStatesMatchSchedule reads is the same in both.
bool sameScheduleInputs(const Station &a, const Station &b)
{
    // A further field read by scheduleMatches must be added here and to the copy in
    // lineStatesMatchSchedule, or the remembered answer outlives a change of that field. Comparing
    // has_value first makes it valid to dereference b's schedule once a's is known to exist.
    const bool sameSchedule = a.schedule.has_value() == b.schedule.has_value()
        && (!a.schedule || sameList(*a.schedule, *b.schedule));
    return sameSchedule && a.coordinates == b.coordinates && a.status.mode == b.status.mode
        && a.status.timezoneHours == b.status.timezoneHours && a.status.lastStatusReply == b.status.lastStatusReply
        && sameList(a.status.relayState, b.status.relayState);
}

// Whether the lines of the station's last status are those its schedule prescribes then.
bool scheduleMatches(const Station &station)
{
    const StationStatus &status = station.status;
    // The station's wall-clock time of its last reply, without the measured clock offset.
    const QDateTime t =
        status.lastStatusReply->toUTC().addSecs(qint64(3600.0 * status.timezoneHours.value_or(0.0)));
    // Lines from either side of a nearby point pass: with a reply at 15:05 station time and a
    // point at 15:00, after is taken at 15:15 and before at 14:55.
    const QList<StationEnums::State> after = prescribedLines(station, t.addSecs(scheduleToleranceSecs));
    const QList<StationEnums::State> before = prescribedLines(station, t.addSecs(-scheduleToleranceSecs));

    QList<StationEnums::State> reported = status.relayState;
    // A reply without line states is a mismatch, even where the schedule wants all lines off.
    if (reported.isEmpty())
        return false;
    // Two reported lines against four prescribed ones get the third and fourth from after, so the
    // comparison with after turns on the reported two alone.
    if (reported.size() < after.size())
        reported.append(after.mid(reported.size()));
    if (reported.size() == after.size() && reported == after)
        return true;
    return before.size() == reported.size() && reported == before;
}

} // namespace

bool StationObject::lineStatesMatchSchedule() const
{
    if (!m_scheduleMatch || !sameScheduleInputs(m_scheduleMatch->station, m_station)) {
        // The check runs on a copy holding just the compared fields, so its result can't depend on
        // one that sameScheduleInputs ignores. The lists are implicitly shared: the copy is cheap,
        // and the next call can settle by isSharedWith until a list is modified.
        Station inputs;
        inputs.schedule = m_station.schedule;
        inputs.coordinates = m_station.coordinates;
        inputs.status.mode = m_station.status.mode;
        inputs.status.timezoneHours = m_station.status.timezoneHours;
        inputs.status.lastStatusReply = m_station.status.lastStatusReply;
        inputs.status.relayState = m_station.status.relayState;
        m_scheduleMatch = ScheduleMatch{inputs, scheduleMatches(inputs)};
    }
    return m_scheduleMatch->matches;
}

void StationObject::onTick()
{
    autoRefresh();
    verifyScheduleExecution();
}

void StationObject::autoRefresh()
{
    if (!m_settings)
        return;
    const QDateTime now = Clock::currentDateTime();

    if (m_settings->refreshStatus()) {
        const int expiryMinutes = m_settings->statusUpdateExpirationMinutes();
        // Without a reply the reference lies exactly one expiry period back, which meets the >=
        // below and asks for a status at once.
        const QDateTime reference =
            m_station.status.lastStatusReply.value_or(now.addSecs(-qint64(expiryMinutes) * 60));
        // Only a request that went out is worth a log line; without a modem this would repeat every minute.
        if (reference.secsTo(now) >= qint64(expiryMinutes) * 60 && requestStatus() && m_logModel)
            m_logModel->logInfo(phone(), name(), tr("Текущее состояние устарело, запущено автообновление"));
    }

    if (m_settings->refreshStatistics()) {
        const int intervalMinutes = m_settings->refreshIntervalMinutes();
        const QDateTime reference =
            m_station.lastStatisticsRequest.value_or(now.addSecs(-qint64(intervalMinutes) * 60));
        if (reference.secsTo(now) >= qint64(intervalMinutes) * 60) {
            const QDateTime local = stationLocalTime(m_station, Clock::currentDateTimeUtc(), Qt::LocalTime);
            // Cuts the end down to the full hour: at 14:37 the range runs from 14:00 three days
            // earlier to 14:00 today.
            const QDateTime to(local.date(), QTime(local.time().hour(), 0));
            const QDateTime from = to.addDays(-3);
            if (refreshStatisticsIncremental(from, to, 3600) > 0 && m_logModel)
                m_logModel->logInfo(phone(), name(), tr("Запущено автообновление статистики"));
        }
    }
}

// Finds the latest schedule point that has come due and asks for the station's state once for it,
// provided at least 600 seconds have passed and no reply counts as an update.
void StationObject::verifyScheduleExecution()
{
    if (!m_settings || !m_settings->checkScheduleExecution())
        return;
    if (!m_station.schedule || m_station.schedule->isEmpty() || !m_station.status.timezoneHours)
        return;
    // Without a place no point can be placed on any day.
    if (!m_station.coordinates)
        return;

    qDebug() << "Schedule execution check";
    const QDateTime now = stationLocalTime(m_station, Clock::currentDateTimeUtc(), Qt::UTC);

    QDateTime closest;
    // Stops after the first day that yields a point, at most seven days back. At 05:00 with points
    // at 06:00 and 22:00, today gives none because both lie ahead; yesterday gives both, and 22:00
    // wins as the later.
    for (int daysBack = 0; daysBack <= scheduleSearchDays && !closest.isValid(); ++daysBack) {
        const QDateTime day = now.addDays(-daysBack);
        for (const SchedulePoint &point : *m_station.schedule) {
            const std::optional<QDateTime> activation = stationPointActivation(m_station, day, point);
            if (!activation || !activation->isValid() || *activation > now)
                continue;
            if (!closest.isValid() || closest < *activation)
                closest = *activation;
        }
    }
    if (!closest.isValid())
        return;
    qDebug() << m_station.name << "Closest schedule point:" << closest.toString(Qt::ISODate);

    // Without a reply, last equals closest, the difference is 0 and updated is false, so a request
    // can follow.
    const QDateTime last = m_station.status.lastStatusReply.value_or(closest);
    const bool updated = std::abs(closest.secsTo(last)) < scheduleToleranceSecs ? false : closest < last;
    // The difference is in whole seconds: 599 is too early, 600 is enough.
    const bool executed = closest.secsTo(now) > scheduleToleranceSecs - 1;
    const bool checked = closest == m_lastCheckedSchedulePoint;
    qDebug() << "Executed:" << executed << "Checked:" << checked << "Updated:" << updated;

    if (executed && !checked && !updated) {
        // Recorded before the request, whose result is not looked at, so the following ticks don't
        // ask again for the same point even if nothing went out.
        m_lastCheckedSchedulePoint = closest;
        if (m_logModel)
            m_logModel->logInfo(phone(), name(), tr("Запрос состояния для проверки выполнения расписания"));
        refreshStatus();
    }
}

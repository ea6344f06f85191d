// The station object's side of the cabinet's parsed replies.
#include "StationObject.h"

#include "profile/PIRUNSettings.h"
#include "storage/PIRUNDatabase.h"
#include "storage/PIRUNLogListModel.h"

#include <QTimeZone>


// Stores values parsed from the cabinet's replies in m_station, then announces the change, so that
// whatever runs on the signal already reads the new value. Configuration values such as addresses
// and coordinates stamp the config reply time at once, while status values restart a shared timer
// that gives a burst one reply time. Statistics bypass the record and go point by point to the
// database. The closing functions work out how many SMS fall in the current counting interval, by
// subtracting an earlier counter reading from the present one.
void StationObject::stampConfigReply()
{
    setLastConfigReply(Clock::currentDateTime());
}

void StationObject::restartStatusReplyTimer()
{
    // Set before the timer starts: markStatusReply goes by this flag, not by the timer, to know
    // that a reply time is owed.
    m_statusReplyPending = true;
    m_statusReplyTimer.start();
}

void StationObject::markStatusReply()
{
    // A second call for the same burst must not move the reply time forward.
    if (!m_statusReplyPending)
        return;
    // Cleared before the setter runs, so that a call coming back here from within it finds nothing
    // pending.
    m_statusReplyPending = false;
    setLastStatusReply(Clock::currentDateTime());
}

void StationObject::onCoordinatesReceived(std::tuple<double, double> coordinates)
{
    m_station.coordinates = Station::Coordinates(std::get<0>(coordinates), std::get<1>(coordinates));
    announce(&StationObject::coordinatesChanged);
    stampConfigReply();
}

void StationObject::onScheduleReceived(std::vector<SchedulePoint> schedule)
{
    // The reply replaces the whole schedule; an empty one leaves a present but empty list, which
    // differs from having no schedule.
    m_station.schedule = QList<SchedulePoint>(schedule.cbegin(), schedule.cend());
    announce(&StationObject::scheduleChanged);
}

void StationObject::onScheduleByLineReceived(size_t lineIndex, std::vector<SchedulePoint> points)
{
    // A dimming schedule arrives one line at a time: merge this line into the stored points.
    if (!m_station.schedule || size_t(m_station.schedule->size()) != points.size()) {
        // Points are paired by position, so with none stored or a different count there is nothing
        // to merge into: the reply replaces everything, the other lines' states included.
        m_station.schedule = QList<SchedulePoint>(points.cbegin(), points.cend());
    } else {
        QList<SchedulePoint> &stored = *m_station.schedule;
        for (qsizetype n = 0; n < stored.size(); ++n) {
            const SchedulePoint &received = points.at(size_t(n));
            SchedulePoint &point = stored[n];
            // Type and offset belong to the point as a whole, so the line received last decides
            // them for every line.
            point.type = received.type;
            point.offset = received.offset;
            // Pads up to the line's index: for line index 2 and one stored state, two Off states
            // are appended, making three.
            while (size_t(point.status.size()) <= lineIndex)
                point.status.append(int(StationEnums::State::Off));
            // A received point too short to hold this line leaves the stored or padded state as it
            // is.
            if (size_t(received.status.size()) > lineIndex)
                point.status[qsizetype(lineIndex)] = received.status.at(qsizetype(lineIndex));
        }
    }
    announce(&StationObject::scheduleChanged);
}

void StationObject::onStatisticsReceived(std::vector<StatisticsPoint> points)
{
    // An empty reply leaves the reply time alone, and front() and back() below need at least one
    // point.
    if (points.empty())
        return;
    if (m_database) {
        for (const StatisticsPoint &point : points)
            m_database->addAccumStatisticsPoint(m_station.phone, point);
    }
    setLastStatisticsReply(Clock::currentDateTime());
    // The points are not sorted here, so this range covers them all only when they arrive in time
    // order.
    const QDateTime first = points.front().time;
    const QDateTime last = points.back().time;
    if (m_logModel) {
        const QString format = QStringLiteral("yyyy-MM-dd HH:mm");
        m_logModel->logInfo(phone(), name(), tr("Обновлена статистика за период %1 - %2")
                                      .arg(first.toString(format), last.toString(format)));
    }
    // Emitted after the points are handed to the database, so that a listener can reload the range
    // from it.
    emit statisticsChanged(first, last);
}

void StationObject::onContactorAddressReceived(qlonglong address)
{
    m_station.contactorAddress = address;
    announce(&StationObject::contactorAddressChanged);
    stampConfigReply();
}

void StationObject::onMeterAddressReceived(const QString &address)
{
    m_station.meterAddress = address;
    announce(&StationObject::meterAddressChanged);
    stampConfigReply();
}

void StationObject::onAlertPhonesReceived(const QStringList &phones)
{
    m_station.alertPhones = phones;
    announce(&StationObject::alertPhonesChanged);
    stampConfigReply();
}

void StationObject::onAlertTargetsReceived(std::vector<std::tuple<double, double>> targets)
{
    // The reply is the full list, so an empty one leaves no margins.
    m_station.alertMargins.clear();
    for (const auto &target : targets)
        m_station.alertMargins.append(Station::AlertMargin(std::get<0>(target), std::get<1>(target)));
    announce(&StationObject::alertTargetsChanged);
    stampConfigReply();
}

void StationObject::onModeReceived(StationEnums::Mode mode)
{
    m_station.status.mode = mode;
    announce(&StationObject::modeChanged);
    restartStatusReplyTimer();
}

void StationObject::onStateReceived(std::vector<StationEnums::State> state)
{
    m_station.status.relayState = QList<StationEnums::State>(state.cbegin(), state.cend());
    announce(&StationObject::relayStateChanged);
    restartStatusReplyTimer();
}

void StationObject::onPowerControlReceived(StationEnums::PowerControl control)
{
    setPowerControl(control);
}

void StationObject::onTimeReceived(const QDateTime &datetime, double timezoneHours)
{
    // The wall-clock time the cabinet should show, with the same Qt::TimeSpec as its reading.
    const QDateTime nowUtc = Clock::currentDateTimeUtc();
    QDateTime expected;
    // The UTC date and time are relabelled with the reading's spec, not converted; otherwise
    // secsTo would add the zone difference to the clock error.
    switch (datetime.timeSpec()) {
    case Qt::TimeZone:
        expected = QDateTime(nowUtc.date(), nowUtc.time(), datetime.timeZone());
        break;
    case Qt::OffsetFromUTC:
        expected = QDateTime(nowUtc.date(), nowUtc.time(), Qt::OffsetFromUTC, datetime.offsetFromUtc());
        break;
    default:
        expected = QDateTime(nowUtc.date(), nowUtc.time(), datetime.timeSpec());
        break;
    }
    // Fractional zones work too: 5.5 hours adds 19800 seconds.
    expected = expected.addSecs(qint64(3600.0 * timezoneHours));

    // Positive when the cabinet is ahead: at 09:00 UTC in zone 3 the expected time is 12:00, so a
    // reading of 12:05 gives 300.
    const qint32 offset = qint32(expected.secsTo(datetime));
    m_station.status.timezoneHours = timezoneHours;
    m_station.status.localTimeOffsetSec = offset;

    // Without settings the limit is 0 and any difference is logged. With 10 minutes, an offset of
    // 600 seconds still passes, while 601 is logged as 10 minutes because the division drops the
    // remainder.
    const qint64 limit = qint64(m_settings ? m_settings->maxTimeSkewMinutes() : 0) * 60;
    if (m_logModel) {
        if (offset > limit)
            m_logModel->logError(phone(), name(), tr("Время на устройстве спешит на %1 минут").arg(offset / 60));
        else if (offset < -limit)
            m_logModel->logError(phone(), name(), tr("Время на устройстве отстает на %1 минут").arg(offset / -60));
    }
    // Both fields are already stored, so a slot on the first signal does not see the new zone with
    // the old offset.
    announce(&StationObject::timezoneHoursChanged);
    announce(&StationObject::localTimeOffsetSecChanged);
    emit currentTimeChanged();
    restartStatusReplyTimer();
}

void StationObject::onTimeError()
{
    // Only the zone is dropped; the last measured offset stays. The failed reading still counts as
    // a status reply.
    m_station.status.timezoneHours.reset();
    announce(&StationObject::timezoneHoursChanged);
    restartStatusReplyTimer();
}

void StationObject::onElectricalDataReceived(const QVariantMap &data)
{
    // A missing phase key reads as 0.
    m_station.status.currentPower = {data.value(QStringLiteral("p1")).toDouble(),
                                     data.value(QStringLiteral("p2")).toDouble(),
                                     data.value(QStringLiteral("p3")).toDouble()};
    announce(&StationObject::electricalDataChanged);
    restartStatusReplyTimer();
}

void StationObject::onElectricalSummaryReceived(const QVariantMap &data)
{
    // A missing key stores 0 here; only the error handler makes the value absent.
    m_station.status.accumulatedPower = data.value(QStringLiteral("P")).toDouble();
    announce(&StationObject::electricalSummaryChanged);
    restartStatusReplyTimer();
}

void StationObject::onElectricalSummaryError()
{
    m_station.status.accumulatedPower.reset();
    announce(&StationObject::electricalSummaryChanged);
    restartStatusReplyTimer();
}

void StationObject::onTemperatureReceived(int temperature)
{
    m_station.status.temperature = temperature;
    announce(&StationObject::temperatureChanged);
    restartStatusReplyTimer();
}

void StationObject::onPoweronTimeReceived(const QDateTime &time)
{
    m_station.status.powerOnTime = time;
    announce(&StationObject::poweronTimeChanged);
    restartStatusReplyTimer();
}

void StationObject::onSentMessagesReceived(int count)
{
    m_station.status.messageCounter = count;
    announce(&StationObject::sentMessagesChanged);
    restartStatusReplyTimer();
}

void StationObject::onRssiReceived(int rssi)
{
    // Kept outside the record and emitted directly, so it skips announce and does not count
    // towards the status reply time.
    m_rssi = rssi;
    emit rssiChanged();
}

void StationObject::onTarifficatorReceived(const Station::Tarifficator &tariffs)
{
    // The enabled flag is the operator's choice, not the cabinet's.
    m_station.tarifficator.sum = tariffs.sum;
    m_station.tarifficator.tariffs = tariffs.tariffs;
    announce(&StationObject::tarifficatorChanged);
}

void StationObject::onStatisticsError()
{
    emit statisticsError();
}

void StationObject::onUnseenAlertCountChanged(const QString &phone, int count)
{
    if (phone != m_station.phone)
        return;
    m_unseenAlertsCount = count;
    emit unseenAlertsCountChanged();
}

QDate StationObject::sentMessagesIntervalStart(int interval, const QDate &today)
{
    switch (interval) {
    case 1: // month
        return QDate(today.year(), today.month(), 1);
    case 2: // calendar quarter
        // Integer division finds the quarter: May gives (4 / 3) * 3 + 1 = 4, so 1 April; December
        // gives 10, so 1 October.
        return QDate(today.year(), ((today.month() - 1) / 3) * 3 + 1, 1);
    case 3: // year
        return QDate(today.year(), 1, 1);
    default: // day, and anything unknown
        return today;
    }
}

QDateTime StationObject::sentMessagesIntervalStartTime(const PIRUNSettings *settings)
{
    // Without settings the interval is 0, which counts by day.
    const int interval = settings ? settings->smsCounterInterval() : 0;
    return QDateTime(sentMessagesIntervalStart(interval, Clock::currentDateTime().date()), QTime(0, 0));
}

void StationObject::updateSentMessagesByInterval()
{
    // Passing no snapshot makes a positive counter's earlier reading come from the database.
    loadSentMessagesByInterval(nullptr);
}

void StationObject::loadSentMessagesByInterval(const SentMessagesSnapshot *sentMessages)
{
    const QDateTime start = sentMessagesIntervalStartTime(m_settings);
    const int counter = m_station.status.messageCounter.value_or(0);
    int atStart = 0;
    // A counter that is not positive has no earlier reading to subtract: spare the query.
    if (m_database && counter > 0) {
        const SentMessagesSnapshot::Entry *known = nullptr;
        // A snapshot read for another start, for example before midnight passed, would give the
        // wrong base.
        if (sentMessages && sentMessages->from == start) {
            const auto found = sentMessages->byPhone.constFind(m_station.phone);
            // The entry must also have been read with this very counter as its limit; otherwise
            // the station makes its own query.
            if (found != sentMessages->byPhone.constEnd() && found->limit == counter)
                known = &*found;
        }
        atStart = known ? known->counter : m_database->getSentMessages(m_station.phone, start, counter);
    }
    // A counter of 120 with 95 at the start gives 25.
    m_sentMessagesByInterval = counter - atStart;
    emit sentMessagesByIntervalChanged();
}

/*
 * Stands in for a station's synchronisation object and writes the calls it receives to one list of
 * text lines. That list and the list of live objects are static, so they are shared by all
 * instances and outlast them. A test therefore calls clear() between cases, runs the code, and
 * compares calls() with the expected lines. Arguments are flattened to text with enums as numbers,
 * so an expected line must follow the exact format built here.
 */
#include "RecordingStationSync.h"

namespace {

// States are written as their enum numbers, so values 1, 0 and 1 give "1,0,1"; no states give an
// empty string.
QString joinNumbers(const std::vector<StationEnums::State> &states)
{
    QStringList parts;
    for (StationEnums::State state : states)
        parts.append(QString::number(int(state)));
    return parts.join(QLatin1Char(','));
}

} // namespace

RecordingStationSync::RecordingStationSync(std::shared_ptr<AbstractSMSProvider> provider,
                                           PIRUNLogListModel *logModel, const QString &name,
                                           const QString &phone, const QString &password)
    : AbstractStationSync(std::move(provider), logModel, name, phone, password)
{
    instances().append(this);
}

RecordingStationSync::~RecordingStationSync()
{
    // The entry is set to null, not removed, so the positions of the other objects stay valid. An
    // object built before the last clear() is no longer listed, and indexOf gives -1.
    const qsizetype i = instances().indexOf(this);
    if (i >= 0)
        instances()[i] = nullptr;
}

// The static list is built on first use, and callers get a reference to the list itself, so
// changes through it are seen everywhere. No lock guards it.
QList<RecordingStationSync *> &RecordingStationSync::instances()
{
    static QList<RecordingStationSync *> list;
    return list;
}

QStringList &RecordingStationSync::calls()
{
    static QStringList list;
    return list;
}

// Forgets the objects without deleting them: one still alive goes on recording its calls but is no
// longer in instances().
void RecordingStationSync::clear()
{
    instances().clear();
    calls().clear();
}

void RecordingStationSync::record(const QString &call)
{
    calls().append(call);
}

void RecordingStationSync::requestConfig() { record(QStringLiteral("requestConfig")); }
void RecordingStationSync::requestStatus() { record(QStringLiteral("requestStatus")); }
void RecordingStationSync::requestTariffs() { record(QStringLiteral("requestTariffs")); }

void RecordingStationSync::requestSchedule(int scheduleKind)
{
    record(QStringLiteral("requestSchedule %1").arg(scheduleKind));
}

void RecordingStationSync::requestStatistics(QDateTime from, QDateTime to, int intervalSec)
{
    // Times are written to the second, as in "requestStatistics 2024-01-01T00:00:00
    // 2024-01-02T00:00:00 3600"; a UTC time also carries a final Z.
    record(QStringLiteral("requestStatistics %1 %2 %3")
               .arg(from.toString(Qt::ISODate), to.toString(Qt::ISODate))
               .arg(intervalSec));
}

void RecordingStationSync::setRemotePassword(QString password)
{
    record(QStringLiteral("setRemotePassword %1").arg(password));
}

void RecordingStationSync::setRemoteTime(double timezoneHours)
{
    record(QStringLiteral("setRemoteTime %1").arg(timezoneHours));
}

void RecordingStationSync::setRemoteCoordinates(std::tuple<double, double> coordinates)
{
    // Doubles are written with six significant digits, so 55.755812 is recorded as 55.7558.
    // Compare with the shortened text.
    record(QStringLiteral("setRemoteCoordinates %1 %2").arg(std::get<0>(coordinates)).arg(std::get<1>(coordinates)));
}

void RecordingStationSync::setRemoteMode(StationEnums::Mode mode)
{
    record(QStringLiteral("setRemoteMode %1").arg(int(mode)));
}

void RecordingStationSync::setRemoteState(std::vector<StationEnums::State> state,
                                          StationEnums::PowerControl powerControl)
{
    record(QStringLiteral("setRemoteState %1 %2").arg(joinNumbers(state)).arg(int(powerControl)));
}

void RecordingStationSync::setRemoteSchedule(std::vector<SchedulePoint> schedule, int scheduleKind)
{
    QStringList points;
    for (const SchedulePoint &point : schedule) {
        QStringList states;
        for (qint32 state : point.status)
            states.append(QString::number(state));
        points.append(QStringLiteral("%1/%2/%3").arg(point.type).arg(point.offset).arg(states.join(QLatin1Char(','))));
    }
    // A point is type/offset/states, and points are parted by spaces: type 1, offset 60 and states
    // 1 and 0 with kind 2 give "setRemoteSchedule [1/60/1,0] 2". The brackets keep an empty
    // schedule visible as [].
    record(QStringLiteral("setRemoteSchedule [%1] %2").arg(points.join(QLatin1Char(' '))).arg(scheduleKind));
}

void RecordingStationSync::setRemoteAddresses(qlonglong contactorAddress, QString meterAddress)
{
    record(QStringLiteral("setRemoteAddresses %1 %2").arg(contactorAddress).arg(meterAddress));
}

void RecordingStationSync::setRemoteContactorAddress(qlonglong address)
{
    record(QStringLiteral("setRemoteContactorAddress %1").arg(address));
}

void RecordingStationSync::setRemoteMeterAddress(QString address)
{
    record(QStringLiteral("setRemoteMeterAddress %1").arg(address));
}

void RecordingStationSync::setRemoteAlertPhones(QStringList phones)
{
    // An empty list still leaves the space after the name, so the line is then
    // "setRemoteAlertPhones " with a trailing blank.
    record(QStringLiteral("setRemoteAlertPhones %1").arg(phones.join(QLatin1Char(','))));
}

void RecordingStationSync::setRemoteAlertTargets(std::vector<std::tuple<double, double>> targets)
{
    QStringList pairs;
    // The two numbers of a target are joined by a slash: (1.5, 2) and (3, 4) give "1.5/2 3/4".
    for (const auto &target : targets)
        pairs.append(QStringLiteral("%1/%2").arg(std::get<0>(target)).arg(std::get<1>(target)));
    record(QStringLiteral("setRemoteAlertTargets %1").arg(pairs.join(QLatin1Char(' '))));
}

void RecordingStationSync::setRemoteRadioConfig(bool alarm, qlonglong frequency, int power, int bandwidth,
                                                int spreadingFactor, int codingRate, QChar mode, QString address)
{
    // The address is filled in last, so a percent sign in it cannot be taken for a placeholder.
    record(QStringLiteral("setRemoteRadioConfig %1 %2 %3 %4 %5 %6 %7 %8")
               .arg(alarm ? QStringLiteral("alarm") : QStringLiteral("normal"))
               .arg(frequency)
               .arg(power)
               .arg(bandwidth)
               .arg(spreadingFactor)
               .arg(codingRate)
               .arg(mode)
               .arg(address));
}

void RecordingStationSync::sendCommand(QByteArray command, AbstractSMSProvider::ExpectedReplies expectedReplies)
{
    record(QStringLiteral("sendCommand %1 %2").arg(QString::fromUtf8(command)).arg(int(expectedReplies)));
}

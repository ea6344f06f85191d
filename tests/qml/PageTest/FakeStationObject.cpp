/*
 * Acts as a station whose state is held entirely in properties, with property changes and command
 * calls going to one log. Changes of the saved values reach takeWrite through their notify
 * signals, while commands that store nothing call it directly; takeWrite then announces the write.
 * The refresh calls only record, and the statistics getters return whatever samples the test has
 * set.
 */
#include "FakeStationObject.h"

#include <QMetaMethod>

// The tarifficator starts as a complete map, so its fields can be read before a test sets any.
// currentTime keeps the moment of construction until it is written; nothing here advances it.
FakeStationObject::FakeStationObject(QObject *parent)
    : QObject(parent)
    , m_tarifficator(QVariantMap{{QStringLiteral("enabled"), false},
                                 {QStringLiteral("sum"), 0.0},
                                 {QStringLiteral("tariffs"), QVariantList{0.0, 0.0, 0.0, 0.0}}})
    , m_currentTime(QDateTime::currentDateTime())
{
    recordPropertyChanges(this, &m_log);
    // The values a save writes.
    static const char *const written[] = {
        "name", "phone", "password", "modemType", "powerControl", "transformationRatioI", "transformationRatioU",
        "state", "mode", "timezoneHours", "contactorAddress", "meterAddress", "coordinates", "alertPhones",
        "alertTargets", "schedule"};
    // The signals are picked by name at run time, which needs the QMetaMethod form of connect.
    // takeWrite must stay a slot without parameters: indexOfSlot finds it by that signature, and
    // it then fits nameChanged(QString) as well as modeChanged().
    const QMetaMethod take = metaObject()->method(metaObject()->indexOfSlot("takeWrite()"));
    // Going through the property finds signals whose names differ from it, such as
    // relayStateChanged for `state`.
    for (const char *name : written)
        connect(this, metaObject()->property(metaObject()->indexOfProperty(name)).notifySignal(), this, take);
}

void FakeStationObject::takeWrite()
{
    if (!m_ignoresWrites)
        emit writeStarted();
}

void FakeStationObject::assign(const QVariantMap &properties)
{
    // A QVariantMap iterates in key order, so `name` is set before `phone` however the test wrote
    // them.
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
        if (!setProperty(it.key().toUtf8().constData(), it.value()))
            qWarning("FakeStationObject has no property '%s'", qPrintable(it.key()));
    }
}

bool FakeStationObject::setPhone(const QString &phone)
{
    m_log.record(QStringLiteral("setPhone"), {phone});
    // The unchanged number succeeds before setPhoneResult is looked at, so that control refuses
    // only real changes.
    if (phone == m_phone)
        return true;
    if (!m_setPhoneResult)
        return false;
    setProperty("phone", phone);
    return true;
}

void FakeStationObject::setPasswordLocal(const QString &password)
{
    m_log.record(QStringLiteral("setPasswordLocal"), {password});
    setProperty("password", password);
}

void FakeStationObject::setPasswordRemote(const QString &password)
{
    m_log.record(QStringLiteral("setPasswordRemote"), {password});
    // The stored password stays as it was, so no change signal would announce this write.
    takeWrite();
}

void FakeStationObject::setRS485Addresses(qlonglong contactor, const QString &meter)
{
    m_log.record(QStringLiteral("setRS485Addresses"), {contactor, meter});
    // Announces the command itself; each address that really changes then announces another write.
    // A new contactor with the same meter gives two writeStarted signals.
    takeWrite();
    setProperty("contactorAddress", contactor);
    setProperty("meterAddress", meter);
}

void FakeStationObject::refreshStatus()
{
    m_log.record(QStringLiteral("refreshStatus"));
}

void FakeStationObject::refreshConfig()
{
    m_log.record(QStringLiteral("refreshConfig"));
}

void FakeStationObject::refreshSchedule()
{
    m_log.record(QStringLiteral("refreshSchedule"));
}

int FakeStationObject::refreshStatistics(const QDateTime &from, const QDateTime &to, int intervalSec)
{
    m_log.record(QStringLiteral("refreshStatistics"), {from, to, intervalSec});
    if (m_statisticsRequestResult.isValid())
        return m_statisticsRequestResult.toInt();
    // Whole intervals only: one hour at 900 seconds gives 4, at 1000 seconds 3. An interval of
    // zero gives 0 instead of dividing.
    return intervalSec != 0 ? int(from.secsTo(to) / intervalSec) : 0;
}

int FakeStationObject::refreshStatisticsIncremental(const QDateTime &from, const QDateTime &to, int intervalSec)
{
    m_log.record(QStringLiteral("refreshStatisticsIncremental"), {from, to, intervalSec});
    if (m_statisticsRequestResult.isValid())
        return m_statisticsRequestResult.toInt();
    return intervalSec != 0 ? int(from.secsTo(to) / intervalSec) : 0;
}

QDateTime FakeStationObject::getIncrementalRefreshStart(const QDateTime &from, const QDateTime &to, int intervalSec)
{
    m_log.record(QStringLiteral("getIncrementalRefreshStart"), {from, to, intervalSec});
    // Returning `from` unchanged means the whole span is still to be requested.
    return from;
}

QVariantList FakeStationObject::getAccumStatistics(const QDate &from, const QDate &to, int resolutionMinutes,
                                                   double multiplier)
{
    m_log.record(QStringLiteral("getAccumStatistics"), {from, to, resolutionMinutes, multiplier});
    return m_statistics;
}

QVariantList FakeStationObject::getPowerStatistics(const QDate &from, const QDate &to, int resolutionMinutes,
                                                   double multiplier)
{
    m_log.record(QStringLiteral("getPowerStatistics"), {from, to, resolutionMinutes, multiplier});
    // An empty list set by the test is still valid and is returned as empty; only an unset value
    // falls back to `statistics`.
    return m_powerStatistics.isValid() ? m_powerStatistics.toList() : m_statistics;
}

QDateTime FakeStationObject::getLocalTime()
{
    // Not recorded, and localTimeOffsetSec is not applied.
    return m_currentTime;
}

void FakeStationObject::setRemoteRadioConfig(qlonglong frequency, int power, int bandwidth, int spreading, int coding,
                                             const QString &address)
{
    m_log.record(QStringLiteral("setRemoteRadioConfig"), {frequency, power, bandwidth, spreading, coding, address});
    takeWrite();
}

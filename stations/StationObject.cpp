/*
 * Keeps one station's record in memory, exposes its fields as variants and turns edits into
 * commands for the station and queued database writes. An edit typically updates m_station, passes
 * the value to the sync object and then goes through announce, which arms a delayed write or hands
 * the data to the batcher before emitting the signal. The sync object is built on first use; until
 * then replies reach the station through a router shared per provider. Writes start only after
 * connectPersistence, and the destructor flushes whatever is still waiting.
 */
#include "StationObject.h"

#include "profile/PIRUNSettings.h"
#include "protocol/LoRaStationSync.h"
#include "protocol/SMSStationSync.h"
#include "stations/StationChangeWriter.h"
#include "stations/StationReplyRouter.h"
#include "core/SunTimes.h"
#include "storage/PIRUNDatabase.h"
#include "storage/PIRUNLogListModel.h"
#include "transport/AbstractSMSProvider.h"
#include "transport/ModemManager.h"

#include <QDebug>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Delay in milliseconds shared by the row, status and status reply timers, so a burst of changes
// ends in one write instead of one per field.
constexpr int debounceMSecs = 100;

// Holds the one factory shared by all stations. Being a function-local static, it is constructed
// on first use and does not depend on the initialisation order of other globals.
StationObject::SyncFactory &syncFactory()
{
    static StationObject::SyncFactory factory;
    return factory;
}

// Used when no factory is installed. Types other than GSM and LoRa have no sync class and give
// null.
std::unique_ptr<AbstractStationSync> createRealSync(StationEnums::Type type,
                                                    std::shared_ptr<AbstractSMSProvider> provider,
                                                    PIRUNLogListModel *logModel, const QString &name,
                                                    const QString &phone, const QString &password)
{
    switch (type) {
    case StationEnums::Type::GSM:
        return std::make_unique<SMSStationSync>(provider, logModel, name, phone, password);
    case StationEnums::Type::LoRa:
        return std::make_unique<LoRaStationSync>(provider, logModel, name, phone, password);
    default:
        return nullptr;
    }
}

// Turns a missing time into an invalid QVariant, so readers can tell "never happened" from a real
// date.
QVariant optionalTime(const std::optional<QDateTime> &value)
{
    return value ? QVariant(*value) : QVariant();
}

} // namespace

// Affects only sync objects built afterwards; those already in use stay until their station
// replaces them. Passing an empty function brings back createRealSync.
void StationObject::setSyncFactory(SyncFactory factory)
{
    syncFactory() = std::move(factory);
}

// ---- construction ----

StationObject::StationObject(PIRUNDatabase *database, StationDatabaseBatcher *stationBatcher,
                             ModemManager *modemManager, PIRUNLogListModel *logModel, QTimer *tickTimer,
                             PIRUNSettings *settings, const QString &name, const QString &phone,
                             const QString &password, StationEnums::Type modemType, QObject *parent)
    : QObject(parent)
    , m_database(database)
    , m_stationBatcher(stationBatcher)
    , m_modemManager(modemManager)
    , m_logModel(logModel)
    , m_tickTimer(tickTimer)
    , m_settings(settings)
    , m_rowTimer(debounceMSecs, [this] { saveStationRow(); })
    , m_statusTimer(debounceMSecs, [this] { saveStatus(); })
    , m_statusReplyTimer(debounceMSecs, [this] { markStatusReply(); })
{
    // The identity and modem type must be in place before updateSMSProvider, which picks the
    // provider by type and routes replies by phone.
    m_station.name = name;
    m_station.phone = phone;
    m_station.password = password;
    m_station.modemType = modemType;
    m_unseenAlertsCount = m_logModel ? m_logModel->unseenAlertsCountForPhone(phone) : 0;
    // The phone under which the database row is known. Row writes use it as their key, so it must
    // change only together with the row.
    m_storedPhone = phone;
    updateSMSProvider();
    createTimersAndConnections();
}

// Leaves the record at its defaults and picks no provider; applyRecord does both once a record is
// available.
StationObject::StationObject(PIRUNDatabase *database, StationDatabaseBatcher *stationBatcher,
                             ModemManager *modemManager, PIRUNLogListModel *logModel, QTimer *tickTimer,
                             PIRUNSettings *settings, QObject *parent)
    : QObject(parent)
    , m_database(database)
    , m_stationBatcher(stationBatcher)
    , m_modemManager(modemManager)
    , m_logModel(logModel)
    , m_tickTimer(tickTimer)
    , m_settings(settings)
    , m_rowTimer(debounceMSecs, [this] { saveStationRow(); })
    , m_statusTimer(debounceMSecs, [this] { saveStatus(); })
    , m_statusReplyTimer(debounceMSecs, [this] { markStatusReply(); })
{
    createTimersAndConnections();
}

StationObject::~StationObject()
{
    // Must come first, while the record and the batcher are still usable. For an object that never
    // became persistent it does nothing.
    flushPendingWrites();
    // Takes this object out of the shared router, which would otherwise keep a pointer to a
    // destroyed station.
    unroute();
    // The synchronisation object goes first, with its connections to this object.
    m_sync.reset();
}

// Inserts the station into the database at once and returns an object owned by the caller, or null
// if there is no database or the insert is refused.
std::unique_ptr<StationObject> StationObject::createNew(PIRUNDatabase *database, StationDatabaseBatcher *stationBatcher,
                                                        ModemManager *modemManager, PIRUNLogListModel *logModel,
                                                        QTimer *tickTimer, PIRUNSettings *settings,
                                                        const QString &name, const QString &phone,
                                                        const QString &password, StationEnums::Type modemType)
{
    auto object = std::make_unique<StationObject>(database, stationBatcher, modemManager, logModel, tickTimer,
                                                  settings, name, phone, password, modemType);
    // Persistence is still off here, so when the insert fails the discarded object's destructor
    // queues no writes for a row that does not exist.
    if (!database || !database->addStation(object->m_station))
        return nullptr;
    object->connectPersistence();
    return object;
}

// Builds the object from a record that is already stored. Nothing is written back on loading,
// because persistence is turned on only after the record has been applied.
std::unique_ptr<StationObject> StationObject::fromRecord(PIRUNDatabase *database, StationDatabaseBatcher *stationBatcher,
                                                         ModemManager *modemManager, PIRUNLogListModel *logModel,
                                                         QTimer *tickTimer, PIRUNSettings *settings,
                                                         const Station &record,
                                                         const SentMessagesSnapshot *sentMessages)
{
    auto object = std::make_unique<StationObject>(database, stationBatcher, modemManager, logModel, tickTimer,
                                                  settings);
    object->applyRecord(record, sentMessages);
    // applyRecord has just evaluated the state, and nobody listens yet.
    object->connectPersistence(false);
    return object;
}

// Makes a station that is not stored: connectPersistence is not called, so its changes emit
// signals but arm no writes. Coordinates are set to 0, 0 so that readers get a pair instead of an
// invalid value.
std::unique_ptr<StationObject> StationObject::createPlaceholder(PIRUNDatabase *database,
                                                                StationDatabaseBatcher *stationBatcher,
                                                                ModemManager *modemManager,
                                                                PIRUNLogListModel *logModel, QTimer *tickTimer,
                                                                PIRUNSettings *settings)
{
    auto object = std::make_unique<StationObject>(database, stationBatcher, modemManager, logModel, tickTimer,
                                                  settings);
    object->m_station.coordinates = Station::Coordinates(0.0, 0.0);
    return object;
}

// Replaces the whole record without emitting the per-field signals, so anything that normally
// follows those signals has to be updated here by hand.
void StationObject::applyRecord(const Station &record, const SentMessagesSnapshot *sentMessages)
{
    unroute();
    m_storedPhone = record.phone;
    m_station = record;
    // The sync object normally learns of these three through phoneChanged, nameChanged and
    // passwordChanged, none of which is emitted here.
    if (m_sync) {
        m_sync->setName(m_station.name);
        m_sync->setPhone(m_station.phone);
        m_sync->setPassword(m_station.password);
    }
    loadSentMessagesByInterval(sentMessages);
    m_unseenAlertsCount = m_logModel ? m_logModel->unseenAlertsCountForPhone(m_station.phone) : 0;
    // The new record may name another modem type or phone, so the provider, the routing and the
    // sync state are worked out again, last, from the complete record.
    updateSMSProvider();
}

void StationObject::createTimersAndConnections()
{
    // Each collaborator is optional; a null one merely leaves out its connections.
    if (m_tickTimer) {
        // One connection for the three: thousands of stations share the tick.
        connect(m_tickTimer, &QTimer::timeout, this, [this] {
            // Listeners are told of the new time first, then the state is re-evaluated, since it
            // can change with the passing of time alone.
            emit currentTimeChanged();
            updateSyncState();
            onTick();
        });
    }
    if (m_logModel)
        connect(m_logModel, &PIRUNLogListModel::unseenAlertCountChanged, this,
                &StationObject::onUnseenAlertCountChanged);
    // A modem that appears or disappears can change which provider serves this station, so the
    // choice is made again.
    if (m_modemManager)
        connect(m_modemManager, &ModemManager::availableChanged, this, &StationObject::updateSMSProvider);
    // The colour settings are forwarded straight to syncStateChanged, without evaluating the state
    // again. The time skew limit goes through updateSyncState instead, because it can alter the
    // state itself.
    if (m_settings) {
        connect(m_settings, &PIRUNSettings::colorErrorChanged, this, &StationObject::syncStateChanged);
        connect(m_settings, &PIRUNSettings::colorNeedsUpdateChanged, this, &StationObject::syncStateChanged);
        connect(m_settings, &PIRUNSettings::colorNotRespondingChanged, this, &StationObject::syncStateChanged);
        connect(m_settings, &PIRUNSettings::colorOkChanged, this, &StationObject::syncStateChanged);
        connect(m_settings, &PIRUNSettings::colorWaitingChanged, this, &StationObject::syncStateChanged);
        connect(m_settings, &PIRUNSettings::maxTimeSkewMinutesChanged, this, &StationObject::updateSyncState);
    }
}

// ---- the synchronisation object ----

void StationObject::updateSMSProvider()
{
    // Has to run before m_provider is reset: the router to leave is looked up through the provider
    // that was used for joining it.
    unroute();
    // Stays null for modem types other than GSM and LoRa, and when there is no modem manager.
    m_provider.reset();
    if (m_modemManager && m_station.modemType == StationEnums::Type::GSM)
        m_provider = m_modemManager->getGsmProvider();
    else if (m_modemManager && m_station.modemType == StationEnums::Type::LoRa)
        m_provider = m_modemManager->getLoraProvider();
    // A station whose sync object was never needed does not get one here; it goes back to the
    // router below.
    if (m_sync) {
        // An object in use follows the transport now; the previous one goes only after its
        // replacement is in place.
        std::unique_ptr<AbstractStationSync> next = makeSync();
        // makeSync may have returned null for the current type. m_sync is then empty and
        // connectSync does nothing.
        std::swap(m_sync, next);
        next.reset();
        connectSync();
    }
    // Has an effect only when there is no sync object, so a station listens either through the
    // router or through its own sync object, not both.
    route();
    updateSyncState();
}

// Builds a sync object for the current type, provider and identity without installing it. An
// installed factory takes precedence over the real classes, but is not asked for types other than
// GSM and LoRa.
std::unique_ptr<AbstractStationSync> StationObject::makeSync() const
{
    const StationEnums::Type type = m_station.modemType;
    if (type != StationEnums::Type::GSM && type != StationEnums::Type::LoRa)
        return nullptr;
    const SyncFactory &factory = syncFactory();
    return factory ? factory(type, m_provider, m_logModel, m_station.name, m_station.phone, m_station.password)
                   : createRealSync(type, m_provider, m_logModel, m_station.name, m_station.phone,
                                    m_station.password);
}

// Gives the sync object, building it on the first call. The result is null when the modem type has
// none, so callers check it or first make sure that a provider is usable.
AbstractStationSync *StationObject::sync()
{
    if (!m_sync) {
        m_sync = makeSync();
        if (m_sync) {
            // From now on the object hears the transport itself.
            unroute();
            connectSync();
        }
    }
    return m_sync.get();
}

// Registers for incoming replies while no sync object exists. A non-empty m_routedAddress doubles
// as the "already registered" flag, which makes repeated calls harmless.
void StationObject::route()
{
    if (m_sync || !m_provider || !m_routedAddress.isEmpty())
        return;
    // Normalising depends on the provider's modem type. If the phone yields no usable address, the
    // member stays empty and the station is simply not registered.
    m_routedAddress = normalizePhone(m_station.phone, m_provider->modemType());
    if (!m_routedAddress.isEmpty())
        StationReplyRouter::of(m_provider.get())->add(m_routedAddress, this);
}

// Removes exactly the address that was registered, not one derived again from the phone, so the
// entry is found even if the record has changed since.
void StationObject::unroute()
{
    if (m_routedAddress.isEmpty())
        return;
    StationReplyRouter::of(m_provider.get())->remove(m_routedAddress, this);
    m_routedAddress.clear();
}

// Wires the current sync object in both directions. It is called once for each new object; a
// second call on the same one would double every connection and so handle each reply twice.
void StationObject::connectSync()
{
    AbstractStationSync *sync = m_sync.get();
    if (!sync)
        return;
    // The current values are pushed explicitly, because the connections below deliver only later
    // changes.
    sync->setPhone(m_station.phone);
    sync->setName(m_station.name);
    sync->setPassword(m_station.password);
    connect(this, &StationObject::phoneChanged, sync, &AbstractStationSync::setPhone);
    connect(this, &StationObject::nameChanged, sync, &AbstractStationSync::setName);
    connect(this, &StationObject::passwordChanged, sync, &AbstractStationSync::setPassword);

    // From here on replies flow back into the record. Qt drops these connections when either side
    // is destroyed, so a replaced sync object needs no manual disconnecting.
    connect(sync, &AbstractStationSync::messageStateChanged, this, &StationObject::onMessageStateChanged);
    connect(sync, &AbstractStationSync::coordinatesReceived, this, &StationObject::onCoordinatesReceived);
    connect(sync, &AbstractStationSync::scheduleReceived, this, &StationObject::onScheduleReceived);
    connect(sync, &AbstractStationSync::scheduleByLineReceived, this, &StationObject::onScheduleByLineReceived);
    connect(sync, &AbstractStationSync::statisticsReceived, this, &StationObject::onStatisticsReceived);
    connect(sync, &AbstractStationSync::contactorAddressReceived, this, &StationObject::onContactorAddressReceived);
    connect(sync, &AbstractStationSync::meterAddressReceived, this, &StationObject::onMeterAddressReceived);
    connect(sync, &AbstractStationSync::alertPhonesReceived, this, &StationObject::onAlertPhonesReceived);
    connect(sync, &AbstractStationSync::alertTargetsReceived, this, &StationObject::onAlertTargetsReceived);
    connect(sync, &AbstractStationSync::modeReceived, this, &StationObject::onModeReceived);
    connect(sync, &AbstractStationSync::stateReceived, this, &StationObject::onStateReceived);
    connect(sync, &AbstractStationSync::powerControlReceived, this, &StationObject::onPowerControlReceived);
    connect(sync, &AbstractStationSync::timeReceived, this, &StationObject::onTimeReceived);
    connect(sync, &AbstractStationSync::timeError, this, &StationObject::onTimeError);
    connect(sync, &AbstractStationSync::electricalDataReceived, this, &StationObject::onElectricalDataReceived);
    connect(sync, &AbstractStationSync::electricalSummaryReceived, this,
            &StationObject::onElectricalSummaryReceived);
    connect(sync, &AbstractStationSync::electricalSummaryError, this, &StationObject::onElectricalSummaryError);
    connect(sync, &AbstractStationSync::temperatureReceived, this, &StationObject::onTemperatureReceived);
    connect(sync, &AbstractStationSync::poweronTimeReceived, this, &StationObject::onPoweronTimeReceived);
    connect(sync, &AbstractStationSync::sentMessagesReceived, this, &StationObject::onSentMessagesReceived);
    connect(sync, &AbstractStationSync::rssiReceived, this, &StationObject::onRssiReceived);
    connect(sync, &AbstractStationSync::tarifficatorReceived, this, &StationObject::onTarifficatorReceived);
    connect(sync, &AbstractStationSync::statisticsError, this, &StationObject::onStatisticsError);
}

// Tells whether a request can be sent now. The request methods test it before stamping a request
// time, so a station without a modem does not look as if it had been asked.
bool StationObject::providerUsable() const
{
    return m_provider && m_provider->isAvailable();
}

// The message state itself is not used; any change of it is just a reason to evaluate the sync
// state again.
void StationObject::onMessageStateChanged(AbstractStationSync::MessageState)
{
    updateSyncState();
}

// ---- persistence ----

void StationObject::connectPersistence(bool evaluateState)
{
    // From now on every change is stored (see announce).
    m_persistent = true;
    if (evaluateState)
        updateSyncState();
}

// Call it after the member has been changed: the batcher takes its data from m_station here, and
// listeners read it during the signal. It accepts only signals without arguments, which is why
// name, phone and password arm their writes themselves.
void StationObject::announce(void (StationObject::*signal)())
{
    // What a stored station does on each of its changes, done here rather than through a
    // connection of its own signals: thousands of stations, thirty connections each, took
    // more memory than all their records.
    if (m_persistent) {
        // Changes that belong to the station row. A new stored field has to be added to one of
        // these two lists, or its changes will be signalled but not saved.
        static const std::array<void (StationObject::*)(), 13> rowSignals{
            &StationObject::coordinatesChanged, &StationObject::lastStatisticsRequestChanged,
            &StationObject::lastStatisticsReplyChanged, &StationObject::lastConfigRequestChanged,
            &StationObject::lastConfigReplyChanged, &StationObject::transformationRatioIChanged,
            &StationObject::transformationRatioUChanged, &StationObject::meterAddressChanged,
            &StationObject::contactorAddressChanged, &StationObject::alertPhonesChanged,
            &StationObject::alertTargetsChanged, &StationObject::modemTypeChanged,
            &StationObject::powerControlChanged};
        // Changes that belong to the status, which is written separately from the row, so frequent
        // readings do not cause the row to be rewritten.
        static const std::array<void (StationObject::*)(), 11> statusSignals{
            &StationObject::modeChanged, &StationObject::relayStateChanged, &StationObject::timezoneHoursChanged,
            &StationObject::localTimeOffsetSecChanged, &StationObject::electricalDataChanged,
            &StationObject::electricalSummaryChanged, &StationObject::sentMessagesChanged,
            &StationObject::temperatureChanged, &StationObject::poweronTimeChanged,
            &StationObject::lastStatusRequestChanged, &StationObject::lastStatusReplyChanged};
        if (std::find(rowSignals.begin(), rowSignals.end(), signal) != rowSignals.end())
            startRowTimer();
        if (std::find(statusSignals.begin(), statusSignals.end(), signal) != statusSignals.end())
            startStatusTimer();
        // Done before the signal is emitted, so that listeners already see the updated
        // per-interval counts.
        if (signal == &StationObject::sentMessagesChanged)
            updateSentMessagesByInterval();
        // Schedule and tariff changes skip the timers and are handed to the batcher immediately,
        // once per call.
        if (signal == &StationObject::scheduleChanged && m_stationBatcher)
            m_stationBatcher->addStation(m_storedPhone, m_station);
        if (signal == &StationObject::tarifficatorChanged && m_stationBatcher)
            m_stationBatcher->addTarifficator(m_station.phone, m_station.tarifficator);
    }
    emit(this->*signal)();
}

// The flag, not the timer, records that a write is owed; the flush and setPhone rely on it.
void StationObject::startRowTimer()
{
    m_rowPending = true;
    m_rowTimer.start();
}

void StationObject::startStatusTimer()
{
    m_statusPending = true;
    m_statusTimer.start();
}

// Writes the row under the phone the database knows. The flag check turns a late timer call into a
// no-op when the flush or setPhone has already taken over the write.
void StationObject::saveStationRow()
{
    if (!m_rowPending)
        return;
    m_rowPending = false;
    if (m_stationBatcher)
        m_stationBatcher->addStation(m_storedPhone, m_station);
    m_storedPhone = m_station.phone;
}

// Writes the status and then evaluates the sync state again, so a burst of status changes leads to
// one evaluation rather than one per field.
void StationObject::saveStatus()
{
    if (!m_statusPending)
        return;
    m_statusPending = false;
    if (m_stationBatcher)
        m_stationBatcher->addStatus(m_station.phone, m_station.status);
    updateSyncState();
}

// Does at once what the timers would have done later. The timers are stopped first so that none of
// them repeats the work.
void StationObject::flushPendingWrites()
{
    if (!m_persistent)
        return;
    m_rowTimer.stop();
    m_statusTimer.stop();
    m_statusReplyTimer.stop();
    // This has to come before the status check below, because it marks the status as pending: a
    // reply received 50 ms before destruction still gets its time stored.
    if (m_statusReplyPending) {
        // The reply's lines have all arrived; its stamp belongs to the status that is written.
        m_statusReplyPending = false;
        m_station.status.lastStatusReply = Clock::currentDateTime();
        m_statusPending = true;
    }
    if (m_rowPending) {
        m_rowPending = false;
        if (m_stationBatcher)
            m_stationBatcher->addStation(m_storedPhone, m_station);
        m_storedPhone = m_station.phone;
    }
    if (m_statusPending) {
        m_statusPending = false;
        if (m_stationBatcher)
            m_stationBatcher->addStatus(m_station.phone, m_station.status);
    }
}

// ---- property reads ----

QVariant StationObject::coordinates() const
{
    // The pair is given as latitude, then longitude, the same order setCoordinates expects.
    if (!m_station.coordinates)
        return {};
    return QVariantList{m_station.coordinates->first, m_station.coordinates->second};
}

// An unknown schedule gives an invalid value, while a known schedule without points gives an empty
// list.
QVariant StationObject::schedule() const
{
    if (!m_station.schedule)
        return {};
    QVariantList points;
    points.reserve(m_station.schedule->size());
    for (const SchedulePoint &point : *m_station.schedule)
        points.append(schedulePointToVariant(point));
    return points;
}

QVariant StationObject::contactorAddress() const
{
    return m_station.contactorAddress ? QVariant(qlonglong(*m_station.contactorAddress)) : QVariant();
}

QVariant StationObject::meterAddress() const
{
    return m_station.meterAddress ? QVariant(*m_station.meterAddress) : QVariant();
}

QVariant StationObject::alertPhones() const
{
    return m_station.alertPhones ? QVariant(*m_station.alertPhones) : QVariant();
}

// Shows only the first margin, even if the record holds several, in the same map form that
// setAlertTargets accepts.
QVariant StationObject::alertTargets() const
{
    if (m_station.alertMargins.isEmpty())
        return {};
    const auto &margin = m_station.alertMargins.first();
    return QVariantMap{{QStringLiteral("plusPercent"), margin.first}, {QStringLiteral("minusPercent"), margin.second}};
}

// These reads share one rule: a time that was never recorded comes back as an invalid QVariant.
QVariant StationObject::lastStatisticsRequest() const { return optionalTime(m_station.lastStatisticsRequest); }
QVariant StationObject::lastStatisticsReply() const { return optionalTime(m_station.lastStatisticsReply); }
QVariant StationObject::lastConfigRequest() const { return optionalTime(m_station.lastConfigRequest); }
QVariant StationObject::lastConfigReply() const { return optionalTime(m_station.lastConfigReply); }
QVariant StationObject::poweronTime() const { return optionalTime(m_station.status.powerOnTime); }
QVariant StationObject::lastStatusRequest() const { return optionalTime(m_station.status.lastStatusRequest); }
QVariant StationObject::lastStatusReply() const { return optionalTime(m_station.status.lastStatusReply); }

// One integer per line, in line order. Unlike most reads here, a station without known lines gives
// an empty list, not an invalid value.
QVariant StationObject::state() const
{
    QVariantList lines;
    lines.reserve(m_station.status.relayState.size());
    for (StationEnums::State line : m_station.status.relayState)
        lines.append(int(line));
    return lines;
}

QVariant StationObject::timezoneHours() const
{
    return m_station.status.timezoneHours ? QVariant(*m_station.status.timezoneHours) : QVariant();
}

// Readings are stored as received and scaled only on reading, so a changed ratio applies to old
// values too. With ratios 20 and 1, a stored 1.5 is shown as 30. The keys count from one: the
// first reading is p1.
QVariant StationObject::electricalData() const
{
    const auto &power = m_station.status.currentPower;
    if (power.isEmpty())
        return {};
    const double factor = m_station.transformationRatioI * m_station.transformationRatioU;
    QVariantMap data;
    for (int i = 0; i < power.size(); ++i)
        data.insert(QStringLiteral("p%1").arg(i + 1), power.at(i) * factor);
    return data;
}

// Uses the same scaling as electricalData. Only P comes from the record; Q is a constant 0.
QVariant StationObject::electricalSummary() const
{
    if (!m_station.status.accumulatedPower)
        return {};
    const double factor = m_station.transformationRatioI * m_station.transformationRatioU;
    return QVariantMap{{QStringLiteral("P"), *m_station.status.accumulatedPower * factor},
                       {QStringLiteral("Q"), 0}};
}

QVariant StationObject::sentMessages() const
{
    return m_station.status.messageCounter ? QVariant(int(*m_station.status.messageCounter)) : QVariant();
}

QVariant StationObject::temperature() const
{
    return m_station.status.temperature ? QVariant(int(*m_station.status.temperature)) : QVariant();
}

// The signal strength is held in this object and not in m_station, so it is not part of what gets
// written.
QVariant StationObject::rssi() const
{
    return m_rssi ? QVariant(*m_rssi) : QVariant();
}

QVariant StationObject::tarifficator() const
{
    const Station::Tarifficator &t = m_station.tarifficator;
    QVariantList tariffs;
    for (double tariff : t.tariffs)
        tariffs.append(tariff);
    return QVariantMap{{QStringLiteral("enabled"), t.enabled},
                       {QStringLiteral("sum"), t.sum},
                       {QStringLiteral("tariffs"), tariffs}};
}

// Works on the station's own calendar day, not the computer's. Missing coordinates or a missing
// time zone count as 0.
QDateTime StationObject::sunriseTime() const
{
    const double latitude = m_station.coordinates ? m_station.coordinates->first : 0.0;
    const double longitude = m_station.coordinates ? m_station.coordinates->second : 0.0;
    const double zone = m_station.status.timezoneHours.value_or(0.0);
    // The station's clock decides which date is meant: at 11:59 there it is today's sunrise, at
    // 12:00 tomorrow's.
    QDateTime local = stationLocalTime(m_station, Clock::currentDateTimeUtc(), Qt::LocalTime);
    // From noon on the page shows the next morning's sunrise.
    if (local.time().hour() > 11)
        local = local.addDays(1);
    const QDateTime sunrise = sunriseOnDate(local.date(), zone, latitude, longitude);
    // Keeps the date and clock digits and only relabels them as local time, so a sunrise at 05:30
    // at the station reads 05:30 here, whatever zone the computer is in.
    return QDateTime(sunrise.date(), sunrise.time(), Qt::LocalTime);
}

// Works like sunriseTime but without the noon shift: the sunset is that of the station's current
// date throughout the day.
QDateTime StationObject::sunsetTime() const
{
    const double latitude = m_station.coordinates ? m_station.coordinates->first : 0.0;
    const double longitude = m_station.coordinates ? m_station.coordinates->second : 0.0;
    const double zone = m_station.status.timezoneHours.value_or(0.0);
    const QDateTime local = stationLocalTime(m_station, Clock::currentDateTimeUtc(), Qt::LocalTime);
    const QDateTime sunset = sunsetOnDate(local.date(), zone, latitude, longitude);
    return QDateTime(sunset.date(), sunset.time(), Qt::LocalTime);
}

// Only these two states switch a station off for the operator; one that is in error or late in
// answering still counts as enabled.
bool StationObject::enabled() const
{
    return m_syncState != StateModemUnavailable && m_syncState != StateDisabled;
}

QDateTime StationObject::getLocalTime(QDateTime utcTime, Qt::TimeSpec timeSpec) const
{
    return stationLocalTime(m_station, utcTime, timeSpec);
}

// ---- property writes ----

void StationObject::setName(const QString &value)
{
    // Setting the same name again is a no-op, with no write and no signals.
    if (value == m_station.name)
        return;
    m_station.name = value;
    // nameChanged carries the new value and cannot go through announce, so the row write is armed
    // here.
    if (m_persistent)
        startRowTimer();
    emit nameChanged(value);
    emit writeStarted();
}

// The phone is the key of the stored row, so unlike the other setters this one updates the
// database directly and reports whether that worked. On false nothing in memory has changed.
bool StationObject::setPhone(const QString &value)
{
    if (value == m_station.phone)
        return true;
    if (!m_database)
        return false;
    // The change is tried on a copy, so that a refused update leaves m_station, the routing and
    // the stored phone as they were.
    Station changed = m_station;
    changed.phone = value;
    if (!m_database->updateStation(m_storedPhone, changed))
        return false;
    // The old address has to be released before the new one is registered, because route does
    // nothing while an address is still held. With a sync object in use both calls do nothing, and
    // phoneChanged passes the number on.
    unroute();
    m_station.phone = value;
    route();
    m_storedPhone = value;
    if (m_persistent && m_stationBatcher) {
        // Items the writer still holds under the old phone no longer find their row. The whole
        // record, queued now under the new phone, follows them and is what remains stored; it
        // also carries every debounced change still waiting.
        m_rowTimer.stop();
        m_statusTimer.stop();
        m_rowPending = false;
        m_statusPending = false;
        m_stationBatcher->addStation(value, m_station);
        m_stationBatcher->addStatus(value, m_station.status);
        m_stationBatcher->addTarifficator(value, m_station.tarifficator);
    }
    emit phoneChanged(value);
    emit writeStarted();
    return true;
}

// Changes the password this program keeps and gives to the sync object. It sends no command to the
// station; setPasswordRemote does that.
void StationObject::setPasswordLocal(const QString &value)
{
    if (value == m_station.password)
        return;
    m_station.password = value;
    if (m_persistent)
        startRowTimer();
    emit passwordChanged(value);
    emit writeStarted();
}

// Sends the new password to the station but leaves the stored one alone, so the two stay different
// until setPasswordLocal is called as well.
void StationObject::setPasswordRemote(const QString &value)
{
    AbstractStationSync *link = sync();
    if (!link)
        return;
    link->setRemotePassword(value);
    emit writeStarted();
}

// Sends both addresses in a single command, where the two separate setters would need one each.
// Both members are set before the first signal, so listeners never see only half of the change.
void StationObject::setRS485Addresses(qlonglong contactor, const QString &meter)
{
    AbstractStationSync *link = sync();
    if (!link)
        return;
    m_station.contactorAddress = contactor;
    m_station.meterAddress = meter;
    link->setRemoteAddresses(contactor, meter);
    announce(&StationObject::contactorAddressChanged);
    announce(&StationObject::meterAddressChanged);
    emit writeStarted();
}

void StationObject::setCoordinates(const QVariant &value)
{
    AbstractStationSync *link = sync();
    if (!link)
        return;
    const QVariantList list = value.toList();
    // Anything but a pair is ignored, and neither the record nor the station is touched.
    if (list.size() != 2)
        return;
    const double latitude = list.at(0).toDouble();
    const double longitude = list.at(1).toDouble();
    m_station.coordinates = Station::Coordinates(latitude, longitude);
    link->setRemoteCoordinates(std::make_tuple(latitude, longitude));
    announce(&StationObject::coordinatesChanged);
    emit writeStarted();
}

// Stores the schedule and sends it to the station. Both receive the same adjusted points, so the
// record matches what was sent.
void StationObject::setSchedule(const QVariant &value)
{
    AbstractStationSync *link = sync();
    if (!link)
        return;
    const bool relaysOnly = m_station.powerControl == StationEnums::PowerControl::ControlNone;
    QList<SchedulePoint> points;
    for (const QVariant &element : value.toList()) {
        SchedulePoint point = schedulePointFromVariant(element);
        if (relaysOnly) {
            // Without power control a line can only be off or on, so a dimming level in the input
            // is turned into On and only Off stays Off.
            for (auto &line : point.status)
                if (line != int(StationEnums::State::Off))
                    line = int(StationEnums::State::On);
        }
        points.append(point);
    }
    m_station.schedule = points;
    link->setRemoteSchedule(std::vector<SchedulePoint>(points.cbegin(), points.cend()), scheduleType());
    // The schedule goes to the batcher immediately, with no delay timer involved.
    announce(&StationObject::scheduleChanged);
    emit writeStarted();
}

void StationObject::setContactorAddress(const QVariant &value)
{
    // Checked before sync() so that an unsuitable value does not cause a sync object to be built.
    if (!value.canConvert<qlonglong>())
        return;
    AbstractStationSync *link = sync();
    if (!link)
        return;
    const qlonglong address = value.toLongLong();
    m_station.contactorAddress = address;
    link->setRemoteContactorAddress(address);
    announce(&StationObject::contactorAddressChanged);
    emit writeStarted();
}

void StationObject::setMeterAddress(const QVariant &value)
{
    if (!value.canConvert<QString>())
        return;
    AbstractStationSync *link = sync();
    if (!link)
        return;
    const QString address = value.toString();
    // The value is recorded without waiting for the station to confirm it, so the record shows
    // what was requested until a reply updates it.
    m_station.meterAddress = address;
    link->setRemoteMeterAddress(address);
    announce(&StationObject::meterAddressChanged);
    emit writeStarted();
}

void StationObject::setAlertPhones(const QVariant &value)
{
    if (!value.canConvert<QStringList>())
        return;
    AbstractStationSync *link = sync();
    if (!link)
        return;
    // The list replaces the previous one as a whole, in the record as well as on the station.
    const QStringList phones = value.toStringList();
    m_station.alertPhones = phones;
    link->setRemoteAlertPhones(phones);
    announce(&StationObject::alertPhonesChanged);
    emit writeStarted();
}

void StationObject::setAlertTargets(const QVariant &value)
{
    AbstractStationSync *link = sync();
    if (!link)
        return;
    const QVariantMap map = value.toMap();
    const QString plusKey = QStringLiteral("plusPercent");
    const QString minusKey = QStringLiteral("minusPercent");
    // Both limits are required; with only one of them the call is ignored, so that the other is
    // not silently set to 0.
    if (!map.contains(plusKey) || !map.contains(minusKey))
        return;
    const double plus = map.value(plusKey).toDouble();
    const double minus = map.value(minusKey).toDouble();
    // Replaces all stored margins with this single pair.
    m_station.alertMargins = {Station::AlertMargin(plus, minus)};
    link->setRemoteAlertTargets({std::make_tuple(plus, minus)});
    announce(&StationObject::alertTargetsChanged);
    emit writeStarted();
}

// Shared by both ratios. A ratio is kept only on this side: no command is sent, and the stored
// readings are not altered, only shown differently.
void StationObject::setTransformationRatio(double &member, double value, void (StationObject::*signal)())
{
    // A NaN on either side counts as a change.
    if (member == value)
        return;
    member = value;
    announce(signal);
    // The scaled values depend on the ratio, so their listeners have to read again although the
    // readings are the same.
    announce(&StationObject::electricalDataChanged);
    announce(&StationObject::electricalSummaryChanged);
    // Invalid times: every shown statistic is scaled anew.
    emit statisticsChanged(QDateTime(), QDateTime());
    emit writeStarted();
}

void StationObject::setTransformationRatioI(double value)
{
    setTransformationRatio(m_station.transformationRatioI, value, &StationObject::transformationRatioIChanged);
}

void StationObject::setTransformationRatioU(double value)
{
    setTransformationRatio(m_station.transformationRatioU, value, &StationObject::transformationRatioUChanged);
}

// Records the mode, for Auto also predicts the line states, and then sends the command. None means
// an unknown mode and cannot be requested.
void StationObject::setMode(StationEnums::Mode value)
{
    if (value == StationEnums::Mode::None)
        return;
    AbstractStationSync *link = sync();
    if (!link)
        return;
    m_station.status.mode = value;
    if (value == StationEnums::Mode::Auto) {
        // The lines take what the schedule prescribed when the station last reported; with no
        // report yet there is no such time and the lines stay as they are.
        if (m_station.status.lastStatusReply) {
            // The reply time is converted to the station's wall clock, because schedules are
            // written in station time. The UTC label keeps the computer's own daylight saving
            // rules out of the calculation.
            const QDateTime t = stationLocalTime(m_station, m_station.status.lastStatusReply->toUTC(), Qt::UTC);
            const QList<StationEnums::State> prescribed = scheduledStateAt(m_station, t).relayState;
            QList<StationEnums::State> &lines = m_station.status.relayState;
            // The schedule may describe more lines than the station has: with four prescribed and
            // two present, the first two are taken. An empty prescription leaves the lines
            // unchanged.
            if (!prescribed.isEmpty() && !lines.isEmpty())
                lines = prescribed.mid(0, lines.size());
        }
        announce(&StationObject::relayStateChanged);
    }
    link->setRemoteMode(value);
    announce(&StationObject::modeChanged);
    emit writeStarted();
}

// Lines can be switched by hand only in Manual mode; in other modes the call is ignored. Use
// setMode first.
void StationObject::setState(const QVariant &value)
{
    if (m_station.status.mode != StationEnums::Mode::Manual)
        return;
    AbstractStationSync *link = sync();
    if (!link)
        return;
    const bool relaysOnly = m_station.powerControl == StationEnums::PowerControl::ControlNone;
    QList<StationEnums::State> lines;
    for (const QVariant &element : value.toList()) {
        int line = element.toInt();
        // Without power control every non-zero level means on, so 0, 40, 100 becomes 0, 1, 1.
        if (relaysOnly)
            line = line != 0 ? 1 : 0;
        lines.append(StationEnums::State(line));
    }
    m_station.status.relayState = lines;
    link->setRemoteState(std::vector<StationEnums::State>(lines.cbegin(), lines.cend()), m_station.powerControl);
    announce(&StationObject::relayStateChanged);
    emit writeStarted();
}

// Unlike most remote settings this one is recorded even when there is no sync object, because the
// zone also drives the station time shown here.
void StationObject::setTimezoneHours(const QVariant &value)
{
    if (!value.canConvert<double>())
        return;
    const double hours = value.toDouble();
    m_station.status.timezoneHours = hours;
    if (AbstractStationSync *link = sync())
        link->setRemoteTime(hours);
    announce(&StationObject::timezoneHoursChanged);
    // The displayed station time depends on the zone, so it is refreshed now rather than at the
    // next tick.
    emit currentTimeChanged();
    emit writeStarted();
}

// Only records a reading: no command is sent and writeStarted is not emitted. The announcement
// also updates the per-interval counts.
void StationObject::setSentMessages(const QVariant &value)
{
    if (!value.canConvert<int>())
        return;
    m_station.status.messageCounter = value.toInt();
    announce(&StationObject::sentMessagesChanged);
}

void StationObject::setTemperature(const QVariant &value)
{
    if (!value.canConvert<int>())
        return;
    m_station.status.temperature = value.toInt();
    announce(&StationObject::temperatureChanged);
}

// A local switch with no command of its own. It decides whether later status requests also ask for
// the tariffs.
void StationObject::setTarifficatorEnabled(bool value)
{
    if (value == m_station.tarifficator.enabled)
        return;
    m_station.tarifficator.enabled = value;
    announce(&StationObject::tarifficatorChanged);
}

void StationObject::setModemType(StationEnums::Type value)
{
    if (value == m_station.modemType)
        return;
    m_station.modemType = value;
    announce(&StationObject::modemTypeChanged);
    // Must follow the assignment, since the provider and the class of the sync object are both
    // chosen by m_station.modemType.
    updateSMSProvider();
    emit writeStarted();
}

void StationObject::setPowerControl(StationEnums::PowerControl value)
{
    if (value == m_station.powerControl)
        return;
    // Only the record changes here. setSchedule, setState and scheduleType read the new value the
    // next time they run.
    m_station.powerControl = value;
    announce(&StationObject::powerControlChanged);
    emit writeStarted();
}

// Makes no comparison with the old value, so each call is announced and arms a write. The signal
// passed in decides whether the row or the status is saved: statistics and configuration times
// belong to the row, status times to the status.
void StationObject::setOptionalTime(std::optional<QDateTime> &member, const QDateTime &value,
                                    void (StationObject::*signal)())
{
    member = value;
    announce(signal);
}

void StationObject::setLastStatisticsRequest(const QDateTime &value)
{
    setOptionalTime(m_station.lastStatisticsRequest, value, &StationObject::lastStatisticsRequestChanged);
}

void StationObject::setLastStatisticsReply(const QDateTime &value)
{
    setOptionalTime(m_station.lastStatisticsReply, value, &StationObject::lastStatisticsReplyChanged);
}

void StationObject::setLastConfigRequest(const QDateTime &value)
{
    setOptionalTime(m_station.lastConfigRequest, value, &StationObject::lastConfigRequestChanged);
}

void StationObject::setLastConfigReply(const QDateTime &value)
{
    setOptionalTime(m_station.lastConfigReply, value, &StationObject::lastConfigReplyChanged);
}

void StationObject::setLastStatusRequest(const QDateTime &value)
{
    setOptionalTime(m_station.status.lastStatusRequest, value, &StationObject::lastStatusRequestChanged);
}

void StationObject::setLastStatusReply(const QDateTime &value)
{
    setOptionalTime(m_station.status.lastStatusReply, value, &StationObject::lastStatusReplyChanged);
}

void StationObject::setLocalTimeOffsetSec(int value)
{
    m_station.status.localTimeOffsetSec = value;
    announce(&StationObject::localTimeOffsetSecChanged);
}

// ---- requests ----

int StationObject::scheduleType() const
{
    // Without power control the type is 0. Otherwise a station with exactly one line gets 1 and
    // any other count gets 2, including a station whose lines are not known yet.
    if (m_station.powerControl == StationEnums::PowerControl::ControlNone)
        return 0;
    return m_station.status.relayState.size() == 1 ? 1 : 2;
}

// Stamps the time and asks for the configuration. sync() is used unchecked because a provider is
// picked only for GSM and LoRa, the types makeSync accepts.
void StationObject::refreshConfig()
{
    if (!providerUsable())
        return;
    setLastConfigRequest(Clock::currentDateTime());
    sync()->requestConfig();
}

// Returns false, leaving the request time untouched, when no modem can carry the request. True
// means only that the request was handed over, not that the station has answered.
bool StationObject::requestStatus()
{
    if (!providerUsable())
        return false;
    setLastStatusRequest(Clock::currentDateTime());
    AbstractStationSync *link = sync();
    link->requestStatus();
    // Tariffs are a separate request, so the extra message is spent only on stations that use
    // them.
    if (m_station.tarifficator.enabled)
        link->requestTariffs();
    return true;
}

void StationObject::refreshStatus()
{
    requestStatus();
}

void StationObject::refreshSchedule()
{
    if (!providerUsable())
        return;
    // Asks with the same type value that setSchedule sends, so reading and writing agree on the
    // form of the schedule.
    sync()->requestSchedule(scheduleType());
}

// Returns how many whole intervals the range holds, or 0 if nothing was requested. Two hours at
// 1800 seconds give 7200 / 1800 = 4.
int StationObject::refreshStatistics(const QDateTime &from, const QDateTime &to, int intervalSec)
{
    if (!providerUsable() || intervalSec <= 0)
        return 0;
    sync()->requestStatistics(from, to, intervalSec);
    setLastStatisticsRequest(Clock::currentDateTime());
    return int(from.secsTo(to)) / intervalSec;
}

// Requests only from the latest gap onward. If less than one full interval is left, no message is
// sent and the result is 0.
int StationObject::refreshStatisticsIncremental(const QDateTime &from, const QDateTime &to, int intervalSec)
{
    if (intervalSec <= 0)
        return 0;
    const QDateTime start = getIncrementalRefreshStart(from, to, intervalSec);
    if (start.secsTo(to) >= intervalSec)
        return refreshStatistics(start, to, intervalSec);
    return 0;
}

// Finds the start of the last unbroken run of missing points. With data at 12:00, none at 12:30
// and 13:00, and data at 13:30, the result is 12:30. Earlier gaps, separated from that run by
// data, are not covered.
QDateTime StationObject::getIncrementalRefreshStart(const QDateTime &from, const QDateTime &to, int intervalSec)
{
    // Without a database nothing is known about gaps, so the full range is requested.
    if (!m_database)
        return from;
    const QList<StatisticsPoint> series = m_database->getAccumStatistics(m_station.phone, from, to, intervalSec);
    qsizetype i = series.size() - 1;
    while (i >= 0 && !series.at(i).noData)
        --i;
    // No gap was found. Returning the end makes the remaining range zero seconds long, which the
    // caller treats as nothing to request.
    if (i < 0)
        return to;
    while (i > 0 && series.at(i - 1).noData)
        --i;
    // A gap that reaches back to the first point starts at the requested time itself, as the
    // point's own time may differ from it. The result is not allowed to fall before the requested
    // start.
    const QDateTime start = i == 0 ? from : series.at(i).time;
    return start < from ? from : start;
}

// Scales all three values of each point by both ratios and the caller's multiplier. The loop works
// on copies, so the series passed in stays unscaled.
QVariantList StationObject::statisticsToVariant(const QList<StatisticsPoint> &series, double multiplier) const
{
    const double factor = m_station.transformationRatioI * multiplier * m_station.transformationRatioU;
    QVariantList points;
    points.reserve(series.size());
    for (StatisticsPoint point : series) {
        point.p1 *= factor;
        point.p2 *= factor;
        point.p3 *= factor;
        points.append(statisticsPointToVariant(point));
    }
    return points;
}

// Turns whole days into a time range, reads the series from the database and scales it. No request
// goes to the station; refreshStatistics does that.
QVariantList StationObject::getAccumStatistics(const QDate &from, const QDate &to, int resolutionMinutes,
                                               double multiplier)
{
    qDebug() << "Getting accum statistics:" << from << to << resolutionMinutes;
    if (!m_database)
        return {};
    // A day of statistics runs from noon to noon.
    const QDateTime start(from.addDays(-1), QTime(12, 0));
    const QDateTime end(to, QTime(12, 0));
    return statisticsToVariant(m_database->getAccumStatistics(m_station.phone, start, end, resolutionMinutes * 60),
                               multiplier);
}

QVariantList StationObject::getPowerStatistics(const QDate &from, const QDate &to, int resolutionMinutes,
                                               double multiplier)
{
    qDebug() << "Getting power statistics:" << from << to << resolutionMinutes;
    if (!m_database)
        return {};
    // Uses the same noon-to-noon range as getAccumStatistics, so both series cover the same period
    // for the same dates.
    const QDateTime start(from.addDays(-1), QTime(12, 0));
    const QDateTime end(to, QTime(12, 0));
    return statisticsToVariant(m_database->getPowerStatistics(m_station.phone, start, end, resolutionMinutes * 60),
                               multiplier);
}

// Sends the same radio settings twice, first with the flag true and then with false, and reports
// them as one write. Nothing is kept in the record, so the values cannot be read back from here.
void StationObject::setRemoteRadioConfig(qlonglong frequency, int power, int bandwidth, int spreading, int coding,
                                         const QString &address)
{
    AbstractStationSync *link = sync();
    if (!link)
        return;
    link->setRemoteRadioConfig(true, frequency, power, bandwidth, spreading, coding, QLatin1Char('R'), address);
    link->setRemoteRadioConfig(false, frequency, power, bandwidth, spreading, coding, QLatin1Char('R'), address);
    emit writeStarted();
}

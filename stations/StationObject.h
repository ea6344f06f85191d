#pragma once

#include "core/Clock.h"
#include "protocol/AbstractStationSync.h"
#include "core/Station.h"
#include "core/StationEnums.h"
#include "stations/SharedDebounce.h"

#include <QColor>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

class AbstractSMSProvider;
class ModemManager;
class PIRUNDatabase;
class PIRUNLogListModel;
class PIRUNSettings;
class StationDatabaseBatcher;
struct SentMessagesSnapshot;

// The live form of one station: its record as properties for QML, the operator's writes and
// requests turned into commands on the station's synchronisation object, the parsed replies
// taken back, the synchronisation state, and every change handed to the station change writer
// (row and status changes debounced by 100 ms so that a burst becomes one write).
class StationObject : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString phone READ phone WRITE setPhone NOTIFY phoneChanged)
    Q_PROPERTY(QString password READ password NOTIFY passwordChanged)
    Q_PROPERTY(QVariant coordinates READ coordinates WRITE setCoordinates NOTIFY coordinatesChanged)
    Q_PROPERTY(QVariant schedule READ schedule WRITE setSchedule NOTIFY scheduleChanged)
    Q_PROPERTY(QVariant contactorAddress READ contactorAddress WRITE setContactorAddress NOTIFY contactorAddressChanged)
    Q_PROPERTY(QVariant meterAddress READ meterAddress WRITE setMeterAddress NOTIFY meterAddressChanged)
    Q_PROPERTY(QVariant alertPhones READ alertPhones WRITE setAlertPhones NOTIFY alertPhonesChanged)
    Q_PROPERTY(QVariant alertTargets READ alertTargets WRITE setAlertTargets NOTIFY alertTargetsChanged)
    Q_PROPERTY(QVariant lastStatisticsRequest READ lastStatisticsRequest NOTIFY lastStatisticsRequestChanged)
    Q_PROPERTY(QVariant lastStatisticsReply READ lastStatisticsReply NOTIFY lastStatisticsReplyChanged)
    Q_PROPERTY(QVariant lastConfigRequest READ lastConfigRequest NOTIFY lastConfigRequestChanged)
    Q_PROPERTY(QVariant lastConfigReply READ lastConfigReply NOTIFY lastConfigReplyChanged)
    Q_PROPERTY(double transformationRatioI READ transformationRatioI WRITE setTransformationRatioI NOTIFY transformationRatioIChanged)
    Q_PROPERTY(double transformationRatioU READ transformationRatioU WRITE setTransformationRatioU NOTIFY transformationRatioUChanged)
    Q_PROPERTY(StationEnums::Mode mode READ mode WRITE setMode NOTIFY modeChanged)
    Q_PROPERTY(QVariant state READ state WRITE setState NOTIFY relayStateChanged)
    Q_PROPERTY(QVariant timezoneHours READ timezoneHours WRITE setTimezoneHours NOTIFY timezoneHoursChanged)
    Q_PROPERTY(int localTimeOffsetSec READ localTimeOffsetSec NOTIFY localTimeOffsetSecChanged)
    Q_PROPERTY(QVariant electricalData READ electricalData NOTIFY electricalDataChanged)
    Q_PROPERTY(QVariant electricalSummary READ electricalSummary NOTIFY electricalSummaryChanged)
    Q_PROPERTY(QVariant sentMessages READ sentMessages WRITE setSentMessages NOTIFY sentMessagesChanged)
    Q_PROPERTY(QVariant temperature READ temperature WRITE setTemperature NOTIFY temperatureChanged)
    Q_PROPERTY(QVariant poweronTime READ poweronTime NOTIFY poweronTimeChanged)
    Q_PROPERTY(QVariant lastStatusRequest READ lastStatusRequest NOTIFY lastStatusRequestChanged)
    Q_PROPERTY(QVariant lastStatusReply READ lastStatusReply NOTIFY lastStatusReplyChanged)
    Q_PROPERTY(QVariant rssi READ rssi NOTIFY rssiChanged)
    Q_PROPERTY(QDateTime currentTime READ currentTime NOTIFY currentTimeChanged)
    Q_PROPERTY(StationObject::SyncState syncState READ syncState NOTIFY syncStateChanged)
    Q_PROPERTY(QString syncStateText READ syncStateText NOTIFY syncStateChanged)
    Q_PROPERTY(QColor syncStateColor READ syncStateColor NOTIFY syncStateChanged)
    Q_PROPERTY(int sentMessagesByInterval READ sentMessagesByInterval NOTIFY sentMessagesByIntervalChanged)
    Q_PROPERTY(int unseenAlertsCount READ unseenAlertsCount NOTIFY unseenAlertsCountChanged)
    Q_PROPERTY(bool tarifficatorEnabled READ tarifficatorEnabled WRITE setTarifficatorEnabled NOTIFY tarifficatorChanged)
    Q_PROPERTY(QVariant tarifficator READ tarifficator NOTIFY tarifficatorChanged)
    Q_PROPERTY(QDateTime sunriseTime READ sunriseTime NOTIFY currentTimeChanged)
    Q_PROPERTY(QDateTime sunsetTime READ sunsetTime NOTIFY currentTimeChanged)
    Q_PROPERTY(StationEnums::Type modemType READ modemType WRITE setModemType NOTIFY modemTypeChanged)
    Q_PROPERTY(StationEnums::PowerControl powerControl READ powerControl WRITE setPowerControl NOTIFY powerControlChanged)
    Q_PROPERTY(bool enabled READ enabled NOTIFY syncStateChanged)

public:
    enum SyncState {
        StateOk = 0,
        StateErrorStatus = 1,
        StateErrorTime = 2,
        StateErrorTimeSkew = 3,
        StateWaiting = 4,
        StateNotResponding = 5,
        StateNeedsUpdate = 6,
        StateModemUnavailable = 7,
        StateEmptyLocalStation = 8,
        StateDisabled = 9
    };
    Q_ENUM(SyncState)

    // Builds the synchronisation object of a modem type; replaceable so tests can record calls.
    using SyncFactory = std::function<std::unique_ptr<AbstractStationSync>(
        StationEnums::Type type, std::shared_ptr<AbstractSMSProvider> provider, PIRUNLogListModel *logModel,
        const QString &name, const QString &phone, const QString &password)>;
    static void setSyncFactory(SyncFactory factory); // an empty factory restores the real one

    // A new station (not yet stored).
    StationObject(PIRUNDatabase *database, StationDatabaseBatcher *stationBatcher, ModemManager *modemManager,
                  PIRUNLogListModel *logModel, QTimer *tickTimer, PIRUNSettings *settings, const QString &name,
                  const QString &phone, const QString &password, StationEnums::Type modemType,
                  QObject *parent = nullptr);
    // The default record, no synchronisation object.
    StationObject(PIRUNDatabase *database, StationDatabaseBatcher *stationBatcher, ModemManager *modemManager,
                  PIRUNLogListModel *logModel, QTimer *tickTimer, PIRUNSettings *settings,
                  QObject *parent = nullptr);
    ~StationObject() override;

    // Builds a new station and stores it; null when storing fails.
    static std::unique_ptr<StationObject> createNew(PIRUNDatabase *database, StationDatabaseBatcher *stationBatcher,
                                                    ModemManager *modemManager, PIRUNLogListModel *logModel,
                                                    QTimer *tickTimer, PIRUNSettings *settings, const QString &name,
                                                    const QString &phone, const QString &password,
                                                    StationEnums::Type modemType);
    // A stored station. The list loading all stations passes the sent-SMS counters it read for
    // all of them at once; a station it holds no usable counter for reads its own.
    static std::unique_ptr<StationObject> fromRecord(PIRUNDatabase *database, StationDatabaseBatcher *stationBatcher,
                                                     ModemManager *modemManager, PIRUNLogListModel *logModel,
                                                     QTimer *tickTimer, PIRUNSettings *settings,
                                                     const Station &record,
                                                     const SentMessagesSnapshot *sentMessages = nullptr);
    // The object the pages show before a station is chosen: never stored, never talks.
    static std::unique_ptr<StationObject> createPlaceholder(PIRUNDatabase *database,
                                                            StationDatabaseBatcher *stationBatcher,
                                                            ModemManager *modemManager, PIRUNLogListModel *logModel,
                                                            QTimer *tickTimer, PIRUNSettings *settings);

    // ---- property accessors ----
    QString name() const { return m_station.name; }
    void setName(const QString &value);
    QString phone() const { return m_station.phone; }
    QString password() const { return m_station.password; }
    QVariant coordinates() const;
    void setCoordinates(const QVariant &value);
    QVariant schedule() const;
    void setSchedule(const QVariant &value);
    QVariant contactorAddress() const;
    void setContactorAddress(const QVariant &value);
    QVariant meterAddress() const;
    void setMeterAddress(const QVariant &value);
    QVariant alertPhones() const;
    void setAlertPhones(const QVariant &value);
    QVariant alertTargets() const;
    void setAlertTargets(const QVariant &value);
    QVariant lastStatisticsRequest() const;
    QVariant lastStatisticsReply() const;
    QVariant lastConfigRequest() const;
    QVariant lastConfigReply() const;
    double transformationRatioI() const { return m_station.transformationRatioI; }
    void setTransformationRatioI(double value);
    double transformationRatioU() const { return m_station.transformationRatioU; }
    void setTransformationRatioU(double value);
    StationEnums::Mode mode() const { return m_station.status.mode; }
    void setMode(StationEnums::Mode value);
    QVariant state() const;
    void setState(const QVariant &value);
    QVariant timezoneHours() const;
    void setTimezoneHours(const QVariant &value);
    int localTimeOffsetSec() const { return m_station.status.localTimeOffsetSec; }
    QVariant electricalData() const;
    QVariant electricalSummary() const;
    QVariant sentMessages() const;
    void setSentMessages(const QVariant &value);
    QVariant temperature() const;
    void setTemperature(const QVariant &value);
    QVariant poweronTime() const;
    QVariant lastStatusRequest() const;
    QVariant lastStatusReply() const;
    QVariant rssi() const;
    QDateTime currentTime() const { return getLocalTime(); }
    SyncState syncState() const { return m_syncState; }
    QString syncStateText() const;
    QColor syncStateColor() const;
    int sentMessagesByInterval() const { return m_sentMessagesByInterval; }
    int unseenAlertsCount() const { return m_unseenAlertsCount; }
    bool tarifficatorEnabled() const { return m_station.tarifficator.enabled; }
    void setTarifficatorEnabled(bool value);
    QVariant tarifficator() const;
    QDateTime sunriseTime() const;
    QDateTime sunsetTime() const;
    StationEnums::Type modemType() const { return m_station.modemType; }
    void setModemType(StationEnums::Type value);
    StationEnums::PowerControl powerControl() const { return m_station.powerControl; }
    void setPowerControl(StationEnums::PowerControl value);
    bool enabled() const;

    // The working record (read by the lists, the schedule model and mass control).
    const Station &station() const { return m_station; }
    // The synchronisation object, made when first needed (null for a station without a modem
    // type): thousands of loaded stations that never talk need none.
    AbstractStationSync *sync();

    // Plain setters of the request and reply times.
    void setLastStatisticsRequest(const QDateTime &value);
    void setLastStatisticsReply(const QDateTime &value);
    void setLastConfigRequest(const QDateTime &value);
    void setLastConfigReply(const QDateTime &value);
    void setLastStatusRequest(const QDateTime &value);
    void setLastStatusReply(const QDateTime &value);
    void setLocalTimeOffsetSec(int value);

    // The first day of the SMS counting interval (PIRUNSettings::SmsCounterInterval) that holds today.
    static QDate sentMessagesIntervalStart(int interval, const QDate &today);
    // The start of the settings' SMS counting interval that holds now, as a local time.
    static QDateTime sentMessagesIntervalStartTime(const PIRUNSettings *settings);

    // Hands debounced writes that are still waiting to the change writer now.
    void flushPendingWrites();

    // ---- invokables ----
    Q_INVOKABLE bool setPhone(const QString &value);
    Q_INVOKABLE void setPasswordLocal(const QString &value);
    Q_INVOKABLE void setPasswordRemote(const QString &value);
    Q_INVOKABLE void setRS485Addresses(qlonglong contactor, const QString &meter);
    Q_INVOKABLE void refreshConfig();
    Q_INVOKABLE void refreshStatus();
    Q_INVOKABLE void refreshSchedule();
    Q_INVOKABLE int refreshStatistics(const QDateTime &from, const QDateTime &to, int intervalSec);
    Q_INVOKABLE int refreshStatisticsIncremental(const QDateTime &from, const QDateTime &to, int intervalSec);
    Q_INVOKABLE QDateTime getIncrementalRefreshStart(const QDateTime &from, const QDateTime &to, int intervalSec);
    Q_INVOKABLE QVariantList getAccumStatistics(const QDate &from, const QDate &to, int resolutionMinutes,
                                                double multiplier = 1.0);
    Q_INVOKABLE QVariantList getPowerStatistics(const QDate &from, const QDate &to, int resolutionMinutes,
                                                double multiplier = 1.0);
    Q_INVOKABLE QDateTime getLocalTime(QDateTime utcTime = Clock::currentDateTimeUtc(),
                                       Qt::TimeSpec timeSpec = Qt::LocalTime) const;
    Q_INVOKABLE void setRemoteRadioConfig(qlonglong frequency, int power, int bandwidth, int spreading, int coding,
                                          const QString &address);

signals:
    void nameChanged(const QString &value);
    void phoneChanged(const QString &value);
    void passwordChanged(const QString &value);
    void coordinatesChanged();
    void scheduleChanged();
    void statisticsChanged(const QDateTime &from, const QDateTime &to);
    void lastStatisticsRequestChanged();
    void lastStatisticsReplyChanged();
    void lastConfigRequestChanged();
    void lastConfigReplyChanged();
    void contactorAddressChanged();
    void meterAddressChanged();
    void alertPhonesChanged();
    void alertTargetsChanged();
    void transformationRatioIChanged();
    void transformationRatioUChanged();
    void modeChanged();
    void relayStateChanged();
    void timezoneHoursChanged();
    void localTimeOffsetSecChanged();
    void electricalDataChanged();
    void electricalSummaryChanged();
    void temperatureChanged();
    void sentMessagesChanged();
    void poweronTimeChanged();
    void lastStatusRequestChanged();
    void lastStatusReplyChanged();
    void rssiChanged();
    void currentTimeChanged();
    void syncStateChanged();
    void sentMessagesByIntervalChanged();
    void unseenAlertsCountChanged();
    void tarifficatorChanged();
    void statisticsError();
    void modemTypeChanged();
    void powerControlChanged();
    // A setter changed the stored record or handed a command to the cabinet. A write the station
    // refused or ignored (no transport, an address in use, line states outside manual mode, an
    // equal value) emits nothing, so a caller learns whether anything was started at all.
    void writeStarted();

private slots:
    void onMessageStateChanged(AbstractStationSync::MessageState state);
    void onCoordinatesReceived(std::tuple<double, double> coordinates);
    void onScheduleReceived(std::vector<SchedulePoint> schedule);
    void onScheduleByLineReceived(size_t lineIndex, std::vector<SchedulePoint> points);
    void onStatisticsReceived(std::vector<StatisticsPoint> points);
    void onContactorAddressReceived(qlonglong address);
    void onMeterAddressReceived(const QString &address);
    void onAlertPhonesReceived(const QStringList &phones);
    void onAlertTargetsReceived(std::vector<std::tuple<double, double>> targets);
    void onModeReceived(StationEnums::Mode mode);
    void onStateReceived(std::vector<StationEnums::State> state);
    void onPowerControlReceived(StationEnums::PowerControl control);
    void onTimeReceived(const QDateTime &datetime, double timezoneHours);
    void onTimeError();
    void onElectricalDataReceived(const QVariantMap &data);
    void onElectricalSummaryReceived(const QVariantMap &data);
    void onElectricalSummaryError();
    void onTemperatureReceived(int temperature);
    void onPoweronTimeReceived(const QDateTime &time);
    void onSentMessagesReceived(int count);
    void onRssiReceived(int rssi);
    void onTarifficatorReceived(const Station::Tarifficator &tariffs);
    void onStatisticsError();
    void updateSMSProvider();
    void createTimersAndConnections();

public slots:
    // The station's unseen alert count (from the system log), for its exact phone only.
    void onUnseenAlertCountChanged(const QString &phone, int count);
    // Evaluates the synchronisation state and always announces it.
    void updateSyncState();
    // The one-minute work: automatic refresh, then the schedule execution check.
    void onTick();

private:
    void applyRecord(const Station &record, const SentMessagesSnapshot *sentMessages = nullptr);
    std::unique_ptr<AbstractStationSync> makeSync() const;
    void connectSync();
    // Lists a station without a synchronisation object with its transport's router, under its
    // address, so that a message about it wakes it; and takes it off again.
    void route();
    void unroute();
    void connectPersistence(bool evaluateState = true);
    // Emits a change signal, first doing what a stored station does on that change.
    void announce(void (StationObject::*signal)());
    void saveStationRow();
    void saveStatus();
    void markStatusReply();
    void startRowTimer();
    void startStatusTimer();
    void restartStatusReplyTimer();
    void updateSentMessagesByInterval();
    void loadSentMessagesByInterval(const SentMessagesSnapshot *sentMessages);
    void stampConfigReply();
    bool providerUsable() const;
    // Sends a status request when the provider is usable; true when something was sent.
    bool requestStatus();
    int scheduleType() const;
    void setOptionalTime(std::optional<QDateTime> &member, const QDateTime &value, void (StationObject::*signal)());
    void setTransformationRatio(double &member, double value, void (StationObject::*signal)());
    QVariantList statisticsToVariant(const QList<StatisticsPoint> &series, double multiplier) const;

    SyncState evaluateSyncState() const;
    bool lineStatesMatchSchedule() const;
    void autoRefresh();
    void verifyScheduleExecution();

    PIRUNDatabase *m_database = nullptr;
    StationDatabaseBatcher *m_stationBatcher = nullptr;
    ModemManager *m_modemManager = nullptr;
    std::shared_ptr<AbstractSMSProvider> m_provider; // of the modem type, when there is one
    std::unique_ptr<AbstractStationSync> m_sync;
    QString m_routedAddress; // the router's key while listed there
    PIRUNLogListModel *m_logModel = nullptr;
    QTimer *m_tickTimer = nullptr;
    PIRUNSettings *m_settings = nullptr;
    Station m_station;
    std::optional<int> m_rssi;
    int m_sentMessagesByInterval = 0;
    int m_unseenAlertsCount = 0;
    QString m_storedPhone;
    SyncState m_syncState = StateNeedsUpdate;
    QDateTime m_lastCheckedSchedulePoint;
    // The last answer of lineStatesMatchSchedule and what it was worked out from: it depends on
    // the last status and the schedule, not on the time of the tick that asks, and placing the
    // schedule's points (sun times) was most of every tick's work.
    struct ScheduleMatch
    {
        Station station;  // the fields it read; lists shared with the record's own
        bool matches = false;
    };
    mutable std::optional<ScheduleMatch> m_scheduleMatch;
    SharedDebounce m_rowTimer;
    SharedDebounce m_statusTimer;
    SharedDebounce m_statusReplyTimer;
    // Set while a debounced write waits on its timer or its queued timeout, so that a write
    // still waiting when the object goes is made rather than lost.
    bool m_persistent = false;
    bool m_rowPending = false;
    bool m_statusPending = false;
    bool m_statusReplyPending = false;
};

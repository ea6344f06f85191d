#pragma once

#include "CallLog.h"

#include <QColor>
#include <QDateTime>
#include <QObject>
#include <QVariant>

// A station as the pages see it: the properties of the program's StationObject under the same
// names and change signals, all writable so that a test can put the station into any state
// (`station.syncState = StationObject.StateWaiting`). Values the station holds nothing of are
// undefined, as on the real object. Writes are recorded in `log` under the property's name,
// calls of the invokables under theirs. Pages type a station property as `var` or `QtObject`,
// so a fake station fits wherever a real one does. Like the real one it emits `writeStarted`
// for every write it takes: each change of a stored value and each command call, unless
// `ignoresWrites` makes it a station that takes none (no transport, say).
class FakeStationObject : public QObject
{
    Q_OBJECT
    Q_PROPERTY(CallLog *log READ log CONSTANT)

    Q_PROPERTY(QString name MEMBER m_name NOTIFY nameChanged)
    Q_PROPERTY(QString phone MEMBER m_phone NOTIFY phoneChanged)
    Q_PROPERTY(QString password MEMBER m_password NOTIFY passwordChanged)
    Q_PROPERTY(int modemType MEMBER m_modemType NOTIFY modemTypeChanged)
    Q_PROPERTY(int powerControl MEMBER m_powerControl NOTIFY powerControlChanged)
    Q_PROPERTY(double transformationRatioI MEMBER m_transformationRatioI NOTIFY transformationRatioIChanged)
    Q_PROPERTY(double transformationRatioU MEMBER m_transformationRatioU NOTIFY transformationRatioUChanged)
    Q_PROPERTY(QVariant state MEMBER m_state NOTIFY relayStateChanged)
    Q_PROPERTY(int mode MEMBER m_mode NOTIFY modeChanged)
    Q_PROPERTY(bool tarifficatorEnabled MEMBER m_tarifficatorEnabled NOTIFY tarifficatorChanged)
    Q_PROPERTY(QVariant tarifficator MEMBER m_tarifficator NOTIFY tarifficatorChanged)
    Q_PROPERTY(QDateTime currentTime MEMBER m_currentTime NOTIFY currentTimeChanged)
    Q_PROPERTY(QDateTime sunriseTime MEMBER m_sunriseTime NOTIFY currentTimeChanged)
    Q_PROPERTY(QDateTime sunsetTime MEMBER m_sunsetTime NOTIFY currentTimeChanged)
    Q_PROPERTY(int localTimeOffsetSec MEMBER m_localTimeOffsetSec NOTIFY localTimeOffsetSecChanged)
    Q_PROPERTY(int sentMessagesByInterval MEMBER m_sentMessagesByInterval NOTIFY sentMessagesByIntervalChanged)
    Q_PROPERTY(int unseenAlertsCount MEMBER m_unseenAlertsCount NOTIFY unseenAlertsCountChanged)
    Q_PROPERTY(bool enabled MEMBER m_enabled NOTIFY syncStateChanged)
    Q_PROPERTY(int syncState MEMBER m_syncState NOTIFY syncStateChanged)
    Q_PROPERTY(QString syncStateText MEMBER m_syncStateText NOTIFY syncStateChanged)
    Q_PROPERTY(QColor syncStateColor MEMBER m_syncStateColor NOTIFY syncStateChanged)

    Q_PROPERTY(QVariant timezoneHours MEMBER m_timezoneHours NOTIFY timezoneHoursChanged)
    Q_PROPERTY(QVariant contactorAddress MEMBER m_contactorAddress NOTIFY contactorAddressChanged)
    Q_PROPERTY(QVariant meterAddress MEMBER m_meterAddress NOTIFY meterAddressChanged)
    Q_PROPERTY(QVariant coordinates MEMBER m_coordinates NOTIFY coordinatesChanged)
    Q_PROPERTY(QVariant alertPhones MEMBER m_alertPhones NOTIFY alertPhonesChanged)
    Q_PROPERTY(QVariant alertTargets MEMBER m_alertTargets NOTIFY alertTargetsChanged)
    Q_PROPERTY(QVariant schedule MEMBER m_schedule NOTIFY scheduleChanged)
    Q_PROPERTY(QVariant temperature MEMBER m_temperature NOTIFY temperatureChanged)
    Q_PROPERTY(QVariant rssi MEMBER m_rssi NOTIFY rssiChanged)
    Q_PROPERTY(QVariant poweronTime MEMBER m_poweronTime NOTIFY poweronTimeChanged)
    Q_PROPERTY(QVariant sentMessages MEMBER m_sentMessages NOTIFY sentMessagesChanged)
    Q_PROPERTY(QVariant electricalData MEMBER m_electricalData NOTIFY electricalDataChanged)
    Q_PROPERTY(QVariant electricalSummary MEMBER m_electricalSummary NOTIFY electricalSummaryChanged)
    Q_PROPERTY(QVariant lastStatusRequest MEMBER m_lastStatusRequest NOTIFY lastStatusRequestChanged)
    Q_PROPERTY(QVariant lastStatusReply MEMBER m_lastStatusReply NOTIFY lastStatusReplyChanged)
    Q_PROPERTY(QVariant lastConfigRequest MEMBER m_lastConfigRequest NOTIFY lastConfigRequestChanged)
    Q_PROPERTY(QVariant lastConfigReply MEMBER m_lastConfigReply NOTIFY lastConfigReplyChanged)
    Q_PROPERTY(QVariant lastStatisticsRequest MEMBER m_lastStatisticsRequest NOTIFY lastStatisticsRequestChanged)
    Q_PROPERTY(QVariant lastStatisticsReply MEMBER m_lastStatisticsReply NOTIFY lastStatisticsReplyChanged)

    // Test controls: what setPhone returns, and the samples the statistics getters return.
    Q_PROPERTY(bool setPhoneResult MEMBER m_setPhoneResult NOTIFY testControlsChanged)
    Q_PROPERTY(QVariantList statistics MEMBER m_statistics NOTIFY testControlsChanged)
    // When set: the samples getPowerStatistics returns in place of `statistics`, and the count
    // both statistics requests return in place of the number of intervals (0 stands for a
    // station without transport).
    Q_PROPERTY(QVariant powerStatistics MEMBER m_powerStatistics NOTIFY testControlsChanged)
    Q_PROPERTY(QVariant statisticsRequestResult MEMBER m_statisticsRequestResult NOTIFY testControlsChanged)
    Q_PROPERTY(bool ignoresWrites MEMBER m_ignoresWrites NOTIFY testControlsChanged)

public:
    explicit FakeStationObject(QObject *parent = nullptr);

    CallLog *log() { return &m_log; }
    // Sets the properties named in the map.
    void assign(const QVariantMap &properties);

    Q_INVOKABLE bool setPhone(const QString &phone);
    Q_INVOKABLE void setPasswordLocal(const QString &password);
    Q_INVOKABLE void setPasswordRemote(const QString &password);
    Q_INVOKABLE void setRS485Addresses(qlonglong contactor, const QString &meter);
    Q_INVOKABLE void refreshStatus();
    Q_INVOKABLE void refreshConfig();
    Q_INVOKABLE void refreshSchedule();
    Q_INVOKABLE int refreshStatistics(const QDateTime &from, const QDateTime &to, int intervalSec);
    Q_INVOKABLE int refreshStatisticsIncremental(const QDateTime &from, const QDateTime &to, int intervalSec);
    Q_INVOKABLE QDateTime getIncrementalRefreshStart(const QDateTime &from, const QDateTime &to, int intervalSec);
    Q_INVOKABLE QVariantList getAccumStatistics(const QDate &from, const QDate &to, int resolutionMinutes,
                                                double multiplier = 1.0);
    Q_INVOKABLE QVariantList getPowerStatistics(const QDate &from, const QDate &to, int resolutionMinutes,
                                                double multiplier = 1.0);
    Q_INVOKABLE QDateTime getLocalTime();
    Q_INVOKABLE void setRemoteRadioConfig(qlonglong frequency, int power, int bandwidth, int spreading, int coding,
                                          const QString &address);

signals:
    // As the station object's: with the new value.
    void nameChanged(const QString &name);
    void phoneChanged(const QString &phone);
    void passwordChanged(const QString &password);
    void modemTypeChanged();
    void powerControlChanged();
    void transformationRatioIChanged();
    void transformationRatioUChanged();
    void relayStateChanged();
    void modeChanged();
    void tarifficatorChanged();
    void currentTimeChanged();
    void localTimeOffsetSecChanged();
    void sentMessagesByIntervalChanged();
    void unseenAlertsCountChanged();
    void syncStateChanged();
    void timezoneHoursChanged();
    void contactorAddressChanged();
    void meterAddressChanged();
    void coordinatesChanged();
    void alertPhonesChanged();
    void alertTargetsChanged();
    void scheduleChanged();
    void temperatureChanged();
    void rssiChanged();
    void poweronTimeChanged();
    void sentMessagesChanged();
    void electricalDataChanged();
    void electricalSummaryChanged();
    void lastStatusRequestChanged();
    void lastStatusReplyChanged();
    void lastConfigRequestChanged();
    void lastConfigReplyChanged();
    void lastStatisticsRequestChanged();
    void lastStatisticsReplyChanged();
    void testControlsChanged();
    void statisticsChanged(const QDateTime &from, const QDateTime &to);
    void statisticsError();
    void writeStarted();

private slots:
    void takeWrite();

private:
    CallLog m_log;

    QString m_name;
    QString m_phone;
    QString m_password;
    int m_modemType = 0;
    int m_powerControl = 0;
    double m_transformationRatioI = 1.0;
    double m_transformationRatioU = 1.0;
    QVariant m_state = QVariantList();
    int m_mode = 2;
    bool m_tarifficatorEnabled = false;
    QVariant m_tarifficator;
    QDateTime m_currentTime;
    QDateTime m_sunriseTime;
    QDateTime m_sunsetTime;
    int m_localTimeOffsetSec = 0;
    int m_sentMessagesByInterval = 0;
    int m_unseenAlertsCount = 0;
    bool m_enabled = true;
    int m_syncState = 0;
    QString m_syncStateText;
    QColor m_syncStateColor{0xdc, 0xed, 0xc8};

    QVariant m_timezoneHours;
    QVariant m_contactorAddress;
    QVariant m_meterAddress;
    QVariant m_coordinates;
    QVariant m_alertPhones;
    QVariant m_alertTargets;
    QVariant m_schedule;
    QVariant m_temperature;
    QVariant m_rssi;
    QVariant m_poweronTime;
    QVariant m_sentMessages;
    QVariant m_electricalData;
    QVariant m_electricalSummary;
    QVariant m_lastStatusRequest;
    QVariant m_lastStatusReply;
    QVariant m_lastConfigRequest;
    QVariant m_lastConfigReply;
    QVariant m_lastStatisticsRequest;
    QVariant m_lastStatisticsReply;

    bool m_setPhoneResult = true;
    QVariantList m_statistics;
    QVariant m_powerStatistics;
    QVariant m_statisticsRequestResult;
    bool m_ignoresWrites = false;
};

/*
 * Holds the current profile's settings in memory and offers them as Qt properties. Reading a
 * property returns the held member; writing one goes through its setter, which notifies and then
 * saves the whole file. A profile change reloads the file and announces every value, even an
 * unchanged one. DamagedFile stands between this class and the disk, so a file that could not be
 * read is not simply overwritten. A new setting needs its member, property, accessors and signal
 * here, and its lines in readValues, toFileMap and emitAll.
 */
#pragma once

#include "core/LoRaRadioConfig.h"
#include "profile/DamagedFile.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

class ProfilesManager;

// The settings of the current profile, kept in its "settings.json": the whole file is
// written again after every effective change and reloaded when the profile changes.
class PIRUNSettings : public QObject
{
    Q_OBJECT
public:
    // The numbers are what the file stores, and Day and Year are the limits of the check on
    // loading. Renumbering would change the meaning of existing files, and a value added after
    // Year needs that limit moved.
    enum SmsCounterInterval { Day = 0, Month = 1, Quarter = 2, Year = 3 };
    Q_ENUM(SmsCounterInterval)
    enum AtModemSmsSendMethod { AtMethodAuto = 0, AtMethodText = 1, AtMethodPDU = 2 };
    // The same holds here: the number is stored, and AtMethodAuto and AtMethodPDU are the limits
    // on loading.
    Q_ENUM(AtModemSmsSendMethod)

private:
    // The private section does not hide the properties: the meta-object system reaches them
    // whatever the access. Each WRITE names a setter that saves, so an assignment from a page is
    // stored at once.
    Q_PROPERTY(bool showModemStatus READ showModemStatus WRITE setShowModemStatus NOTIFY showModemStatusChanged)
    Q_PROPERTY(bool showExtendedButtons READ showExtendedButtons WRITE setShowExtendedButtons NOTIFY showExtendedButtonsChanged)
    Q_PROPERTY(bool showSmsCounter READ showSmsCounter WRITE setShowSmsCounter NOTIFY showSmsCounterChanged)
    Q_PROPERTY(int smsCounterInterval READ smsCounterInterval WRITE setSmsCounterInterval NOTIFY smsCounterIntervalChanged)
    Q_PROPERTY(bool useSmsCounterLimit READ useSmsCounterLimit WRITE setUseSmsCounterLimit NOTIFY useSmsCounterLimitChanged)
    Q_PROPERTY(int smsCounterLimit READ smsCounterLimit WRITE setSmsCounterLimit NOTIFY smsCounterLimitChanged)
    Q_PROPERTY(bool refreshConfig READ refreshConfig WRITE setRefreshConfig NOTIFY refreshConfigChanged)
    Q_PROPERTY(bool refreshStatus READ refreshStatus WRITE setRefreshStatus NOTIFY refreshStatusChanged)
    Q_PROPERTY(bool refreshStatistics READ refreshStatistics WRITE setRefreshStatistics NOTIFY refreshStatisticsChanged)
    Q_PROPERTY(bool refreshStatusOnStartup READ refreshStatusOnStartup WRITE setRefreshStatusOnStartup NOTIFY refreshStatusOnStartupChanged)
    Q_PROPERTY(bool refreshStatisticsOnStartup READ refreshStatisticsOnStartup WRITE setRefreshStatisticsOnStartup NOTIFY refreshStatisticsOnStartupChanged)
    Q_PROPERTY(int refreshIntervalMinutes READ refreshIntervalMinutes WRITE setRefreshIntervalMinutes NOTIFY refreshIntervalMinutesChanged)
    Q_PROPERTY(QColor colorError READ colorError WRITE setColorError NOTIFY colorErrorChanged)
    Q_PROPERTY(QColor colorOk READ colorOk WRITE setColorOk NOTIFY colorOkChanged)
    Q_PROPERTY(QColor colorWaiting READ colorWaiting WRITE setColorWaiting NOTIFY colorWaitingChanged)
    Q_PROPERTY(QColor colorNotResponding READ colorNotResponding WRITE setColorNotResponding NOTIFY colorNotRespondingChanged)
    Q_PROPERTY(QColor colorNeedsUpdate READ colorNeedsUpdate WRITE setColorNeedsUpdate NOTIFY colorNeedsUpdateChanged)
    Q_PROPERTY(int statusUpdateExpirationMinutes READ statusUpdateExpirationMinutes WRITE setStatusUpdateExpirationMinutes NOTIFY statusUpdateExpirationMinutesChanged)
    Q_PROPERTY(bool checkScheduleExecution READ checkScheduleExecution WRITE setCheckScheduleExecution NOTIFY checkScheduleExecutionChanged)
    Q_PROPERTY(QString stationsViewMode READ stationsViewMode WRITE setStationsViewMode NOTIFY stationsViewModeChanged)
    Q_PROPERTY(int smsSendIntervalMSec READ smsSendIntervalMSec WRITE setSmsSendIntervalMSec NOTIFY smsSendIntervalMSecChanged)
    Q_PROPERTY(bool loraEnabled READ loraEnabled WRITE setLoraEnabled NOTIFY loraEnabledChanged)
    Q_PROPERTY(QString loraPort READ loraPort WRITE setLoraPort NOTIFY loraPortChanged)
    Q_PROPERTY(int loraSendIntervalMSec READ loraSendIntervalMSec WRITE setLoraSendIntervalMSec NOTIFY loraSendIntervalMSecChanged)
    Q_PROPERTY(QVariant loraConfig READ loraConfig WRITE setLoraConfig NOTIFY loraConfigChanged)
    Q_PROPERTY(bool gsmEnabled READ gsmEnabled WRITE setGsmEnabled NOTIFY gsmEnabledChanged)
    Q_PROPERTY(QString gsmPort READ gsmPort WRITE setGsmPort NOTIFY gsmPortChanged)
    Q_PROPERTY(AtModemSmsSendMethod gsmSmsMethod READ gsmSmsMethod WRITE setGsmSmsMethod NOTIFY gsmSmsMethodChanged)
    Q_PROPERTY(bool darkTheme READ darkTheme WRITE setDarkTheme NOTIFY darkThemeChanged)
    Q_PROPERTY(int maxTimeSkewMinutes READ maxTimeSkewMinutes WRITE setMaxTimeSkewMinutes NOTIFY maxTimeSkewMinutesChanged)
    Q_PROPERTY(int smsResponseTimeoutSeconds READ smsResponseTimeoutSeconds WRITE setSmsResponseTimeoutSeconds NOTIFY smsResponseTimeoutSecondsChanged)
    Q_PROPERTY(int androidSIMIndex READ androidSIMIndex WRITE setAndroidSIMIndex NOTIFY androidSIMIndexChanged)
    // Why the settings file could not be read (the values are the defaults, and the file is not
    // written until it can be read again); empty when it was read or there is none.
    Q_PROPERTY(QString readError READ readError NOTIFY readErrorChanged)

public:
    // Loads the settings right away. Only a reference to profiles is kept, so it must outlive this
    // object.
    PIRUNSettings(ProfilesManager &profiles, QObject *parent = nullptr);

    // The getters return what is held in memory and never touch the file. After a failed save they
    // therefore give the new value while the file still has the old one.
    bool showModemStatus() const { return m_showModemStatus; }
    bool showExtendedButtons() const { return m_showExtendedButtons; }
    bool showSmsCounter() const { return m_showSmsCounter; }
    int smsCounterInterval() const { return m_smsCounterInterval; }
    bool useSmsCounterLimit() const { return m_useSmsCounterLimit; }
    int smsCounterLimit() const { return m_smsCounterLimit; }
    // True only after setRefreshConfig(true) and until the next load, which resets it.
    bool refreshConfig() const { return m_refreshConfig; }
    bool refreshStatus() const { return m_refreshStatus; }
    bool refreshStatistics() const { return m_refreshStatistics; }
    bool refreshStatusOnStartup() const { return m_refreshStatusOnStartup; }
    bool refreshStatisticsOnStartup() const { return m_refreshStatisticsOnStartup; }
    int refreshIntervalMinutes() const { return m_refreshIntervalMinutes; }
    QColor colorError() const { return m_colorError; }
    QColor colorOk() const { return m_colorOk; }
    QColor colorWaiting() const { return m_colorWaiting; }
    QColor colorNotResponding() const { return m_colorNotResponding; }
    QColor colorNeedsUpdate() const { return m_colorNeedsUpdate; }
    int statusUpdateExpirationMinutes() const { return m_statusUpdateExpirationMinutes; }
    bool checkScheduleExecution() const { return m_checkScheduleExecution; }
    QString stationsViewMode() const { return m_stationsViewMode; }
    int smsSendIntervalMSec() const { return m_smsSendIntervalMSec; }
    bool loraEnabled() const { return m_loraEnabled; }
    QString loraPort() const { return m_loraPort; }
    int loraSendIntervalMSec() const { return m_loraSendIntervalMSec; }
    // Builds a new variant at each call. Changing that variant alters nothing here until it is
    // passed to setLoraConfig.
    QVariant loraConfig() const { return m_loraConfig.toVariant(); }
    bool gsmEnabled() const { return m_gsmEnabled; }
    QString gsmPort() const { return m_gsmPort; }
    AtModemSmsSendMethod gsmSmsMethod() const { return m_gsmSmsMethod; }
    bool darkTheme() const { return m_darkTheme; }
    int maxTimeSkewMinutes() const { return m_maxTimeSkewMinutes; }
    int smsResponseTimeoutSeconds() const { return m_smsResponseTimeoutSeconds; }
    int androidSIMIndex() const { return m_androidSIMIndex; }
    // Kept by DamagedFile and only passed on, so readErrorChanged has to be emitted by this class
    // after each call that may change it.
    QString readError() const { return m_damaged.readError(); }

    // A copy of the held radio configuration, for the LoRa transport.
    LoRaRadioConfig loraRadioConfig() const { return m_loraConfig; }

    // Except for setLoraConfig, the setters do nothing when the value is equal to the held one.
    // Otherwise each one writes the whole file before it returns, so setting ten values in a row
    // writes the file up to ten times.
    void setShowModemStatus(bool value);
    void setShowExtendedButtons(bool value);
    void setShowSmsCounter(bool value);
    void setSmsCounterInterval(int value);
    void setUseSmsCounterLimit(bool value);
    void setSmsCounterLimit(int value);
    // The change is announced and triggers a save, but the file still gets false for it.
    void setRefreshConfig(bool value);
    void setRefreshStatus(bool value);
    void setRefreshStatistics(bool value);
    void setRefreshStatusOnStartup(bool value);
    void setRefreshStatisticsOnStartup(bool value);
    void setRefreshIntervalMinutes(int value);
    void setColorError(const QColor &value);
    void setColorOk(const QColor &value);
    void setColorWaiting(const QColor &value);
    void setColorNotResponding(const QColor &value);
    void setColorNeedsUpdate(const QColor &value);
    void setStatusUpdateExpirationMinutes(int value);
    void setCheckScheduleExecution(bool value);
    void setStationsViewMode(const QString &value);
    void setSmsSendIntervalMSec(int value);
    void setLoraEnabled(bool value);
    void setLoraPort(const QString &value);
    void setLoraSendIntervalMSec(int value);
    // Takes the whole configuration and not a single member, and saves even when nothing differs.
    void setLoraConfig(const QVariant &value);
    void setGsmEnabled(bool value);
    void setGsmPort(const QString &value);
    // Stored in the file as the enum's number.
    void setGsmSmsMethod(AtModemSmsSendMethod value);
    void setDarkTheme(bool value);
    void setMaxTimeSkewMinutes(int value);
    void setSmsResponseTimeoutSeconds(int value);
    void setAndroidSIMIndex(int value);

public slots:
    // Reloads the settings of the current profile and announces every value.
    void changeProfile();

signals:
    // Declared in the order in which a reload emits them.
    void showModemStatusChanged();
    void showExtendedButtonsChanged();
    void showSmsCounterChanged();
    void smsCounterIntervalChanged();
    void useSmsCounterLimitChanged();
    void smsCounterLimitChanged();
    void refreshConfigChanged();
    void refreshStatusChanged();
    void refreshIntervalMinutesChanged();
    void refreshStatusOnStartupChanged();
    void refreshStatisticsOnStartupChanged();
    void refreshStatisticsChanged();
    void colorErrorChanged();
    void colorOkChanged();
    void colorWaitingChanged();
    void colorNotRespondingChanged();
    void colorNeedsUpdateChanged();
    void statusUpdateExpirationMinutesChanged();
    void checkScheduleExecutionChanged();
    void stationsViewModeChanged();
    // Carries the new interval in milliseconds, both from the setter and from a reload.
    void smsSendIntervalMSecChanged(int interval);
    void loraEnabledChanged();
    void loraPortChanged();
    void loraSendIntervalMSecChanged(int interval);
    void loraConfigChanged();
    void gsmEnabledChanged();
    void gsmPortChanged();
    void gsmSmsMethodChanged();
    void darkThemeChanged();
    void maxTimeSkewMinutesChanged();
    // Carries the new timeout, in seconds.
    void smsResponseTimeoutSecondsChanged(int timeout);
    void androidSIMIndexChanged(int index);

    // A change could not be stored (told once until a save succeeds again); message says why.
    void saveFailed(const QString &message);
    // Emitted after every load, and when a file that could not be read is written again.
    void readErrorChanged();

private:
    // The only place that changes m_filePath; the constructor and changeProfile both go through
    // it.
    void load();
    // Fills the members only; load() emits afterwards.
    void readValues(const QVariantMap &map);
    void emitAll();
    // Called at the end of every effective change, never by a load.
    void save();
    // Must write each key that readValues is to find again.
    QVariantMap toFileMap() const;

    // Stores value and, when it changed, notifies and saves; true when it changed.
    template<typename T>
    bool assign(T &member, const T &value)
    {
        // This comparison makes a setter's repeated call harmless: without it, two controls bound
        // to one property could keep triggering each other.
        if (member == value)
            return false;
        member = value;
        // On true the calling setter emits its own signal and saves; the template knows neither
        // the signal nor the file.
        return true;
    }

    // Not owned; asked for the settings path at each load.
    ProfilesManager &m_profiles;
    // The file the held values were loaded from. Saves go to this path and do not ask the manager
    // again, so the values cannot land in another profile's file between a profile change and the
    // reload.
    QString m_filePath;
    // Remembers between read and writeOver whether the file must be kept first, so both have to go
    // through this one object.
    DamagedFile m_damaged;
    // True from the first failed save until one succeeds or a load starts; further failures are
    // silent meanwhile.
    bool m_saveFailureTold = false;

    // The initial values from here on repeat the defaults in readValues, which assigns all of
    // these members during construction. The defaults that count are therefore the ones there; a
    // default changed only here has no effect.
    bool m_showModemStatus = true;
    bool m_showExtendedButtons = true;
    bool m_showSmsCounter = false;
    int m_smsCounterInterval = Month;
    bool m_useSmsCounterLimit = false;
    int m_smsCounterLimit = 100;
    // Lives in memory only: each load sets it to false.
    bool m_refreshConfig = false;
    bool m_refreshStatus = false;
    bool m_refreshStatistics = false;
    bool m_refreshStatusOnStartup = false;
    bool m_refreshStatisticsOnStartup = false;
    // In minutes; 1440 is one day.
    int m_refreshIntervalMinutes = 1440;
    // The colours have no initial value here; the first load sets them from the file or from the
    // default texts.
    QColor m_colorError;
    QColor m_colorOk;
    QColor m_colorWaiting;
    QColor m_colorNotResponding;
    QColor m_colorNeedsUpdate;
    int m_statusUpdateExpirationMinutes = 60;
    bool m_checkScheduleExecution = false;
    QString m_stationsViewMode;
    // In milliseconds, so the default is 8 seconds; a load takes at most one hour.
    int m_smsSendIntervalMSec = 8000;
    bool m_loraEnabled = true;
    QString m_loraPort;
    int m_loraSendIntervalMSec = 1000;
    // Its preamble length is set to the same constant by both a load and setLoraConfig, so it does
    // not depend on the file or the caller.
    LoRaRadioConfig m_loraConfig;
    bool m_gsmEnabled = true;
    QString m_gsmPort;
    AtModemSmsSendMethod m_gsmSmsMethod = AtMethodAuto;
    bool m_darkTheme = false;
    // In minutes, while the response timeout below is in seconds.
    int m_maxTimeSkewMinutes = 10;
    int m_smsResponseTimeoutSeconds = 120;
    int m_androidSIMIndex = -1;
};

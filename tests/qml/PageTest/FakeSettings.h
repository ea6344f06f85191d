/*
 * Keeps the settings as MEMBER properties, for which moc generates the access code: a write from
 * QML is compared with the member, stored if it differs, and announced by the notify signal. There
 * are no handwritten setters to do the logging, so the constructor's recordPropertyChanges call
 * links the changes to the log. Defaults are the member initialisers below, except for loraConfig,
 * which the constructor fills. reset() takes them from a newly built instance, so a default has to
 * be changed in one place only.
 */
#pragma once

#include "CallLog.h"

#include <QColor>
#include <QObject>
#include <QVariant>

// pirunSettings for the page tests: every setting of the program under its name, type and
// default, written and read like the real object (a write of an equal value changes nothing and
// announces nothing). It writes no file. Each change is recorded in `log` under the setting's
// name with the new value: `pirunSettings.log.arg("darkTheme")`.
class FakeSettings : public QObject
{
    Q_OBJECT
    Q_PROPERTY(CallLog *log READ log CONSTANT)

    Q_PROPERTY(bool darkTheme MEMBER m_darkTheme NOTIFY darkThemeChanged)
    Q_PROPERTY(QString stationsViewMode MEMBER m_stationsViewMode NOTIFY stationsViewModeChanged)
    Q_PROPERTY(bool showModemStatus MEMBER m_showModemStatus NOTIFY showModemStatusChanged)
    Q_PROPERTY(bool showExtendedButtons MEMBER m_showExtendedButtons NOTIFY showExtendedButtonsChanged)
    Q_PROPERTY(QColor colorError MEMBER m_colorError NOTIFY colorErrorChanged)
    Q_PROPERTY(QColor colorOk MEMBER m_colorOk NOTIFY colorOkChanged)
    Q_PROPERTY(QColor colorWaiting MEMBER m_colorWaiting NOTIFY colorWaitingChanged)
    Q_PROPERTY(QColor colorNotResponding MEMBER m_colorNotResponding NOTIFY colorNotRespondingChanged)
    Q_PROPERTY(QColor colorNeedsUpdate MEMBER m_colorNeedsUpdate NOTIFY colorNeedsUpdateChanged)
    Q_PROPERTY(int statusUpdateExpirationMinutes MEMBER m_statusUpdateExpirationMinutes
                   NOTIFY statusUpdateExpirationMinutesChanged)
    Q_PROPERTY(bool refreshStatus MEMBER m_refreshStatus NOTIFY refreshStatusChanged)
    Q_PROPERTY(bool refreshConfig MEMBER m_refreshConfig NOTIFY refreshConfigChanged)
    Q_PROPERTY(bool checkScheduleExecution MEMBER m_checkScheduleExecution NOTIFY checkScheduleExecutionChanged)
    Q_PROPERTY(int maxTimeSkewMinutes MEMBER m_maxTimeSkewMinutes NOTIFY maxTimeSkewMinutesChanged)
    Q_PROPERTY(bool refreshStatistics MEMBER m_refreshStatistics NOTIFY refreshStatisticsChanged)
    Q_PROPERTY(int refreshIntervalMinutes MEMBER m_refreshIntervalMinutes NOTIFY refreshIntervalMinutesChanged)
    Q_PROPERTY(bool refreshStatusOnStartup MEMBER m_refreshStatusOnStartup NOTIFY refreshStatusOnStartupChanged)
    Q_PROPERTY(bool refreshStatisticsOnStartup MEMBER m_refreshStatisticsOnStartup
                   NOTIFY refreshStatisticsOnStartupChanged)
    Q_PROPERTY(bool showSmsCounter MEMBER m_showSmsCounter NOTIFY showSmsCounterChanged)
    Q_PROPERTY(int smsCounterInterval MEMBER m_smsCounterInterval NOTIFY smsCounterIntervalChanged)
    Q_PROPERTY(bool useSmsCounterLimit MEMBER m_useSmsCounterLimit NOTIFY useSmsCounterLimitChanged)
    Q_PROPERTY(int smsCounterLimit MEMBER m_smsCounterLimit NOTIFY smsCounterLimitChanged)
    Q_PROPERTY(bool gsmEnabled MEMBER m_gsmEnabled NOTIFY gsmEnabledChanged)
    Q_PROPERTY(QString gsmPort MEMBER m_gsmPort NOTIFY gsmPortChanged)
    Q_PROPERTY(int gsmSmsMethod MEMBER m_gsmSmsMethod NOTIFY gsmSmsMethodChanged)
    Q_PROPERTY(int smsSendIntervalMSec MEMBER m_smsSendIntervalMSec NOTIFY smsSendIntervalMSecChanged)
    Q_PROPERTY(int smsResponseTimeoutSeconds MEMBER m_smsResponseTimeoutSeconds NOTIFY smsResponseTimeoutSecondsChanged)
    Q_PROPERTY(bool loraEnabled MEMBER m_loraEnabled NOTIFY loraEnabledChanged)
    Q_PROPERTY(QString loraPort MEMBER m_loraPort NOTIFY loraPortChanged)
    Q_PROPERTY(int loraSendIntervalMSec MEMBER m_loraSendIntervalMSec NOTIFY loraSendIntervalMSecChanged)
    Q_PROPERTY(QVariant loraConfig MEMBER m_loraConfig NOTIFY loraConfigChanged)
    Q_PROPERTY(int androidSIMIndex MEMBER m_androidSIMIndex NOTIFY androidSIMIndexChanged)
    // Set by a test as the real settings hold it when their file could not be read.
    Q_PROPERTY(QString readError MEMBER m_readError NOTIFY readErrorChanged)

public:
    // The values of PIRUNSettings::AtModemSmsSendMethod and ::SmsCounterInterval.
    enum AtModemSmsSendMethod { AtMethodAuto = 0, AtMethodText = 1, AtMethodPDU = 2 };
    // Makes the names known to the meta-object system. gsmSmsMethod itself is a plain int, so a
    // value outside the enum is stored unchecked.
    Q_ENUM(AtModemSmsSendMethod)
    enum SmsCounterInterval { Day = 0, Month = 1, Quarter = 2, Year = 3 };
    // smsCounterInterval is likewise an int without a range check.
    Q_ENUM(SmsCounterInterval)

    explicit FakeSettings(QObject *parent = nullptr);

    // Points to a member, so it is valid only as long as this object and must not be deleted by
    // the caller.
    CallLog *log() { return &m_log; }
    // Every setting back to its default, and an empty log.
    void reset();

signals:
    // Emitted by a test as the real settings do when a change could not be stored.
    void saveFailed(const QString &message);
    // Signals without a parameter only announce the change; a handler reads the property for the
    // new value.
    void darkThemeChanged();
    void stationsViewModeChanged();
    void showModemStatusChanged();
    void showExtendedButtonsChanged();
    void colorErrorChanged();
    void colorOkChanged();
    void colorWaitingChanged();
    void colorNotRespondingChanged();
    void colorNeedsUpdateChanged();
    void statusUpdateExpirationMinutesChanged();
    void refreshStatusChanged();
    void refreshConfigChanged();
    void checkScheduleExecutionChanged();
    void maxTimeSkewMinutesChanged();
    void refreshStatisticsChanged();
    void refreshIntervalMinutesChanged();
    void refreshStatusOnStartupChanged();
    void refreshStatisticsOnStartupChanged();
    void showSmsCounterChanged();
    void smsCounterIntervalChanged();
    void useSmsCounterLimitChanged();
    void smsCounterLimitChanged();
    void gsmEnabledChanged();
    void gsmPortChanged();
    void gsmSmsMethodChanged();
    // For a MEMBER property, moc passes the newly stored value to a notify signal that takes a
    // parameter. Its type must match the property's.
    void smsSendIntervalMSecChanged(int interval);
    void smsResponseTimeoutSecondsChanged(int timeout);
    void loraEnabledChanged();
    void loraPortChanged();
    void loraSendIntervalMSecChanged(int interval);
    void loraConfigChanged();
    void androidSIMIndexChanged(int index);
    void readErrorChanged();

private:
    // Held by value, so the temporary instance that reset() builds has its own log and adds
    // nothing to this one.
    CallLog m_log;

    bool m_darkTheme = false;
    // Free text as far as this class goes; an unknown mode is stored like any other.
    QString m_stationsViewMode = QStringLiteral("list");
    bool m_showModemStatus = true;
    bool m_showExtendedButtons = true;
    // Red, green and blue, with alpha left opaque, so it equals "#f44336" in QML.
    QColor m_colorError{0xf4, 0x43, 0x36};
    QColor m_colorOk{0xdc, 0xed, 0xc8};
    QColor m_colorWaiting{0xbb, 0xde, 0xfb};
    // The same red as m_colorError. A test that must tell the two states apart by colour has to
    // change one of them first.
    QColor m_colorNotResponding{0xf4, 0x43, 0x36};
    QColor m_colorNeedsUpdate{0xff, 0xf5, 0x9d};
    int m_statusUpdateExpirationMinutes = 60;
    bool m_refreshStatus = false;
    bool m_refreshConfig = false;
    bool m_checkScheduleExecution = false;
    int m_maxTimeSkewMinutes = 10;
    bool m_refreshStatistics = false;
    // 1440 minutes are 24 hours.
    int m_refreshIntervalMinutes = 1440;
    bool m_refreshStatusOnStartup = false;
    bool m_refreshStatisticsOnStartup = false;
    bool m_showSmsCounter = false;
    // Month is 1, so a test reads the default as the number 1.
    int m_smsCounterInterval = Month;
    bool m_useSmsCounterLimit = false;
    // Independent of m_useSmsCounterLimit: writing one does not change the other.
    int m_smsCounterLimit = 100;
    bool m_gsmEnabled = true;
    // Starts as a null string. QString treats null and empty as equal, so writing "" at this point
    // emits and logs nothing.
    QString m_gsmPort;
    int m_gsmSmsMethod = AtMethodAuto;
    // In milliseconds, so 8 seconds, whereas the response timeout below is in seconds, so 2
    // minutes.
    int m_smsSendIntervalMSec = 8000;
    int m_smsResponseTimeoutSeconds = 120;
    bool m_loraEnabled = true;
    QString m_loraPort;
    int m_loraSendIntervalMSec = 1000;
    // Invalid until the constructor assigns it. It is one value with one signal, so a write
    // replaces the whole configuration and is logged as a single change.
    QVariant m_loraConfig;
    // Starts below 0, so it cannot be used as a list index without a check.
    int m_androidSIMIndex = -1;
    // A property like the settings, so reset() also takes it back to empty.
    QString m_readError;
};

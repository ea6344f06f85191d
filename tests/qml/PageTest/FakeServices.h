#pragma once

#include "CallLog.h"
#include "FakeListModel.h"

#include <QObject>
#include <QUrl>
#include <QVariant>

// The context objects of the program other than the settings, as the pages use them. Each
// records its invokables (and the writes pages make) in `log`; their state is writable so that
// a test can set up any case, and `reset()` restores the start state.

// profilesManager: the profiles, the current one and the operations on them. The operations
// change `profiles` as the real manager would; `results` forces their outcome
// (`profilesManager.results = {"addProfile": false}`).
class FakeProfilesManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(CallLog *log READ log CONSTANT)
    Q_PROPERTY(QString currentProfile READ currentProfile WRITE setCurrentProfile NOTIFY currentProfileChanged)
    Q_PROPERTY(bool canChangeProfile MEMBER m_canChangeProfile NOTIFY canChangeProfileChanged)
    Q_PROPERTY(QVariantList profiles MEMBER m_profiles NOTIFY profilesChanged)
    Q_PROPERTY(bool loaded MEMBER m_loaded NOTIFY loadedChanged)
    Q_PROPERTY(QVariantMap results MEMBER m_results NOTIFY resultsChanged)
    // Set by a test as the real manager holds it when "profiles.json" could not be read.
    Q_PROPERTY(QString readError MEMBER m_readError NOTIFY readErrorChanged)

public:
    explicit FakeProfilesManager(QObject *parent = nullptr);

    CallLog *log() { return &m_log; }
    QString currentProfile() const { return m_currentProfile; }
    // Every write is recorded as "setCurrentProfile"; like the real manager it is ignored while
    // the profile is fixed or the name is the current one.
    void setCurrentProfile(const QString &profile);
    void reset();

    Q_INVOKABLE void setDescription(const QString &profile, const QString &description);
    Q_INVOKABLE bool addProfile(const QString &profile);
    Q_INVOKABLE bool removeProfile(const QString &profile);
    Q_INVOKABLE bool copyProfile(const QString &profile, const QString &newProfile);
    Q_INVOKABLE bool renameProfile(const QString &profile, const QString &newName);
    Q_INVOKABLE bool exportProfile(const QString &profile, const QString &filePath);
    Q_INVOKABLE bool importProfile(const QUrl &fileUrl, const QString &profile);
    // results["importError"]: the reason a refused import gives.
    Q_INVOKABLE QString importError() const { return m_results.value(QStringLiteral("importError")).toString(); }

signals:
    // Emitted by a test as the real manager does when "profiles.json" could not be written.
    void saveFailed(const QString &message);
    void currentProfileChanged(const QString &profile);
    void canChangeProfileChanged();
    void profilesChanged();
    void loadedChanged();
    void resultsChanged();
    void readErrorChanged();

private:
    bool result(const char *operation) const;
    int indexOf(const QString &profile) const;
    void addEntry(const QString &profile, const QString &description);

    CallLog m_log;
    QString m_currentProfile = QStringLiteral("default");
    bool m_canChangeProfile = true;
    QVariantList m_profiles;
    bool m_loaded = true;
    QVariantMap m_results;
    QString m_readError;
};

// logListModel: rows with the roles phone, stationName, type, message, time, seen ("seen"
// writable); append rows with `logListModel.append({...})` or `logMessage(...)`.
class FakeLogListModel : public FakeListModel
{
    Q_OBJECT
    Q_PROPERTY(bool saveResult MEMBER m_saveResult NOTIFY saveResultChanged)

public:
    explicit FakeLogListModel(QObject *parent = nullptr);

    void reset() override;

    Q_INVOKABLE void logMessage(const QString &type, const QString &phone, const QString &station,
                                const QString &message);
    Q_INVOKABLE bool saveToFile(const QUrl &fileUrl, int format);
    Q_INVOKABLE int unseenAlertsCountForPhone(const QString &phone) const;
    Q_INVOKABLE bool clearLog();
    Q_INVOKABLE void seenForPhone(const QString &phone);

signals:
    void saveResultChanged();
    void unseenAlertCountChanged(const QString &phone, int count);

private:
    bool m_saveResult = true;
};

// modemManager: the transport names and the ports a settings dialog offers.
class FakeModemManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(CallLog *log READ log CONSTANT)
    Q_PROPERTY(QString gsmModemName MEMBER m_gsmModemName NOTIFY namesChanged)
    Q_PROPERTY(QString loraModemName MEMBER m_loraModemName NOTIFY namesChanged)
    Q_PROPERTY(bool gsmModemAvailable MEMBER m_gsmModemAvailable NOTIFY availableChanged)
    Q_PROPERTY(bool loraModemAvailable MEMBER m_loraModemAvailable NOTIFY availableChanged)
    Q_PROPERTY(QStringList comPorts MEMBER m_comPorts NOTIFY portsChanged)
    Q_PROPERTY(QStringList simCards MEMBER m_simCards NOTIFY portsChanged)

public:
    explicit FakeModemManager(QObject *parent = nullptr);

    CallLog *log() { return &m_log; }
    void reset();

    Q_INVOKABLE QStringList getAvailableComPorts();
    Q_INVOKABLE QStringList getAvailableAndroidSIMCards();

signals:
    void namesChanged();
    void availableChanged();
    void portsChanged();
    void queueChanged();

private:
    CallLog m_log;
    QString m_gsmModemName;
    QString m_loraModemName;
    bool m_gsmModemAvailable = false;
    bool m_loraModemAvailable = false;
    QStringList m_comPorts;
    QStringList m_simCards;
};

// stationScheduleListModel: rows with the roles type, offset, status, todayActivation,
// tomorrowActivation, nextActivation, offsetTime. Writing `stations` is recorded and keeps the
// rows; a test sets the rows it wants (`rows = [...]`) and `relayCount`, `dimmingEnabled`.
class FakeScheduleListModel : public FakeListModel
{
    Q_OBJECT
    Q_PROPERTY(QStringList stations READ stations WRITE setStations NOTIFY stationsChanged)
    Q_PROPERTY(QVariantList points READ points NOTIFY countChanged)
    Q_PROPERTY(int relayCount MEMBER m_relayCount NOTIFY stationsChanged)
    Q_PROPERTY(int dimmingEnabled MEMBER m_dimmingEnabled NOTIFY stationsChanged)

public:
    explicit FakeScheduleListModel(QObject *parent = nullptr);

    QStringList stations() const { return m_stations; }
    void setStations(const QStringList &stations);
    QVariantList points() const;
    void reset() override;

    Q_INVOKABLE void updateModel();
    Q_INVOKABLE void addPoint(int type, int offsetMs, const QVariantList &status);
    Q_INVOKABLE void changePoint(int index, int type, int offsetMs, const QVariantList &status);
    Q_INVOKABLE void removePoint(int index);

signals:
    void stationsChanged();
    void pointsChanged();

private:
    static QVariantMap point(int type, int offsetMs, const QVariantList &status);

    QStringList m_stations;
    int m_relayCount = 0;
    int m_dimmingEnabled = 0;
};

// MassControlHelper: the common mode and line states of the stations written to `stations`.
// setMode and setStatus behave as the real helper's (store, notify, mark modified).
class FakeMassControlHelper : public QObject
{
    Q_OBJECT
    Q_PROPERTY(CallLog *log READ log CONSTANT)
    Q_PROPERTY(QStringList stations READ stations WRITE setStations NOTIFY stationsChanged)
    Q_PROPERTY(bool dimmingEnabled MEMBER m_dimmingEnabled NOTIFY stationsChanged)
    Q_PROPERTY(int mode MEMBER m_mode NOTIFY modeChanged)
    Q_PROPERTY(QVariantList status MEMBER m_status NOTIFY statusChanged)
    Q_PROPERTY(QVariantList timezones MEMBER m_timezones NOTIFY timezonesChanged)
    Q_PROPERTY(bool modeModified MEMBER m_modeModified NOTIFY modeModifiedChanged)
    Q_PROPERTY(bool statusModified MEMBER m_statusModified NOTIFY statusModifiedChanged)
    Q_PROPERTY(bool timezoneModified MEMBER m_timezoneModified NOTIFY timezoneModifiedChanged)

public:
    explicit FakeMassControlHelper(QObject *parent = nullptr);

    CallLog *log() { return &m_log; }
    QStringList stations() const { return m_stations; }
    void setStations(const QStringList &stations);
    void reset();

    Q_INVOKABLE void setMode(int mode);
    Q_INVOKABLE void setStatus(const QVariantList &status);
    Q_INVOKABLE void setTimezone(double timezone);

signals:
    void stationsChanged();
    void modeChanged();
    void statusChanged();
    void timezonesChanged();
    void modeModifiedChanged();
    void statusModifiedChanged();
    void timezoneModifiedChanged();

private:
    CallLog m_log;
    QStringList m_stations;
    bool m_dimmingEnabled = false;
    int m_mode = 2;
    QVariantList m_status;
    QVariantList m_timezones;
    bool m_modeModified = false;
    bool m_statusModified = false;
    bool m_timezoneModified = false;
};

// permissionsManager and pirunManager: their calls only.
class FakePermissionsManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(CallLog *log READ log CONSTANT)

public:
    using QObject::QObject;
    CallLog *log() { return &m_log; }

    Q_INVOKABLE void getStoragePermission() { m_log.record(QStringLiteral("getStoragePermission")); }
    Q_INVOKABLE void getSmsPermission() { m_log.record(QStringLiteral("getSmsPermission")); }
    Q_INVOKABLE void getLocationPermission() { m_log.record(QStringLiteral("getLocationPermission")); }

private:
    CallLog m_log;
};

// pirunManager: like the program's, it switches the profile (through the fake profiles manager)
// and lets the window close while nothing is refused; with `refusedStations` set it asks
// (leaveQuestion) instead and waits for the answer, which it only records.
class FakeApplicationManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(CallLog *log READ log CONSTANT)
    Q_PROPERTY(QString databaseError MEMBER m_databaseError NOTIFY databaseErrorChanged)
    Q_PROPERTY(int refusedStations MEMBER m_refusedStations NOTIFY testControlsChanged)

public:
    explicit FakeApplicationManager(FakeProfilesManager &profiles, QObject *parent = nullptr);
    CallLog *log() { return &m_log; }
    void reset();

    Q_INVOKABLE void changeProfile(const QString &profile);
    Q_INVOKABLE bool mayClose();
    Q_INVOKABLE void answerLeaveQuestion(bool leave) { m_log.record(QStringLiteral("answerLeaveQuestion"), {leave}); }

signals:
    void databaseErrorChanged();
    // Emitted by a test as the program does when station changes could not be saved.
    void saveFailed(const QString &message);
    void leaveQuestion(int stations, bool closing);
    void testControlsChanged();

private:
    CallLog m_log;
    FakeProfilesManager &m_profiles;
    QString m_databaseError;
    int m_refusedStations = 0;
};

// The map's lamp and line models: empty list models with the real roles; a map page test fills
// them with rows, and emits `writeFailed` as a model does when the storage refuses an edit.
class FakeMapListModel : public FakeListModel
{
    Q_OBJECT

public:
    using FakeListModel::FakeListModel;

signals:
    void writeFailed(const QString &message);
};

FakeMapListModel *newFakeLampsModel(QObject *parent);
FakeMapListModel *newFakeLinesModel(QObject *parent);

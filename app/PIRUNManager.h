#pragma once

#include "app/UnsavedChanges.h"
#include "core/TerminationSignals.h"
#include "map/MapLampsListModel.h"
#include "map/MapLinesListModel.h"
#include "profile/PIRUNSettings.h"
#include "profile/ProfileDatabase.h"
#include "profile/ProfilesManager.h"
#include "core/RuntimePermissionsManager.h"
#include "stations/StationScheduleListModel.h"
#include "stations/StationsListModel.h"
#include "storage/PIRUNLogListModel.h"
#include "transport/ModemManager.h"

#include <QObject>
#include <QQmlApplicationEngine>
#include <QString>
#include <QUrl>

#include <optional>

// Owns every long-lived object of the program, builds them in dependency order, publishes them
// to the QML scene and loads it. Members go in the reverse order when the program ends.
class PIRUNManager : public QObject
{
    Q_OBJECT
    // Why the current profile's database could not be used; empty when it is in use.
    Q_PROPERTY(QString databaseError READ databaseError NOTIFY databaseErrorChanged)

public:
    // mainQml: the scene to load; the program's own unless a test gives another.
    PIRUNManager(const QString &appDir, const QString &profile, bool debug, QObject *parent = nullptr,
                 const QUrl &mainQml = QUrl(QStringLiteral("qrc:/main.qml"), QUrl::TolerantMode));
    ~PIRUNManager() override;

    // Whether the main QML file loaded; when it did not the event loop ends with exit code 1.
    bool sceneLoaded() const { return m_sceneLoaded; }
    StationsListModel &stationsList() { return m_stationsList; }
    QQmlApplicationEngine &engine() { return m_engine; }
    QString databaseError() const { return m_database.openingError(); }

    // Asked by the window before it closes: stores what waits to be stored; false when the
    // storage refuses some of it, and the operator is asked (leaveQuestion) first.
    Q_INVOKABLE bool mayClose();
    // The operator's answer to leaveQuestion: leave without the refused changes, or stay with
    // them still kept for the next try.
    Q_INVOKABLE void answerLeaveQuestion(bool leave);
    // Ends the run unattended (a termination signal): stores what it can, logs what it could
    // not, and closes the window.
    void endUnattended();

signals:
    void databaseErrorChanged();
    // Something the operator did could not be saved (the text says what).
    void saveFailed(const QString &message);
    // Leaving (closing the window, or switching the profile) would lose the changes of
    // `stations` stations that the storage refuses: the operator must answer.
    void leaveQuestion(int stations, bool closing);

public slots:
    // Stores what waits for the current profile first; asks (leaveQuestion) when some of it
    // is refused.
    void changeProfile(const QString &profile);

private:
    struct Leave
    {
        bool closing = false;
        QString profile; // when not closing
    };

    void setContextProperties();
    // Stores what can be stored; when the storage refuses some of it, asks the operator and
    // keeps what to do on the answer. True when the program may leave now.
    bool storeBeforeLeaving(const Leave &leave);
    void leave(const Leave &leave);
    void closeWindow();
    // The problems told below the interface become entries of the program's log.
    void logOperatorNotices();

    RuntimePermissionsManager m_permissions{this};
    QString m_appDir;
    bool m_debug = false;
    ProfilesManager m_profiles;
    ProfileDatabase m_database;
    PIRUNSettings m_settings;
    PIRUNLogListModel m_logModel;
    ModemManager m_modemManager;
    StationsListModel m_stationsList;
    StationScheduleListModel m_scheduleList;
    MapLampsListModel m_mapLamps;
    MapLinesListModel m_mapLines;
    UnsavedChanges m_unsaved;
    TerminationSignals m_terminationSignals;
    QQmlApplicationEngine m_engine;
    bool m_sceneLoaded = false;
    std::optional<Leave> m_askedLeave; // waits for the operator's answer
    bool m_closing = false;            // the window may close: all is stored or given up
};

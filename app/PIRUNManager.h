#pragma once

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

signals:
    void databaseErrorChanged();

public slots:
    void changeProfile(const QString &profile);

private:
    void setContextProperties();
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
    QQmlApplicationEngine m_engine;
    bool m_sceneLoaded = false;
};

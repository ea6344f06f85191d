#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>

#include <memory>
#include <optional>

class MapLampsListModel;
class MapLinesListModel;
class PIRUNDatabase;
class PIRUNSettings;
class QQmlEngine;
class StationsListModel;

// The real objects the map pages stand on (database, settings, log, simulated modems, stations
// list, lamp and line models) over a private data folder, and profiles filled through the
// sqlite3 library. The one place that builds them, for the map page tests, their screenshot
// scene and the map view benchmark.
//
// QML reaches it as `mapProfile` once install() ran on the engine:
//     mapProfile.open({stations: [{name: "A", phone: "1", coordinates: [55.7, 37.6], alerts: 1,
//                                  modemType: 0, replyAge: 60}],
//                      lamps: [{uid: "{...}", type: 0, station: "1", latitude: 55.7, longitude: 37.6,
//                               color: "#ff8000", power: 150, annotation: "У входа"}],
//                      lines: [{station: "1", from: "{...}", to: "{...}"}]})
//     mapProfile.rows("SELECT count(*) FROM MapLines")[0][0]
class MapPageProfile : public QObject
{
    Q_OBJECT

public:
    struct Station
    {
        QString name;
        QString phone;
        std::optional<QPair<double, double>> place;  // latitude, longitude
        int unseenAlerts = 0;
        int modemType = 0;  // StationEnums::Type
        // The age of the last status reply (with a time zone of +3 hours); none while unknown.
        std::optional<int> replyAgeSeconds;
    };
    struct Lamp
    {
        QString uid;  // QUuid text, braces optional
        int type = 0;  // 0 lamp, 1 pole, 2 station marker
        QString stationPhone;
        double latitude = 0;
        double longitude = 0;
        QString color;
        int powerWatt = 100;
        QString annotation = {};
    };
    struct Line
    {
        QString stationPhone;
        QString fromUid;
        QString toUid;
    };
    struct Contents
    {
        QList<Station> stations;
        QList<Lamp> lamps;
        QList<Line> lines;
    };

    // The objects on an empty profile; open() switches them to profiles with contents.
    MapPageProfile();
    // The objects built on a profile holding the contents, as the program starts on its stored
    // profile; open() is refused. Stops the program when the profile cannot be written.
    explicit MapPageProfile(const Contents &contents);
    ~MapPageProfile() override;

    // Builds a new profile holding the contents and makes it current, as the program switches
    // profiles: every model reloads from it. False when the profile could not be written.
    bool open(const Contents &contents);
    // The same from QML (see the class comment); lamps without a uid get a fresh one.
    Q_INVOKABLE bool open(const QVariantMap &contents);
    // The rows the query gives on the current profile's database, each a list of its columns.
    Q_INVOKABLE QVariantList rows(const QString &sql) const;
    Q_INVOKABLE QString databasePath() const;

    // Publishes the objects to the engine as the application manager does (the context
    // properties mapLampsListModel, mapLinesListModel, pirunSettings, profilesManager,
    // permissionsManager, logListModel, modemManager and the StationsListModel singleton)
    // together with `mapProfile`, and declares `mapPlugin` on the tile server.
    void install(QQmlEngine &engine, const QString &tileServer);

    StationsListModel &stations();
    MapLampsListModel &lamps();
    MapLinesListModel &lines();
    PIRUNSettings &settings();

private:
    struct Natives;

    // Writes a new profile holding the contents; its name, empty when it could not be written.
    QString writeProfile(const Contents &contents);

    QTemporaryDir m_home;
    std::unique_ptr<Natives> m_natives;
    int m_opened = 0;
};

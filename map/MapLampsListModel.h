#pragma once

#include "core/MapObjects.h"
#include "core/Station.h"
#include "map/LampRowIndex.h"
#include "map/SerialRows.h"

#include <QAbstractListModel>
#include <QColor>
#include <QHash>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QVariant>

#include <optional>
#include <vector>

class PIRUNDatabase;
class StationsListModel;

// The lamps, poles and station markers of the map, stored in the profile database. The model is
// the table's one writer: every edit changes the row (and announces it) first and writes the
// database after, so the database's lamp signal reaches the lines model once this model holds
// the change. An edit the database refuses is taken back at once, so the rows show what is
// stored, and told once (writeFailed). It also keeps one marker per located station at the
// station's coordinates.
class MapLampsListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Roles {
        UidRole = Qt::UserRole + 1,
        TypeRole,
        StationPhoneRole,
        LatitudeRole,
        LongitudeRole,
        ColorRole,
        PowerWattRole,
        AnnotationRole
    };

    explicit MapLampsListModel(PIRUNDatabase &database, QObject *parent = nullptr);
    // With the stations list, which must be built (and so follow the database) before this
    // model: when the database opens, the list has just read every station, and the markers
    // take the stations' places from it instead of reading them a second time.
    MapLampsListModel(PIRUNDatabase &database, const StationsListModel &stationsList, QObject *parent = nullptr);
    ~MapLampsListModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Colours the table cannot keep (invalid ones) are taken as black.
    Q_INVOKABLE void addLamp(const QString &phone, double latitude, double longitude, const QColor &color,
                             int powerWatt, const QString &annotation);
    Q_INVOKABLE void addPole(const QString &phone, double latitude, double longitude, const QColor &color);
    // Appends the marker of a known, located station; no check for one it already has.
    Q_INVOKABLE void addStation(const QString &phone, bool signalInsert);
    Q_INVOKABLE void changeLamp(int index, double latitude, double longitude, const QColor &color, int powerWatt,
                                const QString &annotation);
    // A lamp made a pole keeps its power and annotation.
    Q_INVOKABLE void changePole(int index, double latitude, double longitude, const QColor &color);
    Q_INVOKABLE void remove(int index);
    // The row's values, "uid" as a uuid; invalid outside the list.
    Q_INVOKABLE QVariant get(int index) const;
    // Accepts the uid text with or without braces; -1 when no row has it.
    Q_INVOKABLE int indexByUid(const QString &uidString) const;
    // The braced uid text of the station's marker; empty when it has none.
    Q_INVOKABLE QString lampUidForStation(const QString &phone) const;

signals:
    // A refused edit, in words for the operator; once per edit, however many rows it wrote.
    void writeFailed(const QString &message);

private slots:
    void onStationsChanged();
    void startStationsUpdateTimer();
    void startLoadTimer();

private:
    using StationPlaces = QHash<QString, std::optional<Station::Coordinates>>;

    MapLampsListModel(PIRUNDatabase &database, const StationsListModel *stationsList, QObject *parent);
    void load();
    void loadWith(StationPlaces places);
    // The places of the listed stations, or of the stored ones without a list.
    StationPlaces openedStationPlaces() const;
    // Each brings the rows of the stations of these phones (of every station when null) up to
    // the places known; the last two give the number of markers the database refused.
    void removeOrphanItems(const QSet<QString> *only);
    int addMissingStationMarkers(bool notify, const QSet<QString> *only);
    int updateStationMarkers(bool notify, const QSet<QString> *only);
    // Markers for the located stations of these phones, which have none; the number refused.
    int appendMarkers(QStringList phones, bool notify);
    // Takes the places of these stations, just added, from the end of the list, where added
    // stations stand, and marks the located ones; false when some of them are not there.
    bool takeAddedPlaces(const QSet<QString> &added);
    // Appends the rows and stores them, all in one write; the refused ones leave again. The
    // number of those.
    int appendRows(const std::vector<MapLamp> &lamps, bool notify);
    // Removes the rows of the serials.
    void removeRowsOf(const std::vector<quint64> &serials, bool notify);
    // Sets the row to the lamp and stores it; a refused change gives the row back its previous
    // values and is told.
    void changeRow(int index, const MapLamp &lamp);
    // The row of the uid, -1 when none.
    int rowOf(const QUuid &uid) const;
    // The rows of the stations of these phones, of every station when null.
    std::vector<int> rowsOf(const QSet<QString> *phones) const;
    void tellMarkersRefused(int refused);
    void tell(const QString &message);
    bool isRow(int index) const { return index >= 0 && index < rowCount(); }

    PIRUNDatabase &m_database;
    const StationsListModel *m_stationsList = nullptr;
    // The coordinates of every stored station by phone (none while unknown).
    StationPlaces m_stations;
    // The phones of the stations added, and of those changed or removed, since the last pass.
    QSet<QString> m_added;
    QSet<QString> m_written;
    SerialRows<MapLamp> m_lamps;
    LampRowIndex m_index{m_lamps};
    QTimer m_stationsUpdateTimer;
    QTimer m_loadTimer;
};

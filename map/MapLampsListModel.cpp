#include "map/MapLampsListModel.h"

#include "core/OperatorNotices.h"
#include "stations/StationObject.h"
#include "stations/StationsListModel.h"
#include "storage/PIRUNDatabase.h"

#include <QSet>

#include <algorithm>
#include <numeric>
#include <utility>

namespace {

constexpr int kStationsSettleMs = 100;

// The table keeps no invalid colour: such a colour is taken as black, so the row shows what is
// stored.
QColor storableColor(const QColor &color)
{
    return color.isValid() ? color : QColor(Qt::black);
}

MapLamp newItem(int type, const QString &phone, const QUuid &uid = QUuid::createUuid())
{
    MapLamp lamp;
    lamp.uid = uid;
    lamp.type = type;
    lamp.stationPhone = phone;
    return lamp;
}

QGeoCoordinate toCoordinate(const Station::Coordinates &coordinates)
{
    return QGeoCoordinate(coordinates.first, coordinates.second);
}

// The operator's name of an item, each kind given in the grammatical case the message needs; a
// lamp's annotation follows its kind.
QString itemName(const MapLamp &item, const QString &lamp, const QString &pole, const QString &marker)
{
    switch (item.type) {
    case MapLamp::StationMarker:
        return marker;
    case MapLamp::Pole:
        return pole;
    default:
        return item.annotation.isEmpty() ? lamp : QStringLiteral("%1 «%2»").arg(lamp, item.annotation);
    }
}

QString shownAsStored(const QString &refused)
{
    return MapLampsListModel::tr("%1 На карте показано то, что сохранено.").arg(refused);
}

QString addRefused(const MapLamp &item)
{
    return shownAsStored(MapLampsListModel::tr("Не удалось сохранить %1 в базе данных профиля.")
                             .arg(itemName(item, MapLampsListModel::tr("новый светильник"),
                                           MapLampsListModel::tr("новую опору"),
                                           MapLampsListModel::tr("новую метку шкафа"))));
}

QString changeRefused(const MapLamp &item)
{
    return shownAsStored(MapLampsListModel::tr("Не удалось сохранить изменения %1 в базе данных профиля.")
                             .arg(itemName(item, MapLampsListModel::tr("светильника"), MapLampsListModel::tr("опоры"),
                                           MapLampsListModel::tr("метки шкафа"))));
}

QString removeRefused(const MapLamp &item)
{
    return shownAsStored(MapLampsListModel::tr("Не удалось удалить %1 из базы данных профиля.")
                             .arg(itemName(item, MapLampsListModel::tr("светильник"), MapLampsListModel::tr("опору"),
                                           MapLampsListModel::tr("метку шкафа"))));
}

} // namespace

MapLampsListModel::MapLampsListModel(PIRUNDatabase &database, QObject *parent)
    : MapLampsListModel(database, nullptr, parent)
{
}

MapLampsListModel::MapLampsListModel(PIRUNDatabase &database, const StationsListModel &stationsList,
                                     QObject *parent)
    : MapLampsListModel(database, &stationsList, parent)
{
}

MapLampsListModel::MapLampsListModel(PIRUNDatabase &database, const StationsListModel *stationsList,
                                     QObject *parent)
    : QAbstractListModel(parent)
    , m_database(database)
    , m_stationsList(stationsList)
{
    for (QTimer *timer : {&m_stationsUpdateTimer, &m_loadTimer}) {
        timer->setInterval(kStationsSettleMs);
        timer->setSingleShot(true);
    }
    connect(&m_stationsUpdateTimer, &QTimer::timeout, this, &MapLampsListModel::onStationsChanged);
    connect(&m_loadTimer, &QTimer::timeout, this, &MapLampsListModel::load);

    // Station rows are written on the station writer's thread: those signals arrive queued.
    connect(&m_database, &PIRUNDatabase::dbOpened, this, [this] {
        // What was added or changed belongs to the profile left.
        m_added.clear();
        m_written.clear();
        loadWith(openedStationPlaces());
    });
    connect(&m_database, &PIRUNDatabase::stationAdded, this, [this](const QString &phone) {
        m_added.insert(phone);
        startStationsUpdateTimer();
    });
    for (auto signal : {&PIRUNDatabase::stationRemoved, &PIRUNDatabase::stationUpdated}) {
        connect(&m_database, signal, this, [this](const QString &phone) {
            m_written.insert(phone);
            startStationsUpdateTimer();
        });
    }
    connect(&m_database, &PIRUNDatabase::stationPhoneChanged, this, &MapLampsListModel::startLoadTimer);
    loadWith(openedStationPlaces());
}

MapLampsListModel::~MapLampsListModel() = default;

int MapLampsListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_lamps.size();
}

QVariant MapLampsListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !isRow(index.row()))
        return {};
    const MapLamp &lamp = m_lamps[index.row()];
    switch (role) {
    case UidRole:
        return lamp.uid.toString();
    case TypeRole:
        return lamp.type;
    case StationPhoneRole:
        return lamp.stationPhone;
    case LatitudeRole:
        return lamp.coordinate.latitude();
    case LongitudeRole:
        return lamp.coordinate.longitude();
    case ColorRole:
        return lamp.color;
    case PowerWattRole:
        return lamp.power;
    case AnnotationRole:
        return lamp.annotation;
    default:
        return {};
    }
}

QHash<int, QByteArray> MapLampsListModel::roleNames() const
{
    static const QHash<int, QByteArray> names{
        {UidRole, "uid"},         {TypeRole, "type"},   {StationPhoneRole, "stationPhone"},
        {LatitudeRole, "latitude"}, {LongitudeRole, "longitude"}, {ColorRole, "color"},
        {PowerWattRole, "powerWatt"}, {AnnotationRole, "annotation"}};
    return names;
}

void MapLampsListModel::addLamp(const QString &phone, double latitude, double longitude, const QColor &color,
                                int powerWatt, const QString &annotation)
{
    MapLamp lamp = newItem(MapLamp::Lamp, phone);
    lamp.coordinate = QGeoCoordinate(latitude, longitude);
    lamp.color = storableColor(color);
    lamp.power = powerWatt;
    lamp.annotation = annotation;
    if (appendRows({lamp}, true) > 0)
        tell(addRefused(lamp));
}

void MapLampsListModel::addPole(const QString &phone, double latitude, double longitude, const QColor &color)
{
    MapLamp pole = newItem(MapLamp::Pole, phone);
    pole.coordinate = QGeoCoordinate(latitude, longitude);
    pole.color = storableColor(color);
    if (appendRows({pole}, true) > 0)
        tell(addRefused(pole));
}

void MapLampsListModel::addStation(const QString &phone, bool signalInsert)
{
    const auto station = m_stations.constFind(phone);
    if (station == m_stations.cend() || !*station)
        return;
    MapLamp marker = newItem(MapLamp::StationMarker, phone);
    marker.coordinate = toCoordinate(**station);
    marker.color = storableColor(QColor());
    if (appendRows({marker}, signalInsert) > 0)
        tell(addRefused(marker));
}

int MapLampsListModel::appendRows(const std::vector<MapLamp> &lamps, bool notify)
{
    if (lamps.empty())
        return 0;
    const int first = rowCount();
    if (notify)
        beginInsertRows(QModelIndex(), first, first + int(lamps.size()) - 1);
    std::vector<quint64> serials;
    serials.reserve(lamps.size());
    for (const MapLamp &lamp : lamps) {
        serials.push_back(m_lamps.append(lamp));
        m_index.added(rowCount() - 1);
    }
    if (notify)
        endInsertRows();
    std::vector<bool> written;
    if (m_database.addMapLamps(lamps, &written))
        return 0;
    // By serial: a view reacting to the insert may have touched the rows.
    std::vector<quint64> refused;
    for (size_t i = 0; i < lamps.size(); ++i) {
        if (!written[i])
            refused.push_back(serials[i]);
    }
    removeRowsOf(refused, notify);
    return int(refused.size());
}

void MapLampsListModel::changeLamp(int index, double latitude, double longitude, const QColor &color, int powerWatt,
                                   const QString &annotation)
{
    if (!isRow(index))
        return;
    MapLamp lamp = m_lamps[index];
    lamp.type = MapLamp::Lamp;
    lamp.coordinate = QGeoCoordinate(latitude, longitude);
    lamp.color = storableColor(color);
    lamp.power = powerWatt;
    lamp.annotation = annotation;
    changeRow(index, lamp);
}

void MapLampsListModel::changePole(int index, double latitude, double longitude, const QColor &color)
{
    if (!isRow(index))
        return;
    MapLamp pole = m_lamps[index];
    pole.type = MapLamp::Pole;
    pole.coordinate = QGeoCoordinate(latitude, longitude);
    pole.color = storableColor(color);
    changeRow(index, pole);
}

void MapLampsListModel::changeRow(int index, const MapLamp &lamp)
{
    // The uid and the station stay: the indexes hold.
    const MapLamp previous = std::exchange(m_lamps[index], lamp);
    emit dataChanged(this->index(index), this->index(index));
    if (m_database.changeMapLamp(lamp))
        return;
    // Found by uid: a view reacting to the change may have touched the rows.
    const int row = rowOf(lamp.uid);
    if (row >= 0) {
        m_lamps[row] = previous;
        emit dataChanged(this->index(row), this->index(row));
    }
    tell(changeRefused(previous));
}

void MapLampsListModel::remove(int index)
{
    if (!isRow(index))
        return;
    const MapLamp lamp = m_lamps[index];
    const quint64 serial = m_lamps.serialAt(index);
    removeRowsOf({serial}, true);
    if (m_database.removeMapLamp(lamp.uid))
        return;
    // Back where it stood.
    const int row = m_lamps.placeOf(serial);
    beginInsertRows(QModelIndex(), row, row);
    m_lamps.restore(lamp, serial);
    m_index.added(row);
    endInsertRows();
    tell(removeRefused(lamp));
}

// A row at a time, from the first: each numbered as the rows stand when it goes.
void MapLampsListModel::removeRowsOf(const std::vector<quint64> &serials, bool notify)
{
    int removed = 0;
    for (int listed : m_lamps.rowsOf(serials)) {
        const int row = listed - removed++;
        if (notify)
            beginRemoveRows(QModelIndex(), row, row);
        m_index.removing(row);
        m_lamps.removeAt(row);
        if (notify)
            endRemoveRows();
    }
}

int MapLampsListModel::rowOf(const QUuid &uid) const
{
    const std::optional<quint64> serial = m_index.serialOf(uid);
    return serial ? m_lamps.rowOf(*serial) : -1;
}

std::vector<int> MapLampsListModel::rowsOf(const QSet<QString> *phones) const
{
    std::vector<int> rows;
    if (!phones) {
        rows.resize(size_t(rowCount()));
        std::iota(rows.begin(), rows.end(), 0);
        return rows;
    }
    for (const QString &phone : *phones) {
        for (quint64 serial : m_index.serialsOf(phone))
            rows.push_back(m_lamps.rowOf(serial));
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

void MapLampsListModel::tellMarkersRefused(int refused)
{
    if (refused == 0)
        return;
    tell(tr("Не удалось сохранить в базе данных профиля метки шкафов на карте (шкафов: %1). На карте показано то, "
            "что сохранено; запись повторится при следующем изменении шкафов.")
             .arg(refused));
}

// Also to the program's log: markers are written while no map page may be there to show it.
void MapLampsListModel::tell(const QString &message)
{
    OperatorNotices::warn(message);
    emit writeFailed(message);
}

QVariant MapLampsListModel::get(int index) const
{
    if (!isRow(index))
        return {};
    const MapLamp &lamp = m_lamps[index];
    return QVariantMap{{QStringLiteral("uid"), lamp.uid},
                       {QStringLiteral("type"), lamp.type},
                       {QStringLiteral("stationPhone"), lamp.stationPhone},
                       {QStringLiteral("latitude"), lamp.coordinate.latitude()},
                       {QStringLiteral("longitude"), lamp.coordinate.longitude()},
                       {QStringLiteral("color"), lamp.color},
                       {QStringLiteral("powerWatt"), lamp.power},
                       {QStringLiteral("annotation"), lamp.annotation}};
}

int MapLampsListModel::indexByUid(const QString &uidString) const
{
    return rowOf(QUuid::fromString(uidString));
}

QString MapLampsListModel::lampUidForStation(const QString &phone) const
{
    const QSet<QString> station{phone};
    for (int row : rowsOf(&station)) {
        if (m_lamps[row].type == MapLamp::StationMarker)
            return m_lamps[row].uid.toString();
    }
    return QString();
}

void MapLampsListModel::startStationsUpdateTimer()
{
    m_stationsUpdateTimer.start();
}

void MapLampsListModel::startLoadTimer()
{
    m_loadTimer.start();
}

void MapLampsListModel::onStationsChanged()
{
    // A pending reload goes first: after a phone change the rows must carry the new phone before
    // the markers are matched to the stations, or the station would get a second marker.
    if (m_loadTimer.isActive()) {
        m_loadTimer.stop();
        load();
    }
    const QSet<QString> added = std::exchange(m_added, {});
    QSet<QString> written = std::exchange(m_written, {});
    if (!m_stationsList) {
        m_stations = m_database.getStationPlaces();
        removeOrphanItems(nullptr);
        const int refused = addMissingStationMarkers(true, nullptr);
        tellMarkersRefused(refused + updateStationMarkers(true, nullptr));
        return;
    }
    // Over the stations list, which holds every station written by now: only the rows of the
    // stations written are brought up to date, at a profile of 50,000 as at one of ten.
    // Stations only added (an import) are the last ones of the list.
    if (written.isEmpty() && takeAddedPlaces(added))
        return;
    written.unite(added);
    for (const QString &phone : std::as_const(written))
        m_stations.remove(phone);
    for (const StationObject *station : m_stationsList->stationsOfPhones(written.values()))
        m_stations.insert(station->phone(), station->station().coordinates);
    removeOrphanItems(&written);
    const int refused = addMissingStationMarkers(true, &written);
    tellMarkersRefused(refused + updateStationMarkers(true, &written));
}

bool MapLampsListModel::takeAddedPlaces(const QSet<QString> &added)
{
    const auto &listed = m_stationsList->stationObjects();
    StationPlaces places;
    for (auto station = listed.crbegin(); station != listed.crend() && places.size() < added.size(); ++station) {
        // As far back as the added stations reach, and no further.
        if (!added.contains((*station)->phone()))
            break;
        places.insert((*station)->phone(), (*station)->station().coordinates);
    }
    if (places.size() < added.size())
        return false;
    QStringList located;
    for (auto station = places.cbegin(); station != places.cend(); ++station) {
        m_stations.insert(station.key(), station.value());
        if (station.value())
            located.append(station.key());
    }
    tellMarkersRefused(appendMarkers(located, true));
    return true;
}

void MapLampsListModel::load()
{
    loadWith(m_database.getStationPlaces());
}

// The stored rows, with the markers of the stations brought up to date inside the same reset.
// Nothing is removed here: the database deletes a station's rows together with the station.
void MapLampsListModel::loadWith(StationPlaces places)
{
    beginResetModel();
    m_lamps.reset(m_database.getMapLamps());
    m_index.invalidate();
    m_stations = std::move(places);
    const int added = addMissingStationMarkers(false, nullptr);
    const int refused = added + updateStationMarkers(false, nullptr);
    endResetModel();
    tellMarkersRefused(refused);
}

MapLampsListModel::StationPlaces MapLampsListModel::openedStationPlaces() const
{
    if (!m_stationsList)
        return m_database.getStationPlaces();
    StationPlaces places;
    places.reserve(qsizetype(m_stationsList->stationObjects().size()));
    for (const auto &station : m_stationsList->stationObjects())
        places.insert(station->phone(), station->station().coordinates);
    return places;
}

// Rows whose station is gone: the database has deleted them with the station already.
void MapLampsListModel::removeOrphanItems(const QSet<QString> *only)
{
    const QList<QString> phones = only ? only->values() : m_index.stations();
    std::vector<quint64> orphans;
    for (const QString &phone : phones) {
        if (m_stations.contains(phone))
            continue;
        const std::vector<quint64> serials = m_index.serialsOf(phone);
        orphans.insert(orphans.end(), serials.begin(), serials.end());
    }
    removeRowsOf(orphans, true);
}

int MapLampsListModel::addMissingStationMarkers(bool notify, const QSet<QString> *only)
{
    QSet<QString> marked;
    for (int row : rowsOf(only)) {
        if (m_lamps[row].type == MapLamp::StationMarker)
            marked.insert(m_lamps[row].stationPhone);
    }
    QStringList phones;
    const auto consider = [&](const QString &phone) {
        const auto station = m_stations.constFind(phone);
        if (station != m_stations.cend() && *station && !marked.contains(phone))
            phones.append(phone);
    };
    if (only) {
        for (const QString &phone : *only)
            consider(phone);
    } else {
        for (auto station = m_stations.cbegin(); station != m_stations.cend(); ++station)
            consider(station.key());
    }
    return appendMarkers(phones, notify);
}

int MapLampsListModel::appendMarkers(QStringList phones, bool notify)
{
    // Phones and uids both ascending, as the table's indexes keep them: each insert then lands
    // beside the one before in both, so that markers for a whole profile (its first start, an
    // import) are written within SQLite's page cache rather than all over the file.
    std::sort(phones.begin(), phones.end());
    std::vector<QUuid> uids(size_t(phones.size()));
    std::generate(uids.begin(), uids.end(), [] { return QUuid::createUuid(); });
    std::sort(uids.begin(), uids.end());
    std::vector<MapLamp> markers;
    markers.reserve(uids.size());
    for (qsizetype i = 0; i < phones.size(); ++i) {
        MapLamp marker = newItem(MapLamp::StationMarker, phones.at(i), uids[size_t(i)]);
        marker.coordinate = toCoordinate(**m_stations.constFind(phones.at(i)));
        marker.color = storableColor(QColor());
        markers.push_back(marker);
    }
    return appendRows(markers, notify);
}

// Every marker of a located station is set to the station's place; those that moved are written,
// all in one go, and those refused go back to their stored places. A marker of a station without
// coordinates stays where it was.
int MapLampsListModel::updateStationMarkers(bool notify, const QSet<QString> *only)
{
    std::vector<MapLamp> moved;
    std::vector<QGeoCoordinate> storedPlaces;
    for (int row : rowsOf(only)) {
        MapLamp &marker = m_lamps[row];
        if (marker.type != MapLamp::StationMarker)
            continue;
        const auto station = m_stations.constFind(marker.stationPhone);
        if (station == m_stations.cend() || !*station)
            continue;
        const QGeoCoordinate place = toCoordinate(**station);
        // Compared exactly: the stored double is the station's own.
        if (marker.coordinate.latitude() == place.latitude() && marker.coordinate.longitude() == place.longitude())
            continue;
        storedPlaces.push_back(std::exchange(marker.coordinate, place));
        moved.push_back(marker);
        if (notify) {
            const QModelIndex changed = index(row);
            emit dataChanged(changed, changed, {LatitudeRole, LongitudeRole});
        }
    }
    std::vector<bool> written;
    if (m_database.moveMapLamps(moved, &written))
        return 0;
    int refused = 0;
    for (size_t i = 0; i < moved.size(); ++i) {
        if (written[i])
            continue;
        ++refused;
        const int row = rowOf(moved[i].uid);
        if (row < 0)
            continue;
        m_lamps[row].coordinate = storedPlaces[i];
        if (notify) {
            const QModelIndex changed = index(row);
            emit dataChanged(changed, changed, {LatitudeRole, LongitudeRole});
        }
    }
    return refused;
}

#include "map/MapLinesListModel.h"

#include "core/OperatorNotices.h"
#include "storage/PIRUNDatabase.h"

#include <utility>

namespace {

// The opaque colour half-way between two, each component rounded down.
QColor averageColor(const QColor &a, const QColor &b)
{
    return QColor((a.red() + b.red()) / 2, (a.green() + b.green()) / 2, (a.blue() + b.blue()) / 2);
}

QGeoCoordinate centerOf(const MapLineItem &line)
{
    return line.fromPoint.atDistanceAndAzimuth(line.fromPoint.distanceTo(line.toPoint) * 0.5,
                                               line.fromPoint.azimuthTo(line.toPoint), 0);
}

} // namespace

MapLinesListModel::MapLinesListModel(PIRUNDatabase &database, QObject *parent)
    : QAbstractListModel(parent)
    , m_database(database)
    , m_lampsByUid(database)
{
    // The lamp signals come from the lamps model's writes on this thread, after it changed its row.
    connect(&m_database, &PIRUNDatabase::mapLampAdded, this, [this](const MapLamp &lamp) { m_lampsByUid.stored(lamp); });
    connect(&m_database, &PIRUNDatabase::mapLampChanged, this, &MapLinesListModel::onLampChanged);
    connect(&m_database, &PIRUNDatabase::mapLampRemoved, this, &MapLinesListModel::onLampRemoved);
    connect(&m_database, &PIRUNDatabase::aboutToChangeProfile, this, [this] { m_lampsByUid.invalidate(); });
    connect(&m_database, &PIRUNDatabase::dbOpened, this, &MapLinesListModel::load);
    connect(&m_database, &PIRUNDatabase::stationPhoneChanged, this, &MapLinesListModel::load);
    connect(&m_database, &PIRUNDatabase::stationRemoved, this, &MapLinesListModel::onStationRemoved);
    load();
}

MapLinesListModel::~MapLinesListModel() = default;

int MapLinesListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_lines.size();
}

QVariant MapLinesListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return {};
    const MapLineItem &line = m_lines[index.row()];
    switch (role) {
    case StationPhoneRole:
        return line.stationPhone;
    case FromIdRole:
        return line.fromUid;
    case ToIdRole:
        return line.toUid;
    case FromPointRole:
        return QVariant::fromValue(line.fromPoint);
    case ToPointRole:
        return QVariant::fromValue(line.toPoint);
    case CenterPointRole:
        return QVariant::fromValue(centerOf(line));
    case DistanceRole:
        return line.fromPoint.distanceTo(line.toPoint);
    case ColorRole:
        return line.color;
    default:
        return {};
    }
}

QHash<int, QByteArray> MapLinesListModel::roleNames() const
{
    static const QHash<int, QByteArray> names{
        {StationPhoneRole, "stationPhone"}, {FromIdRole, "fromId"},           {ToIdRole, "toId"},
        {FromPointRole, "fromPoint"},       {ToPointRole, "toPoint"},         {CenterPointRole, "centerPoint"},
        {DistanceRole, "distance"},         {ColorRole, "color"}};
    return names;
}

void MapLinesListModel::addLine(const QString &phone, const QString &from, const QString &to)
{
    const MapLine line{phone, QUuid::fromString(from), QUuid::fromString(to)};
    // Every row holding the pair ends at the start item, whichever way round it was stored.
    for (quint64 serial : m_linesByEnd.serialsOf(line.fromUid)) {
        const MapLineItem &listed = m_lines[m_lines.rowOf(serial)];
        if ((listed.fromUid == line.fromUid && listed.toUid == line.toUid)
            || (listed.fromUid == line.toUid && listed.toUid == line.fromUid))
            return;
    }
    const MapLineItem item = makeLineItem(line);
    beginInsertRows(QModelIndex(), rowCount(), rowCount());
    const quint64 serial = m_lines.append(item);
    indexLine(item, serial);
    endInsertRows();
    if (m_database.addMapLine(line))
        return;
    removeLines({serial});
    tell(tr("Не удалось сохранить новую линию в базе данных профиля. На карте показано то, что сохранено."));
}

void MapLinesListModel::removeLine(int index)
{
    if (index < 0 || index >= rowCount())
        return;
    const MapLineItem line = m_lines[index];
    const quint64 serial = m_lines.serialAt(index);
    removeLines({serial});
    // Deletes the stored line of that direction, the one this row was read or added as.
    if (m_database.removeMapLine(line))
        return;
    restoreLine(line, serial);
    tell(tr("Не удалось удалить линию из базы данных профиля. На карте показано то, что сохранено."));
}

void MapLinesListModel::restoreLine(const MapLineItem &line, quint64 serial)
{
    const int row = m_lines.placeOf(serial);
    beginInsertRows(QModelIndex(), row, row);
    m_lines.restore(line, serial);
    indexLine(line, serial);
    endInsertRows();
}

// A row at a time, from the first: each numbered as the rows stand when it goes.
void MapLinesListModel::removeLines(const std::vector<quint64> &serials)
{
    int removed = 0;
    for (int listed : m_lines.rowsOf(serials)) {
        const int row = listed - removed++;
        beginRemoveRows(QModelIndex(), row, row);
        unindexLine(m_lines[row], m_lines.serialAt(row));
        m_lines.removeAt(row);
        endRemoveRows();
    }
}

void MapLinesListModel::indexLine(const MapLineItem &line, quint64 serial)
{
    m_linesByEnd.add(line.fromUid, serial);
    if (line.toUid != line.fromUid)
        m_linesByEnd.add(line.toUid, serial);
    m_linesByStation.add(line.stationPhone, serial);
}

void MapLinesListModel::unindexLine(const MapLineItem &line, quint64 serial)
{
    m_linesByEnd.remove(line.fromUid, serial);
    m_linesByEnd.remove(line.toUid, serial);
    m_linesByStation.remove(line.stationPhone, serial);
}

// Also to the program's log, as every write the operator must hear of.
void MapLinesListModel::tell(const QString &message)
{
    OperatorNotices::warn(message);
    emit writeFailed(message);
}

QVariant MapLinesListModel::get(int index) const
{
    if (index < 0 || index >= rowCount())
        return {};
    const MapLineItem &line = m_lines[index];
    return QVariantMap{{QStringLiteral("stationPhone"), line.stationPhone},
                       {QStringLiteral("fromId"), line.fromUid.toString()},
                       {QStringLiteral("toId"), line.toUid.toString()},
                       {QStringLiteral("fromPoint"), QVariant::fromValue(line.fromPoint)},
                       {QStringLiteral("toPoint"), QVariant::fromValue(line.toPoint)},
                       {QStringLiteral("color"), line.color}};
}

void MapLinesListModel::onLampChanged(const MapLamp &lamp)
{
    m_lampsByUid.stored(lamp);
    updateLinesOfLamp(lamp.uid);
}

void MapLinesListModel::onLampRemoved(const QUuid &uid)
{
    // The database has deleted the lamp's lines with it.
    removeLinesOfLamp(uid);
    m_lampsByUid.removed(uid);
}

// The database has deleted the station's lines, and with its items every line ending at one of
// them, whichever station's it was.
void MapLinesListModel::onStationRemoved(const QString &phone)
{
    std::vector<quint64> gone = m_linesByStation.serialsOf(phone);
    for (const QUuid &item : m_lampsByUid.itemsOf(phone)) {
        const std::vector<quint64> ending = m_linesByEnd.serialsOf(item);
        gone.insert(gone.end(), ending.begin(), ending.end());
    }
    removeLines(gone);
    m_lampsByUid.stationRemoved(phone);
}

void MapLinesListModel::load()
{
    beginResetModel();
    m_lampsByUid.reload();
    std::vector<MapLineItem> lines;
    for (const MapLine &line : m_database.getMapLines())
        lines.push_back(makeLineItem(line));
    m_lines.reset(std::move(lines));
    m_linesByEnd.clear();
    m_linesByStation.clear();
    for (int row = 0; row < m_lines.size(); ++row)
        indexLine(m_lines[row], m_lines.serialAt(row));
    endResetModel();
}

// The line's ends and its colour: a line between two lamps or poles takes the average of their
// colours, a line between a lamp and a station marker the lamp's, and a line between two
// markers the end marker's.
MapLineItem MapLinesListModel::makeLineItem(const MapLine &line)
{
    MapLineItem item;
    static_cast<MapLine &>(item) = line;
    bool colorFromStart = false;
    if (const MapLamp *start = m_lampsByUid.find(line.fromUid)) {
        item.fromPoint = start->coordinate;
        if (start->type != MapLamp::StationMarker) {
            item.color = start->color;
            colorFromStart = true;
        }
    }
    const MapLamp *end = m_lampsByUid.find(line.toUid);
    if (!end)
        return item;
    item.toPoint = end->coordinate;
    if (!colorFromStart)
        item.color = end->color;
    else if (end->type != MapLamp::StationMarker)
        item.color = averageColor(item.color, end->color);
    return item;
}

void MapLinesListModel::updateLinesOfLamp(const QUuid &uid)
{
    for (int row : m_lines.rowsOf(m_linesByEnd.serialsOf(uid))) {
        m_lines[row] = makeLineItem(m_lines[row]);
        emit dataChanged(index(row), index(row));
    }
}

void MapLinesListModel::removeLinesOfLamp(const QUuid &uid)
{
    removeLines(m_linesByEnd.serialsOf(uid));
}

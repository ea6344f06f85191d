#include "map/MapLinesListModel.h"

#include "core/OperatorNotices.h"
#include "storage/PIRUNDatabase.h"

#include <algorithm>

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
    connect(&m_database, &PIRUNDatabase::stationRemoved, this, &MapLinesListModel::load);
    load();
}

MapLinesListModel::~MapLinesListModel() = default;

int MapLinesListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_lines.size());
}

QVariant MapLinesListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return {};
    const MapLineItem &line = m_lines[size_t(index.row())];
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
    for (int row : m_rowsByEnd.value(line.fromUid)) {
        const MapLineItem &listed = m_lines[size_t(row)];
        if ((listed.fromUid == line.fromUid && listed.toUid == line.toUid)
            || (listed.fromUid == line.toUid && listed.toUid == line.fromUid))
            return;
    }
    insertLineAt(rowCount(), makeLineItem(line));
    if (m_database.addMapLine(line))
        return;
    // Found anew: a view reacting to the insert may have touched the rows.
    const int row = rowOf(line);
    if (row >= 0)
        removeLineAt(row);
    tell(tr("Не удалось сохранить новую линию в базе данных профиля. На карте показано то, что сохранено."));
}

void MapLinesListModel::removeLine(int index)
{
    if (index < 0 || index >= rowCount())
        return;
    const MapLineItem line = m_lines[size_t(index)];
    removeLineAt(index);
    // Deletes the stored line of that direction, the one this row was read or added as.
    if (m_database.removeMapLine(line))
        return;
    insertLineAt(std::min(index, rowCount()), line);
    tell(tr("Не удалось удалить линию из базы данных профиля. На карте показано то, что сохранено."));
}

void MapLinesListModel::insertLineAt(int row, const MapLineItem &line)
{
    beginInsertRows(QModelIndex(), row, row);
    m_lines.insert(m_lines.begin() + row, line);
    if (row + 1 == rowCount())
        indexRow(row);
    else
        indexRows();
    endInsertRows();
}

void MapLinesListModel::removeLineAt(int row)
{
    beginRemoveRows(QModelIndex(), row, row);
    m_lines.erase(m_lines.begin() + row);
    indexRows();
    endRemoveRows();
}

int MapLinesListModel::rowOf(const MapLine &line) const
{
    for (int row : m_rowsByEnd.value(line.fromUid)) {
        const MapLineItem &listed = m_lines[size_t(row)];
        if (listed.fromUid == line.fromUid && listed.toUid == line.toUid)
            return row;
    }
    return -1;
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
    const MapLineItem &line = m_lines[size_t(index)];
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

void MapLinesListModel::load()
{
    beginResetModel();
    m_lampsByUid.reload();
    const std::vector<MapLine> stored = m_database.getMapLines();
    m_lines.clear();
    m_lines.reserve(stored.size());
    for (const MapLine &line : stored)
        m_lines.push_back(makeLineItem(line));
    indexRows();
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
    const QList<int> rows = m_rowsByEnd.value(uid);
    for (int row : rows) {
        MapLineItem &line = m_lines[size_t(row)];
        line = makeLineItem(line);
        emit dataChanged(index(row), index(row));
    }
}

void MapLinesListModel::removeLinesOfLamp(const QUuid &uid)
{
    const QList<int> rows = m_rowsByEnd.value(uid);
    if (rows.isEmpty())
        return;
    int removed = 0;
    for (int listedRow : rows) {
        const int row = listedRow - removed++;
        beginRemoveRows(QModelIndex(), row, row);
        m_lines.erase(m_lines.begin() + row);
        endRemoveRows();
    }
    indexRows();
}

void MapLinesListModel::indexRows()
{
    m_rowsByEnd.clear();
    for (int row = 0; row < rowCount(); ++row)
        indexRow(row);
}

void MapLinesListModel::indexRow(int row)
{
    const MapLineItem &line = m_lines[size_t(row)];
    m_rowsByEnd[line.fromUid].append(row);
    if (line.toUid != line.fromUid)
        m_rowsByEnd[line.toUid].append(row);
}

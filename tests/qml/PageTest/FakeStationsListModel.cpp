/*
 * Holds an ordered list of fake stations and shows it to QML as a list model, while also finding
 * the same objects by phone. Tests add stations with addFakeStation, and pages change the list
 * through operations that are recorded first and then carried out or refused. Structural changes
 * are wrapped in the model's begin and end calls, and watch turns a station's own signals into
 * dataChanged for its row. The model is the parent of its stations; reset drops them and brings
 * the placeholder, the properties and the log back to their starting state.
 */
#include "FakeStationsListModel.h"

#include <QGeoRectangle>
#include <QJSEngine>
#include <QMetaProperty>

#include <algorithm>

namespace {

// A new role needs an entry here, a case in data and a name in roleNames, since QML delegates
// reach roles by name.
enum Roles { ObjectRole = Qt::UserRole + 1, NameRole, PhoneRole, StatusTextRole, StatusColorRole, UnseenRole };

} // namespace

FakeStationsListModel::FakeStationsListModel(QObject *parent)
    : QAbstractListModel(parent)
{
    // Also creates the placeholder station, so getDummyStation has an object to return from the
    // start.
    reset();
}

int FakeStationsListModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent asks for the children of a row, and a flat list has none.
    return parent.isValid() ? 0 : count();
}

QVariant FakeStationsListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_stations.size())
        return {};
    // Values are read from the station on each call and not cached, so a dataChanged signal is
    // enough to refresh a row.
    FakeStationObject *station = m_stations.at(index.row());
    switch (role) {
    case ObjectRole:
        return QVariant::fromValue<QObject *>(station);
    case NameRole:
        return station->property("name");
    case PhoneRole:
        return station->property("phone");
    case StatusTextRole:
        return station->property("syncStateText");
    case StatusColorRole:
        return station->property("syncStateColor");
    case UnseenRole:
        return station->property("unseenAlertsCount");
    default:
        return {};
    }
}

QHash<int, QByteArray> FakeStationsListModel::roleNames() const
{
    return {{ObjectRole, "object"},         {NameRole, "name"},
            {PhoneRole, "phone"},           {StatusTextRole, "statusText"},
            {StatusColorRole, "statusColor"}, {UnseenRole, "unseenAlertsCount"}};
}

FakeStationObject *FakeStationsListModel::addFakeStation(const QVariantMap &properties)
{
    auto *station = new FakeStationObject(this);
    // Keeps the script engine from collecting a station once QML drops its last reference; reset
    // and dropRow do the deleting.
    QJSEngine::setObjectOwnership(station, QJSEngine::CppOwnership);
    station->assign(properties);
    // Removes the entries that assign caused, so the log starts with what the page does.
    station->log()->clear();
    // The station is filled in before its row appears, so views read complete values on insertion.
    // A phone already in the list is not refused here, unlike in addStation.
    beginInsertRows(QModelIndex(), count(), count());
    m_stations.append(station);
    endInsertRows();
    watch(station);
    emit countChanged();
    return station;
}

QVariantMap FakeStationsListModel::modemStatusOf(const QVariantList &queue, int omittedCount)
{
    QVariantMap brief{{QStringLiteral("text"), QString()}, {QStringLiteral("state"), int(ModemInQueue)}};
    // The brief is the first entry that is no longer waiting, or the last entry if all are
    // waiting. With waiting A, active B and waiting C it is B; an empty queue keeps the empty text
    // and ModemInQueue.
    for (const QVariant &entry : queue) {
        brief = entry.toMap();
        if (brief.value(QStringLiteral("state")).toInt() != ModemInQueue)
            break;
    }
    return {{QStringLiteral("queue"), queue},
            {QStringLiteral("omittedCount"), omittedCount},
            {QStringLiteral("briefText"), brief.value(QStringLiteral("text")).toString()},
            {QStringLiteral("briefState"), brief.value(QStringLiteral("state")).toInt()}};
}

void FakeStationsListModel::reset()
{
    // The stations go after the reset, as the program's model does: views still holding them
    // let go of them on the reset.
    const auto old = m_stations;
    beginResetModel();
    m_stations.clear();
    endResetModel();
    // Bindings on the count run while the old stations still exist.
    emit countChanged();
    qDeleteAll(old);

    // One placeholder for the model's life, as the program has: pages made before a reset still
    // show it. Its values go back to a new station's.
    if (!m_dummy) {
        m_dummy = new FakeStationObject(this);
        QJSEngine::setObjectOwnership(m_dummy, QJSEngine::CppOwnership);
    } else {
        // A temporary station supplies the default values, so a property added to the class is
        // restored without a list to maintain here. currentTime is renewed to the present moment
        // in the same way.
        const FakeStationObject fresh;
        const QMetaObject *meta = fresh.metaObject();
        // Starting at propertyOffset leaves out what QObject declares, such as objectName; `log`
        // has no write access and is skipped below.
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
            const QMetaProperty property = meta->property(i);
            if (property.isWritable())
                property.write(m_dummy, property.read(&fresh));
        }
    }
    // These two differ from a new station's values, so they have to be set after the copy.
    m_dummy->setProperty("modemType", 2);
    m_dummy->setProperty("coordinates", QVariantList{0.0, 0.0});
    m_dummy->log()->clear();

    setProperty("modemName", QString());
    setProperty("modemAvailable", true);
    setProperty("modemStatus", modemStatusOf({}, 0));
    setProperty("operationsSucceed", true);
    setProperty("importing", false);
    setProperty("importProcessed", 0);
    setProperty("importTotal", 0);
    // The map gives its visible region this value: an empty region, as the real list has none.
    setProperty("focusRegion", QVariant::fromValue(QGeoRectangle()));
    m_log.clear();
}

bool FakeStationsListModel::addStation(const QString &name, const QString &phone, const QString &password,
                                       int modemType)
{
    m_log.record(QStringLiteral("addStation"), {name, phone, password, modemType});
    // The phone is the key for lookups, so a number already in the list is refused even when
    // operations are set to succeed.
    if (!m_operationsSucceed || indexByPhone(phone) >= 0)
        return false;
    addFakeStation({{QStringLiteral("name"), name},
                    {QStringLiteral("phone"), phone},
                    {QStringLiteral("password"), password},
                    {QStringLiteral("modemType"), modemType}});
    return true;
}

bool FakeStationsListModel::importFromFile(const QUrl &fileUrl)
{
    m_log.record(QStringLiteral("importFromFile"), {fileUrl});
    // No station is added and the import properties do not move; a test sets them itself to show
    // progress.
    return m_operationsSucceed;
}

bool FakeStationsListModel::copyStationToProfile(const QString &phone, const QString &profile)
{
    m_log.record(QStringLiteral("copyStationToProfile"), {phone, profile});
    return m_operationsSucceed && indexByPhone(phone) >= 0;
}

bool FakeStationsListModel::removeStation(int index)
{
    m_log.record(QStringLiteral("removeStation"), {index});
    // operationsSucceed has no part in removals; only the index decides.
    return dropRow(index);
}

bool FakeStationsListModel::removeStationByPhone(const QString &phone)
{
    m_log.record(QStringLiteral("removeStationByPhone"), {phone});
    // An unknown phone becomes -1, which dropRow refuses.
    return dropRow(indexByPhone(phone));
}

bool FakeStationsListModel::dropRow(int index)
{
    if (index < 0 || index >= count())
        return false;
    beginRemoveRows(QModelIndex(), index, index);
    FakeStationObject *station = m_stations.takeAt(index);
    endRemoveRows();
    // Deletion waits for the event loop, because a delegate or a handler running on this station
    // may still be using it.
    station->deleteLater();
    emit countChanged();
    return true;
}

void FakeStationsListModel::moveStation(int from, int to)
{
    m_log.record(QStringLiteral("moveStation"), {from, to});
    if (from == to || from < 0 || to < 0 || from >= count() || to >= count())
        return;
    // Qt wants the row before which the item lands, counted before the move. Moving row 1 to 3 in
    // A, B, C, D passes 4 and yields A, C, D, B; moving 3 to 1 passes 1. The check above matters
    // because Qt rejects a move onto the same place.
    beginMoveRows(QModelIndex(), from, from, QModelIndex(), to > from ? to + 1 : to);
    m_stations.move(from, to);
    endMoveRows();
}

void FakeStationsListModel::refreshStations(const QStringList &phones, RefreshTypes refreshTypes)
{
    m_log.record(QStringLiteral("refreshStations"), {phones, int(refreshTypes)});
    QStringList asked;
    // Going through the rows gives the answer in model order and leaves out unknown phones: asking
    // for C, A and X with rows A, B and C reports A, C.
    for (FakeStationObject *station : std::as_const(m_stations)) {
        const QString phone = station->property("phone").toString();
        if (!phones.contains(phone))
            continue;
        // The call also lands in the station's own log, so a test can check either side.
        if (refreshTypes.testFlag(RefreshStatus))
            station->refreshStatus();
        if (refreshTypes.testFlag(RefreshConfig))
            station->refreshConfig();
        if (refreshTypes.testFlag(RefreshSchedule))
            station->refreshSchedule();
        asked.append(phone);
    }
    // Emitted even when no phone matched, with an empty list.
    emit stationRefreshStarted(asked);
}

void FakeStationsListModel::exportStatisticsForDate(const QUrl &fileUrl, const QStringList &filter, int format,
                                                    const QDateTime &from)
{
    // Like the two exports below, it only records its arguments and writes no file.
    m_log.record(QStringLiteral("exportStatisticsForDate"), {fileUrl, filter, format, from});
}

void FakeStationsListModel::exportConsumption(const QUrl &fileUrl, const QStringList &filter, int format,
                                              const QDateTime &from, const QDateTime &to, bool byPhases)
{
    m_log.record(QStringLiteral("exportConsumption"), {fileUrl, filter, format, from, to, byPhases});
}

void FakeStationsListModel::exportAveragePower(const QUrl &fileUrl, const QStringList &filter, int format,
                                               const QDateTime &from, const QDateTime &to, bool byPhases,
                                               int intervalSecs)
{
    m_log.record(QStringLiteral("exportAveragePower"), {fileUrl, filter, format, from, to, byPhases, intervalSecs});
}

QVariant FakeStationsListModel::getFocusRegionFor(const QStringList &phones) const
{
    // The getter is const but still has to record the call, hence the cast.
    const_cast<CallLog &>(m_log).record(QStringLiteral("getFocusRegionFor"), {phones});
    return m_focusRegion;
}

QObject *FakeStationsListModel::getDummyStation()
{
    return m_dummy;
}

QVariantList FakeStationsListModel::getStationObjects(const QStringList &phones)
{
    QVariantList objects;
    // Results come in row order and unknown phones are skipped, so the list may be shorter than
    // `phones` and should not be paired with it by position.
    for (FakeStationObject *station : std::as_const(m_stations)) {
        if (phones.contains(station->property("phone").toString()))
            objects.append(QVariant::fromValue<QObject *>(station));
    }
    return objects;
}

int FakeStationsListModel::indexByPhone(const QString &phone) const
{
    // With duplicate phones the first row wins.
    for (int i = 0; i < m_stations.size(); ++i) {
        if (m_stations.at(i)->property("phone").toString() == phone)
            return i;
    }
    return -1;
}

QStringList FakeStationsListModel::phones() const
{
    QStringList result;
    for (FakeStationObject *station : std::as_const(m_stations))
        result.append(station->property("phone").toString());
    return result;
}

QStringList FakeStationsListModel::enabledPhones() const
{
    QStringList result;
    for (FakeStationObject *station : std::as_const(m_stations)) {
        if (station->property("enabled").toBool())
            result.append(station->property("phone").toString());
    }
    return result;
}

QStringList FakeStationsListModel::phonesOfRows(int first, int last) const
{
    QStringList result;
    // The range includes `last` and is cut to the rows that exist: -2 to 1 gives rows 0 and 1, and
    // a reversed range gives an empty list.
    for (int row = std::max(first, 0); row <= last && row < m_stations.size(); ++row)
        result.append(m_stations.at(row)->property("phone").toString());
    return result;
}

int FakeStationsListModel::enabledCount() const
{
    return int(enabledPhones().size());
}

QObject *FakeStationsListModel::getStationObject(const QString &phone) const
{
    const int index = indexByPhone(phone);
    return index >= 0 ? m_stations.at(index) : nullptr;
}

void FakeStationsListModel::watch(FakeStationObject *station)
{
    // These four signals cover the values that data returns; syncStateChanged stands for both
    // status text and colour. The connections end when the station or the model is destroyed.
    const auto changed = [this, station] { rowChanged(station); };
    connect(station, &FakeStationObject::nameChanged, this, changed);
    connect(station, &FakeStationObject::phoneChanged, this, changed);
    connect(station, &FakeStationObject::syncStateChanged, this, changed);
    connect(station, &FakeStationObject::unseenAlertsCountChanged, this, changed);
}

void FakeStationsListModel::rowChanged(FakeStationObject *station)
{
    // Looked up at signal time, since moves and removals shift rows. A removed station awaiting
    // deletion can still signal; it is no longer found and is ignored.
    const int row = int(m_stations.indexOf(station));
    if (row < 0)
        return;
    const QModelIndex index = createIndex(row, 0);
    // Naming no roles tells views that any of them may have changed.
    emit dataChanged(index, index);
}

#include "StationsListModel.h"

#include "profile/PIRUNSettings.h"
#include "profile/ProfilesManager.h"
#include "stations/ModemQueueSummary.h"
#include "stations/StationObject.h"
#include "storage/PIRUNDatabase.h"
#include "storage/PIRUNLogListModel.h"
#include "transport/AbstractSMSProvider.h"
#include "transport/ModemManager.h"

#include <QDebug>
#include <QQmlEngine>
#include <QSet>

#include <algorithm>
#include <numeric>

namespace {
constexpr int tickIntervalMSecs = 60000;
}

StationsListModel::StationsListModel(RuntimePermissionsManager &permissions, PIRUNDatabase &database,
                                     PIRUNSettings &settings, ModemManager &modemManager,
                                     PIRUNLogListModel &logModel, ProfilesManager &profiles, QObject *parent)
    : QAbstractListModel(parent)
    , m_permissions(permissions)
    , m_database(database)
    , m_stationBatcher(database)
    , m_settings(settings)
    , m_modemManager(modemManager)
    , m_logModel(logModel)
    , m_profiles(profiles)
{
    m_tickTimer.setInterval(tickIntervalMSecs);
    m_tickTimer.start();

    // What is left of an import belongs to the profile it was read for, and so does the log
    // entry telling of a storage that refused it (the log has handed its entries over already).
    connect(&m_database, &PIRUNDatabase::aboutToChangeProfile, this, [this] {
        finishImport();
        m_logModel.drainPending();
    });
    // A station renumbered during an import: the rest of it refuses the new address and takes
    // the old one. (A station that only changes its modem type keeps the forms it was counted
    // under: following that would cost every station one more connection, a few percent of its
    // memory, for a rare case.)
    connect(&m_database, &PIRUNDatabase::stationPhoneChanged, this, [this](const QString &from, const QString &to) {
        changeImportAddresses([from, to](TakenAddresses &taken) { taken.rename(from, to); });
    });
    connect(&m_database, &PIRUNDatabase::dbOpened, this, [this] {
        qDebug() << "Profile change" << m_profiles.currentProfile();
        repopulateFromDb();
    });
    // The stations' last debounced changes belong to the profile they were made in: hand them to
    // the writer and store them before the database switches.
    connect(&m_database, &PIRUNDatabase::aboutToChangeProfile, this, [this] {
        for (const auto &station : m_stations)
            station->flushPendingWrites();
        m_stationBatcher.drain();
    });
    connect(&m_profiles, &ProfilesManager::loadedChanged, this, &StationsListModel::startStartupRefresh);
    connect(this, &StationsListModel::modemAvailableChanged, this, &StationsListModel::startStartupRefresh);
    for (auto signal : {&PIRUNSettings::colorErrorChanged, &PIRUNSettings::colorNeedsUpdateChanged,
                        &PIRUNSettings::colorNotRespondingChanged, &PIRUNSettings::colorOkChanged,
                        &PIRUNSettings::colorWaitingChanged, &PIRUNSettings::darkThemeChanged})
        connect(&m_settings, signal, this, &StationsListModel::onSettingsColorsChanged);
    connect(&m_modemManager, &ModemManager::error, this, &StationsListModel::logErrorMessage);
    connect(&m_modemManager, &ModemManager::info, this, &StationsListModel::logSystemMessage,
            Qt::QueuedConnection);
    connect(&m_modemManager, &ModemManager::queueChanged, this, &StationsListModel::modemStatusChanged);
    connect(&m_modemManager, &ModemManager::namesChanged, this, &StationsListModel::modemNameChanged);
    connect(&m_exportRunner, &StatisticsExportRunner::finished, this, &StationsListModel::exportEnded);
    // Queued, so that every station object has attached to the new provider before the start-up
    // refresh (run on this signal) asks them for anything.
    connect(&m_modemManager, &ModemManager::availableChanged, this, &StationsListModel::modemAvailableChanged,
            Qt::QueuedConnection);

    m_dummyStation = StationObject::createPlaceholder(&m_database, &m_stationBatcher, &m_modemManager, &m_logModel,
                                                      &m_placeholderTimer, &m_settings);
    m_dummyStation->setParent(this);
    QQmlEngine::setObjectOwnership(m_dummyStation.get(), QQmlEngine::CppOwnership);

    repopulateFromDb();

    // A modem that is already there when the list is built counts as having become available.
    if (m_modemManager.anyModemAvailable())
        QMetaObject::invokeMethod(this, &StationsListModel::modemAvailableChanged, Qt::QueuedConnection);
}

namespace {
// The engine's dynamic property that holds the published list.
constexpr char publishedListProperty[] = "dravinStationsList";
} // namespace

void StationsListModel::publishTo(QQmlEngine &engine)
{
    engine.setProperty(publishedListProperty, QVariant::fromValue<QObject *>(this));
}

StationsListModel *StationsListModel::publishedIn(const QQmlEngine *engine)
{
    return engine ? qobject_cast<StationsListModel *>(engine->property(publishedListProperty).value<QObject *>())
                  : nullptr;
}

StationsListModel::~StationsListModel()
{
    finishImport();
    m_tickTimer.stop();
    m_dummyStation.reset();
    // Station objects hand their waiting writes to the writer, which is destroyed after them
    // and writes what it still holds.
    for (auto &station : m_stations)
        station.reset();
    m_stations.clear();
}

// ---- list model ----

int StationsListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_stations.size());
}

QVariant StationsListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || size_t(index.row()) >= m_stations.size())
        return {};
    const StationObject *station = m_stations.at(size_t(index.row())).get();
    switch (role) {
    case ObjectRole:
        return QVariant::fromValue(const_cast<StationObject *>(station));
    case NameRole:
        return station->name();
    case PhoneRole:
        return station->phone();
    case StatusTextRole:
        return station->syncStateText();
    case StatusColorRole:
        return station->syncStateColor();
    case UnseenAlertsCountRole:
        return station->unseenAlertsCount();
    default:
        return {};
    }
}

QHash<int, QByteArray> StationsListModel::roleNames() const
{
    static const QHash<int, QByteArray> names{{ObjectRole, "object"},
                                              {NameRole, "name"},
                                              {PhoneRole, "phone"},
                                              {StatusTextRole, "statusText"},
                                              {StatusColorRole, "statusColor"},
                                              {UnseenAlertsCountRole, "unseenAlertsCount"}};
    return names;
}

// ---- loading ----

void StationsListModel::repopulateFromDb()
{
    const QList<Station> records = m_database.getStations();
    const QHash<QString, int> positions = m_database.getStationsSortOrder();
    // Stations with a stored position first, by position; the others after them in storage order.
    // The records stay put and their indexes are sorted: each position is looked up once, and
    // no whole record is moved at every step of the sort.
    std::vector<int> keys;
    keys.reserve(size_t(records.size()));
    for (const Station &record : records)
        keys.push_back(positions.value(record.phone, -1));
    std::vector<int> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&keys](int x, int y) {
        const int px = keys[size_t(x)];
        const int py = keys[size_t(y)];
        return px >= 0 && (py < 0 || px < py);
    });

    // One query for every station's counter at the interval start, not one per station.
    const SentMessagesSnapshot sentMessages =
        m_database.getSentMessagesOfAll(StationObject::sentMessagesIntervalStartTime(&m_settings));

    // A running import gathers its addresses anew from the list as reloaded.
    m_import.forgetAddresses();
    beginResetModel();
    // Changes of the stations going are never announced.
    m_changedStations.clear();
    m_changedRoles.clear();
    std::vector<std::unique_ptr<StationObject>> old;
    old.swap(m_stations);
    m_stations.reserve(size_t(records.size()));
    for (const int row : order) {
        auto station = StationObject::fromRecord(&m_database, &m_stationBatcher, &m_modemManager, &m_logModel,
                                                 &m_tickTimer, &m_settings, records.at(row), &sentMessages);
        QQmlEngine::setObjectOwnership(station.get(), QQmlEngine::CppOwnership);
        connectStation(station.get());
        m_stations.push_back(std::move(station));
    }
    m_enabledStations.clear();
    for (const auto &station : m_stations)
        countEnabled(station.get());
    endResetModel();
    recomputeAverages();
    // Whatever the stations going still announce is no longer counted.
    for (const auto &station : old)
        disconnect(station.get(), nullptr, this, nullptr);
    old.clear();
}

void StationsListModel::connectStation(StationObject *station)
{
    // The station travels with its connections: sender() would search every connection made to
    // this list, four per station, on every change of every station.
    // Every evaluation of the state (each minute tick, for every station) announces it; the row's
    // text and colour change only with the state (new colours reach every row at once through
    // onSettingsColorsChanged), so only a changed state is passed on to the views.
    connect(station, &StationObject::syncStateChanged, this, [this, station, shown = station->syncState()]() mutable {
        if (station->syncState() == shown)
            return;
        shown = station->syncState();
        countEnabled(station);
        emitRowChanged(station, {StatusTextRole, StatusColorRole});
    });
    connect(station, &StationObject::nameChanged, this, [this, station] { emitRowChanged(station, {NameRole}); });
    connect(station, &StationObject::phoneChanged, this, [this, station] { emitRowChanged(station, {PhoneRole}); });
    connect(station, &StationObject::unseenAlertsCountChanged, this,
            [this, station] { emitRowChanged(station, {UnseenAlertsCountRole}); });
}

void StationsListModel::countEnabled(const StationObject *station)
{
    if (station->enabled())
        m_enabledStations.insert(station);
    else
        m_enabledStations.remove(station);
}

int StationsListModel::rowOf(const QObject *object) const
{
    // Every station announces its changes through here, so a scan per call would make a
    // refresh of all stations quadratic. The cached row is checked before use and the
    // cache is rebuilt whenever rows have moved, come or gone.
    const auto cached = m_rowCache.constFind(object);
    if (cached != m_rowCache.constEnd() && size_t(*cached) < m_stations.size()
        && m_stations[size_t(*cached)].get() == object)
        return *cached;
    m_rowCache.clear();
    m_rowCache.reserve(qsizetype(m_stations.size()));
    for (size_t i = 0; i < m_stations.size(); ++i)
        m_rowCache.insert(m_stations[i].get(), int(i));
    return m_rowCache.value(object, -1);
}

void StationsListModel::emitRowChanged(const QObject *sender, const QList<int> &roles)
{
    if (rowOf(sender) < 0)
        return;
    // Changes are announced once per pass of the event loop, neighbouring rows as one range: the
    // minute tick or a modem coming or going changes every station at once, and each
    // announcement costs a view a pass over all its delegates.
    if (m_changedStations.isEmpty())
        QMetaObject::invokeMethod(this, &StationsListModel::announceChangedRows, Qt::QueuedConnection);
    m_changedStations.insert(sender);
    for (const int role : roles)
        m_changedRoles.insert(role);
}

void StationsListModel::announceChangedRows()
{
    // Rows are found now: stations may have moved, come or gone since they changed.
    QList<int> rows;
    rows.reserve(m_changedStations.size());
    for (const QObject *station : std::as_const(m_changedStations))
        if (const int row = rowOf(station); row >= 0)
            rows.append(row);
    QList<int> roles(m_changedRoles.cbegin(), m_changedRoles.cend());
    m_changedStations.clear();
    m_changedRoles.clear();
    std::sort(rows.begin(), rows.end());
    std::sort(roles.begin(), roles.end());
    for (qsizetype first = 0; first < rows.size();) {
        qsizetype last = first;
        while (last + 1 < rows.size() && rows.at(last + 1) == rows.at(last) + 1)
            ++last;
        emit dataChanged(index(rows.at(first)), index(rows.at(last)), roles);
        first = last + 1;
    }
}

void StationsListModel::onSettingsColorsChanged()
{
    if (m_stations.empty())
        return;
    emit dataChanged(index(0), index(int(m_stations.size()) - 1), {StatusColorRole});
}

// ---- coordinates ----

std::optional<QGeoCoordinate> StationsListModel::countedCoordinate(const StationObject &station)
{
    const QVariantList pair = station.coordinates().toList();
    if (pair.size() != 2)
        return std::nullopt;
    const double latitude = pair.at(0).toDouble();
    const double longitude = pair.at(1).toDouble();
    // (0, 0) is what an unset position looks like.
    if (latitude == 0.0 && longitude == 0.0)
        return std::nullopt;
    return QGeoCoordinate(latitude, longitude);
}

void StationsListModel::recomputeAverages()
{
    QList<QGeoCoordinate> counted;
    for (const auto &station : m_stations)
        if (const auto coordinate = countedCoordinate(*station))
            counted.append(*coordinate);
    if (counted.isEmpty())
        return;
    double latitudeSum = 0;
    double longitudeSum = 0;
    for (const QGeoCoordinate &coordinate : counted) {
        latitudeSum += coordinate.latitude();
        longitudeSum += coordinate.longitude();
    }
    m_averageLatitude = latitudeSum / counted.size();
    m_averageLongitude = longitudeSum / counted.size();
    m_focusRegion = QGeoRectangle(counted);
    qDebug() << "Avg. lat, lon:" << m_averageLatitude << m_averageLongitude;
    qDebug() << m_focusRegion.topLeft() << m_focusRegion.bottomRight();
    emit averageCoordinatesChanged();
}

QVariant StationsListModel::getFocusRegionFor(const QStringList &phones) const
{
    const QSet<QString> wanted(phones.cbegin(), phones.cend());
    QList<QGeoCoordinate> counted;
    for (const auto &station : m_stations)
        if (wanted.contains(station->phone()))
            if (const auto coordinate = countedCoordinate(*station))
                counted.append(*coordinate);
    if (counted.isEmpty())
        return {};
    return QVariant::fromValue(QGeoRectangle(counted));
}

// ---- lookups ----

StationObject *StationsListModel::getDummyStation()
{
    return m_dummyStation.get();
}

QVariantList StationsListModel::getStationObjects(const QStringList &phones)
{
    const QSet<QString> wanted(phones.cbegin(), phones.cend());
    QVariantList objects;
    for (const auto &station : m_stations)
        if (wanted.contains(station->phone()))
            objects.append(QVariant::fromValue(station.get()));
    return objects;
}

QList<StationObject *> StationsListModel::stationsOfPhones(const QStringList &phones) const
{
    QSet<QString> wanted(phones.cbegin(), phones.cend());
    QList<StationObject *> stations;
    for (const auto &station : m_stations)
        if (wanted.remove(station->phone())) // the first station of a phone only
            stations.append(station.get());
    return stations;
}

int StationsListModel::indexByPhone(const QString &phone) const
{
    for (size_t i = 0; i < m_stations.size(); ++i)
        if (m_stations[i]->phone() == phone)
            return int(i);
    return -1;
}

QStringList StationsListModel::phones() const
{
    QStringList result;
    result.reserve(qsizetype(m_stations.size()));
    for (const auto &station : m_stations)
        result.append(station->phone());
    return result;
}

QStringList StationsListModel::enabledPhones() const
{
    QStringList result;
    for (const auto &station : m_stations)
        if (station->enabled())
            result.append(station->phone());
    return result;
}

QStringList StationsListModel::phonesOfRows(int first, int last) const
{
    QStringList result;
    first = std::max(first, 0);
    last = std::min(last, int(m_stations.size()) - 1);
    for (int row = first; row <= last; ++row)
        result.append(m_stations[size_t(row)]->phone());
    return result;
}

StationObject *StationsListModel::getStationObject(const QString &phone) const
{
    const int row = indexByPhone(phone);
    return row < 0 ? nullptr : m_stations[size_t(row)].get();
}

std::optional<Station> StationsListModel::findStationRecord(const QString &phone) const
{
    for (const auto &station : m_stations)
        if (phonesEqual(int(station->modemType()), station->phone(), phone))
            return station->station();
    return std::nullopt;
}

// ---- changes ----

bool StationsListModel::addStation(const QString &name, const QString &phone, const QString &password,
                                   StationEnums::Type modemType)
{
    auto station = StationObject::createNew(&m_database, &m_stationBatcher, &m_modemManager, &m_logModel,
                                            &m_tickTimer, &m_settings, name, phone, password, modemType);
    if (!station)
        return false;
    QQmlEngine::setObjectOwnership(station.get(), QQmlEngine::CppOwnership);
    changeImportAddresses([phone, type = int(modemType)](TakenAddresses &taken) { taken.add(phone, type); });
    const int row = int(m_stations.size());
    beginInsertRows(QModelIndex(), row, row);
    connectStation(station.get());
    countEnabled(station.get());
    m_stations.push_back(std::move(station));
    endInsertRows();
    return true;
}

bool StationsListModel::addStation(const QString &name, const QString &phone, const QString &password,
                                   int modemType)
{
    return addStation(name, phone, password, StationEnums::Type(modemType));
}

bool StationsListModel::copyStationToProfile(const QString &phone, const QString &profile)
{
    const std::optional<Station> record = findStationRecord(phone);
    if (!record)
        return false;
    if (profile == m_profiles.currentProfile())
        return false;
    const QDateTime from(QDate(2000, 1, 1), QTime(0, 0), Qt::LocalTime);
    const QDateTime to = Clock::currentDateTimeUtc().addDays(5);
    const auto statistics = m_database.queryAccumStatistics(phone, from, to);
    return m_profiles.addStationToProfile(profile, *record, statistics);
}

bool StationsListModel::removeStation(int index)
{
    if (index < 0 || size_t(index) >= m_stations.size())
        return false;
    // A station the database still holds stays listed, so the list never hides a stored row.
    const QString phone = m_stations[size_t(index)]->phone();
    if (!m_database.removeStation(phone))
        return false;
    changeImportAddresses([phone](TakenAddresses &taken) { taken.remove(phone); });
    beginRemoveRows(QModelIndex(), index, index);
    std::unique_ptr<StationObject> removed = std::move(m_stations[size_t(index)]);
    m_stations.erase(m_stations.begin() + index);
    m_enabledStations.remove(removed.get());
    endRemoveRows();
    disconnect(removed.get(), nullptr, this, nullptr);
    removed.reset();
    return true;
}

bool StationsListModel::removeStationByPhone(const QString &phone)
{
    const int row = indexByPhone(phone);
    return row >= 0 && removeStation(row);
}

void StationsListModel::moveStation(int from, int to)
{
    const int count = int(m_stations.size());
    if (from == to || from < 0 || to < 0 || from >= count || to >= count)
        return;
    beginMoveRows(QModelIndex(), from, from, QModelIndex(), from < to ? to + 1 : to);
    std::unique_ptr<StationObject> moved = std::move(m_stations[size_t(from)]);
    m_stations.erase(m_stations.begin() + from);
    m_stations.insert(m_stations.begin() + to, std::move(moved));
    endMoveRows();

    QHash<QString, int> order;
    for (int i = 0; i < count; ++i)
        order.insert(m_stations[size_t(i)]->phone(), i);
    if (!m_database.setStationsSortOrder(order))
        qWarning("Stations: the new order could not be stored; it lasts until the list is loaded again");
}

void StationsListModel::refreshStations(const QStringList &phones, RefreshTypes refreshTypes)
{
    const QSet<QString> wanted(phones.cbegin(), phones.cend());
    QStringList refreshed;
    for (const auto &station : m_stations) {
        if (!wanted.contains(station->phone()))
            continue;
        if (refreshTypes.testFlag(RefreshStatus))
            station->refreshStatus();
        if (refreshTypes.testFlag(RefreshConfig))
            station->refreshConfig();
        if (refreshTypes.testFlag(RefreshSchedule))
            station->refreshSchedule();
        refreshed.append(station->phone());
    }
    emit stationRefreshStarted(refreshed);
}

void StationsListModel::startStartupRefresh()
{
    qDebug() << "Triggered startup refresh";
    if (!m_profiles.loaded() || !m_modemManager.anyModemAvailable() || m_startupRefreshDone)
        return;
    qDebug() << "Startup refresh start";
    if (m_settings.refreshStatusOnStartup()) {
        for (const auto &station : m_stations) {
            station->refreshStatus();
            m_logModel.logInfo(station->phone(), station->name(), tr("Автоматическое обновление состояния при старте программы"));
        }
    }
    if (m_settings.refreshStatisticsOnStartup()) {
        for (const auto &station : m_stations) {
            const QDateTime local = station->getLocalTime(Clock::currentDateTimeUtc(), Qt::LocalTime);
            const QDateTime to(local.date(), QTime(local.time().hour(), 0));
            station->refreshStatisticsIncremental(to.addDays(-3), to, 3600);
            m_logModel.logInfo(station->phone(), station->name(), tr("Автоматическое обновление статистики при старте программы"));
        }
    }
    m_startupRefreshDone = true;
}

// ---- modem reports ----

void StationsListModel::logFromModem(const QString &type, const QByteArray &phone, const QString &message,
                                     const QString &unknownName)
{
    const QString phoneText = QString::fromUtf8(phone);
    const std::optional<Station> record = findStationRecord(phoneText);
    m_logModel.logMessage(type, record ? record->phone : phoneText, record ? record->name : unknownName, message);
}

void StationsListModel::logSystemMessage(const QByteArray &phone, const QString &message)
{
    logFromModem(QStringLiteral("system"), phone, message, QStringLiteral("--"));
}

void StationsListModel::logErrorMessage(const QByteArray &phone, const QString &message)
{
    logFromModem(QStringLiteral("error"), phone, message, QStringLiteral("Unknown"));
}

// ---- modem summary ----

QString StationsListModel::modemName() const
{
    const QStringList names = m_modemManager.getModemNames();
    return names.isEmpty() ? QStringLiteral("None") : names.join(QStringLiteral("; "));
}

bool StationsListModel::modemAvailable() const
{
    return m_modemManager.anyModemAvailable();
}

QVariant StationsListModel::modemStatus() const
{
    std::vector<QueuedMessageView> queue;
    for (const auto &message : m_modemManager.getQueue())
        queue.push_back(QueuedMessageView{message.phone, int(message.state)});
    return modemQueueSummary(queue, [this](const QString &phone) -> std::optional<QString> {
        const StationObject *station = getStationObject(phone);
        if (!station)
            return std::nullopt;
        return station->name();
    });
}

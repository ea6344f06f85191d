// Stations, their schedules, statuses, tarifficators, display order and sent-SMS counters.
#include "storage/PIRUNDatabase.h"

#include "storage/StationColumns.h"
#include "storage/TakenAddresses.h"

#include <QDebug>
#include <QSqlQuery>

using namespace StationColumns;

namespace {

// The null check lets a caller leave out the optional out-parameter, as updateStation does when it
// calls updateStations without a flag.
void setFlag(bool *flag, bool value)
{
    if (flag)
        *flag = value;
}

// getStations reads column 0 of this statement as the station's id and column 12 as the schedule
// flag, and stationFromRow gets the same row, so the order of its columns must stay in step with
// those readers.
const QString kSelectStations = QString::fromLatin1(kSelectStationsText);

// Leaves out the status columns, so insertStation runs updateStationStatus right after it to fill
// them in. Each placeholder must have the name under which stationBindings supplies its value.
const QString kInsertStation = QStringLiteral(
    "INSERT INTO Stations (name, phone_number, password, modem_type, coordinates, contactor_address, meter_address,"
    " alert_phones, alert_margins, transformation_ratio_I, transformation_ratio_U, schedule_loaded,"
    " last_statistics_request, last_statistics_reply, last_config_request, last_config_reply, power_control)"
    " VALUES (:name, :phone, :password, :modem_type, :coordinates, :contactor_address, :meter_address,"
    " :alert_phones, :alert_margins, :transformation_ratio_I, :transformation_ratio_U, :schedule_loaded,"
    " :last_statistics_request, :last_statistics_reply, :last_config_request, :last_config_reply, :power_control)");

// Writes the same columns as the insert and needs one more binding, :id, which updateStations
// adds. The row is found by id because the statement may itself change the phone. Status columns
// are not named here, so editing a station leaves its stored status alone.
const QString kUpdateStation = QStringLiteral(
    "UPDATE Stations SET name = :name, phone_number = :phone, password = :password, modem_type = :modem_type,"
    " coordinates = :coordinates, contactor_address = :contactor_address, meter_address = :meter_address,"
    " alert_phones = :alert_phones, alert_margins = :alert_margins,"
    " transformation_ratio_I = :transformation_ratio_I, transformation_ratio_U = :transformation_ratio_U,"
    " schedule_loaded = :schedule_loaded, last_statistics_request = :last_statistics_request,"
    " last_statistics_reply = :last_statistics_reply, last_config_request = :last_config_request,"
    " last_config_reply = :last_config_reply, power_control = :power_control WHERE id = :id");

// Sets all of its columns at once, so the caller passes a complete status and not just the fields
// that changed.
const QString kUpdateStatus = QStringLiteral(
    "UPDATE Stations SET mode = :mode, relay_state = :relay_state, timezone_hours = :timezone_hours,"
    " local_time_offset_sec = :local_time_offset_sec, current_power = :current_power,"
    " accumulated_power = :accumulated_power, message_counter = :message_counter, temperature = :temperature,"
    " power_on_time = :power_on_time, last_status_request = :last_status_request,"
    " last_status_reply = :last_status_reply WHERE id = :id");

// An unknown phone does not stop a batch: the update methods warn, go on with the next entry and
// in the end return false, because fewer entries were written than given.
void warnUnknownStation(const char *operation, const QString &phone)
{
    qWarning().noquote() << QStringLiteral("%1: no station with the phone \"%2\"; its change is skipped")
                                .arg(QLatin1String(operation), phone);
}

// The consequence differs by caller: addStations skips the one station and keeps the rest, while
// updateStations rolls back its whole batch.
void warnTakenAddress(const char *operation, const QString &phone)
{
    qWarning().noquote() << QStringLiteral("%1: the address \"%2\" names a stored station's cabinet; refused")
                                .arg(QLatin1String(operation), phone);
}

} // namespace

// Works on the caller's client, so a lookup inside a transaction also sees the rows that
// transaction has already changed. The result is empty when no row matches, and a failed query
// leaves it empty as well.
std::optional<qint64> PIRUNDatabase::getStationId(DbManager::Client &client, const QString &phone)
{
    std::optional<qint64> id;
    client.exec(QStringLiteral("SELECT id FROM Stations WHERE phone_number = :phone"),
                {{QStringLiteral(":phone"), textColumn(phone)}}, [&id](QSqlQuery &query) {
                    if (query.next())
                        id = query.value(0).toLongLong();
                });
    return id;
}

// Maps each station id to its points in ascending time. That order comes from the ORDER BY alone,
// since the rows are appended as they arrive. A station without points has no key, and getStations
// then gets an empty list from value().
QHash<qint64, QList<SchedulePoint>> PIRUNDatabase::querySchedules(DbManager::Client &client)
{
    QHash<qint64, QList<SchedulePoint>> schedules;
    // NOT INDEXED: read whole, the table in storage order and one sort beat a walk over the index
    // by station that fetches each row from wherever a rewritten schedule put it.
    client.exec(QStringLiteral("SELECT station_id, time, type, action FROM Schedules NOT INDEXED"
                               " ORDER BY station_id, time ASC"),
                [&schedules](QSqlQuery &query) {
                    while (query.next())
                        schedules[query.value(0).toLongLong()].append(
                            SchedulePoint(scheduleTypeFromText(query.value(2).toString()), query.value(1).toInt(),
                                          scheduleActionFromJson(query.value(3))));
                });
    return schedules;
}

// Keyed by station id. A station without a row has no key here, and getStations falls back to a
// default-constructed tarifficator for it.
QHash<qint64, Station::Tarifficator> PIRUNDatabase::queryTarifficators(DbManager::Client &client)
{
    QHash<qint64, Station::Tarifficator> tarifficators;
    client.exec(QStringLiteral("SELECT station_id, enabled, sum, tariffs FROM StationsTarifficators"),
                [&tarifficators](QSqlQuery &query) {
                    while (query.next())
                        tarifficators.insert(query.value(0).toLongLong(),
                                             Station::Tarifficator(query.value(1).toBool(), query.value(2).toDouble(),
                                                                   tariffsFromJson(query.value(3))));
                });
    return tarifficators;
}

// Replaces the whole schedule: the old rows go first, and the new ones are written only if the
// delete succeeded. It opens no transaction itself, so the caller must hold one; otherwise a
// failure between the two steps would leave the station with a lost or partial schedule. An empty
// list just clears the rows.
bool PIRUNDatabase::saveSchedule(DbManager::Client &client, qint64 stationId, const QList<SchedulePoint> &schedule)
{
    return client.exec(QStringLiteral("DELETE FROM Schedules WHERE station_id = :station_id"),
                       {{QStringLiteral(":station_id"), stationId}})
        && insertSchedule(client, stationId, schedule);
}

// Only adds rows and never clears old ones, which is why saveSchedule deletes first. It stops at
// the first failed insert and leaves the rows written so far for the caller's rollback. An empty
// list succeeds without touching the table.
bool PIRUNDatabase::insertSchedule(DbManager::Client &client, qint64 stationId, const QList<SchedulePoint> &schedule)
{
    for (const SchedulePoint &point : schedule) {
        if (!client.exec(QStringLiteral("INSERT INTO Schedules (station_id, time, type, action)"
                                        " VALUES (:station_id, :time, :type, :action)"),
                         {{QStringLiteral(":station_id"), stationId},
                          {QStringLiteral(":time"), point.offset},
                          {QStringLiteral(":type"), scheduleTypeText(point.type)},
                          {QStringLiteral(":action"), scheduleActionToJson(point.status)}}))
            return false;
    }
    return true;
}

// Two writes belong together here: the status columns of the station and the history of its
// message counter, which getSentMessages reads later. Either one failing gives false, and the
// caller must then roll back, as the first may already be done.
bool PIRUNDatabase::updateStationStatus(DbManager::Client &client, qint64 stationId, const StationStatus &status)
{
    if (!client.exec(kUpdateStatus, statusBindings(status, {{QStringLiteral(":id"), stationId}})))
        return false;
    // The request time is the key of a history row, so a status without it changes the columns
    // only and leaves the history as it is.
    if (!status.lastStatusRequest)
        return true;

    // The cabinet's sent-SMS counter per status request; a counter that went back to
    // zero starts a new history.
    const Bindings since{{QStringLiteral(":station_id"), stationId},
                         {QStringLiteral(":timedate"), status.lastStatusRequest->toSecsSinceEpoch()}};
    // Dereferences messageCounter, so it may run only after the counter is known to be set; both
    // calls below sit behind that check. With OR IGNORE, a row that would break a uniqueness rule
    // of the table is dropped without an error, and the counter stored first stays.
    const auto insertCounter = [&] {
        Bindings row = since;
        row.insert(QStringLiteral(":counter"), *status.messageCounter);
        return client.exec(QStringLiteral("INSERT OR IGNORE INTO StationsSentMessages (station_id, timedate, counter)"
                                          " VALUES (:station_id, :timedate, :counter)"),
                           row);
    };
    // Removes rows strictly before the request time, so a row of that same second survives.
    const auto deleteOlder = [&] {
        return client.exec(
            QStringLiteral("DELETE FROM StationsSentMessages WHERE station_id = :station_id AND timedate < :timedate"),
            since);
    };
    // A positive counter extends the history. For example, 5 at second 1000 and 8 at second 2000
    // are both kept.
    if (status.messageCounter && *status.messageCounter > 0)
        return insertCounter();
    // A zero at second 3000 would then delete the rows of 1000 and 2000 and store 0 at 3000, so
    // later differences are taken from the new start.
    if (status.messageCounter)
        return deleteOlder() && insertCounter();
    // Without a counter in the status the earlier rows are dropped too, but no new row can be
    // written.
    return deleteOlder();
}

// Joins three reads in memory by station id: schedules, tarifficators and the station rows
// themselves. Failures are not reported, so an empty list can mean an empty table or a failed
// query.
QList<Station> PIRUNDatabase::getStations() const
{
    QList<Station> stations;
    DbManager::Client client = openClient();
    client.setForwardOnly(true);  // rows are read once: no cached result set
    // Holds the three reads on one state of the database. Without it a write in between could pair
    // a station with a schedule from before or after its own row.
    DbManager::Transaction transaction(client, DbManager::Transaction::Deferred);
    // Schedules and tarifficators are read whole, once: a query per station would scan
    // the schedule table once per station.
    const QHash<qint64, QList<SchedulePoint>> schedules = querySchedules(client);
    const QHash<qint64, Station::Tarifficator> tarifficators = queryTarifficators(client);
    client.exec(kSelectStations, [&](QSqlQuery &query) {
        while (query.next()) {
            const qint64 id = query.value(0).toLongLong();
            const Station::Tarifficator tarifficator = tarifficators.value(id);
            const QList<SchedulePoint> points = schedules.value(id);
            // Keeps "no schedule known" apart from "known to be empty". With the flag in column 12
            // set and no points, the station gets an empty list; with points present it gets them
            // whatever the flag says; with neither, the optional stays empty.
            std::optional<QList<SchedulePoint>> schedule;
            if (query.value(12).toBool() || !points.isEmpty())
                schedule = points;
            stations.append(stationFromRow(query, schedule, tarifficator));
        }
    });
    return stations;
}

// Reads two columns instead of building whole stations with schedules and tarifficators. The
// result is keyed by phone, so a later row with the same phone would replace an earlier one.
QHash<QString, std::optional<Station::Coordinates>> PIRUNDatabase::getStationPlaces() const
{
    QHash<QString, std::optional<Station::Coordinates>> places;
    DbManager::Client client = openClient();
    client.setForwardOnly(true);
    client.exec(QStringLiteral("SELECT phone_number, coordinates FROM Stations"), [&places](QSqlQuery &query) {
        while (query.next())
            places.insert(query.value(0).toString(), coordinatesFromColumn(query.value(1)));
    });
    return places;
}

// False covers both a refused address and a failed write; a caller that must tell them apart uses
// addStations. Calling first() is valid because addStations returns one entry per station given.
bool PIRUNDatabase::addStation(const Station &station)
{
    const std::optional<QList<bool>> stored = addStations({station});
    return stored && stored->first();
}

// Stores a batch in one transaction. The returned list runs parallel to the input, with false for
// each station whose address was already taken; no value at all means that nothing was stored. A
// set passed in `known` replaces the read of the taken addresses and is extended with the stations
// added here, so a caller can reuse it over several batches.
std::optional<QList<bool>> PIRUNDatabase::addStations(const QList<Station> &stations, TakenAddresses *known)
{
    DbManager::Client client = openClient();
    DbManager::Transaction transaction(client);
    TakenAddresses read;
    // Read once for the whole batch and inside the transaction, not once per station.
    if (!known)
        read = takenAddresses(client);
    TakenAddresses &taken = known ? *known : read;
    QList<bool> stored;
    stored.reserve(stations.size());
    for (const Station &station : stations) {
        // Also catches repeats within the batch, since each stored station joins the set below.
        // Given A, A, B with both addresses free, the result is true, false, true.
        if (taken.contains(station.phone)) {
            warnTakenAddress("addStations", station.phone);
            stored.append(false);
            continue;
        }
        // A failed write, unlike a taken address, gives up the batch: the rollback also takes back
        // the stations inserted before it.
        if (!insertStation(client, station)) {
            transaction.rollback();
            return std::nullopt;
        }
        taken.add(station.phone, int(station.modemType));
        stored.append(true);
    }
    if (!transaction.commit())
        return std::nullopt;
    // Signals wait for the commit, so a slot that reads the database finds the rows and no signal
    // goes out for a batch that was undone.
    for (qsizetype i = 0; i < stations.size(); ++i) {
        if (stored.at(i))
            emit stationAdded(stations.at(i).phone);
    }
    return stored;
}

// A copy of the state at the time of the call, with no station left out. Its result fits the
// `known` parameter of addStations.
TakenAddresses PIRUNDatabase::takenAddresses() const
{
    DbManager::Client client = openClient();
    return takenAddresses(client);
}

// The station row goes first because its schedule rows and status update need the new id. The
// chained && stops at the first failure and leaves the partial rows for the caller to roll back.
bool PIRUNDatabase::insertStation(DbManager::Client &client, const Station &station)
{
    std::optional<qint64> id;
    const bool inserted = client.exec(kInsertStation, stationBindings(station), [&id](QSqlQuery &query) {
        // Read inside the callback, where the query that did the insert is at hand. An invalid id
        // leaves `id` empty, and the method then returns false instead of writing rows for an
        // unknown station.
        const QVariant lastId = query.lastInsertId();
        if (lastId.isValid())
            id = lastId.toLongLong();
    });
    // A row just inserted has no schedule rows to replace.
    return inserted && id && insertSchedule(client, *id, station.schedule.value_or(QList<SchedulePoint>()))
        && updateStationStatus(client, *id, station.status);
}

// `except` leaves out one station by id, so that updateStations does not see a station's own
// stored address as a conflict with its new one.
TakenAddresses PIRUNDatabase::takenAddresses(DbManager::Client &client, std::optional<qint64> except)
{
    TakenAddresses taken;
    client.setForwardOnly(true);  // read once: no cached result set
    client.exec(QStringLiteral("SELECT id, phone_number, modem_type FROM Stations"), [&](QSqlQuery &query) {
        while (query.next()) {
            // An empty optional is never equal to a number, so without `except` each row is added.
            if (query.value(0).toLongLong() != except)
                taken.add(query.value(1).toString(), query.value(2).toInt());
        }
    });
    return taken;
}

// Two results are reported: the return value is true only if each entry was written, while
// `committed` tells whether the transaction went through. With three entries and one unknown
// phone, two are stored, `committed` is true and the method returns false.
bool PIRUNDatabase::updateStations(const QList<QPair<QString, Station>> &stations, bool *committed)
{
    // Cleared before any work, so each early return below leaves it false.
    setFlag(committed, false);
    DbManager::Client client = openClient();
    DbManager::Transaction transaction(client);
    QList<QPair<QString, QString>> written;  // (old phone, new phone)
    for (const auto &[oldPhone, station] : stations) {
        // Looked up by the old phone, which the row still carries. As this happens inside the
        // loop, an entry sees the renames made by the entries before it.
        const std::optional<qint64> id = getStationId(client, oldPhone);
        if (!id) {
            warnUnknownStation("updateStations", oldPhone);
            continue;
        }
        // A new address must not name another station's cabinet.
        if (station.phone != oldPhone && takenAddresses(client, id).contains(station.phone)) {
            // The addresses are read again for each changed phone, so they include the renames
            // already made in this transaction. The refusal undoes the whole batch, not just this
            // entry.
            warnTakenAddress("updateStations", station.phone);
            transaction.rollback();
            return false;
        }
        // The schedule is rewritten in full along with the row, so a station passed without one
        // ends up with no stored points.
        if (!client.exec(kUpdateStation, stationBindings(station, {{QStringLiteral(":id"), *id}}))
            || !saveSchedule(client, *id, station.schedule.value_or(QList<SchedulePoint>()))) {
            transaction.rollback();
            return false;
        }
        written.append({oldPhone, station.phone});
    }
    if (!transaction.commit())
        return false;
    setFlag(committed, true);
    // The phone change is announced before the update, so that a listener holding data under the
    // old phone can move it before it hears of the new one.
    for (const auto &[oldPhone, newPhone] : written) {
        if (oldPhone != newPhone)
            emit stationPhoneChanged(oldPhone, newPhone);
        emit stationUpdated(newPhone);
        emit scheduleChanged(newPhone);
    }
    return written.size() == stations.size();
}

// For a single entry the return value says enough: false means that nothing was changed, so no
// `committed` flag is needed.
bool PIRUNDatabase::updateStation(const QString &oldPhone, const Station &station)
{
    return updateStations({{oldPhone, station}});
}

// Follows the rules of updateStations: unknown phones are skipped with a warning, a failed write
// undoes the batch, and signals go out after the commit.
bool PIRUNDatabase::updateStationStatuses(const QList<QPair<QString, StationStatus>> &statuses, bool *committed)
{
    setFlag(committed, false);
    DbManager::Client client = openClient();
    DbManager::Transaction transaction(client);
    QStringList written;
    for (const auto &[phone, status] : statuses) {
        const std::optional<qint64> id = getStationId(client, phone);
        if (!id) {
            warnUnknownStation("updateStationStatuses", phone);
            continue;
        }
        if (!updateStationStatus(client, *id, status)) {
            transaction.rollback();
            return false;
        }
        written.append(phone);
    }
    if (!transaction.commit())
        return false;
    setFlag(committed, true);
    for (const QString &phone : written)
        emit stationStatusUpdated(phone);
    return written.size() == statuses.size();
}

// Naming the list type makes the call go to the batch overload and not back to this one.
bool PIRUNDatabase::updateStationStatuses(const QString &phone, const StationStatus &status)
{
    return updateStationStatuses(QList<QPair<QString, StationStatus>>{{phone, status}});
}

// Same batch rules as updateStationStatuses. Listeners get the same signal as for a status, so
// they need no separate one for tarifficators.
bool PIRUNDatabase::updateTarifficators(const QList<QPair<QString, Station::Tarifficator>> &tarifficators,
                                        bool *committed)
{
    setFlag(committed, false);
    DbManager::Client client = openClient();
    DbManager::Transaction transaction(client);
    QStringList written;
    for (const auto &[phone, tarifficator] : tarifficators) {
        const std::optional<qint64> id = getStationId(client, phone);
        if (!id) {
            warnUnknownStation("updateTarifficators", phone);
            continue;
        }
        // One row per station: the existing row's id is reused, none makes a new row.
        if (!client.exec(QStringLiteral("INSERT OR REPLACE INTO StationsTarifficators (id, station_id, enabled, sum, tariffs)"
                                        " VALUES ((SELECT id FROM StationsTarifficators WHERE station_id = :station_id),"
                                        " :station_id, :enabled, :sum, :tariffs)"),
                         {{QStringLiteral(":station_id"), *id},
                          {QStringLiteral(":enabled"), tarifficator.enabled},
                          {QStringLiteral(":sum"), tarifficator.sum},
                          {QStringLiteral(":tariffs"), tariffsToJson(tarifficator.tariffs)}})) {
            transaction.rollback();
            return false;
        }
        written.append(phone);
    }
    if (!transaction.commit())
        return false;
    setFlag(committed, true);
    for (const QString &phone : written)
        emit stationStatusUpdated(phone);
    return written.size() == tarifficators.size();
}

bool PIRUNDatabase::updateTarifficator(const QString &phone, const Station::Tarifficator &tarifficator)
{
    return updateTarifficators({{phone, tarifficator}});
}

// One DELETE with its cascades is atomic by itself, so no transaction is opened. A DELETE that
// matches no row is no SQL error, so the result does not tell whether the phone was stored.
bool PIRUNDatabase::removeStation(const QString &phone)
{
    DbManager::Client client = openClient();
    // The schema's cascades take the station's rows in every other table with it.
    if (!client.exec(QStringLiteral("DELETE FROM Stations WHERE phone_number = :phone_number"),
                     {{QStringLiteral(":phone_number"), textColumn(phone)}}))
        return false;
    emit stationRemoved(phone);
    return true;
}

// Merges the given positions into the stored ones: a station missing from `order` keeps its
// position, and an unknown phone is skipped without a warning. Both lookup tables are read up
// front, which saves two queries per station.
bool PIRUNDatabase::setStationsSortOrder(const QHash<QString, int> &order)
{
    DbManager::Client client = openClient();
    DbManager::Transaction transaction(client);
    QHash<QString, qint64> stationIds;
    bool ok = client.exec(QStringLiteral("SELECT id, phone_number FROM Stations"), [&stationIds](QSqlQuery &query) {
        while (query.next())
            stationIds.insert(query.value(1).toString(), query.value(0).toLongLong());
    });
    QHash<qint64, qint64> sortRows;  // station id -> its sort row
    ok = ok && client.exec(QStringLiteral("SELECT id, station_id FROM StationsSortOrder"),
                           [&sortRows](QSqlQuery &query) {
                               while (query.next())
                                   sortRows.insert(query.value(1).toLongLong(), query.value(0).toLongLong());
                           });
    for (auto it = order.constBegin(); ok && it != order.constEnd(); ++it) {
        const auto station = stationIds.constFind(it.key());
        if (station == stationIds.constEnd())
            continue;
        // Reusing the row's id makes the REPLACE hit the station's own row. If station 7 has sort
        // row 3, id 3 is written again; if it has none, the null id lets SQLite assign a new one.
        const auto sortRow = sortRows.constFind(station.value());
        ok = client.exec(QStringLiteral("INSERT OR REPLACE INTO StationsSortOrder (id, station_id, station_index)"
                                        " VALUES (:id, :station_id, :station_index)"),
                         {{QStringLiteral(":id"), sortRow == sortRows.constEnd() ? QVariant() : QVariant(sortRow.value())},
                          {QStringLiteral(":station_id"), station.value()},
                          {QStringLiteral(":station_index"), it.value()}});
    }
    if (!ok) {
        transaction.rollback();
        return false;
    }
    return transaction.commit();
}

// Unlike setStationsSortOrder, an unknown phone is a failure here. The inner SELECT plays the part
// of the sort-row lookup there: it yields the existing id, or NULL for a new row.
bool PIRUNDatabase::setStationSortOrder(const QString &phone, int index)
{
    DbManager::Client client = openClient();
    DbManager::Transaction transaction(client);
    const std::optional<qint64> id = getStationId(client, phone);
    if (!id) {
        transaction.rollback();
        return false;
    }
    const bool ok = client.exec(
        QStringLiteral("INSERT OR REPLACE INTO StationsSortOrder (id, station_id, station_index)"
                       " VALUES ((SELECT id FROM StationsSortOrder WHERE station_id = :station_id),"
                       " :station_id, :station_index)"),
        {{QStringLiteral(":station_id"), *id}, {QStringLiteral(":station_index"), index}});
    return ok && transaction.commit();
}

// Returns -1 both for an unknown station and for one without a stored position.
int PIRUNDatabase::getStationSortOrder(const QString &phone) const
{
    DbManager::Client client = openClient();
    const std::optional<qint64> id = getStationId(client, phone);
    if (!id)
        return -1;
    int index = -1;
    client.exec(QStringLiteral("SELECT station_index FROM StationsSortOrder WHERE station_id = :station_id"),
                {{QStringLiteral(":station_id"), *id}}, [&index](QSqlQuery &query) {
                    if (query.next())
                        index = query.value(0).toInt();
                });
    return index;
}

// Finds the counter of the earliest history row from `from` on that does not exceed `limit`, or 0
// if there is none. With rows 40, 12, 15 in time order and a limit of 20, the 40 is passed over
// and 12 is returned. A limit of zero or less always gives 0.
int PIRUNDatabase::getSentMessages(const QString &phone, const QDateTime &from, int limit) const
{
    DbManager::Client client = openClient();
    DbManager::Transaction transaction(client, DbManager::Transaction::Deferred);
    // SQLite numbers its rows from 1 unless told otherwise, so 0 stands for an unknown phone and
    // the query below finds nothing.
    const qint64 id = getStationId(client, phone).value_or(0);
    int counter = 0;
    client.exec(QStringLiteral("SELECT counter FROM StationsSentMessages WHERE timedate >= :from"
                               " AND station_id = :station_id AND :limit > 0 AND counter <= :limit"
                               " ORDER BY timedate ASC LIMIT 1"),
                {{QStringLiteral(":from"), from.toSecsSinceEpoch()},
                 {QStringLiteral(":station_id"), id},
                 {QStringLiteral(":limit"), limit}},
                [&counter](QSqlQuery &query) {
                    if (query.next())
                        counter = query.value(0).toInt();
                });
    return counter;
}

// Does the search of getSentMessages for all stations in one statement, with each station's own
// message_counter as the limit. Stations whose counter is missing, not an integer or not positive
// get no entry. Where no history row fits, the inner SELECT yields NULL, which toInt() turns into
// 0.
SentMessagesSnapshot PIRUNDatabase::getSentMessagesOfAll(const QDateTime &from) const
{
    DbManager::Client client = openClient();
    client.setForwardOnly(true);  // rows are read once: no cached result set
    SentMessagesSnapshot snapshot;
    snapshot.from = from;
    QHash<QString, SentMessagesSnapshot::Entry> &found = snapshot.byPhone;
    // The first stored position of a phone counts, as in getStationId.
    client.exec(QStringLiteral("SELECT s.phone_number, s.message_counter,"
                               " (SELECT m.counter FROM StationsSentMessages m WHERE m.station_id = s.id"
                               " AND m.timedate >= :from AND m.counter <= s.message_counter"
                               " ORDER BY m.timedate ASC LIMIT 1)"
                               " FROM Stations s WHERE typeof(s.message_counter) = 'integer'"
                               " AND s.message_counter > 0 ORDER BY s.id"),
                {{QStringLiteral(":from"), from.toSecsSinceEpoch()}}, [&found](QSqlQuery &query) {
                    found.reserve(1024);
                    while (query.next()) {
                        const QString phone = query.value(0).toString();
                        // Rows come in id order, so the station with the lowest id wins a shared
                        // phone.
                        if (!found.contains(phone))
                            found.insert(phone, {query.value(1).toInt(), query.value(2).toInt()});
                    }
                });
    return snapshot;
}

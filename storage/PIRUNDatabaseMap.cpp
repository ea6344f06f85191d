// Lamps, poles, station markers and cable lines of the map.
#include "storage/PIRUNDatabase.h"

#include "storage/StationColumns.h"

#include <QDebug>
#include <QSqlQuery>

namespace {

// The uid column is compared as text, so whatever writes or looks up a lamp has to use this one
// form, braces included; the same uid without braces would match no row.
QString uidText(const QUuid &uid)
{
    return uid.toString(QUuid::WithBraces);
}

// The stored colour: "#" and six lower-case hex digits, no alpha.
std::optional<QString> colorText(const QColor &color)
{
    // An invalid QColor still has a name, "#000000", so without this test such an object would
    // silently be stored as black.
    if (!color.isValid()) {
        qWarning() << "A map object with an invalid colour is not stored";
        return std::nullopt;
    }
    // For example, red 255, green 128 and blue 0 give "#ff8000".
    return color.name(QColor::HexRgb);
}

// Shared by kInsertLamp and kUpdateLamp, so its names must match the placeholders of both. The
// station travels as its phone number, which the statements turn into a row id.
DbManager::Client::Parameters lampBindings(const MapLamp &lamp, const QString &color)
{
    return {{QStringLiteral(":uid"), uidText(lamp.uid)},
            {QStringLiteral(":type"), lamp.type},
            {QStringLiteral(":phone"), StationColumns::textColumn(lamp.stationPhone)},
            {QStringLiteral(":latitude"), lamp.coordinate.latitude()},
            {QStringLiteral(":longitude"), lamp.coordinate.longitude()},
            {QStringLiteral(":color"), color},
            {QStringLiteral(":power"), lamp.power},
            {QStringLiteral(":annotation"), StationColumns::textColumn(lamp.annotation)}};
}

// Runs a write and reports whether it touched a row.
bool execChangingRows(DbManager::Client &client, const QString &statement, const DbManager::Client::Parameters &values)
{
    // Stays 0 unless the statement runs and reports its count, so a DELETE that is valid but
    // matches nothing ends as false.
    int rows = 0;
    const bool ok = client.exec(statement, values, [&rows](QSqlQuery &query) { rows = query.numRowsAffected(); });
    return ok && rows > 0;
}

} // namespace

std::vector<MapLamp> PIRUNDatabase::getMapLamps() const
{
    std::vector<MapLamp> lamps;
    DbManager::Client client = openClient();
    client.setForwardOnly(true);  // rows are read once: no cached result set
    // The LEFT JOIN keeps a lamp whose station can't be found; its phone then reads as an empty
    // string instead of the lamp dropping out of the map.
    client.exec(QStringLiteral("SELECT ML.uid, ML.type, St.phone_number, ML.latitude, ML.longitude, ML.color, ML.power,"
                               " ML.annotation FROM MapLamps AS ML LEFT JOIN Stations AS St ON ML.station_id == St.id"),
                [&lamps](QSqlQuery &query) {
                    while (query.next()) {
                        MapLamp lamp;
                        // Text that is no valid uid gives a null QUuid; the row is still returned.
                        lamp.uid = QUuid::fromString(query.value(0).toString());
                        lamp.type = query.value(1).toInt();
                        lamp.stationPhone = query.value(2).toString();
                        lamp.coordinate = QGeoCoordinate(query.value(3).toDouble(), query.value(4).toDouble());
                        lamp.color = QColor::fromString(query.value(5).toString());
                        lamp.power = query.value(6).toInt();
                        lamp.annotation = query.value(7).toString();
                        lamps.push_back(lamp);
                    }
                });
    return lamps;
}

std::vector<MapLine> PIRUNDatabase::getMapLines() const
{
    std::vector<MapLine> lines;
    DbManager::Client client = openClient();
    client.setForwardOnly(true);
    // MapLines stores row ids, while the rest of the program names lamps by uid, so MapLamps is
    // joined twice, once for each end. An end that finds no lamp comes back as a null uid.
    client.exec(QStringLiteral("SELECT MLF.uid, MLT.uid, phone_number FROM MapLines AS ML"
                               " LEFT JOIN MapLamps AS MLF ON MLF.id == from_id"
                               " LEFT JOIN MapLamps AS MLT ON MLT.id == to_id"
                               " LEFT JOIN Stations AS S ON S.id == ML.station_id"),
                [&lines](QSqlQuery &query) {
                    while (query.next()) {
                        MapLine line;
                        line.fromUid = QUuid::fromString(query.value(0).toString());
                        line.toUid = QUuid::fromString(query.value(1).toString());
                        line.stationPhone = query.value(2).toString();
                        lines.push_back(line);
                    }
                });
    return lines;
}

namespace {

// The inner SELECT gives NULL when no station has the phone number, and station_id is NOT NULL, so
// a lamp of an unknown station is refused. Phone numbers are unique, so it can't find two.
const QString kInsertLamp = QStringLiteral(
    "INSERT INTO MapLamps (uid, type, station_id, latitude, longitude, color, power, annotation)"
    " VALUES (:uid, :type, (SELECT id FROM Stations WHERE phone_number = :phone),"
    " :latitude, :longitude, :color, :power, :annotation)");

// The lamp is found by uid, which therefore can't be changed here. Moving it to another station
// works through the phone number and fails for an unknown one, as in the insert.
const QString kUpdateLamp = QStringLiteral(
    "UPDATE MapLamps SET type = :type, station_id = (SELECT id FROM Stations WHERE phone_number = :phone),"
    " latitude = :latitude, longitude = :longitude, color = :color, power = :power, annotation = :annotation"
    " WHERE uid == :uid");

const QString kMoveLamp = QStringLiteral("UPDATE MapLamps SET latitude = :latitude, longitude = :longitude WHERE uid == :uid");

} // namespace

// One lamp's statement. An update matching no row is no failure: it only announces nothing.
PIRUNDatabase::LampWritten PIRUNDatabase::writeMapLamp(DbManager::Client &client, const MapLamp &lamp,
                                                       LampWrite write)
{
    // Stays 0 when the update finds no uid. SQLite counts the rows a statement matched, so an
    // update that writes the same values again still counts as 1 and is reported as Stored.
    int rows = 0;
    const auto counted = [&rows](QSqlQuery &query) { rows = query.numRowsAffected(); };
    bool ok = false;
    // A move binds just the uid and the coordinate, so it needs neither a valid colour nor an
    // existing station phone in the lamp passed in.
    if (write == LampWrite::Move) {
        ok = client.exec(kMoveLamp,
                         {{QStringLiteral(":uid"), uidText(lamp.uid)},
                          {QStringLiteral(":latitude"), lamp.coordinate.latitude()},
                          {QStringLiteral(":longitude"), lamp.coordinate.longitude()}},
                         counted);
    } else {
        // The colour is checked before anything is sent: an invalid one makes the lamp Failed
        // without running a statement.
        const std::optional<QString> color = colorText(lamp.color);
        if (!color)
            return LampWritten::Failed;
        ok = client.exec(write == LampWrite::Insert ? kInsertLamp : kUpdateLamp, lampBindings(lamp, *color), counted);
    }
    if (!ok)
        return LampWritten::Failed;
    return rows > 0 ? LampWritten::Stored : LampWritten::NoRow;
}

// Common path of adding, changing and moving lamps: first one transaction for the whole list,
// then, if that fails, row by row, and at the end the signals. Returns true only when each lamp
// was stored, so false can still mean that some were. If written is given, written[i] tells the
// outcome for lamps[i].
bool PIRUNDatabase::writeMapLamps(const std::vector<MapLamp> &lamps, LampWrite write, std::vector<bool> *written)
{
    if (written)
        written->assign(lamps.size(), false);
    // Nothing to do counts as success, and written has already been emptied.
    if (lamps.empty())
        return true;
    // Points into the caller's vector, which must not change until the signals below have been
    // sent.
    std::vector<const MapLamp *> stored;
    stored.reserve(lamps.size());
    bool committed = false;
    if (lamps.size() > 1) {
        // Every row in one transaction: one sync of the file for the lot rather than one per row.
        DbManager::Client client = openClient();
        DbManager::Transaction transaction(client);
        // If the transaction could not begin, the loop is skipped and the lamps go through the
        // row-by-row path.
        bool ok = transaction.isActive();
        // The first Failed stops the loop, as the batch is lost anyway. NoRow does not: that lamp
        // is left out of stored while the others can still be committed.
        for (size_t i = 0; ok && i < lamps.size(); ++i) {
            const LampWritten result = writeMapLamp(client, lamps[i], write);
            ok = result != LampWritten::Failed;
            if (result == LampWritten::Stored)
                stored.push_back(&lamps[i]);
        }
        if (ok)
            committed = transaction.commit();
        else
            transaction.rollback();
    }
    if (!committed) {
        // One row, or a refused one among many (say, of a station gone meanwhile), which must not
        // cost the others: each row on its own.
        stored.clear();
        // Example: of three new lamps the second has an unknown station. The rollback took back
        // the first, so all are tried again; the first and third are stored, written becomes true,
        // false, true, and the result is false. The list was cleared before, or rolled-back lamps
        // would be announced.
        for (const MapLamp &lamp : lamps) {
            DbManager::Client client = openClient();
            if (writeMapLamp(client, lamp, write) == LampWritten::Stored)
                stored.push_back(&lamp);
        }
    }
    // Signals go out after the commit or the single writes, so listeners never hear of a lamp that
    // a rollback took back.
    for (const MapLamp *lamp : stored) {
        // The distance of the pointer from the first element is the lamp's index in the input: the
        // third lamp gives 2.
        if (written)
            (*written)[size_t(lamp - lamps.data())] = true;
        if (write == LampWrite::Insert)
            emit mapLampAdded(*lamp);
        else
            emit mapLampChanged(*lamp);
    }
    return stored.size() == lamps.size();
}

bool PIRUNDatabase::addMapLamp(const MapLamp &lamp)
{
    return writeMapLamps({lamp}, LampWrite::Insert);
}

bool PIRUNDatabase::addMapLamps(const std::vector<MapLamp> &lamps, std::vector<bool> *written)
{
    return writeMapLamps(lamps, LampWrite::Insert, written);
}

bool PIRUNDatabase::changeMapLamp(const MapLamp &lamp)
{
    return writeMapLamps({lamp}, LampWrite::Update);
}

bool PIRUNDatabase::changeMapLamps(const std::vector<MapLamp> &lamps, std::vector<bool> *written)
{
    return writeMapLamps(lamps, LampWrite::Update, written);
}

// The signal is mapLampChanged with the lamp as passed in, although only its coordinate was
// written. Callers should pass complete lamps, so that listeners do not take over fields that
// differ from the stored ones.
bool PIRUNDatabase::moveMapLamps(const std::vector<MapLamp> &lamps, std::vector<bool> *written)
{
    return writeMapLamps(lamps, LampWrite::Move, written);
}

// An unknown uid returns false and sends no signal. The lines removed along with the lamp are not
// announced by mapLineRemoved, so a listener must drop them itself on mapLampRemoved.
bool PIRUNDatabase::removeMapLamp(const QUuid &uid)
{
    DbManager::Client client = openClient();
    // The lines that end at the lamp go with it (cascade).
    if (!execChangingRows(client, QStringLiteral("DELETE FROM MapLamps WHERE uid == :uid"),
                          {{QStringLiteral(":uid"), uidText(uid)}}))
        return false;
    emit mapLampRemoved(uid);
    return true;
}

// Both lamps must be stored before their line: an unknown uid makes its inner SELECT give NULL,
// which the NOT NULL columns refuse. The table has no unique key on the two ends, so adding the
// same line twice makes two rows.
bool PIRUNDatabase::addMapLine(const MapLine &line)
{
    DbManager::Client client = openClient();
    if (!client.exec(QStringLiteral("INSERT INTO MapLines (station_id, from_id, to_id) VALUES ("
                                    " (SELECT id FROM Stations WHERE phone_number = :phone),"
                                    " (SELECT id FROM MapLamps WHERE uid = :from_uid),"
                                    " (SELECT id FROM MapLamps WHERE uid = :to_uid))"),
                     {{QStringLiteral(":phone"), StationColumns::textColumn(line.stationPhone)},
                      {QStringLiteral(":from_uid"), uidText(line.fromUid)},
                      {QStringLiteral(":to_uid"), uidText(line.toUid)}}))
        return false;
    emit mapLineAdded(line);
    return true;
}

// The line is identified by its two ends; its station phone plays no part. Should several rows
// join the same ends in this direction, they are all deleted and one signal is sent.
bool PIRUNDatabase::removeMapLine(const MapLine &line)
{
    DbManager::Client client = openClient();
    // Only the given direction matches.
    if (!execChangingRows(client,
                          QStringLiteral("DELETE FROM MapLines WHERE from_id == (SELECT id FROM MapLamps WHERE uid = :from_uid)"
                                         " AND to_id == (SELECT id FROM MapLamps WHERE uid = :to_uid)"),
                          {{QStringLiteral(":from_uid"), uidText(line.fromUid)},
                           {QStringLiteral(":to_uid"), uidText(line.toUid)}}))
        return false;
    emit mapLineRemoved(line);
    return true;
}

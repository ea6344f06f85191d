// Lamps, poles, station markers and cable lines of the map.
#include "storage/PIRUNDatabase.h"

#include "storage/StationColumns.h"

#include <QDebug>
#include <QSqlQuery>

namespace {

QString uidText(const QUuid &uid)
{
    return uid.toString(QUuid::WithBraces);
}

// The stored colour: "#" and six lower-case hex digits, no alpha.
std::optional<QString> colorText(const QColor &color)
{
    if (!color.isValid()) {
        qWarning() << "A map object with an invalid colour is not stored";
        return std::nullopt;
    }
    return color.name(QColor::HexRgb);
}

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
    int rows = 0;
    const bool ok = client.exec(statement, values, [&rows](QSqlQuery &query) { rows = query.numRowsAffected(); });
    return ok && rows > 0;
}

} // namespace

std::vector<MapLamp> PIRUNDatabase::getMapLamps() const
{
    std::vector<MapLamp> lamps;
    DbManager::Client client = openClient();
    client.exec(QStringLiteral("SELECT ML.uid, ML.type, St.phone_number, ML.latitude, ML.longitude, ML.color, ML.power,"
                               " ML.annotation FROM MapLamps AS ML LEFT JOIN Stations AS St ON ML.station_id == St.id"),
                [&lamps](QSqlQuery &query) {
                    while (query.next()) {
                        MapLamp lamp;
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

bool PIRUNDatabase::addMapLamp(const MapLamp &lamp)
{
    const std::optional<QString> color = colorText(lamp.color);
    if (!color)
        return false;
    DbManager::Client client = openClient();
    if (!client.exec(QStringLiteral("INSERT INTO MapLamps (uid, type, station_id, latitude, longitude, color, power, annotation)"
                                    " VALUES (:uid, :type, (SELECT id FROM Stations WHERE phone_number = :phone),"
                                    " :latitude, :longitude, :color, :power, :annotation)"),
                     lampBindings(lamp, *color)))
        return false;
    emit mapLampAdded(lamp);
    return true;
}

bool PIRUNDatabase::changeMapLamp(const MapLamp &lamp)
{
    const std::optional<QString> color = colorText(lamp.color);
    if (!color)
        return false;
    DbManager::Client client = openClient();
    if (!execChangingRows(client,
                          QStringLiteral("UPDATE MapLamps SET type = :type,"
                                         " station_id = (SELECT id FROM Stations WHERE phone_number = :phone),"
                                         " latitude = :latitude, longitude = :longitude, color = :color,"
                                         " power = :power, annotation = :annotation WHERE uid == :uid"),
                          lampBindings(lamp, *color)))
        return false;
    emit mapLampChanged(lamp);
    return true;
}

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

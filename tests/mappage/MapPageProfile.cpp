/*
 * Writes profile databases with plain SQLite, builds the map models over them and hands both to a
 * QML engine. Contents arrive as structs or are converted from a QML map, then go through
 * writeProfile() and fill() into a database, whose profile name is either given to Natives at
 * construction or made current by open(). The home folder must be redirected before a manager
 * exists, since that decides where profiles land. Reads for checks go through a separate SQLite
 * connection, not through the models.
 */
#include "MapPageProfile.h"

#include "core/RuntimePermissionsManager.h"
#include "map/MapLampsListModel.h"
#include "map/MapLinesListModel.h"
#include "profile/PIRUNSettings.h"
#include "profile/ProfilesManager.h"
#include "stations/StationsListModel.h"
#include "profile/ProfileDatabase.h"
#include "storage/PIRUNLogListModel.h"
#include "transport/ModemManager.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QUuid>
#include <QtQml/qqml.h>

#include <sqlite3.h>

// Built in the program's order; members go in the reverse order. The modems are the simulated
// ones, so nothing reaches a serial port. An empty profile name leaves the profile switchable.
struct MapPageProfile::Natives
{
    explicit Natives(const QString &fixedProfile)
        : profiles(fixedProfile, nullptr)
    {
    }

    // Declaration order is construction order: each initialiser below passes on members declared
    // above it, so moving one up would hand out a reference to an object not yet built.
    RuntimePermissionsManager permissions;
    ProfilesManager profiles;
    ProfileDatabase database{profiles};
    PIRUNSettings settings{profiles, nullptr};
    PIRUNLogListModel logModel{database, nullptr};
    ModemManager modemManager{&permissions, &settings, true, nullptr};
    StationsListModel stations{permissions, database, settings, modemManager, logModel, profiles, nullptr};
    MapLampsListModel lamps{database, nullptr};
    MapLinesListModel lines{database, nullptr};
};

namespace {

// The %1 stands without quotes because install() puts in a complete string literal, quotes and
// escapes included.
const char pluginQml[] = R"(
import QtPositioning
import MapLayer 1.0
Plugin {
    preferred: ["osm"]
    locales: ["ru_RU", "en_US"]
    PluginParameter { name: "osm.mapping.custom.host"; value: %1 }
    PluginParameter {
        name: "osm.mapping.copyright"
        value: "Данные карты <a href=\"https://www.openstreetmap.org/copyright\">OpenStreetMap</a>"
    }
}
)";

// One connection for the length of a scope. Statements must be finalized before it ends, as
// sqlite3_close() refuses to close while any remain.
class Sqlite
{
public:
    explicit Sqlite(const QString &path) { m_ok = sqlite3_open(QFile::encodeName(path).constData(), &m_db) == SQLITE_OK; }
    // Also runs after a failed open, where a null handle is harmless. Closing rolls back a
    // transaction still open, which is how fill() drops a half-written profile.
    ~Sqlite() { sqlite3_close(m_db); }
    bool ok() const { return m_ok; }
    sqlite3 *db() const { return m_db; }

    bool exec(const char *sql) { return m_ok && sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

    // Runs one statement with its values bound in order.
    bool run(const char *sql, const QVariantList &values)
    {
        sqlite3_stmt *statement = nullptr;
        // A failed prepare leaves the statement null, so there is nothing to finalize on this
        // return.
        if (!m_ok || sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr) != SQLITE_OK)
            return false;
        QList<QByteArray> texts;
        for (int i = 0; i < values.size(); ++i) {
            const QVariant &value = values.at(i);
            // Parameters count from 1, the list from 0. Only Double and Int keep a numeric
            // binding; other types, a qint64 or bool included, are bound as text and left to the
            // column's affinity.
            if (!value.isValid() || value.isNull()) {
                sqlite3_bind_null(statement, i + 1);
            } else if (value.typeId() == QMetaType::Double) {
                sqlite3_bind_double(statement, i + 1, value.toDouble());
            } else if (value.typeId() == QMetaType::Int) {
                sqlite3_bind_int(statement, i + 1, value.toInt());
            } else {
                // An empty string arrives here and not in the null branch, so it is stored as
                // empty text. SQLITE_TRANSIENT makes SQLite take its own copy during the call.
                texts.append(value.toString().toUtf8());
                sqlite3_bind_text(statement, i + 1, texts.last().constData(), -1, SQLITE_TRANSIENT);
            }
        }
        // Meant for statements that give no rows: a SELECT that finds one returns SQLITE_ROW and
        // counts as failed.
        const bool done = sqlite3_step(statement) == SQLITE_DONE;
        if (!done)
            qWarning() << "sqlite3:" << sqlite3_errmsg(m_db) << "in" << sql;
        sqlite3_finalize(statement);
        return done;
    }

private:
    sqlite3 *m_db = nullptr;
    bool m_ok = false;
};

// Brings a UUID to the one spelling with braces and lower-case digits. Lamps are stored and looked
// up by this text, so a line written without braces still finds its lamp.
QString uidText(const QString &text)
{
    return QUuid::fromString(text).toString();
}

// Everything goes into one transaction. After the first failure `ok` skips the remaining inserts.
// Stations come before lamps and lamps before lines, because the later inserts look up the row ids
// of the earlier ones.
bool fill(const QString &path, const MapPageProfile::Contents &contents)
{
    Sqlite sqlite(path);
    bool ok = sqlite.exec("BEGIN");
    for (const MapPageProfile::Station &station : contents.stations) {
        // Stored as "latitude;longitude". Seventeen significant digits bring back the same double:
        // 55.7 and 37.6 become "55.700000000000003;37.600000000000001". Without a place the column
        // is NULL.
        const QVariant place = station.place ? QVariant(QStringLiteral("%1;%2")
                                                            .arg(station.place->first, 0, 'g', 17)
                                                            .arg(station.place->second, 0, 'g', 17))
                                             : QVariant();
        const QVariant replyAge = station.replyAgeSeconds ? QVariant(*station.replyAgeSeconds) : QVariant();
        // The four bare marks take values 1 to 4 and ?5 is used twice, so five values suffice. An
        // age of 60 stores the current time less 60 seconds with a zone of 3; a null age makes
        // both columns NULL.
        ok = ok
            && sqlite.run("INSERT INTO Stations (name, phone_number, password, modem_type, coordinates,"
                          " timezone_hours, last_status_reply)"
                          " VALUES (?, ?, '1234', ?, ?, CASE WHEN ?5 IS NULL THEN NULL ELSE 3 END,"
                          " strftime('%s', 'now') - ?5)",
                          {station.name, station.phone, station.modemType, place, replyAge});
        // One unseen row per alert, so 3 alerts give three rows. `ok` in the condition matters
        // because the body overwrites it: a later success would otherwise hide a failure.
        for (int i = 0; ok && i < station.unseenAlerts; ++i) {
            ok = sqlite.run("INSERT INTO SystemLog (phone, station_name, type, message, timedate, seen)"
                            " VALUES (?, ?, 2, 'Авария', strftime('%s', 'now'), 0)",
                            {station.phone, station.name});
        }
    }
    // The station is found by phone number; a phone that matches none gives a NULL station_id.
    for (const MapPageProfile::Lamp &lamp : contents.lamps) {
        ok = ok
            && sqlite.run("INSERT INTO MapLamps (uid, type, station_id, latitude, longitude, color, power, annotation)"
                          " VALUES (?, ?, (SELECT id FROM Stations WHERE phone_number = ?), ?, ?, ?, ?, ?)",
                          {uidText(lamp.uid), lamp.type, lamp.stationPhone, lamp.latitude, lamp.longitude,
                           lamp.color.isEmpty() ? QStringLiteral("#000000") : lamp.color, lamp.powerWatt,
                           lamp.annotation});
    }
    for (const MapPageProfile::Line &line : contents.lines) {
        ok = ok
            && sqlite.run("INSERT INTO MapLines (station_id, from_id, to_id) VALUES ("
                          " (SELECT id FROM Stations WHERE phone_number = ?),"
                          " (SELECT id FROM MapLamps WHERE uid = ?), (SELECT id FROM MapLamps WHERE uid = ?))",
                          {line.stationPhone, uidText(line.fromUid), uidText(line.toUid)});
    }
    // Without the COMMIT, closing the connection on return undoes every insert.
    return ok && sqlite.exec("COMMIT");
}

// Missing keys fall back to empty lists, zeros or the defaults given here, so a test names only
// what it needs.
MapPageProfile::Contents contentsFromQml(const QVariantMap &map)
{
    MapPageProfile::Contents contents;
    for (const QVariant &item : map.value(QStringLiteral("stations")).toList()) {
        const QVariantMap station = item.toMap();
        MapPageProfile::Station record;
        record.phone = station.value(QStringLiteral("phone")).toString();
        // The phone stands in only when the name key is absent; an explicitly empty name stays
        // empty.
        record.name = station.value(QStringLiteral("name"), record.phone).toString();
        const QVariantList place = station.value(QStringLiteral("coordinates")).toList();
        if (place.size() == 2)
            record.place = qMakePair(place.at(0).toDouble(), place.at(1).toDouble());
        record.unseenAlerts = station.value(QStringLiteral("alerts")).toInt();
        record.modemType = station.value(QStringLiteral("modemType")).toInt();
        // Tested by presence, since an age of 0 is a real value, a reply just now, and differs
        // from no reply.
        if (station.contains(QStringLiteral("replyAge")))
            record.replyAgeSeconds = station.value(QStringLiteral("replyAge")).toInt();
        contents.stations.append(record);
    }
    for (const QVariant &item : map.value(QStringLiteral("lamps")).toList()) {
        const QVariantMap lamp = item.toMap();
        const QString uid = lamp.value(QStringLiteral("uid")).toString();
        // A line in the same contents cannot refer to a lamp whose uid is generated here.
        contents.lamps.append({uid.isEmpty() ? QUuid::createUuid().toString() : uid,
                               lamp.value(QStringLiteral("type")).toInt(),
                               lamp.value(QStringLiteral("station")).toString(),
                               lamp.value(QStringLiteral("latitude")).toDouble(),
                               lamp.value(QStringLiteral("longitude")).toDouble(),
                               lamp.value(QStringLiteral("color")).toString(),
                               lamp.value(QStringLiteral("power"), 100).toInt(),
                               lamp.value(QStringLiteral("annotation")).toString()});
    }
    for (const QVariant &item : map.value(QStringLiteral("lines")).toList()) {
        const QVariantMap line = item.toMap();
        contents.lines.append({line.value(QStringLiteral("station")).toString(),
                               line.value(QStringLiteral("from")).toString(),
                               line.value(QStringLiteral("to")).toString()});
    }
    return contents;
}

// Profiles and their list live below the data and config folders of the private home.
void useHome(const QTemporaryDir &home)
{
    QDir(home.path()).mkpath(QStringLiteral("data"));
    QDir(home.path()).mkpath(QStringLiteral("config"));
    // The environment belongs to the whole process, so a later MapPageProfile redirects the
    // folders for everything that looks them up afterwards.
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
}

} // namespace

MapPageProfile::MapPageProfile()
{
    useHome(m_home);
    m_natives = std::make_unique<Natives>(QString());
}

// The profile is written first so that the objects find its rows while they are being built.
MapPageProfile::MapPageProfile(const Contents &contents)
{
    useHome(m_home);
    const QString name = writeProfile(contents);
    if (name.isEmpty())
        qFatal("the profile could not be written");
    m_natives = std::make_unique<Natives>(name);
}

// Defined here because unique_ptr needs the complete Natives to delete it. The objects go before
// m_home, so the folder is removed only after they are gone.
MapPageProfile::~MapPageProfile() = default;

QString MapPageProfile::writeProfile(const Contents &contents)
{
    // The counter gives mappage1, mappage2 and so on; a failed write uses up its number too, so no
    // name comes twice from one object.
    const QString name = QStringLiteral("mappage%1").arg(++m_opened);
    QString path;
    {
        // A manager bound to the new profile creates its database with the current schema.
        ProfilesManager profile(name);
        ProfileDatabase schema(profile);
        path = schema.path();
    }
    // Both schema objects are destroyed by now, and fill() works through its own connection.
    return fill(path, contents) ? name : QString();
}

// The contents are written before the check, so a refused switch still leaves the new database on
// disk. Success is judged by reading the current name back.
bool MapPageProfile::open(const Contents &contents)
{
    const QString name = writeProfile(contents);
    if (name.isEmpty() || !m_natives->profiles.canChangeProfile())
        return false;
    m_natives->profiles.setCurrentProfile(name);
    return m_natives->profiles.currentProfile() == name;
}

bool MapPageProfile::open(const QVariantMap &contents)
{
    return open(contentsFromQml(contents));
}

// Gives an empty list both for a failed query and for one without rows; only the failure logs a
// warning. Just the first statement in the text is run.
QVariantList MapPageProfile::rows(const QString &sql) const
{
    QVariantList result;
    Sqlite sqlite(databasePath());
    sqlite3_stmt *statement = nullptr;
    const QByteArray text = sql.toUtf8();
    if (!sqlite.ok() || sqlite3_prepare_v2(sqlite.db(), text.constData(), -1, &statement, nullptr) != SQLITE_OK) {
        qWarning() << "sqlite3:" << sqlite3_errmsg(sqlite.db()) << "in" << sql;
        return result;
    }
    while (sqlite3_step(statement) == SQLITE_ROW) {
        QVariantList row;
        for (int column = 0; column < sqlite3_column_count(statement); ++column) {
            switch (sqlite3_column_type(statement, column)) {
            case SQLITE_INTEGER:
                row.append(sqlite3_column_int64(statement, column));
                break;
            case SQLITE_FLOAT:
                row.append(sqlite3_column_double(statement, column));
                break;
            case SQLITE_NULL:
                // Keeps the column's place, so later indexes in the row do not shift.
                row.append(QVariant());
                break;
            default:
                row.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, column))));
            }
        }
        // The QVariant wrapper keeps the row nested. Appending the bare list would join its items
        // to the result: two rows of two columns would become four entries.
        result.append(QVariant(row));
    }
    sqlite3_finalize(statement);
    return result;
}

QString MapPageProfile::databasePath() const
{
    return m_natives->database.path();
}

// Call before loading QML that uses these names. The context does not own the objects, so this
// profile must outlive the use the engine makes of them.
void MapPageProfile::install(QQmlEngine &engine, const QString &tileServer)
{
    m_natives->stations.publishTo(engine);

    QQmlContext *context = engine.rootContext();
    context->setContextProperty(QStringLiteral("mapProfile"), this);
    context->setContextProperty(QStringLiteral("mapLampsListModel"), &m_natives->lamps);
    context->setContextProperty(QStringLiteral("mapLinesListModel"), &m_natives->lines);
    context->setContextProperty(QStringLiteral("pirunSettings"), &m_natives->settings);
    context->setContextProperty(QStringLiteral("profilesManager"), &m_natives->profiles);
    context->setContextProperty(QStringLiteral("permissionsManager"), &m_natives->permissions);
    context->setContextProperty(QStringLiteral("logListModel"), &m_natives->logModel);
    context->setContextProperty(QStringLiteral("modemManager"), &m_natives->modemManager);

    QQmlComponent component(&engine);
    // JSON supplies the quoting and escaping. A document needs an array around the string, so
    // ["tiles"] is built and its first and last characters are cut off, leaving "tiles" with its
    // quotes.
    const QByteArray host = QJsonDocument(QJsonArray{tileServer}).toJson(QJsonDocument::Compact);
    component.setData(QString::fromUtf8(pluginQml).arg(QString::fromUtf8(host.mid(1, host.size() - 2))).toUtf8(),
                      QUrl(QStringLiteral("qrc:/mappage/MapPlugin.qml")));
    QObject *plugin = component.create();
    if (!plugin) {
        qWarning() << "The map plug-in could not be made:" << component.errorString();
        // The other properties are already published at this point; only mapPlugin stays
        // undefined.
        return;
    }
    // create() leaves ownership with the caller; the parent makes the plug-in live as long as the
    // engine.
    plugin->setParent(&engine);
    context->setContextProperty(QStringLiteral("mapPlugin"), plugin);
}

// open() changes the profile inside the same Natives, so this reference and those below stay valid
// until the profile object is destroyed.
StationsListModel &MapPageProfile::stations()
{
    return m_natives->stations;
}

MapLampsListModel &MapPageProfile::lamps()
{
    return m_natives->lamps;
}

MapLinesListModel &MapPageProfile::lines()
{
    return m_natives->lines;
}

PIRUNSettings &MapPageProfile::settings()
{
    return m_natives->settings;
}

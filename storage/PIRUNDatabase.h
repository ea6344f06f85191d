#pragma once

#include "core/MapObjects.h"
#include "core/Station.h"
#include "storage/AccumStatistics.h"
#include "storage/DbManager.h"
#include "storage/LogMessage.h"
#include "storage/TakenAddresses.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The sent-SMS counters of the stations at one instant, by phone: the limit asked with (the
// station's stored counter) and the counter found (0 when none).
struct SentMessagesSnapshot
{
    struct Entry
    {
        int limit = 0;
        int counter = 0;
    };
    QDateTime from;
    QHash<QString, Entry> byPhone;
};

// The database of one profile, kept in a file of fixed name inside the profile's folder:
// brings the file to the current schema when it opens it, moves to another folder when the
// profile changes and announces every change of stored data. Every operation opens its own
// connection on the calling thread.
class PIRUNDatabase : public QObject
{
    Q_OBJECT
public:
    static constexpr int kSchemaVersion = 15;

    explicit PIRUNDatabase(const QString &folder, QObject *parent = nullptr);
    ~PIRUNDatabase() override;

    // The name of the database file inside a profile's folder.
    static QString fileName();
    // The database file in use.
    QString path() const;
    // Why the file could not be used (damaged, or version 0 over the program's tables): the
    // program then works without it and never writes it. Empty when the file is in use.
    QString openingError() const { return m_openingError; }
    // Stores into the database of another folder from now on: announces the switch first
    // (aboutToChangeProfile), then opens the other file as at construction.
    void setFolder(const QString &folder);

    // ---- Stations (PIRUNDatabaseStations.cpp) ----
    // Phones are compared as stored. The batched writers skip (with a warning) a pair
    // whose phone no station has and still write the others; they return true only
    // when every pair was written. `committed` tells the two failures apart: it is false
    // when the storage failed and nothing was written (worth another try), true when only
    // unknown phones were skipped.
    QList<Station> getStations() const;
    // Only the phone and coordinates of every station: what the map needs of them.
    QHash<QString, std::optional<Station::Coordinates>> getStationPlaces() const;
    // A station whose address is taken (TakenAddresses) is refused, like one whose phone is
    // stored already.
    bool addStation(const Station &station);
    // Stores the stations in one transaction, each unless its address is taken; tells which
    // were stored, or nothing when the storage failed and none was. `known`, when given, stands
    // for the stored addresses (a caller storing many chunks reads them once) and gets the
    // stored stations' added; after a failure it is to be read anew.
    std::optional<QList<bool>> addStations(const QList<Station> &stations, TakenAddresses *known = nullptr);
    // The addresses of every stored station.
    TakenAddresses takenAddresses() const;
    bool updateStations(const QList<QPair<QString, Station>> &stations,  // (old phone, record)
                        bool *committed = nullptr);
    bool updateStation(const QString &oldPhone, const Station &station);
    bool updateStationStatuses(const QList<QPair<QString, StationStatus>> &statuses, bool *committed = nullptr);
    bool updateStationStatuses(const QString &phone, const StationStatus &status);
    bool updateTarifficators(const QList<QPair<QString, Station::Tarifficator>> &tarifficators,
                             bool *committed = nullptr);
    bool updateTarifficator(const QString &phone, const Station::Tarifficator &tarifficator);
    bool removeStation(const QString &phone);
    // All positions or none; false when they could not be stored.
    bool setStationsSortOrder(const QHash<QString, int> &order);
    bool setStationSortOrder(const QString &phone, int index);
    int getStationSortOrder(const QString &phone) const;
    // Every stored display position at once, by phone (PIRUNDatabaseSortOrder.cpp).
    QHash<QString, int> getStationsSortOrder() const;
    // The first sent-SMS counter at or after `from` that is at most `limit`; 0 when none.
    int getSentMessages(const QString &phone, const QDateTime &from, int limit) const;
    // getSentMessages of every station whose stored counter is positive, that counter being the
    // limit, in one query.
    SentMessagesSnapshot getSentMessagesOfAll(const QDateTime &from) const;

    // ---- Energy readings (PIRUNDatabaseStatistics.cpp) ----
    // Readings are stored per station and whole UTC minute. The interval queries read
    // the date and time-of-day fields of their bounds as UTC and return local-time
    // values carrying the UTC date and time of each reading; the closest-reading
    // queries work with true instants.
    void addAccumStatisticsPoint(const QString &phone, const StatisticsPoint &point);
    // Replaces all readings of the station in one transaction; nothing changes on failure.
    bool replaceAccumStatistics(const QString &phone, const QList<AccumStatisticsPoint> &points);
    QList<AccumStatisticsPoint> queryAccumStatistics(const QString &phone, const QDateTime &from,
                                                     const QDateTime &to) const;
    QDateTime getLastStaticsUpdate(const QString &phone) const;
    StatisticsPoint getClosestLaterPoint(const QString &phone, const QDateTime &date) const;
    StatisticsPoint getClosestEarlierPoint(const QString &phone, const QDateTime &date) const;
    // The closest readings of every station that has one, by phone.
    QHash<QString, StatisticsPoint> getClosestLaterPoints(const QDateTime &date) const;
    QHash<QString, StatisticsPoint> getClosestEarlierPoints(const QDateTime &date) const;
    // The stored readings (intervalSec < 1) or the readings on the grid from..to.
    QList<StatisticsPoint> getAccumStatistics(const QString &phone, const QDateTime &from, const QDateTime &to,
                                              int intervalSec) const;
    // Average power per interval of the grid from..to; intervalSec must be positive.
    QList<StatisticsPoint> getPowerStatistics(const QString &phone, const QDateTime &from, const QDateTime &to,
                                              int intervalSec) const;
    // The times of the steps of every power series from..to.
    static QList<QDateTime> powerGrid(const QDateTime &from, const QDateTime &to, int intervalSec);
    // getPowerStatistics of every station that has readings in the range it reads, one station
    // after the other, in one pass over the readings; a station without gets no call (its
    // series would be all no-data).
    void forEachPowerStatistics(const QDateTime &from, const QDateTime &to, int intervalSec,
                                const std::function<void(const QString &phone, const QList<StatisticsPoint> &series)>
                                    &onStation) const;

    // ---- Map objects (PIRUNDatabaseMap.cpp) ----
    // Every lamp or line belongs to a stored station. Writes of an unknown lamp or line,
    // or of an invalid colour, fail and emit nothing.
    std::vector<MapLamp> getMapLamps() const;
    std::vector<MapLine> getMapLines() const;
    bool addMapLamp(const MapLamp &lamp);
    bool changeMapLamp(const MapLamp &lamp);
    // Many rows in one transaction, each announced as the single-row operations announce it once
    // all are stored; a row that is refused is left out, the others are still stored. True when
    // every row was written; `written`, when given, tells which were, position by position.
    bool addMapLamps(const std::vector<MapLamp> &lamps, std::vector<bool> *written = nullptr);
    bool changeMapLamps(const std::vector<MapLamp> &lamps, std::vector<bool> *written = nullptr);
    // As changeMapLamps, for rows of which only the place changed: only it is written.
    bool moveMapLamps(const std::vector<MapLamp> &lamps, std::vector<bool> *written = nullptr);
    bool removeMapLamp(const QUuid &uid);
    bool addMapLine(const MapLine &line);
    bool removeMapLine(const MapLine &line);

    // ---- System log (storage/PIRUNDatabaseLog.cpp) ----
    // Every SystemLog row in storage order, each with its row id.
    std::vector<LogMessage> getLogEntries() const;
    // Stores the entries, in order, in one transaction; returns their row ids, or nothing when
    // the batch could not be stored.
    std::vector<qint64> addLogEntries(const std::vector<LogMessage> &entries);
    // Writes the message and seen flag of the entry's own row (found by its id).
    void updateLogEntry(const LogMessage &entry);
    void updateLogEntries(const std::vector<LogMessage> &entries);
    bool clearLogEntries();
    // The stored form of a message: an indented JSON array of its lines.
    static QByteArray logMessageToJson(const QStringList &lines);
    static QStringList logMessageFromJson(const QByteArray &json);

Q_SIGNALS:
    // Emitted on the GUI thread right before the database switches to another profile: the
    // batched writers store what they hold into the profile it was made for.
    void aboutToChangeProfile();
    // The opening error changed (set before dbOpened of the file it is about).
    void openingErrorChanged();


signals:
    void dbOpened();
    void stationAdded(QString phone);
    void stationUpdated(QString phone);
    void stationPhoneChanged(QString oldPhone, QString newPhone);
    void stationStatusUpdated(QString phone);
    void stationRemoved(QString phone);
    void mapLampAdded(MapLamp lamp);
    void mapLampChanged(MapLamp lamp);
    void mapLampRemoved(QUuid uid);
    void mapLineAdded(MapLine line);
    void mapLineRemoved(MapLine line);
    void scheduleChanged(QString phone);

private:
    // A connection for a data operation: foreign keys enforced, so deletions cascade.
    DbManager::Client openClient() const;
    // The manager of the moment; a caller's copy keeps it alive across a profile switch.
    std::shared_ptr<DbManager> manager() const;
    static std::shared_ptr<DbManager> makeManager(const QString &folder);

    // Opening sequence and schema steps (PIRUNDatabaseSchema.cpp).
    void initDatabase();
    void setOpeningError(const QString &error);
    bool createTables(DbManager::Client &client);
    bool migrateSchema(DbManager::Client &client);
    bool updateSchemaV0toV1(DbManager::Client *client);
    bool updateSchemaV1toV2(DbManager::Client *client);
    bool updateSchemaV2toV3(DbManager::Client *client);
    bool updateSchemaV3toV4(DbManager::Client *client);
    bool updateSchemaV4toV5(DbManager::Client *client);
    bool updateSchemaV5toV6(DbManager::Client *client);
    bool updateSchemaV6toV7(DbManager::Client *client);
    bool updateSchemaV7toV8(DbManager::Client *client);
    bool updateSchemaV8toV9(DbManager::Client *client);
    bool updateSchemaV9toV10(DbManager::Client *client);
    bool updateSchemaV10toV11(DbManager::Client *client);
    bool updateSchemaV11toV12(DbManager::Client *client);
    bool updateSchemaV12toV13(DbManager::Client *client);
    bool updateSchemaV13toV14(DbManager::Client *client);
    bool updateSchemaV14toV15(DbManager::Client *client);
    void purgeSystemLog(DbManager::Client &client);

    // Station building blocks, on the caller's connection and transaction.
    static std::optional<qint64> getStationId(DbManager::Client &client, const QString &phone);
    static bool insertStation(DbManager::Client &client, const Station &station);
    // The addresses of every stored station but one.
    static TakenAddresses takenAddresses(DbManager::Client &client, std::optional<qint64> except = std::nullopt);
    static QHash<qint64, QList<SchedulePoint>> querySchedules(DbManager::Client &client);
    static QHash<qint64, Station::Tarifficator> queryTarifficators(DbManager::Client &client);
    // Replaces the station's schedule rows; insertSchedule only adds the rows.
    static bool saveSchedule(DbManager::Client &client, qint64 stationId, const QList<SchedulePoint> &schedule);
    static bool insertSchedule(DbManager::Client &client, qint64 stationId, const QList<SchedulePoint> &schedule);
    static bool updateStationStatus(DbManager::Client &client, qint64 stationId, const StationStatus &status);
    // The station's readings between two UTC instants (seconds), as UTC times.
    static AccumStatisticsSeries readAccumStatistics(DbManager::Client &client, qint64 stationId, qint64 fromSecs,
                                                     qint64 toSecs);
    StatisticsPoint closestPoint(const QString &phone, const QDateTime &date, bool later) const;
    QHash<QString, StatisticsPoint> closestPoints(const QDateTime &date, bool later) const;

    enum class LampWrite { Insert, Update, Move };
    enum class LampWritten { Stored, NoRow, Failed };
    static LampWritten writeMapLamp(DbManager::Client &client, const MapLamp &lamp, LampWrite write);
    bool writeMapLamps(const std::vector<MapLamp> &lamps, LampWrite write, std::vector<bool> *written = nullptr);

    mutable QMutex m_managerMutex;
    std::shared_ptr<DbManager> m_manager;
    QString m_openingError;
};

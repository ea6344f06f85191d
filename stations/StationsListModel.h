#pragma once

#include "core/Station.h"
#include "stations/StationChangeWriter.h"
#include "storage/TakenAddresses.h"
#include "core/StationEnums.h"
#include "statistics/StatisticsExportRunner.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QGeoRectangle>
#include <QHash>
#include <QStringList>
#include <QSet>
#include <QTimer>
#include <QUrl>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ModemManager;
class QQmlEngine;
class PIRUNDatabase;
class PIRUNLogListModel;
class PIRUNSettings;
class ProfilesManager;
class RuntimePermissionsManager;
class StationObject;
struct StatisticsExportRequest;

// The operator's list of stations: one StationObject per stored station in display order,
// with the change writer and the one-minute tick they share, the modem summary for the status
// bar, and the operations on many stations at once.
class StationsListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(QString modemName READ modemName NOTIFY modemNameChanged)
    Q_PROPERTY(bool modemAvailable READ modemAvailable NOTIFY modemAvailableChanged)
    Q_PROPERTY(QVariant modemStatus READ modemStatus NOTIFY modemStatusChanged)
    Q_PROPERTY(double averageLongitude READ averageLongitude NOTIFY averageCoordinatesChanged)
    Q_PROPERTY(double averageLatitude READ averageLatitude NOTIFY averageCoordinatesChanged)
    Q_PROPERTY(QVariant focusRegion READ focusRegion NOTIFY averageCoordinatesChanged)
    // A running import: its lines gone through (stored or skipped) of all it has read so far.
    Q_PROPERTY(bool importing READ importing NOTIFY importProgressChanged)
    Q_PROPERTY(int importProcessed READ importProcessed NOTIFY importProgressChanged)
    Q_PROPERTY(int importTotal READ importTotal NOTIFY importProgressChanged)

public:
    // The queue states of a modem message, numbered as the providers number them.
    enum ModemStatus {
        ModemInQueue = 0,
        ModemSending = 1,
        ModemInternalError = 2,
        ModemSent = 3,
        ModemReceivedPart = 4,
        ModemPartTimeout = 5,
        ModemReceivedReply = 6,
        ModemTimeout = 7
    };
    Q_ENUM(ModemStatus)

    enum RefreshType { RefreshNone = 0, RefreshStatus = 1, RefreshConfig = 2, RefreshSchedule = 4 };
    Q_DECLARE_FLAGS(RefreshTypes, RefreshType)
    Q_FLAG(RefreshTypes)

    enum Roles {
        ObjectRole = Qt::UserRole + 1,
        NameRole,
        PhoneRole,
        StatusTextRole,
        StatusColorRole,
        UnseenAlertsCountRole
    };

    StationsListModel(RuntimePermissionsManager &permissions, PIRUNDatabase &database, PIRUNSettings &settings,
                      ModemManager &modemManager, PIRUNLogListModel &logModel, ProfilesManager &profiles,
                      QObject *parent = nullptr);
    ~StationsListModel() override;

    // Makes this list the singleton StationsListModel (and the list of MassControlHelper) of the
    // engine's QML; call before the engine loads anything that imports them.
    void publishTo(QQmlEngine &engine);
    // The list published to the engine, or null.
    static StationsListModel *publishedIn(const QQmlEngine *engine);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QString modemName() const;
    bool modemAvailable() const;
    QVariant modemStatus() const;
    double averageLongitude() const { return m_averageLongitude; }
    double averageLatitude() const { return m_averageLatitude; }
    QVariant focusRegion() const { return QVariant::fromValue(m_focusRegion); }
    bool importing() const { return m_import.lines > 0; }
    int importProcessed() const { return m_import.lines - int(m_import.pending.size()); }
    int importTotal() const { return m_import.lines; }

    Q_INVOKABLE bool addStation(const QString &name, const QString &phone, const QString &password,
                                StationEnums::Type modemType);
    Q_INVOKABLE bool addStation(const QString &name, const QString &phone, const QString &password, int modemType);
    // Starts adding the stations of a station list file (StationsListModelImport.cpp); false when
    // the file holds none or cannot be read. importEnded follows.
    Q_INVOKABLE bool importFromFile(const QUrl &filename);
    // Stores what is left of a running import now, in one go, into the profile it was read for,
    // and ends it (importEnded follows); nothing when no import runs. Run before the profile
    // is switched or the program ends.
    void finishImport();
    Q_INVOKABLE bool copyStationToProfile(const QString &phone, const QString &profile);
    Q_INVOKABLE bool removeStation(int index);
    Q_INVOKABLE bool removeStationByPhone(const QString &phone);
    Q_INVOKABLE void moveStation(int from, int to);
    Q_INVOKABLE void refreshStations(const QStringList &phones, StationsListModel::RefreshTypes refreshTypes);
    // The statistics exports (StationsListModelExport.cpp): each emits exportStarted, writes the
    // file on the global thread pool and ends with exportEnded(ok).
    Q_INVOKABLE void exportStatisticsForDate(const QUrl &fileUrl, const QStringList &filter, int format,
                                             const QDateTime &from);
    Q_INVOKABLE void exportConsumption(const QUrl &fileUrl, const QStringList &filter, int format,
                                       const QDateTime &from, const QDateTime &to, bool byPhases);
    Q_INVOKABLE void exportAveragePower(const QUrl &fileUrl, const QStringList &filter, int format,
                                        const QDateTime &from, const QDateTime &to, bool byPhases,
                                        int intervalSecs);
    Q_INVOKABLE QVariant getFocusRegionFor(const QStringList &phones) const;
    Q_INVOKABLE StationObject *getDummyStation();
    Q_INVOKABLE QVariantList getStationObjects(const QStringList &phones);
    Q_INVOKABLE int indexByPhone(const QString &phone) const;
    // The phones of every station, and of the enabled ones only, in list order: enough for a
    // checklist to work out its ticks without reading a row at a time.
    Q_INVOKABLE QStringList phones() const;
    Q_INVOKABLE QStringList enabledPhones() const;
    // The phones of the rows first to last: what a view reads of rows as they come or go, at the
    // cost of those rows alone.
    Q_INVOKABLE QStringList phonesOfRows(int first, int last) const;
    // The number of enabled stations, kept as stations come, go and change their state.
    Q_INVOKABLE int enabledCount() const { return int(m_enabledStations.size()); }
    // The first station whose phone is exactly this text; owned by the model.
    Q_INVOKABLE StationObject *getStationObject(const QString &phone) const;
    // The stations of these phones, each once (the one getStationObject gives), in the list's order.
    QList<StationObject *> stationsOfPhones(const QStringList &phones) const;

    // A copy of the record of the first station whose address equals this one under its modem type.
    std::optional<Station> findStationRecord(const QString &phone) const;
    void logErrorMessage(const QByteArray &phone, const QString &message);
    const std::vector<std::unique_ptr<StationObject>> &stationObjects() const { return m_stations; }
    StationDatabaseBatcher &stationBatcher() { return m_stationBatcher; }
    // The one-minute tick every station follows (benchmarks fire it at once).
    QTimer &tickTimer() { return m_tickTimer; }

    // What stores a chunk of imported stations (PIRUNDatabase::addStations unless replaced):
    // which were stored, or nothing when the storage refused them all.
    using StationsWriter = std::function<std::optional<QList<bool>>(const QList<Station> &)>;
    void setStationsWriter(StationsWriter writer);

signals:
    void modemAvailableChanged();
    void modemStatusChanged();
    void averageCoordinatesChanged();
    void modemNameChanged();
    void exportStarted();
    void exportEnded(bool ok);
    void stationRefreshStarted(const QStringList &phones);
    // An import has ended: `stored` of its `lines` stations were added; `storageFailed` when the
    // storage refused to write the rest (stations already present are skipped without that).
    void importEnded(int stored, int lines, bool storageFailed);
    // Once per stored chunk of an import, and as it starts and ends.
    void importProgressChanged();

public slots:
    void repopulateFromDb();
    void logSystemMessage(const QByteArray &phone, const QString &message);
    void startStartupRefresh();
    void onSettingsColorsChanged();

private:
    void connectStation(StationObject *station);
    void countEnabled(const StationObject *station);
    void recomputeAverages();
    int rowOf(const QObject *object) const;
    void emitRowChanged(const QObject *sender, const QList<int> &roles);
    void announceChangedRows();
    void logFromModem(const QString &type, const QByteArray &phone, const QString &message,
                      const QString &unknownName);
    static std::optional<QGeoCoordinate> countedCoordinate(const StationObject &station);
    void startExport(StatisticsExportRequest request);
    void queueImportChunk();
    void importNextChunk();
    std::optional<QList<bool>> storeImported(const QList<Station> &chunk);
    void appendStoredStations(const QList<Station> &records, const QList<bool> &stored);
    // Adds the list's addresses to those of the import for at most `budgetNs` (all of them
    // when negative); true once they are all in.
    bool gatherTakenAddresses(qint64 budgetNs);
    void storeImportChunk(qsizetype size);
    // Keeps the addresses a running import refuses as the list's own stations have them: a
    // station added, removed or renumbered counts from now on.
    void changeImportAddresses(std::function<void(TakenAddresses &)> change);
    void endImport();

    struct ImportState
    {
        QList<Station> pending;  // read from files, not yet stored
        int lines = 0;
        int stored = 0;
        bool storageFailed = false;
        bool chunkQueued = false;
        qsizetype chunkSize = 50;  // of the next chunk: sized by the time the last one took
        std::optional<TakenAddresses> taken;  // the stored addresses, gathered before the first chunk
        // While they are gathered: the list's addresses (and modem types) not yet added, and
        // those added.
        std::vector<std::pair<QString, int>> listed;
        std::optional<TakenAddresses> gathering;
        // Changes made meanwhile, made to them once all are in.
        std::vector<std::function<void(TakenAddresses &)>> changes;

        void forgetAddresses()
        {
            taken.reset();
            gathering.reset();
            listed.clear();
            changes.clear();
        }
    };

    RuntimePermissionsManager &m_permissions;
    PIRUNDatabase &m_database;
    StationDatabaseBatcher m_stationBatcher;
    PIRUNSettings &m_settings;
    ModemManager &m_modemManager;
    PIRUNLogListModel &m_logModel;
    ProfilesManager &m_profiles;
    std::vector<std::unique_ptr<StationObject>> m_stations;
    mutable QHash<const QObject *, int> m_rowCache;  // row of each station object, checked on use
    QSet<const QObject *> m_changedStations;         // rows changed and not yet announced
    QSet<int> m_changedRoles;
    QSet<const QObject *> m_enabledStations;
    QTimer m_placeholderTimer;
    std::unique_ptr<StationObject> m_dummyStation;
    QTimer m_tickTimer;
    double m_averageLongitude = 0;
    double m_averageLatitude = 0;
    QGeoRectangle m_focusRegion;
    bool m_startupRefreshDone = false;
    ImportState m_import;
    StationsWriter m_stationsWriter;
    // Last, so it is destroyed first: it waits for running exports, which read the database.
    StatisticsExportRunner m_exportRunner;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(StationsListModel::RefreshTypes)

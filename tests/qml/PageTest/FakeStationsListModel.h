#pragma once

#include "CallLog.h"
#include "FakeStationObject.h"

#include <QAbstractListModel>
#include <QUrl>

// The singleton StationsListModel as the pages see it: one row per fake station (roles object,
// name, phone, statusText, statusColor, unseenAlertsCount), the enumerations ModemStatus and
// RefreshType with the program's names and values, and its invokables, each recorded in `log`.
// refreshStations asks the matching stations in list order and announces them as the program's
// model does; the other operations act on the rows plainly. Tests add stations through
// `fakes.addStation({...})` and set the modem queue through `fakes.setModemQueue(...)`.
class FakeStationsListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(CallLog *log READ log CONSTANT)
    Q_PROPERTY(QString modemName MEMBER m_modemName NOTIFY modemNameChanged)
    Q_PROPERTY(bool modemAvailable MEMBER m_modemAvailable NOTIFY modemAvailableChanged)
    Q_PROPERTY(QVariant modemStatus MEMBER m_modemStatus NOTIFY modemStatusChanged)
    Q_PROPERTY(double averageLongitude MEMBER m_averageLongitude NOTIFY averageCoordinatesChanged)
    Q_PROPERTY(double averageLatitude MEMBER m_averageLatitude NOTIFY averageCoordinatesChanged)
    Q_PROPERTY(QVariant focusRegion MEMBER m_focusRegion NOTIFY averageCoordinatesChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // A running import as the model tells it; tests set them.
    Q_PROPERTY(bool importing MEMBER m_importing NOTIFY importProgressChanged)
    Q_PROPERTY(int importProcessed MEMBER m_importProcessed NOTIFY importProgressChanged)
    Q_PROPERTY(int importTotal MEMBER m_importTotal NOTIFY importProgressChanged)
    // Test control: the result of the operations that can fail (addStation, importFromFile,
    // copyStationToProfile), true unless a test sets it.
    Q_PROPERTY(bool operationsSucceed MEMBER m_operationsSucceed NOTIFY testControlsChanged)

public:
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

    explicit FakeStationsListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    CallLog *log() { return &m_log; }
    int count() const { return int(m_stations.size()); }

    // Appends a fake station with these properties; the model owns it.
    FakeStationObject *addFakeStation(const QVariantMap &properties);
    // The modem summary the program's model builds from these queue entries.
    static QVariantMap modemStatusOf(const QVariantList &queue, int omittedCount);
    // No stations, an empty queue, default results and an empty log.
    void reset();

    Q_INVOKABLE bool addStation(const QString &name, const QString &phone, const QString &password, int modemType);
    Q_INVOKABLE bool importFromFile(const QUrl &fileUrl);
    Q_INVOKABLE bool copyStationToProfile(const QString &phone, const QString &profile);
    Q_INVOKABLE bool removeStation(int index);
    Q_INVOKABLE bool removeStationByPhone(const QString &phone);
    Q_INVOKABLE void moveStation(int from, int to);
    Q_INVOKABLE void refreshStations(const QStringList &phones, FakeStationsListModel::RefreshTypes refreshTypes);
    Q_INVOKABLE void exportStatisticsForDate(const QUrl &fileUrl, const QStringList &filter, int format,
                                             const QDateTime &from);
    Q_INVOKABLE void exportConsumption(const QUrl &fileUrl, const QStringList &filter, int format,
                                       const QDateTime &from, const QDateTime &to, bool byPhases);
    Q_INVOKABLE void exportAveragePower(const QUrl &fileUrl, const QStringList &filter, int format,
                                        const QDateTime &from, const QDateTime &to, bool byPhases, int intervalSecs);
    Q_INVOKABLE QVariant getFocusRegionFor(const QStringList &phones) const;
    Q_INVOKABLE QObject *getDummyStation();
    Q_INVOKABLE QVariantList getStationObjects(const QStringList &phones);
    Q_INVOKABLE int indexByPhone(const QString &phone) const;
    Q_INVOKABLE QStringList phones() const;
    Q_INVOKABLE QStringList enabledPhones() const;
    Q_INVOKABLE QStringList phonesOfRows(int first, int last) const;
    Q_INVOKABLE int enabledCount() const;
    Q_INVOKABLE QObject *getStationObject(const QString &phone) const;

signals:
    void countChanged();
    void modemNameChanged();
    void modemAvailableChanged();
    void modemStatusChanged();
    void averageCoordinatesChanged();
    void testControlsChanged();
    void exportStarted();
    void exportEnded(bool ok);
    void stationRefreshStarted(const QStringList &phones);
    void importEnded(int stored, int lines, bool storageFailed);
    void importProgressChanged();

private:
    bool dropRow(int index);
    void watch(FakeStationObject *station);
    void rowChanged(FakeStationObject *station);

    CallLog m_log;
    QList<FakeStationObject *> m_stations;
    FakeStationObject *m_dummy = nullptr;
    QString m_modemName;
    bool m_modemAvailable = true;
    QVariant m_modemStatus;
    double m_averageLongitude = 0.0;
    double m_averageLatitude = 0.0;
    QVariant m_focusRegion;
    bool m_operationsSucceed = true;
    bool m_importing = false;
    int m_importProcessed = 0;
    int m_importTotal = 0;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(FakeStationsListModel::RefreshTypes)

#pragma once

#include "core/Station.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QList>
#include <QMetaObject>
#include <QStringList>
#include <QVariant>

#include <optional>

class StationObject;
class StationsListModel;

// The one schedule editor model: the schedules of the chosen stations merged into one list of
// points, each shown with when it acts today, tomorrow and next at the stations' place and zone.
// It never writes to a station; the pages write `points` into the stations' `schedule`.
class StationScheduleListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(QStringList stations READ stations WRITE setStations NOTIFY stationsChanged)
    Q_PROPERTY(QVariantList points READ points NOTIFY pointsChanged)
    Q_PROPERTY(int count READ count NOTIFY pointsChanged)
    Q_PROPERTY(int dimmingEnabled READ dimmingEnabled NOTIFY stationsChanged)
    Q_PROPERTY(int relayCount READ relayCount NOTIFY stationsChanged)

public:
    enum ScheduleType { ScheduleRegular = 0, ScheduleSunset = 1, ScheduleSunrise = 2 };
    Q_ENUM(ScheduleType)

    enum Roles {
        TypeRole = Qt::UserRole + 1,
        OffsetRole,
        StatusRole,
        TodayActivationRole,
        TomorrowActivationRole,
        NextActivationRole,
        OffsetTimeRole
    };

    // One merged point with the place and zone its activation times are computed for.
    struct ScheduleRow
    {
        SchedulePoint point;
        std::optional<Station::Coordinates> coordinates;
        std::optional<qint32> zoneSeconds = 0;
        bool dimming = false;
    };

    explicit StationScheduleListModel(StationsListModel &stationsList, QObject *parent = nullptr);
    ~StationScheduleListModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QStringList stations() const;
    void setStations(const QStringList &phones);
    QVariantList points() const;
    int count() const { return int(m_rows.size()); }
    int dimmingEnabled() const;
    int relayCount() const;

    Q_INVOKABLE void updateModel();
    Q_INVOKABLE void addPoint(StationScheduleListModel::ScheduleType type, int offsetMs, const QVariantList &status);
    Q_INVOKABLE void changePoint(int index, StationScheduleListModel::ScheduleType type, int offsetMs,
                                 const QVariantList &status);
    Q_INVOKABLE void removePoint(int index);
    Q_INVOKABLE QVariant get(int index) const;

    // Activation times of a row, as the station's wall-clock time stamped as UTC.
    static std::optional<QDateTime> stationNow(const ScheduleRow &row);
    static std::optional<QDateTime> todayActivation(const ScheduleRow &row);
    static std::optional<QDateTime> tomorrowActivation(const ScheduleRow &row);
    static std::optional<QDateTime> nextActivation(const ScheduleRow &row);
    const QList<ScheduleRow> &rows() const { return m_rows; }

signals:
    void stationsChanged();
    void pointsChanged();

private slots:
    void onStationScheduleUpdated();

private:
    void setStationObjects(const QList<StationObject *> &stations);
    ScheduleRow blankRow() const;

    StationsListModel &m_stationsList;
    QList<Station> m_records;
    QList<QMetaObject::Connection> m_connections;
    QList<ScheduleRow> m_rows;
};

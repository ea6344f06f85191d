#pragma once

#include "core/Station.h"
#include "core/StationEnums.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>

class StationObject;
class StationsListModel;

// What a selection of stations has in common for the mass operations page (mode, per-line
// states, time zones, dimming), and the operator's choices with their modified flags. It never
// writes to a station: the page applies the choices itself.
class StationMassControlHelper : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList stations READ stations WRITE setStations NOTIFY stationsChanged)
    Q_PROPERTY(bool dimmingEnabled READ dimmingEnabled NOTIFY stationsChanged)
    Q_PROPERTY(StationEnums::Mode mode READ mode NOTIFY modeChanged)
    Q_PROPERTY(QVariantList status READ status NOTIFY statusChanged)
    Q_PROPERTY(QList<double> timezones READ timezones NOTIFY timezonesChanged)
    Q_PROPERTY(bool modeModified READ modeModified WRITE setModeModified NOTIFY modeModifiedChanged)
    Q_PROPERTY(bool statusModified READ statusModified WRITE setStatusModified NOTIFY statusModifiedChanged)
    Q_PROPERTY(bool timezoneModified READ timezoneModified NOTIFY timezoneModifiedChanged)

public:
    explicit StationMassControlHelper(StationsListModel &stationsList, QObject *parent = nullptr);
    ~StationMassControlHelper() override;

    QStringList stations() const;
    void setStations(const QStringList &phones);
    bool dimmingEnabled() const;
    StationEnums::Mode mode() const { return m_mode; }
    QVariantList status() const;
    QList<double> timezones() const { return m_timezones; }
    bool modeModified() const { return m_modeModified; }
    void setModeModified(bool value);
    bool statusModified() const { return m_statusModified; }
    void setStatusModified(bool value);
    bool timezoneModified() const { return m_timezoneModified; }

    Q_INVOKABLE void setMode(StationEnums::Mode newMode);
    Q_INVOKABLE void setStatus(const QList<int> &newStatus);
    Q_INVOKABLE void setTimezone(double newTimezone);

signals:
    void stationsChanged();
    void modeChanged();
    void statusChanged();
    void timezonesChanged();
    void modeModifiedChanged();
    void statusModifiedChanged();
    void timezoneModifiedChanged();

private:
    void refreshRecords();
    void aggregateMode();
    void aggregateStatus();
    void aggregateTimezones();

    StationsListModel &m_stationsList;
    QList<Station> m_records;
    // Beside each record: its station object while it lives, so a deleted one keeps its last copy.
    QList<QPointer<StationObject>> m_objects;
    QList<QMetaObject::Connection> m_connections;
    StationEnums::Mode m_mode = StationEnums::Mode::None;
    QList<quint32> m_status;
    QList<double> m_timezones;
    bool m_modeModified = false;
    bool m_statusModified = false;
    bool m_timezoneModified = false;
};

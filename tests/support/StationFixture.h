#pragma once

#include "TestSupport.h"

#include "profile/PIRUNSettings.h"
#include "profile/ProfilesManager.h"
#include "profile/ProfileDatabase.h"
#include "core/RuntimePermissionsManager.h"
#include "stations/StationChangeWriter.h"
#include "stations/StationObject.h"
#include "storage/PIRUNDatabase.h"
#include "storage/PIRUNLogListModel.h"
#include "transport/ModemManager.h"

#include <QMetaMethod>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <memory>

// The objects a station object lives among, built on a fresh data folder in the order the
// program builds them: profiles, database, settings, log, simulated modems, change writer.
// Every station object built while the fixture lives talks through a RecordingStationSync.
class StationFixture
{
public:
    StationFixture();
    ~StationFixture();

    // A station stored in the database and loaded as the stations list would load it, with its
    // synchronisation object made.
    std::unique_ptr<StationObject> storedStation(const Station &record);
    static Station record(const QString &phone, StationEnums::Type type = StationEnums::Type::GSM,
                          StationEnums::Mode mode = StationEnums::Mode::Manual,
                          StationEnums::PowerControl control = StationEnums::PowerControl::ControlNone);
    // The stored record of a phone, read back from the database.
    std::optional<Station> storedRecord(const QString &phone);
    // The message lines of the system log's rows (written about a second after they were made).
    QStringList logLines() const;

    TestSupport::ScopedDataHome home;
    RuntimePermissionsManager permissions;
    ProfilesManager profiles{QString(), nullptr};
    ProfileDatabase database{profiles};
    PIRUNSettings settings{profiles, nullptr};
    PIRUNLogListModel logModel{database, nullptr};
    ModemManager modemManager{&permissions, &settings, true, nullptr};
    std::unique_ptr<StationDatabaseBatcher> batcher;
    QTimer tickTimer;
};

// Records the names of every signal an object emits, in order.
class SignalRecorder : public QObject
{
    Q_OBJECT
public:
    explicit SignalRecorder(QObject *watched);
    QStringList names;

private slots:
    void record();
};

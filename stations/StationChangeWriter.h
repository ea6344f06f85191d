#pragma once

#include "core/Batcher.h"
#include "core/Station.h"

#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <vector>

class PIRUNDatabase;

// Writes the live stations' changes back to the profile database off the GUI thread: station
// rows, statuses and tarifficators are queued and stored once a second, one transaction per
// kind, rows first (so a status queued under a station's new phone finds its row). A kind the
// storage refuses (a read-only or locked file) is kept, with a warning, and written by a later
// flush into the same database; the stations whose changes are refused are named
// (changesRefused) when first refused. Nothing is dropped without a warning.
class StationDatabaseBatcher : public QObject
{
    Q_OBJECT
public:
    struct BatchItem
    {
        enum Kind { Row = 0, Status = 1, Tariffs = 2 };

        int kind = Row;
        // The phone the station is stored under now (for a row, the phone before a change).
        QString phone;
        Station station;
        // The database file of a change that could not be written and waits for the next try.
        QString heldFor;
    };

    explicit StationDatabaseBatcher(PIRUNDatabase &database, QObject *parent = nullptr);
    ~StationDatabaseBatcher() override;

    void addStation(const QString &phone, const Station &station);
    void addStatus(const QString &phone, const StationStatus &status);
    void addTarifficator(const QString &phone, const Station::Tarifficator &tarifficator);

    // Writes everything queued so far at once, into the database open now. The database runs
    // it before it switches profile; the owner runs it again after handing over the station
    // objects' last debounced changes, so no change lands in another profile.
    void drain();

    // The stations (by the phone the live station has now) whose changes the storage refused at
    // the last flush and which wait for the next try, in the order of their changes.
    QStringList unwrittenStations() const;
    // Tries once more to write everything queued; what the storage still refuses is dropped
    // with a warning (the operator chose to go on without it).
    void dropUnwritten();

signals:
    // Changes of these stations could not be written and are kept for the next try. A station
    // is named once, until its changes have been written. Emitted on the writing thread.
    void changesRefused(const QStringList &stations);

private:
    void flush(const std::vector<BatchItem> &batch);
    // Writes one kind; false when the storage failed and nothing of it was written.
    bool write(int kind, const std::vector<BatchItem> &items);
    static QString describe(const std::vector<BatchItem> &items);
    // Keeps the stations of the refused changes; gives those not refused before.
    QStringList noteUnwritten(const std::vector<BatchItem> &items);

    PIRUNDatabase &database;
    // The next flush drops what the storage refuses instead of keeping it (the last flush, or
    // the operator's choice).
    std::atomic_bool dropRefused{false};
    mutable QMutex unwrittenMutex;
    QStringList unwritten; // guarded by unwrittenMutex
    Batcher<BatchItem> batcher;
};

#include "stations/StationChangeWriter.h"

#include "storage/PIRUNDatabase.h"

namespace {
constexpr qint64 writePeriodMSecs = 1000;
}

StationDatabaseBatcher::StationDatabaseBatcher(PIRUNDatabase &database, QObject *parent)
    : QObject(parent)
    , database(database)
    , batcher(writePeriodMSecs, [this](const std::vector<BatchItem> &batch) { flush(batch); })
{
    connect(&database, &PIRUNDatabase::aboutToChangeProfile, this, &StationDatabaseBatcher::drain,
            Qt::DirectConnection);
}

// The batcher stops its worker and writes what is still queued.
StationDatabaseBatcher::~StationDatabaseBatcher() = default;

void StationDatabaseBatcher::addStation(const QString &phone, const Station &station)
{
    batcher.add(BatchItem{BatchItem::Row, phone, station});
}

void StationDatabaseBatcher::addStatus(const QString &phone, const StationStatus &status)
{
    BatchItem item{BatchItem::Status, phone, Station()};
    item.station.status = status;
    batcher.add(item);
}

void StationDatabaseBatcher::addTarifficator(const QString &phone, const Station::Tarifficator &tarifficator)
{
    BatchItem item{BatchItem::Tariffs, phone, Station()};
    item.station.tarifficator = tarifficator;
    batcher.add(item);
}

void StationDatabaseBatcher::drain()
{
    batcher.drain();
}

// Runs on the batcher's worker (or on the GUI thread when drained).
void StationDatabaseBatcher::flush(const std::vector<BatchItem> &batch)
{
    QList<QPair<QString, Station>> rows;
    QList<QPair<QString, StationStatus>> statuses;
    QList<QPair<QString, Station::Tarifficator>> tarifficators;
    for (const BatchItem &item : batch) {
        switch (item.kind) {
        case BatchItem::Row: rows.append({item.phone, item.station}); break;
        case BatchItem::Status: statuses.append({item.phone, item.station.status}); break;
        case BatchItem::Tariffs: tarifficators.append({item.phone, item.station.tarifficator}); break;
        default: qWarning("Station changes: unknown kind %d dropped", item.kind); break;
        }
    }
    // One failing kind does not keep the others from being written.
    if (!rows.isEmpty())
        database.updateStations(rows);
    if (!statuses.isEmpty())
        database.updateStationStatuses(statuses);
    if (!tarifficators.isEmpty())
        database.updateTarifficators(tarifficators);
}

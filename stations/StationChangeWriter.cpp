/*
 * Queues station changes and writes them to the open database in batches. The add methods wrap a
 * change in a BatchItem; the batcher hands the collected items to flush, which sorts them by kind,
 * writes each kind through write, and puts refused ones back marked with the database file they
 * belong to. noteUnwritten keeps the list of affected stations, which other threads read under
 * unwrittenMutex. drain and dropUnwritten push the queue through the same flush at once.
 */
#include "stations/StationChangeWriter.h"

#include "storage/PIRUNDatabase.h"

#include <QDebug>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <iterator>

namespace {
constexpr qint64 writePeriodMSecs = 1000;

// The phone the live station has now: a row carries the station's new phone.
const QString &stationOf(const StationDatabaseBatcher::BatchItem &item)
{
    return item.kind == StationDatabaseBatcher::BatchItem::Row ? item.station.phone : item.phone;
}
} // namespace

StationDatabaseBatcher::StationDatabaseBatcher(PIRUNDatabase &database, QObject *parent)
    : QObject(parent)
    , database(database)
    , batcher(writePeriodMSecs, [this](const std::vector<BatchItem> &batch) { flush(batch); })
{
    // A direct connection drains inside the signal's emission, while the old profile is still
    // open; a queued one would write after the switch.
    connect(&database, &PIRUNDatabase::aboutToChangeProfile, this, &StationDatabaseBatcher::drain,
            Qt::DirectConnection);
}

// The batcher stops its worker and writes what is still queued.
StationDatabaseBatcher::~StationDatabaseBatcher()
{
    // Set before the members are destroyed: the batcher is declared last and so goes first, and
    // its final flush must drop what is refused, as no later try will come.
    dropRefused = true;
}

void StationDatabaseBatcher::addStation(const QString &phone, const Station &station)
{
    batcher.add(BatchItem{BatchItem::Row, phone, station, QString()});
}

void StationDatabaseBatcher::addStatus(const QString &phone, const StationStatus &status)
{
    // The station is an empty carrier here; for this kind, write reads the phone and the status
    // alone.
    BatchItem item{BatchItem::Status, phone, Station(), QString()};
    item.station.status = status;
    batcher.add(item);
}

void StationDatabaseBatcher::addTarifficator(const QString &phone, const Station::Tarifficator &tarifficator)
{
    BatchItem item{BatchItem::Tariffs, phone, Station(), QString()};
    item.station.tarifficator = tarifficator;
    batcher.add(item);
}

void StationDatabaseBatcher::drain()
{
    batcher.drain();
}

QStringList StationDatabaseBatcher::unwrittenStations() const
{
    QMutexLocker lock(&unwrittenMutex);
    return unwritten;
}

void StationDatabaseBatcher::dropUnwritten()
{
    // The flag holds just for this drain; later refusals are kept again.
    dropRefused = true;
    batcher.drain();
    dropRefused = false;
}

// Runs on the batcher's worker (or on the GUI thread when drained).
void StationDatabaseBatcher::flush(const std::vector<BatchItem> &batch)
{
    // Read once, so sorting, warnings and the heldFor mark of one flush agree on the file.
    const QString file = database.path();
    std::vector<BatchItem> kinds[3];
    std::vector<BatchItem> otherProfile;
    for (const BatchItem &item : batch) {
        // An empty heldFor marks a change that has not failed yet, and it goes to the open
        // database. One held for a.db is dropped when b.db is open, since its phone may mean
        // another station there.
        if (!item.heldFor.isEmpty() && item.heldFor != file)
            otherProfile.push_back(item); // kept for a database that is no longer open
        else if (item.kind >= BatchItem::Row && item.kind <= BatchItem::Tariffs)
            kinds[item.kind].push_back(item);
        else
            qWarning("Station changes: unknown kind %d dropped", item.kind);
    }
    if (!otherProfile.empty()) {
        qWarning().noquote() << QStringLiteral("Station changes never written to %1 are dropped: %2")
                                    .arg(otherProfile.front().heldFor, describe(otherProfile));
    }

    // One failing kind does not keep the others from being written.
    std::vector<BatchItem> unwritten;
    for (int kind = BatchItem::Row; kind <= BatchItem::Tariffs; ++kind) {
        // A kind is refused as a whole, so all its items are kept, in their order.
        if (!kinds[kind].empty() && !write(kind, kinds[kind]))
            unwritten.insert(unwritten.end(), kinds[kind].begin(), kinds[kind].end());
    }
    if (!unwritten.empty() && dropRefused) {
        qWarning().noquote() << QStringLiteral("Station changes could not be written to %1 and are lost: %2")
                                    .arg(file, describe(unwritten));
        // Emptied before noteUnwritten, so that lost changes are not listed as waiting.
        unwritten.clear();
    }
    // Called with an empty list as well: that clears the stations noted earlier, so a later
    // refusal names them again.
    const QStringList refusedStations = noteUnwritten(unwritten);
    if (!refusedStations.isEmpty())
        emit changesRefused(refusedStations);
    if (unwritten.empty())
        return;
    // Named once, when they first fail; they are tried again every period, quietly.
    std::vector<BatchItem> newlyFailed;
    // Must come before heldFor is filled in below, as an empty one is what tells a first failure
    // from a repeated one.
    std::copy_if(unwritten.begin(), unwritten.end(), std::back_inserter(newlyFailed),
                 [](const BatchItem &item) { return item.heldFor.isEmpty(); });
    if (!newlyFailed.empty()) {
        qWarning().noquote() << QStringLiteral("Station changes could not be written to %1; kept for the next try: %2")
                                    .arg(file, describe(newlyFailed));
    }
    // The mark ties the change to this database for the next flush.
    for (BatchItem &item : unwritten)
        item.heldFor = file;
    batcher.putBack(unwritten);
}

// Runs inside a flush, so never beside another call of its own.
QStringList StationDatabaseBatcher::noteUnwritten(const std::vector<BatchItem> &items)
{
    QStringList stations;
    QSet<QString> seen;
    for (const BatchItem &item : items) {
        // A station with both a row and a status refused is named once, at the place of its first
        // change.
        if (!seen.contains(stationOf(item))) {
            seen.insert(stationOf(item));
            stations.append(stationOf(item));
        }
    }
    // Readers may be on another thread; the lock is released on return, before flush emits its
    // signal.
    QMutexLocker lock(&unwrittenMutex);
    const QSet<QString> before(unwritten.cbegin(), unwritten.cend());
    unwritten = stations;
    QStringList refused;
    // With A noted before and A and B refused now, just B is returned.
    std::copy_if(stations.cbegin(), stations.cend(), std::back_inserter(refused),
                 [&before](const QString &station) { return !before.contains(station); });
    return refused;
}

bool StationDatabaseBatcher::write(int kind, const std::vector<BatchItem> &items)
{
    // Stays false unless the storage reports success, so a call that leaves it alone counts as
    // refused.
    bool committed = false;
    switch (kind) {
    case BatchItem::Row: {
        QList<QPair<QString, Station>> rows;
        for (const BatchItem &item : items)
            rows.append({item.phone, item.station});
        // The pair holds the phone the row is stored under and the station, whose own phone may be
        // the new one.
        database.updateStations(rows, &committed);
        break;
    }
    case BatchItem::Status: {
        QList<QPair<QString, StationStatus>> statuses;
        for (const BatchItem &item : items)
            statuses.append({item.phone, item.station.status});
        database.updateStationStatuses(statuses, &committed);
        break;
    }
    default: {
        QList<QPair<QString, Station::Tarifficator>> tarifficators;
        for (const BatchItem &item : items)
            tarifficators.append({item.phone, item.station.tarifficator});
        database.updateTarifficators(tarifficators, &committed);
        break;
    }
    }
    return committed;
}

QString StationDatabaseBatcher::describe(const std::vector<BatchItem> &items)
{
    // Indexed by kind, so the order must follow BatchItem::Kind.
    static const char *const kindNames[] = {"row", "status", "tariffs"};
    QStringList parts;
    for (const BatchItem &item : items) {
        const bool known = item.kind >= BatchItem::Row && item.kind <= BatchItem::Tariffs;
        parts << QStringLiteral("%1 of %2").arg(QLatin1String(known ? kindNames[item.kind] : "change"), item.phone);
    }
    return parts.join(QStringLiteral(", "));
}

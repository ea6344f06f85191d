/*
 * Pushes waiting changes into the storage on demand and words the operator's message about
 * stations it refused. storeNow() finishes the import, flushes the stations, drains their batcher
 * and then the log, and counts what the batcher still holds; dropRefused() gives that remainder
 * up. Both models are held by reference and must outlive this object.
 */
#include "app/UnsavedChanges.h"

#include "stations/StationObject.h"
#include "stations/StationsListModel.h"
#include "storage/PIRUNLogListModel.h"

namespace {
// Names listed in one message; the rest are counted.
constexpr qsizetype namesShown = 5;
} // namespace

UnsavedChanges::UnsavedChanges(StationsListModel &stations, PIRUNLogListModel &log, QObject *parent)
    : QObject(parent)
    , m_stations(stations)
    , m_log(log)
{
    // The writer names them on its own thread; their names are read here, on this one.
    connect(&m_stations.stationBatcher(), &StationDatabaseBatcher::changesRefused, this,
            [this](const QStringList &phones) { emit refused(refusalText(phones)); });
}

UnsavedChanges::Left UnsavedChanges::storeNow()
{
    Left left;
    // The import first: its stations are then there when the last changes are written.
    const QMetaObject::Connection importWatch =
        connect(&m_stations, &StationsListModel::importEnded, this,
                [&left](int, int, bool storageFailed) { left.importCutShort = storageFailed; });
    m_stations.finishImport();
    // The lambda writes to the local result, so the connection must not outlast this call.
    disconnect(importWatch);
    // Flushed before the drain, so that whatever the stations pass on is covered by it and by the
    // count below.
    for (const auto &station : m_stations.stationObjects())
        station->flushPendingWrites();
    m_stations.stationBatcher().drain();
    m_log.drainPending();
    left.refusedStations = int(m_stations.stationBatcher().unwrittenStations().size());
    return left;
}

void UnsavedChanges::dropRefused()
{
    m_stations.stationBatcher().dropUnwritten();
}

QString UnsavedChanges::refusalText(const QStringList &phones) const
{
    QStringList names;
    for (const QString &phone : phones.mid(0, namesShown)) {
        // A phone with no station in the list, or with an unnamed one, is shown as the phone
        // itself.
        const StationObject *station = m_stations.getStationObject(phone);
        const QString name = station && !station->name().isEmpty() ? station->name() : phone;
        names << QStringLiteral("«%1»").arg(name);
    }
    QString listed = names.join(QStringLiteral(", "));
    // Seven phones give five names and a count of 2.
    if (phones.size() > namesShown)
        listed += tr(" и ещё %1").arg(phones.size() - namesShown);
    const QString again = tr("Программа будет пытаться сохранить их снова.");
    // Both texts go into one arg() call, so a "%2" in a station's name stays as written.
    if (phones.size() == 1)
        return tr("Не удалось сохранить изменения шкафа управления %1. %2").arg(listed, again);
    return tr("Не удалось сохранить изменения шкафов управления: %1. %2").arg(listed, again);
}

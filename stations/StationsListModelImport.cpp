// The stations list's import of a station list file: stored in chunks, each in one transaction,
// with the event loop running between them, so a long list never freezes the window. A chunk
// is sized by how long the last one took, so that each takes about the same short time on a
// fast or a loaded machine and in a small or a large list.
#include "StationsListModel.h"

#include "stations/StationImport.h"
#include "stations/StationObject.h"
#include "storage/PIRUNDatabase.h"
#include "storage/PIRUNLogListModel.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QQmlEngine>

#include <algorithm>

namespace {
// The time one chunk (its transaction and its rows in the list) should take, well under what
// an operator sees as a freeze.
constexpr double kChunkBudgetMs = 40;
// The bounds of a chunk's size; it grows or shrinks at most fourfold from the last.
constexpr qsizetype kSmallestChunk = 10;
constexpr qsizetype kLargestChunk = 2000;

qsizetype nextChunkSize(qsizetype size, double elapsedMs)
{
    const double fitting = double(size) * kChunkBudgetMs / std::max(elapsedMs, 1.0);
    const double bounded = std::clamp(fitting, double(size) / 4, double(size) * 4);
    return std::clamp(qsizetype(bounded), kSmallestChunk, kLargestChunk);
}
}

bool StationsListModel::importFromFile(const QUrl &filename)
{
    QFile file(filename.toLocalFile());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    if (file.size() > StationImport::kMaxFileSize) {
        qWarning().noquote() << QStringLiteral("Station import: %1 is too large for a station list (%2 bytes)")
                                    .arg(file.fileName(), QString::number(file.size()));
        return false;
    }
    const QList<StationImport::Entry> entries = StationImport::parse(file.read(StationImport::kMaxFileSize));
    if (entries.isEmpty())
        return false;
    for (const StationImport::Entry &entry : entries) {
        Station record;
        record.name = entry.name;
        record.phone = entry.phone;
        record.password = entry.password;
        record.modemType = entry.modemType;
        m_import.pending.append(record);
    }
    m_import.lines += int(entries.size());
    emit importProgressChanged();
    queueImportChunk();
    return true;
}

void StationsListModel::queueImportChunk()
{
    if (m_import.chunkQueued)
        return;
    // A timer rather than a queued call: timers due meanwhile (and the window's own work) come
    // first, where queued calls could follow one another before them.
    QTimer::singleShot(0, this, &StationsListModel::importNextChunk);
    m_import.chunkQueued = true;
}

void StationsListModel::setStationsWriter(StationsWriter writer)
{
    m_stationsWriter = std::move(writer);
}

void StationsListModel::importNextChunk()
{
    m_import.chunkQueued = false;
    if (m_import.pending.isEmpty())
        return;
    QElapsedTimer timer;
    timer.start();
    if (!gatherTakenAddresses(qint64(kChunkBudgetMs * 1e6))) {
        queueImportChunk();
        return;
    }
    const qsizetype size = std::min(m_import.chunkSize, m_import.pending.size());
    storeImportChunk(size);
    m_import.chunkSize = nextChunkSize(size, timer.nsecsElapsed() / 1e6);
    if (m_import.pending.isEmpty()) {
        endImport();
        return;
    }
    queueImportChunk();
}

void StationsListModel::finishImport()
{
    if (m_import.lines == 0)
        return;
    gatherTakenAddresses(-1);
    while (!m_import.pending.isEmpty())
        storeImportChunk(kLargestChunk);
    endImport();
}

bool StationsListModel::gatherTakenAddresses(qint64 budgetNs)
{
    if (m_stationsWriter || m_import.taken)
        return true;
    // The stored addresses are gathered once per import, from the list that mirrors them as
    // it is now, within the same time a chunk gets: at tens of thousands of stations their
    // written forms take longer to work out than a chunk takes to store.
    QElapsedTimer timer;
    timer.start();
    if (!m_import.gathering) {
        m_import.gathering.emplace();
        m_import.listed.reserve(m_stations.size());
        for (const auto &station : m_stations)
            m_import.listed.push_back({station->phone(), int(station->modemType())});
    }
    std::vector<std::pair<QString, int>> &listed = m_import.listed;
    while (!listed.empty() && (budgetNs < 0 || timer.nsecsElapsed() < budgetNs)) {
        const size_t from = listed.size() - std::min<size_t>(256, listed.size());
        for (size_t i = from; i < listed.size(); ++i)
            m_import.gathering->add(listed[i].first, listed[i].second);
        listed.resize(from);
    }
    if (!listed.empty())
        return false;
    for (const auto &change : m_import.changes)
        change(*m_import.gathering);
    m_import.changes.clear();
    m_import.taken = std::exchange(m_import.gathering, std::nullopt);
    return true;
}

void StationsListModel::changeImportAddresses(std::function<void(TakenAddresses &)> change)
{
    if (m_import.taken)
        change(*m_import.taken);
    else if (m_import.gathering)
        m_import.changes.push_back(std::move(change));
}

void StationsListModel::storeImportChunk(qsizetype size)
{
    const QList<Station> chunk = m_import.pending.first(std::min(size, m_import.pending.size()));
    m_import.pending.remove(0, chunk.size());
    const std::optional<QList<bool>> stored = m_stationsWriter ? m_stationsWriter(chunk) : storeImported(chunk);
    if (!stored) {
        // The storage refused the whole chunk (a full disk, no access): the rest would fare no better.
        m_import.storageFailed = true;
        m_import.pending.clear();
    } else {
        appendStoredStations(chunk, *stored);
    }
    emit importProgressChanged();
}

std::optional<QList<bool>> StationsListModel::storeImported(const QList<Station> &chunk)
{
    if (!m_import.taken)
        m_import.taken = m_database.takenAddresses();
    std::optional<QList<bool>> stored = m_database.addStations(chunk, &*m_import.taken);
    if (!stored) {
        // The list may lack a station stored meanwhile: once more with the database's own
        // addresses before the storage counts as failed.
        m_import.taken = m_database.takenAddresses();
        stored = m_database.addStations(chunk, &*m_import.taken);
        if (!stored)
            m_import.taken.reset();
    }
    return stored;
}

void StationsListModel::appendStoredStations(const QList<Station> &records, const QList<bool> &stored)
{
    std::vector<std::unique_ptr<StationObject>> added;
    for (qsizetype i = 0; i < records.size() && i < stored.size(); ++i) {
        if (!stored.at(i))
            continue;
        auto station = StationObject::fromRecord(&m_database, &m_stationBatcher, &m_modemManager, &m_logModel,
                                                 &m_tickTimer, &m_settings, records.at(i));
        QQmlEngine::setObjectOwnership(station.get(), QQmlEngine::CppOwnership);
        added.push_back(std::move(station));
    }
    if (added.empty())
        return;
    m_import.stored += int(added.size());
    const int first = int(m_stations.size());
    beginInsertRows(QModelIndex(), first, first + int(added.size()) - 1);
    for (auto &station : added) {
        connectStation(station.get());
        countEnabled(station.get());
        m_stations.push_back(std::move(station));
    }
    endInsertRows();
}

void StationsListModel::endImport()
{
    const ImportState finished = std::exchange(m_import, ImportState{});
    m_import.chunkQueued = finished.chunkQueued;
    if (finished.lines == 0)
        return;
    if (finished.storageFailed) {
        const QString message = tr("Добавление шкафов управления из файла прервано: записано %1 из %2, "
                                   "остальные не удалось записать на диск")
                                    .arg(finished.stored)
                                    .arg(finished.lines);
        qWarning().noquote() << QStringLiteral("Station import: %1 of %2 stations stored, the storage refused the rest")
                                    .arg(finished.stored)
                                    .arg(finished.lines);
        m_logModel.logMessage(QStringLiteral("error"), QString(), tr("Система"), message);
    }
    emit importProgressChanged();
    emit importEnded(finished.stored, finished.lines, finished.storageFailed);
}

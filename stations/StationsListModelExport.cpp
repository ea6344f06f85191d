// The stations list's statistics exports: a snapshot of the list on the GUI thread, the job on
// the global thread pool.
#include "StationsListModel.h"

#include "stations/StationObject.h"
#include "statistics/StatisticsExportJobs.h"
#include "storage/PIRUNLogListModel.h"

#include <QDebug>

void StationsListModel::exportStatisticsForDate(const QUrl &fileUrl, const QStringList &filter, int format,
                                                const QDateTime &from)
{
    startExport({StatisticsExportRequest::Readings, fileUrl, filter, format, from, {}, false, 0, {}});
}

void StationsListModel::exportConsumption(const QUrl &fileUrl, const QStringList &filter, int format,
                                          const QDateTime &from, const QDateTime &to, bool byPhases)
{
    startExport({StatisticsExportRequest::Consumption, fileUrl, filter, format, from, to, byPhases, 0, {}});
}

void StationsListModel::exportAveragePower(const QUrl &fileUrl, const QStringList &filter, int format,
                                           const QDateTime &from, const QDateTime &to, bool byPhases,
                                           int intervalSecs)
{
    startExport({StatisticsExportRequest::AveragePower, fileUrl, filter, format, from, to, byPhases, intervalSecs, {}});
}

void StationsListModel::startExport(StatisticsExportRequest request)
{
    emit exportStarted();
    // The job never touches the station objects: the list may change while it runs.
    request.stations.reserve(qsizetype(m_stations.size()));
    for (const auto &station : m_stations)
        request.stations.append({station->name(), station->phone()});
    const PIRUNDatabase &database = m_database;
    PIRUNLogListModel &log = m_logModel;
    m_exportRunner.start([&database, &log, request = std::move(request)] {
        if (StatisticsExportJobs::run(request, database))
            return true;
        // The log takes entries from any thread.
        const QString file = request.fileUrl.toLocalFile();
        qWarning().noquote() << QStringLiteral("Statistics export: %1 was not written").arg(file);
        log.logMessage(QStringLiteral("error"), QString(), tr("Система"),
                       tr("Не удалось записать файл экспорта статистики %1").arg(file));
        return false;
    });
}

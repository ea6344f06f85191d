// The stations list's statistics exports: a snapshot of the list on the GUI thread, the job on
// the global thread pool.
#include "StationsListModel.h"

#include "stations/StationObject.h"
#include "statistics/StatisticsExportJobs.h"

void StationsListModel::exportStatisticsForDate(const QUrl &fileUrl, const QStringList &filter, int format,
                                                const QDateTime &from)
{
    StatisticsExportRequest request;
    request.kind = StatisticsExportRequest::Readings;
    request.fileUrl = fileUrl;
    request.filter = filter;
    request.format = format;
    request.from = from;
    startExport(std::move(request));
}

void StationsListModel::exportConsumption(const QUrl &fileUrl, const QStringList &filter, int format,
                                          const QDateTime &from, const QDateTime &to, bool byPhases)
{
    StatisticsExportRequest request;
    request.kind = StatisticsExportRequest::Consumption;
    request.fileUrl = fileUrl;
    request.filter = filter;
    request.format = format;
    request.from = from;
    request.to = to;
    request.byPhases = byPhases;
    startExport(std::move(request));
}

void StationsListModel::exportAveragePower(const QUrl &fileUrl, const QStringList &filter, int format,
                                           const QDateTime &from, const QDateTime &to, bool byPhases,
                                           int intervalSecs)
{
    StatisticsExportRequest request;
    request.kind = StatisticsExportRequest::AveragePower;
    request.fileUrl = fileUrl;
    request.filter = filter;
    request.format = format;
    request.from = from;
    request.to = to;
    request.byPhases = byPhases;
    request.intervalSecs = intervalSecs;
    startExport(std::move(request));
}

void StationsListModel::startExport(StatisticsExportRequest request)
{
    emit exportStarted();
    // The job never touches the station objects: the list may change while it runs.
    request.stations.reserve(qsizetype(m_stations.size()));
    for (const auto &station : m_stations)
        request.stations.append({station->name(), station->phone()});
    const PIRUNDatabase &database = m_database;
    m_exportRunner.start(
        [&database, request = std::move(request)] { return StatisticsExportJobs::run(request, database); });
}

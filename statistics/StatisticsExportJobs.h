#pragma once

#include "core/Station.h"
#include "statistics/SpreadsheetLines.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <vector>

class PIRUNDatabase;
class SpreadsheetExport;

// A station as an export job sees it: a copy taken on the GUI thread when the job is queued.
struct ExportedStation
{
    QString name;
    QString phone;
};

// One statistics export: what to write, for which stations, into which file.
struct StatisticsExportRequest
{
    enum Kind { Readings, Consumption, AveragePower };

    Kind kind = Readings;
    QUrl fileUrl;                   // a local file URL, written as it stands
    QStringList filter;             // the phones to export
    int format = 0;                 // SpreadsheetExport::FileFormat
    QDateTime from;                 // only the local dates count
    QDateTime to;
    bool byPhases = false;
    int intervalSecs = 3600;
    QList<ExportedStation> stations;  // the whole list, in its order
};

// The bodies of the statistics exports. They read the profile's database through connections of
// their own, so they run on any thread.
namespace StatisticsExportJobs {

// Builds the table and saves it; true when the file was written.
bool run(const StatisticsExportRequest &request, const PIRUNDatabase &database);

// The stations the filter picks, in list order, each with the name it is written under: a name
// that two of them share gets the station's phone in brackets.
QList<ExportedStation> exportedStations(const QList<ExportedStation> &stations, const QStringList &filter);

// Energy and power are written in whole watt-hours (watts) as kilowatt-hours (kilowatts).
double scaled(double value);

// The first-column header of a kind's table.
QString firstColumnHeader(StatisticsExportRequest::Kind kind);

// One station's row of the readings table from its latest reading up to the end of the date.
void addReading(SpreadsheetExport &table, const QString &name, const QDate &date, const StatisticsPoint &reading);
// One station's row of the consumption table from its first and last reading of the dates.
void addConsumption(SpreadsheetExport &table, const QString &name, const QDate &from, const QDate &to,
                    const StatisticsPoint &first, const StatisticsPoint &last, bool byPhases);

// The average-power table: one row per step of the grid (the stations share their steps), one
// column per phase and the sum (or one total column) per station, stations in order. Holds the
// series of the stations that have readings, and computes the cells as the writer asks for them.
class PowerTable : public SpreadsheetLines
{
public:
    // `grid`: the times of the steps, as every station's power series carries them.
    PowerTable(const QList<ExportedStation> &stations, const QList<QDateTime> &grid, bool byPhases,
               int intervalSecs);
    // A station's power series; a station without one has no data at any step.
    void add(const QString &phone, const QList<StatisticsPoint> &series);

    QString firstColumnHeader() const override;
    int columnCount() const override;
    QString columnName(int column) const override;
    int lineCount() const override;
    QString lineName(int line) const override;
    QVariant cell(int line, int column) const override;

private:
    struct Power
    {
        double p1, p2, p3;
        bool noData;
    };

    QList<ExportedStation> m_stations;
    QHash<QString, int> m_stationOfPhone;
    QStringList m_captions;
    bool m_byPhases;
    std::vector<QString> m_rowKeys;
    std::vector<int> m_rowSteps;  // the grid step written in each row
    std::vector<int> m_seriesOf;  // by station, into m_series; -1 when it has none
    std::vector<std::vector<Power>> m_series;
};

} // namespace StatisticsExportJobs

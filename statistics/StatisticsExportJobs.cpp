/*
 * Turns an export request into a table and saves it as CSV or XLSX. The run function checks the
 * target and format, picks the stations and then takes one of two ways: average power goes into a
 * PowerTable, which keeps the series and computes each cell when the writer asks, while readings
 * and consumption are filled cell by cell into a SpreadsheetExport. Stations without statistics
 * keep their place, with zeros for power and a "no data" text otherwise. Statistics values pass
 * through one rounding, down to a whole unit and then divided by 1000.
 */
#include "StatisticsExportJobs.h"

#include "statistics/SpreadsheetExport.h"
#include "statistics/SpreadsheetTable.h"
#include "statistics/SpreadsheetWriters.h"
#include "storage/PIRUNDatabase.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace StatisticsExportJobs {

namespace {

// Looks the text up in the translations at each call. QT_TRANSLATE_NOOP at the callers only marks
// the literals for extraction, so its context must stay the same as the one here.
QString text(const char *source)
{
    return QCoreApplication::translate("StationsListModel", source);
}

// The phase must be 0, 1 or 2; it indexes the array unchecked.
QString phaseColumn(int phase)
{
    static const char *const columns[] = {QT_TRANSLATE_NOOP("StationsListModel", "Фаза A, кВт-ч"),
                                          QT_TRANSLATE_NOOP("StationsListModel", "Фаза B, кВт-ч"),
                                          QT_TRANSLATE_NOOP("StationsListModel", "Фаза C, кВт-ч")};
    return text(columns[phase]);
}

QString sumColumn()
{
    return text(QT_TRANSLATE_NOOP("StationsListModel", "Сумма, кВт-ч"));
}

QString noData()
{
    return text(QT_TRANSLATE_NOOP("StationsListModel", "Нет данных"));
}

QDate localDate(const QDateTime &time)
{
    // The day depends on the local time zone: 22:30 UTC is already the next day at UTC+3.
    return time.toLocalTime().date();
}

// A difference of meter readings; a meter that went backwards (replaced) counts as nothing.
double consumed(double difference)
{
    const double value = scaled(difference);
    return value < 0 ? 0 : value;
}

} // namespace

double scaled(double value)
{
    // Rounds down, not to the nearest: 1234.9 gives 1.234, and -0.5 gives -0.001.
    return std::floor(value) / 1000.0;
}

QString firstColumnHeader(StatisticsExportRequest::Kind kind)
{
    return kind == StatisticsExportRequest::AveragePower ? text(QT_TRANSLATE_NOOP("StationsListModel", "Время"))
                                                         : text(QT_TRANSLATE_NOOP("StationsListModel", "Устройство"));
}

// Keeps the order of the stations, not of the filter. A phone listed twice in the filter picks its
// station once, and an empty filter picks none.
QList<ExportedStation> exportedStations(const QList<ExportedStation> &stations, const QStringList &filter)
{
    const QSet<QString> phones(filter.cbegin(), filter.cend());
    QList<ExportedStation> picked;
    QHash<QString, int> nameCounts;
    for (const ExportedStation &station : stations) {
        if (phones.contains(station.phone)) {
            picked.append(station);
            ++nameCounts[station.name];
        }
    }
    // Rows and columns are addressed by name: stations of one name would overwrite each other.
    for (ExportedStation &station : picked) {
        // Names are counted among the picked stations only, so a namesake left out by the filter
        // changes nothing. Two stations "Pump" with phones 1 and 2 become "Pump (1)" and "Pump
        // (2)".
        if (nameCounts.value(station.name) > 1)
            station.name += QStringLiteral(" (") + station.phone + QLatin1Char(')');
    }
    return picked;
}

void addReading(SpreadsheetExport &table, const QString &name, const QDate &date, const StatisticsPoint &reading)
{
    // The row shows the day of the reading itself, which may lie before the day asked for; the
    // latter is used only when there is no reading.
    table.setValue(name, text(QT_TRANSLATE_NOOP("StationsListModel", "Дата показаний")),
                   reading.noData ? date : localDate(reading.time));
    const double values[] = {reading.p1, reading.p2, reading.p3};
    for (int phase = 0; phase < 3; ++phase)
        table.setValue(name, phaseColumn(phase), reading.noData ? QVariant(noData()) : QVariant(scaled(values[phase])));
    // The raw phases are added before rounding, so the sum can exceed the shown phases: three
    // times 1500.5 shows 1.5 each but 4.501 in total.
    table.setValue(name, sumColumn(),
                   reading.noData ? QVariant(noData()) : QVariant(scaled((reading.p1 + reading.p2) + reading.p3)));
}

// Fills one row with what was used between two readings. By phases it has two dates, three phases
// and a sum; otherwise a single total column. Columns appear in the order of these calls, so the
// branches with and without data must set them alike.
void addConsumption(SpreadsheetExport &table, const QString &name, const QDate &from, const QDate &to,
                    const StatisticsPoint &first, const StatisticsPoint &last, bool byPhases)
{
    const QString fromColumn = text(QT_TRANSLATE_NOOP("StationsListModel", "От"));
    const QString toColumn = text(QT_TRANSLATE_NOOP("StationsListModel", "До"));
    const QString totalColumn = text(QT_TRANSLATE_NOOP("StationsListModel", "E, кВт-ч"));
    // One missing end is enough to make the difference unknown.
    if (first.noData || last.noData) {
        if (!byPhases) {
            table.setValue(name, totalColumn, noData());
            return;
        }
        table.setValue(name, fromColumn, from);
        table.setValue(name, toColumn, to);
        for (int phase = 0; phase < 3; ++phase)
            table.setValue(name, phaseColumn(phase), noData());
        table.setValue(name, sumColumn(), noData());
        return;
    }
    // Taken from the raw readings, so a phase that ran backwards lowers the total, while its own
    // column shows 0: differences of 3000, -1000 and 0 give a total of 2 beside phases of 3, 0 and
    // 0.
    const double total = consumed(((((last.p1 - first.p1) + last.p2) - first.p2) + last.p3) - first.p3);
    if (!byPhases) {
        table.setValue(name, totalColumn, total);
        return;
    }
    // The days of the readings found, which may be narrower than the period asked for.
    table.setValue(name, fromColumn, localDate(first.time));
    table.setValue(name, toColumn, localDate(last.time));
    table.setValue(name, phaseColumn(0), consumed(last.p1 - first.p1));
    table.setValue(name, phaseColumn(1), consumed(last.p2 - first.p2));
    table.setValue(name, phaseColumn(2), consumed(last.p3 - first.p3));
    table.setValue(name, sumColumn(), total);
}

// Fixes the columns and rows before any series arrives. The captions' order is relied on by cell,
// where index 3 is the sum, and -1 in m_seriesOf marks a station without a series.
PowerTable::PowerTable(const QList<ExportedStation> &stations, const QList<QDateTime> &grid, bool byPhases,
                       int intervalSecs)
    : m_stations(stations)
    , m_captions(byPhases ? QStringList{phaseColumn(0), phaseColumn(1), phaseColumn(2), sumColumn()}
                          : QStringList{text(QT_TRANSLATE_NOOP("StationsListModel", "кВт-ч"))})
    , m_byPhases(byPhases)
    , m_seriesOf(size_t(stations.size()), -1)
{
    for (qsizetype station = 0; station < stations.size(); ++station)
        m_stationOfPhone.insert(stations.at(station).phone, int(station));
    // Without stations there are no series and so no rows.
    if (stations.isEmpty())
        return;
    // From an interval of 86400 seconds, one day, the date alone names a row.
    const QString format = intervalSecs > 86399 ? QStringLiteral("yyyy-MM-dd") : QStringLiteral("yyyy-MM-dd HH:mm");
    for (qsizetype step = 0; step < grid.size(); ++step) {
        const QString key = grid.at(step).toString(format);
        // Steps of one key share its row; the later step's values are the ones written.
        if (!m_rowKeys.empty() && m_rowKeys.back() == key) {
            m_rowSteps.back() = int(step);
            continue;
        }
        m_rowKeys.push_back(key);
        m_rowSteps.push_back(int(step));
    }
}

// The position in a series is its grid step, so the series must be built on the same period and
// interval as the grid. A phone outside the picked stations is ignored.
void PowerTable::add(const QString &phone, const QList<StatisticsPoint> &series)
{
    const auto station = m_stationOfPhone.constFind(phone);
    if (station == m_stationOfPhone.constEnd())
        return;
    std::vector<Power> values;
    values.reserve(size_t(series.size()));
    for (const StatisticsPoint &point : series)
        values.push_back({point.p1, point.p2, point.p3, point.noData});
    // Taken before the push, the size is the index the new series will get.
    m_seriesOf[size_t(*station)] = int(m_series.size());
    m_series.push_back(std::move(values));
}

QString PowerTable::firstColumnHeader() const
{
    return StatisticsExportJobs::firstColumnHeader(StatisticsExportRequest::AveragePower);
}

int PowerTable::columnCount() const
{
    return int(m_stations.size() * m_captions.size());
}

QString PowerTable::columnName(int column) const
{
    // Each station takes a block of neighbouring columns, one per caption: with four captions,
    // column 6 is station 1, caption 2.
    return m_stations.at(column / m_captions.size()).name + QLatin1Char('\n') + m_captions.at(column % m_captions.size());
}

int PowerTable::lineCount() const
{
    return int(m_rowKeys.size());
}

QString PowerTable::lineName(int line) const
{
    return m_rowKeys[size_t(line)];
}

QVariant PowerTable::cell(int line, int column) const
{
    const int series = m_seriesOf[size_t(column / m_captions.size())];
    const size_t step = size_t(m_rowSteps[size_t(line)]);
    // A station without a series, or with one shorter than the grid, shows 0 rather than an empty
    // cell, as does a step without data.
    if (series < 0 || step >= m_series[size_t(series)].size())
        return 0;
    const Power &power = m_series[size_t(series)][step];
    if (power.noData)
        return 0;
    const int caption = int(column % m_captions.size());
    // Without phases the only caption is the sum, although its index is 0.
    if (!m_byPhases || caption == 3)
        return scaled((power.p1 + power.p2) + power.p3);
    const double phases[] = {power.p1, power.p2, power.p3};
    return scaled(phases[caption]);
}

namespace {

bool save(const SpreadsheetLines &table, SpreadsheetExport::FileFormat format, const QString &path)
{
    // Whatever is not CSV becomes XLSX, so run turns other formats away beforehand.
    return format == SpreadsheetExport::Csv ? SpreadsheetWriters::writeCsv(table, path)
                                            : SpreadsheetWriters::writeXlsx(table, path);
}

} // namespace

bool run(const StatisticsExportRequest &request, const PIRUNDatabase &database)
{
    // A URL that is no local file leaves the path empty and ends the export just below.
    const QString path = request.fileUrl.isLocalFile() ? request.fileUrl.toLocalFile() : QString();
    const auto format = SpreadsheetExport::FileFormat(request.format);
    // Nothing could be written: spare the reads.
    if (path.isEmpty() || (format != SpreadsheetExport::Csv && format != SpreadsheetExport::Xlsx))
        return false;

    // The period is widened to whole local days, whatever time of day the request carries.
    const QDate from = localDate(request.from);
    const QDate to = localDate(request.to);
    const QList<ExportedStation> stations = exportedStations(request.stations, request.filter);
    // Every kind reads the stations' statistics in a query or two for all of them, never one
    // query per station: an export may cover tens of thousands.
    if (request.kind == StatisticsExportRequest::AveragePower) {
        // The grid and the query below take the same bounds and interval; if they differed, the
        // values would land in the wrong rows.
        PowerTable table(stations,
                         PIRUNDatabase::powerGrid(from.startOfDay(), to.endOfDay(), request.intervalSecs),
                         request.byPhases, request.intervalSecs);
        database.forEachPowerStatistics(from.startOfDay(), to.endOfDay(), request.intervalSecs,
                                        [&table](const QString &phone, const QList<StatisticsPoint> &series) {
                                            table.add(phone, series);
                                        });
        return save(table, format, path);
    }

    SpreadsheetExport table;
    table.setFirstColumnHeader(firstColumnHeader(request.kind));
    const auto pointOf = [](const QHash<QString, StatisticsPoint> &points, const QString &phone, const QDateTime &time) {
        // A station absent from the result gets a point made from the time alone.
        return points.value(phone, StatisticsPoint(time));
    };
    if (request.kind == StatisticsExportRequest::Readings) {
        // Readings depend on the first day only; the bound is the start of the day after it.
        const QDateTime end = from.addDays(1).startOfDay();
        const QHash<QString, StatisticsPoint> readings = database.getClosestEarlierPoints(end);
        for (const ExportedStation &station : stations)
            addReading(table, station.name, from, pointOf(readings, station.phone, end));
    } else {
        // Every other kind is treated as consumption, from the start of the first day to the end
        // of the last.
        const QDateTime start = from.startOfDay();
        const QDateTime end = to.endOfDay();
        const QHash<QString, StatisticsPoint> firsts = database.getClosestLaterPoints(start);
        const QHash<QString, StatisticsPoint> lasts = database.getClosestEarlierPoints(end);
        for (const ExportedStation &station : stations)
            addConsumption(table, station.name, from, to, pointOf(firsts, station.phone, start),
                           pointOf(lasts, station.phone, end), request.byPhases);
    }
    // The view only refers to the table, which lives until the save has returned.
    return save(SpreadsheetTableLines(table.table()), format, path);
}

} // namespace StatisticsExportJobs

#include "StatisticsExportJobs.h"

#include "statistics/SpreadsheetExport.h"
#include "statistics/SpreadsheetTable.h"
#include "storage/PIRUNDatabase.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace StatisticsExportJobs {

namespace {

QString text(const char *source)
{
    return QCoreApplication::translate("StationsListModel", source);
}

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
    return std::floor(value) / 1000.0;
}

QString firstColumnHeader(StatisticsExportRequest::Kind kind)
{
    return kind == StatisticsExportRequest::AveragePower ? text(QT_TRANSLATE_NOOP("StationsListModel", "Время"))
                                                         : text(QT_TRANSLATE_NOOP("StationsListModel", "Устройство"));
}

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
        if (nameCounts.value(station.name) > 1)
            station.name += QStringLiteral(" (") + station.phone + QLatin1Char(')');
    }
    return picked;
}

void addReading(SpreadsheetExport &table, const QString &name, const QDate &date, const StatisticsPoint &reading)
{
    table.setValue(name, text(QT_TRANSLATE_NOOP("StationsListModel", "Дата показаний")),
                   reading.noData ? date : localDate(reading.time));
    const double values[] = {reading.p1, reading.p2, reading.p3};
    for (int phase = 0; phase < 3; ++phase)
        table.setValue(name, phaseColumn(phase), reading.noData ? QVariant(noData()) : QVariant(scaled(values[phase])));
    table.setValue(name, sumColumn(),
                   reading.noData ? QVariant(noData()) : QVariant(scaled((reading.p1 + reading.p2) + reading.p3)));
}

void addConsumption(SpreadsheetExport &table, const QString &name, const QDate &from, const QDate &to,
                    const StatisticsPoint &first, const StatisticsPoint &last, bool byPhases)
{
    const QString fromColumn = text(QT_TRANSLATE_NOOP("StationsListModel", "От"));
    const QString toColumn = text(QT_TRANSLATE_NOOP("StationsListModel", "До"));
    const QString totalColumn = text(QT_TRANSLATE_NOOP("StationsListModel", "E, кВт-ч"));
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
    const double total = consumed(((((last.p1 - first.p1) + last.p2) - first.p2) + last.p3) - first.p3);
    if (!byPhases) {
        table.setValue(name, totalColumn, total);
        return;
    }
    table.setValue(name, fromColumn, localDate(first.time));
    table.setValue(name, toColumn, localDate(last.time));
    table.setValue(name, phaseColumn(0), consumed(last.p1 - first.p1));
    table.setValue(name, phaseColumn(1), consumed(last.p2 - first.p2));
    table.setValue(name, phaseColumn(2), consumed(last.p3 - first.p3));
    table.setValue(name, sumColumn(), total);
}

namespace {

// The rows of the power table, in the order the stations' series first reach them.
class PowerRows
{
public:
    PowerRows(SpreadsheetTable &table, int intervalSecs)
        : m_table(table)
        , m_timeFormat(intervalSecs > 86399 ? QStringLiteral("yyyy-MM-dd") : QStringLiteral("yyyy-MM-dd HH:mm"))
    {
    }

    // The row of a station's point at an index: the stations share their steps, so a step's key
    // is made once and compared by its clock fields (comparing local times costs a zone lookup).
    int row(int index, const QDateTime &time)
    {
        const qint64 fields = time.date().toJulianDay() * 86400000 + time.time().msecsSinceStartOfDay();
        if (index >= m_fields.size()) {
            m_fields.resize(index + 1, -1);
            m_rows.resize(index + 1);
        }
        if (m_fields.at(index) != fields) {
            m_fields[index] = fields;
            m_rows[index] = m_table.ensureRow(time.toString(m_timeFormat));
        }
        return m_rows.at(index);
    }

private:
    SpreadsheetTable &m_table;
    QString m_timeFormat;
    QList<qint64> m_fields;
    QList<int> m_rows;
};

} // namespace

void addPowerTable(SpreadsheetExport &export_, const QList<ExportedStation> &stations,
                   const std::vector<QList<StatisticsPoint>> &series, bool byPhases, int intervalSecs)
{
    SpreadsheetTable &table = export_.table();
    const QStringList captions = byPhases ? QStringList{phaseColumn(0), phaseColumn(1), phaseColumn(2), sumColumn()}
                                          : QStringList{text(QT_TRANSLATE_NOOP("StationsListModel", "кВт-ч"))};
    const int stationCount = int(std::min(size_t(stations.size()), series.size()));
    // Columns and rows first, in the order a station-by-station fill would make them.
    std::vector<int> firstColumns;
    std::vector<std::vector<int>> rows(static_cast<size_t>(stationCount));
    PowerRows rowOf(table, intervalSecs);
    qsizetype longest = 0;
    for (int station = 0; station < stationCount; ++station) {
        const QString prefix = stations.at(station).name + QLatin1Char('\n');
        firstColumns.push_back(table.ensureColumn(prefix + captions.first()));
        for (qsizetype caption = 1; caption < captions.size(); ++caption)
            table.ensureColumn(prefix + captions.at(caption));
        const QList<StatisticsPoint> &points = series[size_t(station)];
        for (int index = 0; index < points.size(); ++index)
            rows[size_t(station)].push_back(rowOf.row(index, points.at(index).time));
        longest = std::max(longest, points.size());
    }
    table.expectColumns(int(table.columns().size()));
    // Then the cells step by step, so each row is written in one pass; a later point of a
    // station still replaces an earlier one of the same row.
    const QVariant none(0);
    for (int index = 0; index < longest; ++index) {
        for (int station = 0; station < stationCount; ++station) {
            const QList<StatisticsPoint> &points = series[size_t(station)];
            if (index >= points.size())
                continue;
            const StatisticsPoint &point = points.at(index);
            const int row = rows[size_t(station)][size_t(index)];
            const int column = firstColumns[size_t(station)];
            const double sum = scaled((point.p1 + point.p2) + point.p3);
            if (!byPhases) {
                table.setAt(row, column, point.noData ? none : QVariant(sum));
                continue;
            }
            const double values[] = {scaled(point.p1), scaled(point.p2), scaled(point.p3), sum};
            for (int phase = 0; phase < 4; ++phase)
                table.setAt(row, column + phase, point.noData ? none : QVariant(values[phase]));
        }
    }
}

bool run(const StatisticsExportRequest &request, const PIRUNDatabase &database)
{
    const QString path = request.fileUrl.isLocalFile() ? request.fileUrl.toLocalFile() : QString();
    const auto format = SpreadsheetExport::FileFormat(request.format);
    // Nothing could be written: spare the reads.
    if (path.isEmpty() || (format != SpreadsheetExport::Csv && format != SpreadsheetExport::Xlsx))
        return false;

    SpreadsheetExport table;
    table.setFirstColumnHeader(firstColumnHeader(request.kind));
    const QDate from = localDate(request.from);
    const QDate to = localDate(request.to);
    const QList<ExportedStation> stations = exportedStations(request.stations, request.filter);
    switch (request.kind) {
    case StatisticsExportRequest::Readings:
        for (const ExportedStation &station : stations)
            addReading(table, station.name, from,
                       database.getClosestEarlierPoint(station.phone, from.addDays(1).startOfDay()));
        break;
    case StatisticsExportRequest::Consumption:
        for (const ExportedStation &station : stations)
            addConsumption(table, station.name, from, to,
                           database.getClosestLaterPoint(station.phone, from.startOfDay()),
                           database.getClosestEarlierPoint(station.phone, to.endOfDay()), request.byPhases);
        break;
    case StatisticsExportRequest::AveragePower: {
        std::vector<QList<StatisticsPoint>> series;
        series.reserve(size_t(stations.size()));
        for (const ExportedStation &station : stations)
            series.push_back(database.getPowerStatistics(station.phone, from.startOfDay(), to.endOfDay(),
                                                         request.intervalSecs));
        addPowerTable(table, stations, series, request.byPhases, request.intervalSecs);
        break;
    }
    }
    return !table.save(format, path).isEmpty();
}

} // namespace StatisticsExportJobs

#include "StatisticsExportJobs.h"

#include "statistics/SpreadsheetExport.h"
#include "storage/PIRUNDatabase.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>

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

PowerTable::PowerTable(SpreadsheetExport &table, bool byPhases, int intervalSecs)
    : m_table(table.table())
    , m_byPhases(byPhases)
    , m_timeFormat(intervalSecs > 86399 ? QStringLiteral("yyyy-MM-dd") : QStringLiteral("yyyy-MM-dd HH:mm"))
{
}

int PowerTable::row(int index, const QDateTime &time)
{
    if (index < m_rowTimes.size() && m_rowTimes.at(index) == time)
        return m_rows.at(index);
    if (index >= m_rowTimes.size()) {
        m_rowTimes.resize(index + 1);
        m_rows.resize(index + 1);
    }
    m_rowTimes[index] = time;
    m_rows[index] = m_table.ensureRow(time.toString(m_timeFormat));
    return m_rows.at(index);
}

void PowerTable::addStation(const QString &name, const QList<StatisticsPoint> &series)
{
    const QString prefix = name + QLatin1Char('\n');
    const QStringList captions = m_byPhases ? QStringList{phaseColumn(0), phaseColumn(1), phaseColumn(2), sumColumn()}
                                            : QStringList{text(QT_TRANSLATE_NOOP("StationsListModel", "кВт-ч"))};
    int columns[4];
    for (int caption = 0; caption < captions.size(); ++caption)
        columns[caption] = m_table.ensureColumn(prefix + captions.at(caption));
    const QVariant none(0);
    for (int index = 0; index < series.size(); ++index) {
        const StatisticsPoint &point = series.at(index);
        const int target = row(index, point.time);
        const double sum = scaled((point.p1 + point.p2) + point.p3);
        if (!m_byPhases) {
            m_table.setAt(target, columns[0], point.noData ? none : QVariant(sum));
            continue;
        }
        const double values[] = {scaled(point.p1), scaled(point.p2), scaled(point.p3), sum};
        for (int column = 0; column < 4; ++column)
            m_table.setAt(target, columns[column], point.noData ? none : QVariant(values[column]));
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
        PowerTable power(table, request.byPhases, request.intervalSecs);
        for (const ExportedStation &station : stations)
            power.addStation(station.name, database.getPowerStatistics(station.phone, from.startOfDay(),
                                                                       to.endOfDay(), request.intervalSecs));
        break;
    }
    }
    return !table.save(format, path).isEmpty();
}

} // namespace StatisticsExportJobs

/*
 * Turns time-ordered series of accumulated per-phase readings into other series: readings on an
 * even time grid, average power per grid interval, means over spans and differences between
 * neighbours. The two grid functions append one point per grid time, so a time without usable data
 * gets a point of -1.0 values instead of being left out. No state is kept between calls. The input
 * must be in ascending order, since the searches and span ends stop at the first later time.
 */
#include "storage/AccumStatistics.h"

#include <QDebug>

#include <algorithm>

namespace {

using Values = AccumStatisticsPoint::Values;

Values filled(std::size_t size, double value)
{
    // The sized constructor leaves the elements uninitialised, so every one is written before use.
    Values values(size);
    std::fill(values.begin(), values.end(), value);
    return values;
}

// Markers take the width of the series' own vectors, judged by its first point, so they line up
// with the real points; an empty series counts as three phases.
std::size_t seriesWidth(const AccumStatisticsSeries &series)
{
    return series.isEmpty() ? 3 : series.first().values.size();
}

AccumStatisticsPoint noData(const QDateTime &time, std::size_t width)
{
    return AccumStatisticsPoint(time, filled(width, -1.0), 3);
}

// The vector library does not check lengths in release builds: a mismatch is refused here.
bool sameLength(const Values &a, const Values &b)
{
    if (a.size() == b.size())
        return true;
    qWarning() << "Statistics points with" << a.size() << "and" << b.size() << "phase values cannot be combined";
    return false;
}

// One falling phase is enough: the callers then reject the whole point, including the phases that
// rose.
bool anyNegative(const Values &values)
{
    return std::any_of(values.begin(), values.end(), [](double v) { return v < 0; });
}

} // namespace

AccumStatisticsPoint::AccumStatisticsPoint(const QDateTime &timedate, const Values &values, quint8 numPhases)
    : timedate(timedate)
    , values(values)
    , numPhases(numPhases)
{
}

AccumStatisticsPoint::AccumStatisticsPoint(const QDateTime &timedate, double p1, double p2, double p3,
                                           quint8 numPhases)
    : timedate(timedate)
    , values(3)
    , numPhases(numPhases)
{
    values(0) = p1;
    values(1) = p2;
    values(2) = p3;
}

// The end time itself gets no point. A reading that is taken over keeps its own time, while a
// no-data marker carries the grid time.
AccumStatisticsSeries resampleAccumStatistics(const QDateTime &from, const QDateTime &to,
                                              const AccumStatisticsSeries &series, qint64 stepMs)
{
    AccumStatisticsSeries result;
    if (stepMs <= 0)
        return result;
    const std::size_t width = seriesWidth(series);
    const qint64 half = stepMs / 2;
    const auto byTime = [](const AccumStatisticsPoint &point, const QDateTime &time) { return point.timedate < time; };
    for (QDateTime t = from; t < to; t = t.addMSecs(stepMs)) {
        const QDateTime windowStart = t.addMSecs(-half);
        const QDateTime windowEnd = t.addMSecs(half);
        // The input is sorted: the first point at or after the window's start.
        const auto q = std::lower_bound(series.cbegin(), series.cend(), windowStart, byTime);
        // With a step of 60 s the window of 10:00:00 runs from 09:59:30 to 10:00:30. A lone
        // reading at 10:00:30 is left to 10:01:00, whose window starts there; beside an earlier
        // reading it still takes part here.
        if (q == series.cend() || !(q->timedate < windowEnd)) {
            result.append(noData(t, width));
            continue;
        }
        auto end = q;
        while (end != series.cend() && !(end->timedate > windowEnd))
            ++end;
        const auto exact = std::find_if(q, end, [&t](const AccumStatisticsPoint &point) { return point.timedate == t; });
        // With an even count the later of the two middle readings is taken: of four, index 4 / 2 =
        // 2, the third.
        result.append(exact != end ? *exact : *(q + (end - q) / 2));
    }
    return result;
}

AccumStatisticsSeries accumToPower(const QDateTime &from, const QDateTime &to, qint64 stepMs,
                                   const AccumStatisticsSeries &series)
{
    AccumStatisticsSeries result;
    if (stepMs <= 0)
        return result;
    const std::size_t width = seriesWidth(series);
    qsizetype searchStart = 0;
    for (QDateTime t = from; t < to; t = t.addMSecs(stepMs)) {
        const QDateTime intervalEnd = t.addMSecs(stepMs);
        qsizetype p = searchStart;
        while (p < series.size() && series[p].timedate < t)
            ++p;
        if (p == series.size()) {
            result.append(noData(t, width));
            continue;
        }
        // The next interval's search starts at this interval's first reading.
        searchStart = p;
        const AccumStatisticsPoint &first = series[p];
        if (first.timedate > intervalEnd || first.timedate > to) {
            result.append(noData(t, width));
            continue;
        }
        qsizetype last = p;
        // A reading exactly on the interval's end closes this interval and can also open the next
        // one.
        for (qsizetype i = p; i < series.size() && !(series[i].timedate > intervalEnd); ++i)
            last = i;
        if (last == p) {
            // The only reading of the interval: measure up to the first one beyond it.
            if (p == series.size() - 1) {
                result.append(noData(t, width));
                continue;
            }
            last = p + 1;
        }
        const AccumStatisticsPoint &end = series[last];
        // The span runs from the grid time, not from the first reading, and is at least one step
        // long, so the division below never meets zero.
        const qint64 spanMs = t.msecsTo(std::max(end.timedate, intervalEnd));
        const bool allZero = std::all_of(first.values.begin(), first.values.end(), [](double v) { return v == 0; });
        // At an hourly step, a closing reading more than 90 minutes after t is too distant to
        // stand for this interval. A first reading of zero in every phase counts as no data too.
        if (double(spanMs) > 1.5 * double(stepMs) || allZero || !sameLength(end.values, first.values)) {
            result.append(noData(t, width));
            continue;
        }
        Values difference = end.values - first.values;
        if (anyNegative(difference)) {
            // A meter exchanged or reset: no power can be derived.
            result.append(noData(t, width));
            continue;
        }
        // With a half-hour step, 1000 at 10:00 and 1600 at 10:30 differ by 600; the factor 3600000
        // / 1800000 = 2 makes that 1200 for the interval of 10:00.
        difference *= 3600000.0 / double(spanMs);
        result.append(AccumStatisticsPoint(t, difference, std::max(first.numPhases, end.numPhases)));
    }
    return result;
}

// A span opens at its first point's time, not on a fixed grid, and excludes its end: with one
// hour, 10:00 and 10:30 share a mean and 11:00 opens the next. After a gap the next span starts
// where the points resume.
AccumStatisticsSeries averageAccumStatistics(const AccumStatisticsSeries &series, qint64 spanMs)
{
    AccumStatisticsSeries result;
    qsizetype open = 0;
    while (open < series.size()) {
        const AccumStatisticsPoint &opening = series[open];
        const QDateTime chunkEnd = opening.timedate.addMSecs(spanMs);
        Values sum = opening.values;
        quint8 phases = opening.numPhases;
        qsizetype next = open + 1;
        for (; next < series.size() && series[next].timedate < chunkEnd; ++next) {
            if (sameLength(sum, series[next].values))
                sum += series[next].values;
            phases = std::max(phases, series[next].numPhases);
        }
        sum /= double(next - open);
        result.append(AccumStatisticsPoint(opening.timedate, sum, phases));
        open = next;
    }
    return result;
}

// Each result carries the later point's time. Totals of 100, 130, 20 and 50 give 30 and 30: the
// drop to 20 is skipped, and 20 is then the base for 50.
AccumStatisticsSeries diffAccumStatistics(const AccumStatisticsSeries &series)
{
    AccumStatisticsSeries result;
    for (qsizetype i = 1; i < series.size(); ++i) {
        const AccumStatisticsPoint &before = series[i - 1];
        const AccumStatisticsPoint &point = series[i];
        if (!sameLength(point.values, before.values))
            continue;
        const Values difference = point.values - before.values;
        if (!anyNegative(difference))
            result.append(AccumStatisticsPoint(point.timedate, difference, std::max(point.numPhases, before.numPhases)));
    }
    return result;
}

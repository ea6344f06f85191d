#pragma once

#include <QDateTime>
#include <QList>

#include <boost/numeric/ublas/vector.hpp>

// One stored energy reading: accumulated watt-hours per phase at a time.
struct AccumStatisticsPoint
{
    using Values = boost::numeric::ublas::vector<double>;

    AccumStatisticsPoint() = default;
    AccumStatisticsPoint(const QDateTime &timedate, const Values &values, quint8 numPhases);
    AccumStatisticsPoint(const QDateTime &timedate, double p1, double p2, double p3, quint8 numPhases);

    QDateTime timedate;
    Values values;
    quint8 numPhases = 3;
};

// A series: points in ascending time order. In the series produced below a point
// whose values are all -1.0 marks a time without data.
using AccumStatisticsSeries = QList<AccumStatisticsPoint>;

// The reading of each grid time from..to (step in ms): the reading at exactly that
// time, else the middle one of those within half a step; no-data when there is none.
AccumStatisticsSeries resampleAccumStatistics(const QDateTime &from, const QDateTime &to,
                                              const AccumStatisticsSeries &series, qint64 stepMs);
// Average power per grid interval (the readings' unit per hour) from accumulated readings.
AccumStatisticsSeries accumToPower(const QDateTime &from, const QDateTime &to, qint64 stepMs,
                                   const AccumStatisticsSeries &series);
// Means over consecutive spans of the given length.
AccumStatisticsSeries averageAccumStatistics(const AccumStatisticsSeries &series, qint64 spanMs);
// Differences of consecutive points; a pair that goes backwards yields nothing.
AccumStatisticsSeries diffAccumStatistics(const AccumStatisticsSeries &series);

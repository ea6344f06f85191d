#pragma once

#include <algorithm>
#include <cstdio>
#include <vector>

// One figure of a benchmark, in the line format bench/run collects:
//   <figure>: <value> <unit> (ratio <x> to <reference>)
inline void printFigure(const char *figure, double value, const char *unit, double reference,
                        const char *referenceName)
{
    std::printf("%s: %.2f %s (ratio %.2f to %s)\n", figure, value, unit, reference > 0 ? value / reference : 0.0,
                referenceName);
}

// A figure with a target on its ratio, and the verdict:
//   <figure>: <value> <unit> (ratio <x> to <reference>; target <= <t>: met|NOT MET)
inline bool printTargetFigure(const char *figure, double value, const char *unit, double ratio,
                              const char *referenceName, double maxRatio)
{
    const bool met = ratio <= maxRatio;
    std::printf("%s: %.2f %s (ratio %.2f to %s; target <= %.2f: %s)\n", figure, value, unit, ratio, referenceName,
                maxRatio, met ? "met" : "NOT MET");
    std::fflush(stdout);
    return met;
}

// The middle one of a few timings: a run slowed by the rest of the machine moves it little, and
// timings of different lengths taken in turn are slowed alike, so their ratio stays true.
inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(values.size() / 2), values.end());
    return values[values.size() / 2];
}

// The value below which `p` percent of the values lie (nearest rank).
inline double percentile(std::vector<double> values, int p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t rank = (values.size() * size_t(p) + 99) / 100;
    return values[std::max<size_t>(rank, 1) - 1];
}

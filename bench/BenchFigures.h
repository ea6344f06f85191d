#pragma once

#include <cstdio>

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

#pragma once

#include "core/Station.h"

#include <QDateTime>
#include <QString>

class PIRUNDatabase;

namespace TestSupport {

// Fills a profile's database with `count` realistic stations, the way years of use leave it:
// each with a phone, a schedule, a status (line states, power, a sent-SMS counter), tariffs
// and a history of sent-SMS counter readings around the start of `day`. One station is
// stored through the storage classes, the others are copied from it in a few set-based
// statements, so even 50,000 stations take seconds. Benchmarks and tests share it.
class ProfileGenerator
{
public:
    // The stored record every generated station is made from (phone and counter vary).
    static Station templateStation();
    // The phone of generated station i.
    static QString phone(int i);
    // The stored sent-SMS counter of generated station i (some are not positive).
    static int messageCounter(int i);

    // Adds the stations to the database (expected empty of stations); false on a failure.
    static bool fill(PIRUNDatabase &database, int count, const QDateTime &day = QDateTime::currentDateTime());
};

} // namespace TestSupport

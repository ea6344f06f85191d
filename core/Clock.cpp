#include "Clock.h"

#include <atomic>
#include <cstdlib>
#include <string>
#include <limits>

namespace {
constexpr qint64 realClock = std::numeric_limits<qint64>::min();
std::atomic<qint64> fixedMSecs{realClock};
} // namespace

namespace Clock {

qint64 currentMSecsSinceEpoch()
{
    const qint64 fixed = fixedMSecs.load();
    return fixed == realClock ? QDateTime::currentMSecsSinceEpoch() : fixed;
}

qint64 currentSecsSinceEpoch()
{
    return currentMSecsSinceEpoch() / 1000;
}

QDateTime currentDateTimeUtc()
{
    return QDateTime::fromMSecsSinceEpoch(currentMSecsSinceEpoch(), Qt::UTC);
}

QDateTime currentDateTime()
{
    // Every local-time conversion asks the C library, which checks the time-zone file each
    // time; thousands of stations asking within the same millisecond share one conversion.
    // A change of the TZ variable starts afresh.
    thread_local qint64 cachedMSecs = std::numeric_limits<qint64>::min();
    thread_local QDateTime cached;
    thread_local std::string cachedZone;
    const qint64 now = currentMSecsSinceEpoch();
    const char *zone = std::getenv("TZ");
    const char *zoneText = zone ? zone : "\x01unset";
    if (now != cachedMSecs || cachedZone != zoneText) {
        cached = QDateTime::fromMSecsSinceEpoch(now, Qt::LocalTime);
        cachedMSecs = now;
        cachedZone = zoneText;
    }
    return cached;
}

void setFixedNow(const QDateTime &now)
{
    fixedMSecs.store(now.isValid() ? now.toMSecsSinceEpoch() : realClock);
}

void advance(qint64 msecs)
{
    qint64 fixed = fixedMSecs.load();
    while (fixed != realClock && !fixedMSecs.compare_exchange_weak(fixed, fixed + msecs)) { }
}

bool isFixed()
{
    return fixedMSecs.load() != realClock;
}

} // namespace Clock

#include "Clock.h"

#include <atomic>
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
    return QDateTime::fromMSecsSinceEpoch(currentMSecsSinceEpoch(), Qt::LocalTime);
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

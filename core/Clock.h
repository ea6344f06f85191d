#pragma once

#include <QDateTime>

// The one source of "now" for the core. Code that depends on the current time
// asks here instead of QDateTime::currentDateTime*, so tests can fix the time.
namespace Clock {

QDateTime currentDateTime();     // local time
QDateTime currentDateTimeUtc();
qint64 currentMSecsSinceEpoch();
qint64 currentSecsSinceEpoch();

// Fixes "now" at the given instant (tests only); an invalid value restores the real clock.
void setFixedNow(const QDateTime &now);
// Moves a fixed "now" forward; does nothing while the real clock is in use.
void advance(qint64 msecs);
bool isFixed();

} // namespace Clock

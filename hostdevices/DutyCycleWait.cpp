/*
 * Multiplies the base time by the ratio of silence to sending: Duty10 means 9 parts silence to 1
 * part sending, so 50 ms become 450 ms.
 */
#include "DutyCycleWait.h"

namespace DutyCycleWait {

qint64 listenTime(qint64 baseMs, RadioDutyCycle::DutyCycle dutyCycle, bool nothingAwaited)
{
    double offTimeFactor = 1;
    switch (dutyCycle) {
    case RadioDutyCycle::Duty100:
        return nothingAwaited ? 0 : baseMs;
    case RadioDutyCycle::Duty50:
        offTimeFactor = 1;
        break;
    case RadioDutyCycle::Duty33:
        offTimeFactor = 2;
        break;
    case RadioDutyCycle::Duty25:
        offTimeFactor = 3;
        break;
    case RadioDutyCycle::Duty10:
        offTimeFactor = 9;
        break;
    case RadioDutyCycle::Duty1:
        offTimeFactor = 99;
        break;
    }
    // nothingAwaited plays no part below Duty100, as the off-time is owed either way.
    return qint64(double(baseMs) * offTimeFactor);
}

} // namespace DutyCycleWait

#pragma once

#include "core/LoRaRadioConfig.h"

#include <QtGlobal>

namespace DutyCycleWait {

// How long a link listens after a transmission so that its transmitter keeps to its
// share of the air: the base time × (1/share − 1), cut to whole milliseconds. At
// Duty100 there is no off-time: the base time, or 0 when nothing is to be awaited.
qint64 listenTime(qint64 baseMs, RadioDutyCycle::DutyCycle dutyCycle, bool nothingAwaited);

} // namespace DutyCycleWait

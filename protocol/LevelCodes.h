#pragma once

#include "core/StationEnums.h"

#include <QString>

// The words a dimmed line's level travels as, in both directions: "OFF", "0", "50" … "90", "100".
// Reading is deliberately loose (the tens decide), so "0" reads as Power0 and "OFF" as Off.

// The code of a line state; a value outside the enumeration counts as full power.
QString stateToLevelCode(int state);

// The line state a level code stands for; anything unreadable or below 50 is Power0.
StationEnums::State levelCodeToState(const QString &code);

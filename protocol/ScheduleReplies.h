#pragma once

#include "core/Station.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

// Readers of a cabinet's schedule and tariff replies.

// "GETSDL #1 SS+00:17:00 1; #2 SR+00:05:00 ;": the relay schedule, four outputs per point.
// Parts that are no point are skipped; a point whose time does not read makes the whole
// reply unreadable (nothing), so a wrong schedule is never taken for the cabinet's.
std::optional<std::vector<SchedulePoint>> parseSchedule(const QString &line);

// "GETPLCSDL2 #1 SS+00:17 D=70; #1 SR+00:05 D=OFF;": (line index from 0, points); every part
// must be a point. Each point's states put the line's level at its own index, Off before it.
std::optional<std::pair<size_t, std::vector<SchedulePoint>>> parseLineSchedule(const QString &line);

// "TARIFFS, kWh: Tsum=337285.44 T1=336214.06 …": the sum and up to four registers, switched off.
std::optional<Station::Tarifficator> parseTariffs(const QString &line);

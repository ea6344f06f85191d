#pragma once

#include "core/StationEnums.h"

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <optional>
#include <utility>
#include <vector>

// Readers of the lines of a cabinet's status reply. Each takes the whole line (prefix included)
// and returns nothing when the line does not hold what it looks for.

// "Time: 17.12.2026 05:00:00 3": the cabinet's clock and its zone in hours. A date that does not
// exist is unreadable too: a wrong clock must not be passed on as a valid one.
std::optional<std::pair<QDateTime, double>> parseDeviceTime(const QString &line);

// "PLC: OFF 50 100", "PLCSET 70 80 OK": one level per dimmed line.
std::optional<std::vector<StationEnums::State>> parseLineLevels(const QString &line);

// "C4: 1 0 0 1", "CONTACT4 STATE (1..4): 0 1 0 0": the four contactor outputs.
std::optional<std::vector<StationEnums::State>> parseContactorStates(const QString &line);

// "P: 1.5 2.5 3.5": "time" (now, local), "p1" … "p3" and their sum "P".
std::optional<QVariantMap> parseElectricalData(const QString &line);

// "E: 1234.5": "time" (now, local), "P" the energy and "Q" 0.
std::optional<QVariantMap> parseElectricalSummary(const QString &line);

// "MD: A", "MD: MANUAL": a word starting with "M" is manual, otherwise any "a" means automatic.
StationEnums::Mode parseStatusMode(const QString &line);

// The first integer of a line ("Temp: -5", "RSSI: -64"); too large a number reads as 0.
std::optional<int> parseSignedNumber(const QString &line);

// The first run of digits ("TX: 123"); a value beyond int is refused.
std::optional<int> parseCount(const QString &line);

// "ON: 14.12.2026 05:00": the cabinet's last power-on, as written (possibly an invalid date).
std::optional<QDateTime> parsePowerOnTime(const QString &line);

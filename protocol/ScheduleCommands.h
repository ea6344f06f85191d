#pragma once

#include "core/Station.h"

#include <QByteArray>
#include <QList>

#include <vector>

// Upload texts of a cabinet schedule: one "SETSDL" command for relay outputs, or one
// "SETPLCSDL<n>" command per dimmed line.

// Upload order: sunrise points count from 04:00, sunset points from 20:00, times of day from
// 00:00, each plus its offset.
bool schedulePointPrecedes(const SchedulePoint &a, const SchedulePoint &b);

// Whether every point's time can be written (its offset is less than a day either way).
bool scheduleOffsetsFit(const std::vector<SchedulePoint> &points);

// Points are expected sorted by schedulePointPrecedes.
QByteArray buildRelayScheduleCommand(const std::vector<SchedulePoint> &points);
QList<QByteArray> buildLineScheduleCommands(const std::vector<SchedulePoint> &points);

// Lines (from 1) that some point carries a state for but that a dimmed upload leaves out:
// beyond the fourth, or missing from another point.
QList<int> linesLeftOutOfLineSchedule(const std::vector<SchedulePoint> &points);

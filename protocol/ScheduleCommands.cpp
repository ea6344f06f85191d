/*
 * Turns schedule points into upload texts, one command for relay outputs or one per dimmed line.
 * The points must be sorted with schedulePointPrecedes and checked with scheduleOffsetsFit
 * beforehand, because the builders number them by position and neither sort nor check.
 * linesLeftOutOfLineSchedule repeats the dimmed builder's limits, so the two must change together.
 */
#include "protocol/ScheduleCommands.h"

#include "protocol/LevelCodes.h"

#include <QStringList>
#include <QTime>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr qint64 hourMs = 3600 * 1000;
constexpr qint64 dayMs = 24 * hourMs;
constexpr int maxScheduledLines = 4;

// A sort key only, never sent: a type 1 point with offset -1800000 counts as 19:30, one of type 2
// with +300000 as 04:05.
qint64 nominalTime(const SchedulePoint &point)
{
    const qint64 base = point.type == 2 ? 4 * hourMs : point.type == 1 ? 20 * hourMs : 0;
    return base + point.offset;
}

// Drops the sign, which pointTime writes for SS and SR. A day or more gives an empty string,
// leaving the item without a time. Seconds appear only when asked for and not zero: 61000 gives
// "00:01:01", 60000 gives "00:01".
QString clockText(int offset, bool withSeconds)
{
    // Widened first, since the magnitude of the lowest int does not fit in an int.
    const qint64 absolute = std::llabs(qint64(offset));
    if (absolute >= dayMs)
        return QString();
    const QTime time = QTime::fromMSecsSinceStartOfDay(int(absolute));
    return time.toString(withSeconds && time.second() != 0 ? QStringLiteral("HH:mm:ss")
                                                           : QStringLiteral("HH:mm"));
}

QString pointTime(const SchedulePoint &point, bool withSeconds)
{
    if (point.type == 1 || point.type == 2) {
        return QString(point.type == 1 ? QStringLiteral("SS") : QStringLiteral("SR"))
               + (point.offset < 0 ? QLatin1Char('-') : QLatin1Char('+')) + clockText(point.offset, withSeconds);
    }
    return QStringLiteral("ML=") + clockText(point.offset, withSeconds);
}

QString scheduleItem(size_t number, const SchedulePoint &point, bool withSeconds, const QString &states)
{
    return QStringLiteral("#%1 %2 %3;").arg(QString::number(number), pointTime(point, withSeconds), states);
}

} // namespace

bool schedulePointPrecedes(const SchedulePoint &a, const SchedulePoint &b)
{
    return nominalTime(a) < nominalTime(b);
}

bool scheduleOffsetsFit(const std::vector<SchedulePoint> &points)
{
    return std::all_of(points.begin(), points.end(),
                       [](const SchedulePoint &point) { return std::llabs(qint64(point.offset)) < dayMs; });
}

QByteArray buildRelayScheduleCommand(const std::vector<SchedulePoint> &points)
{
    QStringList parts{QStringLiteral("SETSDL")};
    for (size_t i = 0; i < points.size(); ++i) {
        QStringList lines;
        for (size_t line = 0; line < size_t(points[i].status.size()); ++line) {
            // Only outputs that are On are listed, so a point with none ends as "#2 SR+00:05 ;".
            if (points[i].status[qsizetype(line)] == qint32(StationEnums::State::On))
                lines << QString::number(line + 1);
        }
        parts << scheduleItem(i + 1, points[i], true, lines.join(QLatin1Char(' ')));
    }
    return parts.join(QLatin1Char(' ')).toLatin1();
}

QList<QByteArray> buildLineScheduleCommands(const std::vector<SchedulePoint> &points)
{
    QList<QByteArray> commands;
    for (int line = 1; line <= maxScheduledLines; ++line) {
        QStringList parts{QStringLiteral("SETPLCSDL%1").arg(line)};
        for (size_t i = 0; i < points.size(); ++i) {
            // One point without a state for this line drops the whole command; clearing parts is
            // what keeps the half-built text from being queued below.
            if (points[i].status.size() < line) {
                parts.clear();
                break;
            }
            const QString level = QStringLiteral("D=") + stateToLevelCode(points[i].status[line - 1]);
            parts << scheduleItem(i + 1, points[i], false, level);
        }
        if (!parts.isEmpty())
            commands << parts.join(QLatin1Char(' ')).toLatin1();
    }
    return commands;
}

QList<int> linesLeftOutOfLineSchedule(const std::vector<SchedulePoint> &points)
{
    qsizetype shortest = points.empty() ? 0 : points.front().status.size();
    qsizetype longest = 0;
    for (const SchedulePoint &point : points) {
        shortest = std::min(shortest, point.status.size());
        longest = std::max(longest, point.status.size());
    }
    QList<int> leftOut;
    for (qsizetype line = 1; line <= longest; ++line) {
        if (line > maxScheduledLines || line > shortest)
            leftOut << int(line);
    }
    return leftOut;
}

/*
 * Reads schedule and tariff replies with regular expressions and returns typed values, or nothing
 * when the text cannot be relied on. Both schedule readers split the line at semicolons, match
 * each part and share pointType and pointOffset, but they differ in strictness: the relay reader
 * skips parts that do not match, while the dimmed one gives up on the first.
 */
#include "protocol/ScheduleReplies.h"

#include "protocol/LevelCodes.h"

#include <QRegularExpression>
#include <QTime>

namespace {

// Schedule kinds as the cabinet writes them, as point types.
int pointType(const QString &kind)
{
    // Case is ignored because the dimmed pattern also accepts lower case; of the kinds the
    // patterns let through, only ML reaches the final 0.
    if (kind.compare(QLatin1String("SR"), Qt::CaseInsensitive) == 0)
        return 2;
    if (kind.compare(QLatin1String("SS"), Qt::CaseInsensitive) == 0)
        return 1;
    return 0;
}

// The signed offset in milliseconds, or nothing when the time is no time of day.
std::optional<int> pointOffset(const QString &sign, const QString &timeText)
{
    // The patterns check only for digits and colons, so a text such as "25:00" gets this far and
    // is refused here. "-" with "00:17" gives -1020000; "+" and "=" both leave the offset
    // positive.
    QTime time = QTime::fromString(timeText, QStringLiteral("HH:mm:ss"));
    if (!time.isValid())
        time = QTime::fromString(timeText, QStringLiteral("HH:mm"));
    if (!time.isValid())
        return std::nullopt;
    const int offset = time.msecsSinceStartOfDay();
    return sign == QLatin1String("-") ? -offset : offset;
}

} // namespace

std::optional<std::vector<SchedulePoint>> parseSchedule(const QString &line)
{
    // Not anchored at the start, so the first part matches despite the command name before its
    // "#1".
    static const QRegularExpression pointRe(QStringLiteral(
        "#([1-6]) (SR|ML|SS)([-+=])([0-9]+:[0-9]+(?::[0-9]+)?) ([1-4 ]*)$"));
    std::vector<SchedulePoint> points;
    const QStringList parts = line.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        const QRegularExpressionMatch match = pointRe.match(part);
        if (!match.hasMatch())
            continue;
        const std::optional<int> offset = pointOffset(match.captured(3), match.captured(4));
        if (!offset)
            return std::nullopt;
        QList<qint32> states;
        for (int output = 1; output <= 4; ++output) {
            // The digits are looked up one by one, so "1 3" becomes On, Off, On, Off, and an empty
            // list turns all four off.
            const bool on = match.captured(5).contains(QChar('0' + output));
            states << qint32(on ? StationEnums::State::On : StationEnums::State::Off);
        }
        points.emplace_back(pointType(match.captured(2)), *offset, states);
    }
    // May be an empty list, which is a readable reply without points and differs from nothing.
    return points;
}

std::optional<std::pair<size_t, std::vector<SchedulePoint>>> parseLineSchedule(const QString &line)
{
    static const QRegularExpression lineRe(QStringLiteral("GETPLCSDL(\\d)"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression pointRe(
        QStringLiteral("#([1-6])\\s+(SR|ML|SS)([-+=])([0-9]+:[0-9]+(?::[0-9]+)?)\\s+D\\=(\\d+|OFF)\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch lineMatch = lineRe.match(line);
    if (!lineMatch.hasMatch())
        return std::nullopt;
    const int lineNumber = lineMatch.captured(1).toInt();
    if (lineNumber < 1)
        return std::nullopt;
    std::vector<SchedulePoint> points;
    const QStringList parts = line.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        const QRegularExpressionMatch match = pointRe.match(part);
        if (!match.hasMatch())
            return std::nullopt;
        const std::optional<int> offset = pointOffset(match.captured(3), match.captured(4));
        if (!offset)
            return std::nullopt;
        QList<qint32> states(lineNumber - 1, qint32(StationEnums::State::Off));
        states << qint32(levelCodeToState(match.captured(5)));
        points.emplace_back(pointType(match.captured(2)), *offset, states);
    }
    return std::make_pair(size_t(lineNumber - 1), points);
}

std::optional<Station::Tarifficator> parseTariffs(const QString &line)
{
    static const QRegularExpression valueRe(QStringLiteral("=(\\d+(?:\\.\\d+)?)"));
    std::vector<double> values;
    QRegularExpressionMatchIterator it = valueRe.globalMatch(line);
    while (it.hasNext())
        values.push_back(it.next().captured(1).toDouble());
    if (values.empty())
        return std::nullopt;
    // Padding with zeros keeps the reads up to values[4] in range when registers are absent; the
    // maximum avoids shrinking a longer list, whose extra values are ignored. Values are taken by
    // order, not by label.
    values.resize(std::max<size_t>(values.size(), 5), 0.0);
    return Station::Tarifficator(false, values[0], {values[1], values[2], values[3], values[4]});
}

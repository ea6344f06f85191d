/*
 * Turns single text lines of a status reply into typed values. The functions are independent of
 * one another: apart from parseStatusMode, they search the line with a regular expression built
 * once on first use, convert the captured text and return nothing when the search fails. The
 * searches are not anchored to the start of the line, so prefixes are skipped rather than checked,
 * and picking the right reader for a line is left to the caller.
 */
#include "protocol/StatusReplies.h"

#include "core/Clock.h"
#include "protocol/LevelCodes.h"

#include <QDebug>
#include <QRegularExpression>

std::optional<std::pair<QDateTime, double>> parseDeviceTime(const QString &line)
{
    static const QRegularExpression re(QStringLiteral(
        "([0-9]+.[0-9]+.[0-9]+ [0-9]+:[0-9]+:[0-9]+) ([\\-\\+]?[0-9][0-4]?(?:\\.[0-9]+)?)"));
    const QRegularExpressionMatch match = re.match(line);
    if (!match.hasMatch())
        return std::nullopt;
    qDebug() << "Device time:" << match.captured(1) << "zone:" << match.captured(2);
    const QDateTime clock = QDateTime::fromString(match.captured(1), QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    // The zone is handed back beside the clock and not applied to it: "05:00:00 3" gives 05:00:00
    // and 3.0.
    const double zone = match.captured(2).toDouble();
    // The pattern knows no calendar, so "31.02.2026 05:00:00 3" gets this far and is stopped here.
    if (!clock.isValid())
        return std::nullopt;
    qDebug() << "Parsed time:" << clock << zone;
    return std::make_pair(clock, zone);
}

std::optional<std::vector<StationEnums::State>> parseLineLevels(const QString &line)
{
    // The capture ends at the first word that is neither a number nor OFF: "PLCSET 70 80 OK"
    // captures "70 80 " and yields two states, in the order of the line.
    static const QRegularExpression re(QStringLiteral("(?:PLCSET|\\:)\\s*((?:(?:\\d+|OFF)\\s*)+)"),
                                       QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QRegularExpressionMatch match = re.match(line);
    if (!match.hasMatch())
        return std::nullopt;
    std::vector<StationEnums::State> states;
    const QStringList tokens = match.captured(1).trimmed().split(blanks, Qt::SkipEmptyParts);
    for (const QString &token : tokens)
        states.push_back(levelCodeToState(token));
    if (states.empty())
        return std::nullopt;
    return states;
}

std::optional<std::vector<StationEnums::State>> parseContactorStates(const QString &line)
{
    // The colon keeps digits of the label out: in "CONTACT4 STATE (1..4): 0 1 0 0" the match
    // begins after the bracket and gives Off, On, Off, Off. The values must be separated by
    // exactly one space.
    static const QRegularExpression re(QStringLiteral(": (0|1) (0|1) (0|1) (0|1)"));
    const QRegularExpressionMatch match = re.match(line);
    if (!match.hasMatch())
        return std::nullopt;
    std::vector<StationEnums::State> states;
    // Capture 0 is the whole match, so the outputs are captures 1 to 4.
    for (int i = 1; i <= 4; ++i)
        states.push_back(match.captured(i) == QLatin1String("1") ? StationEnums::State::On
                                                                  : StationEnums::State::Off);
    return states;
}

std::optional<QVariantMap> parseElectricalData(const QString &line)
{
    // The class has no minus sign, so a line with a negative first value does not match. For ":
    // 1.5 2.5 3.5" the sum stored as "P" is 7.5.
    static const QRegularExpression re(
        QStringLiteral(":\\s*([0-9.]+)\\s+([0-9.]+)\\s+([0-9.]+)\\s*"));
    const QRegularExpressionMatch match = re.match(line);
    if (!match.hasMatch())
        return std::nullopt;
    const double p1 = match.captured(1).toDouble();
    const double p2 = match.captured(2).toDouble();
    const double p3 = match.captured(3).toDouble();
    QVariantMap data;
    data.insert(QStringLiteral("time"), Clock::currentDateTime());
    data.insert(QStringLiteral("P"), p1 + p2 + p3);
    data.insert(QStringLiteral("p1"), p1);
    data.insert(QStringLiteral("p2"), p2);
    data.insert(QStringLiteral("p3"), p3);
    return data;
}

std::optional<QVariantMap> parseElectricalSummary(const QString &line)
{
    static const QRegularExpression re(QStringLiteral("([0-9.]+)"));
    const QRegularExpressionMatch match = re.match(line);
    if (!match.hasMatch())
        return std::nullopt;
    QVariantMap data;
    data.insert(QStringLiteral("time"), Clock::currentDateTime());
    data.insert(QStringLiteral("P"), match.captured(1).toDouble());
    data.insert(QStringLiteral("Q"), 0);
    return data;
}

StationEnums::Mode parseStatusMode(const QString &line)
{
    // The prefix "md:" itself holds no "a" nor starts a word with "m".
    const QString rest = line.mid(3).trimmed();
    // This test must come before the search for "a": "MANUAL" contains one and would otherwise
    // read as automatic. An empty rest falls through to Manual.
    if (rest.startsWith(QLatin1Char('m'), Qt::CaseInsensitive))
        return StationEnums::Mode::Manual;
    return rest.contains(QLatin1Char('a'), Qt::CaseInsensitive) ? StationEnums::Mode::Auto
                                                                 : StationEnums::Mode::Manual;
}

std::optional<int> parseSignedNumber(const QString &line)
{
    static const QRegularExpression re(QStringLiteral("-?[0-9]+"));
    const QRegularExpressionMatch match = re.match(line);
    if (!match.hasMatch())
        return std::nullopt;
    // The first number wins wherever it stands, so a digit inside a label would be taken before
    // the value.
    return match.captured(0).toInt();
}

std::optional<int> parseCount(const QString &line)
{
    static const QRegularExpression re(QStringLiteral("\\d+"));
    const QRegularExpressionMatch match = re.match(line);
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const int value = match.captured(0).toInt(&ok);
    // On overflow toInt() returns 0, which would pass for a real count without this check.
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<QDateTime> parsePowerOnTime(const QString &line)
{
    static const QRegularExpression re(QStringLiteral("[0-9]+.[0-9]+.[0-9]+ [0-9]+:[0-9]+"));
    const QRegularExpressionMatch match = re.match(line);
    if (!match.hasMatch())
        return std::nullopt;
    // A returned value proves only that the pattern matched; callers have to test isValid()
    // themselves.
    return QDateTime::fromString(match.captured(0), QStringLiteral("dd.MM.yyyy HH:mm"));
}

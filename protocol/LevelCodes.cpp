/*
 * Translates between line states and the level words used in commands and replies. The two
 * directions are not exact inverses: writing gives one fixed word per state, while reading rounds
 * a number down to its ten.
 */
#include "protocol/LevelCodes.h"

QString stateToLevelCode(int state)
{
    switch (static_cast<StationEnums::State>(state)) {
    case StationEnums::State::Off: return QStringLiteral("OFF");
    case StationEnums::State::Power50: return QStringLiteral("50");
    case StationEnums::State::Power60: return QStringLiteral("60");
    case StationEnums::State::Power70: return QStringLiteral("70");
    case StationEnums::State::Power80: return QStringLiteral("80");
    case StationEnums::State::Power90: return QStringLiteral("90");
    case StationEnums::State::Power0: return QStringLiteral("0");
    // On lands here together with unknown values.
    default: return QStringLiteral("100");
    }
}

StationEnums::State levelCodeToState(const QString &code)
{
    if (code.compare(QLatin1String("OFF"), Qt::CaseInsensitive) == 0)
        return StationEnums::State::Off;
    bool ok = false;
    // A negative number or other text fails the conversion and ends as Power0.
    const uint value = code.toUInt(&ok);
    if (!ok || value < 50)
        return StationEnums::State::Power0;
    if (value >= 100)
        return StationEnums::State::On;
    // Only 50 to 99 gets here, so the default means the nineties: 75 gives Power70, 99 gives
    // Power90.
    switch (value / 10) {
    case 5: return StationEnums::State::Power50;
    case 6: return StationEnums::State::Power60;
    case 7: return StationEnums::State::Power70;
    case 8: return StationEnums::State::Power80;
    default: return StationEnums::State::Power90;
    }
}

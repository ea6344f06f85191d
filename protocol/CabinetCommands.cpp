/*
 * Builds the text of cabinet commands from typed values, without sending or logging anything. The
 * functions keep no state, and even the current time comes in as an argument, so equal input gives
 * equal text. Free text such as a meter address is inserted as it is, so the sender must first
 * pass it through isSendableArgument. The last function works on a finished command and masks the
 * password for display.
 */
#include "protocol/CabinetCommands.h"

#include "protocol/LevelCodes.h"
#include "core/Station.h"

#include <QRegularExpression>

#include <cmath>

namespace {

// Pads with a zero but never cuts: 5 gives "05", 100 gives "100".
QString twoDigits(qint64 value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

QString statisticsPeriodText(const QDateTime &time)
{
    return time.toString(QStringLiteral("dd.MM.yyyy;HH:mm"));
}

QString statisticsIntervalText(int intervalSec)
{
    // Whole minutes only, the seconds are dropped: 5400 gives "01:30" and 90 gives "00:01".
    return QStringLiteral("%1:%2").arg(twoDigits(intervalSec / 3600), twoDigits((intervalSec % 3600) / 60));
}

QString statisticsCommand(const QDateTime &from, const QDateTime &to, int intervalSec)
{
    // The three texts go in with one arg call, which replaces the markers in a single pass, so
    // inserted text is not searched for markers again.
    return QStringLiteral("GETSTAT T1=%1; T2=%2; INT=%3;")
        .arg(statisticsPeriodText(from), statisticsPeriodText(to), statisticsIntervalText(intervalSec));
}

QString timeCommand(double hours, const QDateTime &nowUtc)
{
    // For example 5.5 hours shift the clock by 19800 seconds and -3.5 by -12600.
    const qint64 shift = qint64(hours * 3600.0); // toward zero, whole seconds
    const QString local = nowUtc.toUTC().addSecs(shift).toString(QStringLiteral("dd.MM.yyyy; HH:mm:ss"));
    // The sign is kept apart because the zone number is padded from its absolute value: -3.5 ends
    // as "-04", 5.5 as "06".
    const QString sign = hours < 0 ? QStringLiteral("-") : QString();
    const qint64 zone = std::llround(std::abs(hours)); // halves away from zero
    return QStringLiteral("SETTIME %1; %2%3;").arg(local, sign, twoDigits(zone));
}

QString coordinatesCommand(double latitude, double longitude)
{
    // Fixed notation with six decimals, so a small value never appears with an exponent:
    // 48.7086252 becomes "48.708625".
    return QStringLiteral("SETGPS Lat=%1; Lon=%2;")
        .arg(QString::number(latitude, 'f', 6), QString::number(longitude, 'f', 6));
}

QString relayStateCommand(const std::vector<StationEnums::State> &states)
{
    QStringList lit;
    for (size_t i = 0; i < states.size(); ++i) {
        // Lines are numbered from 1, the vector from 0. On, Off, Power50 give "SETRELE 1 3"; with
        // no line lit, nothing follows the space.
        if (states[i] != StationEnums::State::Off && states[i] != StationEnums::State::Power0)
            lit << QString::number(i + 1);
    }
    return QStringLiteral("SETRELE ") + lit.join(QLatin1Char(' '));
}

QString lineLevelCommand(const std::vector<StationEnums::State> &states)
{
    QStringList codes;
    // No line may be skipped here, since the position of a code is what tells its line.
    for (StationEnums::State state : states)
        codes << stateToLevelCode(int(state));
    return QStringLiteral("PLCSET ") + codes.join(QLatin1Char(' '));
}

QString addressesCommand(qlonglong contactor, const QString &meter)
{
    return QStringLiteral("SETADDR CONTACT4=%1; COUNTER=%2;").arg(QString::number(contactor), meter);
}

QString contactorAddressCommand(qlonglong contactor)
{
    return QStringLiteral("SETADDR CONTACT4=%1;").arg(contactor);
}

QString meterAddressCommand(const QString &meter)
{
    return QStringLiteral("SETADDR COUNTER=%1;").arg(meter);
}

QString alertPhonesCommand(const QStringList &phones)
{
    QStringList slotTexts;
    // The text has exactly five places, so a missing or short entry becomes "empty" and a sixth
    // phone is ignored.
    for (int i = 0; i < 5; ++i) {
        if (i < phones.size() && phones.at(i).size() > 5)
            slotTexts << normalizePhone(phones.at(i), int(StationEnums::Type::GSM));
        else
            slotTexts << QStringLiteral("empty");
    }
    return QStringLiteral("SETPN P1=%1; P2=%2; P3=%3; P4=%4; P5=%5;")
        .arg(slotTexts.at(0), slotTexts.at(1), slotTexts.at(2), slotTexts.at(3), slotTexts.at(4));
}

QString alertTargetsCommand(double excessPercent, double shortfallPercent)
{
    // One decimal is always written, so 5 travels as "5.0".
    return QStringLiteral("SETALARM DP=%1; DM=%2;")
        .arg(QString::number(excessPercent, 'f', 1), QString::number(shortfallPercent, 'f', 1));
}

QString radioConfigCommand(bool alarm, qlonglong frequency, int power, int bandwidth,
                           int spreadingFactor, int codingRate, QChar mode, const QString &address)
{
    // The ninth marker is filled for the normal settings only: they end with "SAVE;", the alarm
    // settings end after the address.
    return QStringLiteral("%1 FREQ=%2;PWR=%3;BW=%4;SF=%5;CR=%6;MODE=%7;ADDR=%8;%9")
        .arg(alarm ? QStringLiteral("SETALARMCONF") : QStringLiteral("SETNORMCONF"),
             QString::number(frequency), QString::number(power), QString::number(bandwidth),
             QString::number(spreadingFactor), QString::number(codingRate), QString(mode), address,
             alarm ? QString() : QStringLiteral("SAVE;"));
}

QString passwordCommand(const QString &newPassword)
{
    return QStringLiteral("SETSMSPWD %1").arg(newPassword);
}

bool isSendableArgument(const QString &text)
{
    // The limit of 0xff matches the later toLatin1 conversion, which cannot represent higher
    // characters. An empty text passes.
    for (const QChar ch : text) {
        if (ch.unicode() > 0xff || ch == QLatin1Char(';') || ch == QLatin1Char('='))
            return false;
    }
    return true;
}

QString commandTextForLog(const QByteArray &command)
{
    // The first group keeps the command word and its spacing, so "SETSMSPWD 1234" shows as
    // "SETSMSPWD ***". Other commands come out unchanged.
    static const QRegularExpression newPassword(QStringLiteral("(SETSMSPWD\\s+)\\S*"),
                                                QRegularExpression::CaseInsensitiveOption);
    QString text = QString::fromUtf8(command);
    text.replace(newPassword, QStringLiteral("\\1***"));
    return text;
}

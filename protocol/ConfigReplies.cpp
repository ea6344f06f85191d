/*
 * Extracts values from single lines of a configuration reply with regular expressions that search
 * anywhere in the line. The readers share no mutable state and neither log nor emit; a failed read
 * is told by an empty optional or a flag, and the caller decides what to report.
 */
#include "protocol/ConfigReplies.h"

#include <QRegularExpression>

std::optional<std::tuple<double, double>> parseCoordinates(const QString &line)
{
    // The gap between the numbers is matched lazily, so the minus sign of the second number
    // stays with it instead of being swallowed as a separator.
    static const QRegularExpression re(
        QStringLiteral("(-?[0-9]+\\.[0-9]+)[^0-9]+?(-?[0-9]+\\.[0-9]+)"));
    // Both numbers need a decimal point; "48; 44" gives no result.
    const QRegularExpressionMatch match = re.match(line);
    if (!match.hasMatch())
        return std::nullopt;
    return std::make_tuple(match.captured(1).toDouble(), match.captured(2).toDouble());
}

Rs485Addresses parseRs485Addresses(const QString &line)
{
    // The two addresses are searched separately, so their order is free and one may be found
    // without the other.
    static const QRegularExpression meterRe(QStringLiteral("CNTR=([0-9A-Za-z]+)"));
    static const QRegularExpression contactorRe(QStringLiteral("CNT4=([0-9]+)"));
    Rs485Addresses result;
    const QRegularExpressionMatch meter = meterRe.match(line);
    if (meter.hasMatch())
        result.meter = meter.captured(1);
    const QRegularExpressionMatch contactor = contactorRe.match(line);
    if (contactor.hasMatch()) {
        bool ok = false;
        // The pattern admits digits only, so the conversion can fail just by overflow. The flag
        // keeps that case apart from an absent address.
        const qlonglong value = contactor.captured(1).toLongLong(&ok);
        if (ok)
            result.contactor = value;
        else
            result.contactorUnreadable = true;
    }
    return result;
}

QStringList parseAlertPhones(const QString &line)
{
    static const QRegularExpression slotLabels(QStringLiteral("[pP][1-5]="));
    static const QRegularExpression notPhoneChars(QStringLiteral("[^0-9 +]"));
    QString text = line;
    // The slot digits must go before everything but digits is dropped.
    text.remove(slotLabels);
    // Letters go, spaces stay as separators: "PH: P1=+79001234567 P2=empty" shrinks to the number
    // between spaces, and the split drops the empty pieces.
    text.remove(notPhoneChars);
    return text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

std::optional<std::tuple<double, double>> parseAlertMargins(const QString &line)
{
    // The middle part runs up to the next equals sign, so the names before the values do not
    // matter.
    static const QRegularExpression re(QStringLiteral("=([0-9.]+)[^=]+=([0-9.]+)"));
    const QRegularExpressionMatch match = re.match(line);
    if (!match.hasMatch())
        return std::nullopt;
    return std::make_tuple(match.captured(1).toDouble(), match.captured(2).toDouble());
}

#include "core/SpreadsheetText.h"

QString spreadsheetSafeText(const QString &text)
{
    if (text.isEmpty())
        return text;
    const QChar first = text.front();
    if (first == u'=' || first == u'@' || first == u'\t' || first == u'\r')
        return QLatin1Char('\'') + text;
    if (first == u'+' || first == u'-') {
        bool number = false;
        // Only digits and the number's own signs: no blanks, which toDouble would skip.
        if (!text.contains(QLatin1Char(' ')) && !text.contains(QLatin1Char('\t')))
            text.toDouble(&number);
        return number ? text : QLatin1Char('\'') + text;
    }
    return text;
}

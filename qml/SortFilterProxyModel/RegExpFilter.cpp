/*
 * Tests a role's text against a pattern, either as a plain substring or through a regular
 * expression. Setters only mark the compiled expression stale; expression() rebuilds it when a row
 * is next tested, so setting several properties in a row need not compile each time.
 */
#include "RegExpFilter.h"

namespace qqsfpm {

void RegExpFilter::setPattern(const QString &pattern)
{
    if (m_pattern == pattern)
        return;
    m_pattern = pattern;
    emit patternChanged();
    changed();
}

void RegExpFilter::setSyntax(PatternSyntax syntax)
{
    if (m_syntax == syntax)
        return;
    m_syntax = syntax;
    emit syntaxChanged();
    changed();
}

void RegExpFilter::setCaseSensitivity(Qt::CaseSensitivity caseSensitivity)
{
    if (m_caseSensitivity == caseSensitivity)
        return;
    m_caseSensitivity = caseSensitivity;
    emit caseSensitivityChanged();
    changed();
}

void RegExpFilter::changed()
{
    // Marked stale before invalidate(), which can make the proxy test rows at once.
    m_expressionValid = false;
    invalidate();
}

const QRegularExpression &RegExpFilter::expression() const
{
    if (m_expressionValid)
        return m_expression;
    // Unanchored, so a wildcard may match anywhere in the text: "b?d" finds "abcde".
    const QString pattern = m_syntax == Wildcard
        ? QRegularExpression::wildcardToRegularExpression(m_pattern, QRegularExpression::UnanchoredWildcardConversion)
        : m_pattern;
    QRegularExpression::PatternOptions options = QRegularExpression::UseUnicodePropertiesOption;
    if (m_caseSensitivity == Qt::CaseInsensitive)
        options |= QRegularExpression::CaseInsensitiveOption;
    m_expression = QRegularExpression(pattern, options);
    m_expressionValid = true;
    // An invalid expression matches nothing, so no row passes the test until the pattern changes.
    // The warning comes once per compilation, not once per row.
    if (!m_expression.isValid())
        qWarning().noquote() << "RegExpFilter: invalid pattern" << m_pattern << "-" << m_expression.errorString();
    return m_expression;
}

bool RegExpFilter::filterRow(const QModelIndex &sourceIndex, const QQmlSortFilterProxyModel &proxy) const
{
    const QString text = sourceData(sourceIndex, proxy).toString();
    // A literal search needs no compiled expression, and characters such as "." or "*" stand for
    // themselves.
    if (m_syntax == FixedString)
        return text.contains(m_pattern, m_caseSensitivity);
    return expression().match(text).hasMatch();
}

} // namespace qqsfpm

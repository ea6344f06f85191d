#pragma once

#include "Filter.h"

#include <QRegularExpression>

namespace qqsfpm {

// Keeps the rows whose `roleName` value, as text, contains a match of `pattern`. With the
// syntax FixedString the pattern is a literal substring; Wildcard takes * and ?; RegExp a
// regular expression. An empty pattern matches every row.
class RegExpFilter : public qqsfpm::RoleFilter
{
    Q_OBJECT
    Q_PROPERTY(QString pattern READ pattern WRITE setPattern NOTIFY patternChanged)
    Q_PROPERTY(PatternSyntax syntax READ syntax WRITE setSyntax NOTIFY syntaxChanged)
    Q_PROPERTY(Qt::CaseSensitivity caseSensitivity READ caseSensitivity WRITE setCaseSensitivity
                   NOTIFY caseSensitivityChanged)
    QML_NAMED_ELEMENT(RegExpFilter)

public:
    enum PatternSyntax { RegExp, Wildcard, FixedString };
    Q_ENUM(PatternSyntax)

    using RoleFilter::RoleFilter;

    QString pattern() const { return m_pattern; }
    void setPattern(const QString &pattern);
    PatternSyntax syntax() const { return m_syntax; }
    void setSyntax(PatternSyntax syntax);
    Qt::CaseSensitivity caseSensitivity() const { return m_caseSensitivity; }
    void setCaseSensitivity(Qt::CaseSensitivity caseSensitivity);

signals:
    void patternChanged();
    void syntaxChanged();
    void caseSensitivityChanged();

protected:
    bool filterRow(const QModelIndex &sourceIndex, const QQmlSortFilterProxyModel &proxy) const override;

private:
    void changed();
    const QRegularExpression &expression() const;

    QString m_pattern;
    PatternSyntax m_syntax = RegExp;
    Qt::CaseSensitivity m_caseSensitivity = Qt::CaseSensitive;
    // Compiled on first use, once every property has been set.
    mutable QRegularExpression m_expression;
    mutable bool m_expressionValid = false;
};

} // namespace qqsfpm

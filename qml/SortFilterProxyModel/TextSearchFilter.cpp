/*
 * Searches rows for a text using case-folded copies of their role texts. filterRow() first calls
 * follow(), which ties the cache to the proxy's current source and roles and sizes it to the row
 * count; texts are then read row by row as they are tested. Each row has one flag byte in m_flags
 * and one entry per role in m_keys. Structural changes of the source empty both, while changed
 * data clears only the flags of the rows concerned.
 */
#include "TextSearchFilter.h"

#include "SortFilterProxyModel.h"

#include <algorithm>

namespace qqsfpm {

TextSearchFilter::TextSearchFilter(QObject *parent)
    : Filter(parent)
{
}

TextSearchFilter::~TextSearchFilter()
{
    disconnectSource();
}

void TextSearchFilter::setRoleNames(const QStringList &roleNames)
{
    if (m_roleNames == roleNames)
        return;
    m_roleNames = roleNames;
    // Makes follow() look up the roles again and drop the cache, whose layout depends on the
    // number of roles.
    m_rolesGeneration = 0;
    emit roleNamesChanged();
    invalidate();
}

void TextSearchFilter::setText(const QString &text)
{
    if (m_text == text)
        return;
    const QString folded = foldedCase(text);
    // A row without the old text lacks any text containing it; any other change starts afresh.
    if (!folded.contains(m_folded)) {
        // Going from "ab" to "abc" keeps the marks; from "abc" to "ab" or "xy" clears them.
        // KeysMade stays set, because the folded row texts do not depend on the search text.
        for (quint8 &flags : m_flags)
            flags &= quint8(~Dropped);
    }
    m_text = text;
    m_folded = folded;
    emit textChanged();
    invalidate();
}

QString TextSearchFilter::foldedCase(const QString &text)
{
    // The result has the input's length, as every code unit is replaced in place; the loop must
    // therefore write each position.
    QString folded(text.size(), Qt::Uninitialized);
    QChar *out = folded.data();
    const QChar *in = text.constData();
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = in[i];
        if (c.unicode() < 0x80) {
            // Shortcut for ASCII without a Unicode table lookup: "A" (65) becomes "a" (97).
            out[i] = c.unicode() >= 'A' && c.unicode() <= 'Z' ? QChar(c.unicode() + ('a' - 'A')) : c;
        } else if (c.isHighSurrogate() && i + 1 < size && in[i + 1].isLowSurrogate()) {
            // Simple folding keeps a character in its plane, so the pair stays a pair.
            const char32_t pair = QChar::toCaseFolded(QChar::surrogateToUcs4(c, in[i + 1]));
            out[i] = QChar(QChar::highSurrogate(pair));
            out[i + 1] = QChar(QChar::lowSurrogate(pair));
            // The low half has been written too, so it is passed over.
            ++i;
        } else {
            out[i] = c.toCaseFolded();
        }
    }
    return folded;
}

void TextSearchFilter::disconnectSource() const
{
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        QObject::disconnect(connection);
    m_connections.clear();
}

void TextSearchFilter::forgetRows() const
{
    m_keys.clear();
    m_flags.clear();
}

void TextSearchFilter::follow(const QQmlSortFilterProxyModel &proxy) const
{
    const QAbstractItemModel *source = proxy.sourceModel();
    // m_source is a QPointer and turns null when the model is destroyed, so a new model at the
    // same address is still seen as another.
    if (source != m_source) {
        disconnectSource();
        forgetRows();
        m_source = source;
        if (source) {
            // Rows forgotten before the proxy sees the change, so it never tests a row by
            // another row's texts.
            auto *self = const_cast<TextSearchFilter *>(this);
            const auto forget = [self] { self->forgetRows(); };
            m_connections = {
                connect(source, &QAbstractItemModel::rowsAboutToBeInserted, self, forget),
                connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, self, forget),
                connect(source, &QAbstractItemModel::rowsAboutToBeMoved, self, forget),
                connect(source, &QAbstractItemModel::modelAboutToBeReset, self, forget),
                connect(source, &QAbstractItemModel::layoutAboutToBeChanged, self, forget),
                connect(source, &QAbstractItemModel::dataChanged, self, &TextSearchFilter::onDataChanged),
            };
        }
    }
    // Also true after a source reset, when role numbers may differ, so texts read under the old
    // numbers are dropped.
    if (m_rolesGeneration != proxy.rolesGeneration()) {
        m_roles.clear();
        for (const QString &name : m_roleNames)
            m_roles.append(proxy.roleForName(name));
        m_rolesGeneration = proxy.rolesGeneration();
        forgetRows();
    }
    // Empty flags mean the rows were forgotten. Both vectors are sized together: 100 rows with 2
    // roles give 100 flags and 200 keys.
    if (m_flags.empty() && source) {
        const size_t rows = size_t(std::max(0, source->rowCount()));
        m_flags.assign(rows, 0);
        m_keys.assign(rows * size_t(m_roles.size()), QString());
    }
}

void TextSearchFilter::onDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                     const QList<int> &roles)
{
    // An empty role list means any role may have changed, so only a list naming none of the
    // searched roles is ignored.
    if (!roles.isEmpty() && std::none_of(roles.cbegin(), roles.cend(), [this](int role) { return m_roles.contains(role); }))
        return;
    // Only top-level rows are cached.
    if (topLeft.parent().isValid())
        return;
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        // The cache may be empty or shorter than the source, for instance just after rows were
        // forgotten.
        if (size_t(row) < m_flags.size())
            m_flags[size_t(row)] = 0;
    }
    // The proxy may have tested the rows before this heard of the change: once more, afresh.
    invalidate();
}

bool TextSearchFilter::filterRow(const QModelIndex &sourceIndex, const QQmlSortFilterProxyModel &proxy) const
{
    // Returns before follow(), so an empty search reads nothing from the source.
    if (m_folded.isEmpty())
        return true;
    follow(proxy);
    const size_t row = size_t(sourceIndex.row());
    if (sourceIndex.parent().isValid() || row >= m_flags.size()) {
        // Not a row of the list followed: tested as it stands.
        for (int role : std::as_const(m_roles)) {
            if (role >= 0 && foldedCase(sourceIndex.data(role).toString()).contains(m_folded))
                return true;
        }
        return false;
    }
    quint8 &flags = m_flags[row];
    // The mark survives only while the search text contains the one that failed, so this row
    // cannot match now.
    if (flags & Dropped)
        return false;
    // Keys lie row after row: with 2 roles, row 3 owns entries 6 and 7.
    const size_t first = row * size_t(m_roles.size());
    if (!(flags & KeysMade)) {
        for (qsizetype i = 0; i < m_roles.size(); ++i) {
            const int role = m_roles.at(i);
            // A role the model lacks leaves an empty key, which cannot contain the non-empty
            // search text.
            m_keys[first + size_t(i)] = role < 0 ? QString() : foldedCase(sourceIndex.data(role).toString());
        }
        flags |= KeysMade;
    }
    for (qsizetype i = 0; i < m_roles.size(); ++i) {
        if (m_keys[first + size_t(i)].contains(m_folded))
            return true;
    }
    // Records the bare test result; inversion is applied later by the caller, so the mark holds
    // for inverted filters too.
    flags |= Dropped;
    return false;
}

} // namespace qqsfpm

/*
 * Joins child filters by OR; a change to the list or a child reaches the proxy through
 * invalidate().
 */
#include "AnyOf.h"

namespace qqsfpm {

AnyOf::AnyOf(QObject *parent)
    : Filter(parent)
    , m_filters(this, [this] { invalidate(); })
{
}

bool AnyOf::filterRow(const QModelIndex &sourceIndex, const QQmlSortFilterProxyModel &proxy) const
{
    for (const Filter *filter : m_filters.filters()) {
        // A disabled child must be skipped: its filterAcceptsRow() returns true for every row.
        if (filter->enabled() && filter->filterAcceptsRow(sourceIndex, proxy))
            return true;
    }
    return false;
}

QQmlListProperty<Filter> AnyOf::filtersProperty()
{
    return filterListProperty(this);
}

} // namespace qqsfpm

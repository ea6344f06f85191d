#include "AnyOf.h"

namespace qqsfpm {

void AnyOf::appendFilter(Filter *filter)
{
    if (!filter || m_filters.contains(filter))
        return;
    m_filters.append(filter);
    connect(filter, &Filter::invalidated, this, &AnyOf::invalidate);
    connect(filter, &QObject::destroyed, this, [this, filter] {
        m_filters.removeAll(filter);
        invalidate();
    });
    invalidate();
}

void AnyOf::clearFilters()
{
    for (Filter *filter : std::as_const(m_filters))
        disconnect(filter, nullptr, this, nullptr);
    m_filters.clear();
    invalidate();
}

bool AnyOf::filterRow(const QModelIndex &sourceIndex, const QQmlSortFilterProxyModel &proxy) const
{
    for (const Filter *filter : m_filters) {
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

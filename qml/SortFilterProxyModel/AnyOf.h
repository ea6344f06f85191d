#pragma once

#include "Filter.h"

#include <QQmlListProperty>

namespace qqsfpm {

// Keeps the rows that at least one of its enabled child `filters` accepts; with no enabled
// child it keeps no row.
class AnyOf : public qqsfpm::Filter
{
    Q_OBJECT
    Q_PROPERTY(QQmlListProperty<qqsfpm::Filter> filters READ filtersProperty)
    Q_CLASSINFO("DefaultProperty", "filters")
    QML_NAMED_ELEMENT(AnyOf)

public:
    explicit AnyOf(QObject *parent = nullptr);

    QList<Filter *> filters() const { return m_filters.filters(); }
    void appendFilter(Filter *filter) { m_filters.append(filter); }
    void clearFilters() { m_filters.clear(); }

protected:
    bool filterRow(const QModelIndex &sourceIndex, const QQmlSortFilterProxyModel &proxy) const override;

private:
    QQmlListProperty<Filter> filtersProperty();

    FilterList m_filters;
};

} // namespace qqsfpm

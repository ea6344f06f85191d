#pragma once

#include "Filter.h"

#include <QQmlListProperty>

namespace qqsfpm {

// Keeps the rows that at least one of its enabled child `filters` accepts; with no enabled
// child it keeps no row.
class AnyOf : public Filter
{
    Q_OBJECT
    Q_PROPERTY(QQmlListProperty<qqsfpm::Filter> filters READ filtersProperty)
    Q_CLASSINFO("DefaultProperty", "filters")
    QML_NAMED_ELEMENT(AnyOf)

public:
    using Filter::Filter;

    QList<Filter *> filters() const { return m_filters; }
    void appendFilter(Filter *filter);
    void clearFilters();

protected:
    bool filterRow(const QModelIndex &sourceIndex, const QQmlSortFilterProxyModel &proxy) const override;

private:
    QQmlListProperty<Filter> filtersProperty();

    QList<Filter *> m_filters;
};

} // namespace qqsfpm

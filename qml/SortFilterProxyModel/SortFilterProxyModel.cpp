/*
 * Joins the filters by AND over a source model and keeps QML's count up to date. A filter change
 * reaches refilter() through m_filters; the base class then asks filterAcceptsRow() about the
 * source rows, and the row signals that follow arrive in rowsChanged(). Filters that read roles
 * call back into roleForName() and keep the answer while rolesGeneration() stays the same. Between
 * classBegin() and componentComplete() filter changes start no refiltering.
 */
#include "SortFilterProxyModel.h"

#include <atomic>
#include <utility>

namespace qqsfpm {

namespace {

// Generations are unique across proxies, so a filter moved to another proxy looks its role up again.
quint64 nextRolesGeneration()
{
    // The first value returned is 1, which leaves 0 free for filters to mean that no role has been
    // looked up yet.
    static std::atomic<quint64> generation{0};
    return ++generation;
}

} // namespace

QQmlSortFilterProxyModel::QQmlSortFilterProxyModel(QObject *parent)
    : QSortFilterProxyModel(parent)
    , m_filters(this, [this] { refilter(); })
    , m_rolesGeneration(nextRolesGeneration())
{
    // The proxy listens to its own signals, so the count follows source changes and filter changes
    // alike.
    connect(this, &QAbstractItemModel::rowsInserted, this, &QQmlSortFilterProxyModel::rowsChanged);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &QQmlSortFilterProxyModel::rowsChanged);
    connect(this, &QAbstractItemModel::modelReset, this, &QQmlSortFilterProxyModel::rowsChanged);
    connect(this, &QAbstractItemModel::layoutChanged, this, &QQmlSortFilterProxyModel::rowsChanged);
}

QQmlSortFilterProxyModel::~QQmlSortFilterProxyModel() = default;

void QQmlSortFilterProxyModel::setSourceModel(QAbstractItemModel *model)
{
    if (model == sourceModel())
        return;
    // Without this, a reset of the former source would go on changing the generation.
    disconnect(m_resetConnection);
    // Connected before the base class connects its own handlers, so the roles are looked up
    // afresh before the reset source is filtered again.
    if (model)
        m_resetConnection = connect(model, &QAbstractItemModel::modelReset, this,
                                    &QQmlSortFilterProxyModel::bumpRolesGeneration);
    // Must precede the base call, which can filter the new source's rows: they would otherwise be
    // read with the old source's role numbers.
    bumpRolesGeneration();
    QSortFilterProxyModel::setSourceModel(model);
    emit countChanged();
}

void QQmlSortFilterProxyModel::bumpRolesGeneration()
{
    m_rolesGeneration = nextRolesGeneration();
}

void QQmlSortFilterProxyModel::appendFilter(Filter *filter)
{
    m_filters.append(filter);
}

void QQmlSortFilterProxyModel::removeFilter(Filter *filter)
{
    m_filters.remove(filter);
}

void QQmlSortFilterProxyModel::clearFilters()
{
    m_filters.clear();
}

void QQmlSortFilterProxyModel::refilter()
{
    // While QML is still setting properties, filtering would be repeated for each one;
    // componentComplete() does it once.
    if (!m_completed)
        return;
    // A new filter removes and brings back rows a run at a time (a thousand runs for a search
    // over a long list): the count is announced once, when the rows are final.
    m_refiltering = true;
    invalidateFilter();
    m_refiltering = false;
    // Reads and clears the mark in one step. If three runs of rows were removed, rowsChanged() ran
    // three times but one signal goes out; if no row came or went, none does.
    if (std::exchange(m_countChangedWhileRefiltering, false))
        emit countChanged();
}

void QQmlSortFilterProxyModel::rowsChanged()
{
    if (m_refiltering)
        m_countChangedWhileRefiltering = true;
    else
        emit countChanged();
}

bool QQmlSortFilterProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    const QModelIndex sourceIndex = sourceModel()->index(sourceRow, 0, sourceParent);
    for (const Filter *filter : m_filters.filters()) {
        // The first refusal settles it, so a cheap filter placed early saves work for later ones.
        // Disabled filters answer true here and need no check of their own.
        if (!filter->filterAcceptsRow(sourceIndex, *this))
            return false;
    }
    return true;
}

QVariantMap QQmlSortFilterProxyModel::get(int row) const
{
    QVariantMap values;
    const QModelIndex proxyIndex = index(row, 0);
    if (!proxyIndex.isValid())
        return values;
    const QHash<int, QByteArray> names = roleNames();
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        values.insert(QString::fromUtf8(it.value()), proxyIndex.data(it.key()));
    return values;
}

QVariant QQmlSortFilterProxyModel::get(int row, const QString &roleName) const
{
    const QModelIndex proxyIndex = index(row, 0);
    const int role = roleForName(roleName);
    return proxyIndex.isValid() && role >= 0 ? proxyIndex.data(role) : QVariant();
}

int QQmlSortFilterProxyModel::mapToSource(int proxyRow) const
{
    // The index overload comes from the base class; an out-of-range row gives an invalid index,
    // which ends as -1.
    const QModelIndex source = mapToSource(index(proxyRow, 0));
    return source.isValid() ? source.row() : -1;
}

int QQmlSortFilterProxyModel::mapFromSource(int sourceRow) const
{
    if (!sourceModel())
        return -1;
    const QModelIndex proxy = mapFromSource(sourceModel()->index(sourceRow, 0));
    return proxy.isValid() ? proxy.row() : -1;
}

int QQmlSortFilterProxyModel::roleForName(const QString &roleName) const
{
    if (!sourceModel())
        return -1;
    // Role names are stored as UTF-8 bytes, so the name is converted once before the loop. The
    // search is linear, which is why filters keep the number they find.
    const QByteArray name = roleName.toUtf8();
    const QHash<int, QByteArray> names = sourceModel()->roleNames();
    for (auto it = names.cbegin(); it != names.cend(); ++it) {
        if (it.value() == name)
            return it.key();
    }
    return -1;
}

void QQmlSortFilterProxyModel::classBegin()
{
    // The member starts out true, so a proxy created from C++, where nobody calls this, filters
    // right away.
    m_completed = false;
}

void QQmlSortFilterProxyModel::componentComplete()
{
    m_completed = true;
    // Applies the filters gathered since classBegin(), whose changes refilter() ignored.
    refilter();
}

QQmlListProperty<Filter> QQmlSortFilterProxyModel::filtersProperty()
{
    return filterListProperty(this);
}

} // namespace qqsfpm

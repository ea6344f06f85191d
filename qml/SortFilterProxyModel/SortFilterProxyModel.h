#pragma once

#include <QQmlListProperty>
#include <QQmlParserStatus>
#include <QSortFilterProxyModel>
#include <QVariantMap>

#include "Filter.h"
#include <QtQml/qqmlregistration.h>

namespace qqsfpm {

// A proxy over `sourceModel` that keeps the rows every one of its `filters` accepts, in the
// source's order. QML reads rows through `get()` and `count`.
class QQmlSortFilterProxyModel : public QSortFilterProxyModel, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(QQmlListProperty<qqsfpm::Filter> filters READ filtersProperty)
    Q_CLASSINFO("DefaultProperty", "filters")
    QML_NAMED_ELEMENT(SortFilterProxyModel)

public:
    explicit QQmlSortFilterProxyModel(QObject *parent = nullptr);
    ~QQmlSortFilterProxyModel() override;

    void setSourceModel(QAbstractItemModel *sourceModel) override;

    int count() const { return rowCount(); }

    QList<Filter *> filters() const { return m_filters.filters(); }
    void appendFilter(Filter *filter);
    void removeFilter(Filter *filter);
    void clearFilters();

    // All roles of a row by name; an empty map for a row out of range.
    Q_INVOKABLE QVariantMap get(int row) const;
    // One role of a row; invalid for a row out of range or an unknown role.
    Q_INVOKABLE QVariant get(int row, const QString &roleName) const;
    // The source row of a row of this proxy and back; -1 when there is none.
    Q_INVOKABLE int mapToSource(int proxyRow) const;
    Q_INVOKABLE int mapFromSource(int sourceRow) const;
    using QSortFilterProxyModel::mapFromSource;
    using QSortFilterProxyModel::mapToSource;

    // The source model's role number of a role name, -1 when it has none.
    int roleForName(const QString &roleName) const;
    // Changes whenever role numbers may have changed (new source model, source reset).
    quint64 rolesGeneration() const { return m_rolesGeneration; }

    void classBegin() override;
    void componentComplete() override;

signals:
    void countChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    QQmlListProperty<Filter> filtersProperty();
    void refilter();
    void rowsChanged();
    void bumpRolesGeneration();

    FilterList m_filters;
    QMetaObject::Connection m_resetConnection;
    quint64 m_rolesGeneration = 0;
    bool m_completed = true;
    bool m_refiltering = false;
    bool m_countChangedWhileRefiltering = false;
};

} // namespace qqsfpm

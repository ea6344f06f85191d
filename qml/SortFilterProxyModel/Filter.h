#pragma once

#include <QModelIndex>
#include <QObject>
#include <QQmlListProperty>

#include <functional>
#include <QtQml/qqmlregistration.h>

namespace qqsfpm {

class QQmlSortFilterProxyModel;

// The base of the proxy's filters. A disabled filter keeps every row; an enabled one keeps
// the rows whose test (`filterRow`) differs from `inverted`. `invalidated` asks the proxy
// to filter again.
class Filter : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)
    Q_PROPERTY(bool inverted READ inverted WRITE setInverted NOTIFY invertedChanged)
    QML_NAMED_ELEMENT(Filter)
    QML_UNCREATABLE("Filter is the base of the proxy model's filters")

public:
    explicit Filter(QObject *parent = nullptr);

    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    bool inverted() const { return m_inverted; }
    void setInverted(bool inverted);

    // Whether the proxy keeps the source row: true while disabled.
    bool filterAcceptsRow(const QModelIndex &sourceIndex, const QQmlSortFilterProxyModel &proxy) const
    {
        return !m_enabled || filterRow(sourceIndex, proxy) != m_inverted;
    }

signals:
    void enabledChanged();
    void invertedChanged();
    void invalidated();

protected:
    // The filter's own test of a source row, before inversion.
    virtual bool filterRow(const QModelIndex &sourceIndex, const QQmlSortFilterProxyModel &proxy) const;
    // Asks the proxy to filter again, unless the filter is disabled and so changes nothing.
    void invalidate();

private:
    bool m_enabled = true;
    bool m_inverted = false;
};

// A filter that reads one role of the source rows, named by `roleName`.
class RoleFilter : public qqsfpm::Filter
{
    Q_OBJECT
    Q_PROPERTY(QString roleName READ roleName WRITE setRoleName NOTIFY roleNameChanged)
    QML_NAMED_ELEMENT(RoleFilter)
    QML_UNCREATABLE("RoleFilter is the base of the filters that read a role")

public:
    using Filter::Filter;

    QString roleName() const { return m_roleName; }
    void setRoleName(const QString &roleName);

signals:
    void roleNameChanged();

protected:
    // The row's value for `roleName`; invalid when the source model has no such role.
    QVariant sourceData(const QModelIndex &sourceIndex, const QQmlSortFilterProxyModel &proxy) const;

private:
    QString m_roleName;
    // The role number found for `roleName`, valid while the proxy's roles generation holds.
    mutable int m_role = -1;
    mutable quint64 m_roleGeneration = 0;
};

// The filters of a proxy or of a filter group, in order. Each is followed until it is removed
// or destroyed, and `changed` runs whenever the list or one of its filters changes.
class FilterList
{
public:
    FilterList(QObject *owner, std::function<void()> changed);

    const QList<Filter *> &filters() const { return m_filters; }
    void append(Filter *filter);
    void remove(Filter *filter);
    void clear();

private:
    QObject *m_owner;
    std::function<void()> m_changed;
    QList<Filter *> m_filters;
};

// The QML list of filters of a proxy or of a filter group (`Owner` offers `filters()`,
// `appendFilter()` and `clearFilters()`).
template<typename Owner>
QQmlListProperty<Filter> filterListProperty(Owner *owner)
{
    using List = QQmlListProperty<Filter>;
    return List(
        owner, nullptr, [](List *list, Filter *filter) { static_cast<Owner *>(list->object)->appendFilter(filter); },
        [](List *list) { return qsizetype(static_cast<Owner *>(list->object)->filters().size()); },
        [](List *list, qsizetype index) { return static_cast<Owner *>(list->object)->filters().at(index); },
        [](List *list) { static_cast<Owner *>(list->object)->clearFilters(); });
}

} // namespace qqsfpm

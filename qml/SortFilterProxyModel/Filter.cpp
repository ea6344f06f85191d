/*
 * Holds what the filters share: change signals, role lookup and the list that owners keep them in.
 * A setter stores its value, announces the property, then emits invalidated; FilterList passes
 * that on to its owner's callback, which filters again or passes it further up.
 */
#include "Filter.h"

#include "SortFilterProxyModel.h"

namespace qqsfpm {

Filter::Filter(QObject *parent)
    : QObject(parent)
{
}

void Filter::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    emit enabledChanged();
    // Emitted directly, since invalidate() stays silent once the filter is disabled, and the rows
    // it hid must come back.
    emit invalidated();
}

void Filter::setInverted(bool inverted)
{
    if (m_inverted == inverted)
        return;
    m_inverted = inverted;
    emit invertedChanged();
    invalidate();
}

bool Filter::filterRow(const QModelIndex &, const QQmlSortFilterProxyModel &) const
{
    return true;
}

void Filter::invalidate()
{
    if (m_enabled)
        emit invalidated();
}

void RoleFilter::setRoleName(const QString &roleName)
{
    if (m_roleName == roleName)
        return;
    m_roleName = roleName;
    // Generations handed out by the proxy start at 1, so 0 forces a new lookup of the role.
    m_roleGeneration = 0;
    emit roleNameChanged();
    invalidate();
}

QVariant RoleFilter::sourceData(const QModelIndex &sourceIndex, const QQmlSortFilterProxyModel &proxy) const
{
    // A role that was not found is looked up again each time: a model such as QML's ListModel
    // gains its roles with its first rows.
    if (m_roleGeneration != proxy.rolesGeneration() || m_role < 0) {
        m_role = proxy.roleForName(m_roleName);
        m_roleGeneration = proxy.rolesGeneration();
    }
    return m_role < 0 ? QVariant() : sourceIndex.data(m_role);
}

FilterList::FilterList(QObject *owner, std::function<void()> changed)
    : m_owner(owner)
    , m_changed(std::move(changed))
{
}

void FilterList::append(Filter *filter)
{
    // A filter listed twice would also be connected twice and report each change twice.
    if (!filter || m_filters.contains(filter))
        return;
    m_filters.append(filter);
    QObject::connect(filter, &Filter::invalidated, m_owner, [this] { m_changed(); });
    // The filter is already being destroyed here, so its pointer is only compared, not
    // dereferenced.
    QObject::connect(filter, &QObject::destroyed, m_owner, [this, filter] {
        m_filters.removeAll(filter);
        m_changed();
    });
    m_changed();
}

void FilterList::remove(Filter *filter)
{
    if (!m_filters.removeAll(filter))
        return;
    // Drops both connections made in append(), so a removed filter no longer triggers the owner.
    QObject::disconnect(filter, nullptr, m_owner, nullptr);
    m_changed();
}

void FilterList::clear()
{
    for (Filter *filter : std::as_const(m_filters))
        QObject::disconnect(filter, nullptr, m_owner, nullptr);
    m_filters.clear();
    m_changed();
}

} // namespace qqsfpm

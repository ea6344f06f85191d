/*
 * Keeps hold of one row of an item model and publishes a copy of its data. Setting the row, the
 * followed role or value, or the model ends in setItemIndex(), which stores a persistent index,
 * rebuilds the copy and emits the signals. The model's own signals lead to the slots, which check
 * whether the followed value is still in the held row and search again if not. The requested row
 * number is kept apart from the persistent index, so it survives a missing or replaced model.
 */
#include "ModelItemObserver.h"

ModelItemObserver::ModelItemObserver(QObject *parent)
    : QObject(parent)
{
}

ModelItemObserver::~ModelItemObserver() = default;

int ModelItemObserver::currentIndex() const
{
    return m_model && m_index.isValid() ? m_index.row() : -1;
}

QVariant ModelItemObserver::item() const
{
    // A null variant rather than an empty map, so that QML can test the item against null and
    // announceItem() can tell a row from none.
    if (!m_model || !m_index.isValid() || m_requestedRow < 0)
        return QVariant::fromValue(nullptr);
    return m_item;
}

void ModelItemObserver::setItemIndex(int row)
{
    // Stored even when it cannot be used yet. With 5 requested from a model of 3 rows there is no
    // item, but after a reset to 6 rows, with no role followed, row 5 is taken.
    m_requestedRow = row;
    if (m_model && row >= 0) {
        m_index = row < m_model->rowCount() ? QPersistentModelIndex(m_model->index(row, 0)) : QPersistentModelIndex();
        emit itemIndexChanged();
        if (m_index.isValid()) {
            rebuildItem();
            announceItem();
        } else {
            announceItemLost();
        }
        emit currentIndexChanged();
    } else {
        m_index = QPersistentModelIndex();
        announceItemLost();
        emit currentIndexChanged();
    }
}

void ModelItemObserver::setFollowRoleName(const QByteArray &name)
{
    // There is deliberately no early return for an unchanged name: searchFollowedRow() passes the
    // current name to repeat the search, and such a return would stop rows from being found again.
    m_followRoleName = name;
    m_followRoleId = -1;
    // An empty name ends the following but keeps the row held so far.
    if (name.isEmpty()) {
        emit itemSearchRoleChanged();
        return;
    }
    m_followRoleId = roleId(name);
    setItemIndex(indexByFieldId(m_followRoleId, m_followValue));
    emit itemSearchRoleChanged();
}

void ModelItemObserver::setFollowValue(const QVariant &value)
{
    if (value == m_followValue)
        return;
    m_followValue = value;
    emit itemSearchValueChanged();
    // Without a role name the value is merely stored and takes effect once the name is set.
    if (!m_followRoleName.isEmpty())
        setItemIndex(indexByFieldId(m_followRoleId, value));
}

void ModelItemObserver::setSourceModel(QAbstractItemModel *model)
{
    // Also needed when the same model comes in again, as after a reset; otherwise its signals
    // would be connected twice and the slots run twice.
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_index = QPersistentModelIndex();
    m_model = model;

    if (!model) {
        m_roleNames.clear();
        announceItemLost();
        emit currentIndexChanged();
        emit modelChanged();
        return;
    }

    // Role names are read here and not again until the next reset or new model. They must be in
    // place before roles are resolved or a row is searched, as both look them up in this table.
    m_roleNames = model->roleNames();
    resolveRoles();
    if (!m_followRoleName.isEmpty())
        checkFollowedRow();
    else
        setItemIndex(m_requestedRow);

    connect(model, &QAbstractItemModel::dataChanged, this, &ModelItemObserver::onModelDataChanged);
    connect(model, &QAbstractItemModel::modelReset, this, &ModelItemObserver::onModelReset);
    connect(model, &QAbstractItemModel::layoutChanged, this, &ModelItemObserver::onLayoutChanged);
    connect(model, &QAbstractItemModel::rowsMoved, this, &ModelItemObserver::onRowsChanged);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &ModelItemObserver::onRowsChanged);
    connect(model, &QAbstractItemModel::rowsInserted, this, &ModelItemObserver::onRowsChanged);
    connect(model, &QObject::destroyed, this, &ModelItemObserver::onModelDestroyed);
    emit modelChanged();
}

void ModelItemObserver::setRoles(const QStringList &roles)
{
    // These roles decide which data changes refresh the item, not what it contains: rebuildItem()
    // copies every role of the model.
    m_roles = roles;
    if (m_model)
        resolveRoles();
    emit rolesChanged();
}

void ModelItemObserver::setFollowItemAfterSort(bool follow)
{
    if (follow == m_followItemAfterSort)
        return;
    m_followItemAfterSort = follow;
    emit followItemAfterSortChanged();
}

int ModelItemObserver::indexByField(const QByteArray &roleName, const QVariant &value) const
{
    if (!m_model)
        return -1;
    return indexByFieldId(roleId(roleName), value);
}

int ModelItemObserver::indexByFieldId(int roleId, const QVariant &value) const
{
    if (!m_model || roleId < 0)
        return -1;
    const int rows = m_model->rowCount();
    // A linear scan that takes the first of several equal rows.
    for (int row = 0; row < rows; ++row) {
        if (m_model->index(row, 0).data(roleId) == value)
            return row;
    }
    return -1;
}

void ModelItemObserver::onModelDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                           const QList<int> &roles)
{
    // Row numbers are comparable only under the same parent, so changes inside child rows are
    // ignored.
    if (!m_index.isValid() || m_index.parent() != topLeft.parent())
        return;
    const int row = m_index.row();
    if (row < topLeft.row() || row > bottomRight.row())
        return;

    // An empty role list from the model means that any role may have changed. With no watched
    // roles, every change of the row counts.
    bool refresh = roles.isEmpty() || m_watchedRoles.isEmpty();
    for (int role : roles) {
        if (refresh)
            break;
        // The followed role counts even when it is not among the watched ones, since a change of
        // it may mean that another row must be held.
        refresh = m_watchedRoles.contains(role) || (m_followRoleId >= 0 && role == m_followRoleId);
    }
    if (!refresh)
        return;

    // Comes first, because the changed data may move the observer to another row, and the copy has
    // to be taken from that one.
    checkFollowedRow();
    rebuildItem();
    announceItem();
}

void ModelItemObserver::onModelReset()
{
    // A reset invalidates the index and may bring other roles, so the model is set up again from
    // the start.
    setSourceModel(m_model);
}

void ModelItemObserver::onLayoutChanged()
{
    // If row 2 was requested and sorting moves its data to row 7, the observer goes back to row 2.
    // With the option set, the persistent index has moved along and the new number 7 is all there
    // is to announce.
    if (!m_followItemAfterSort) {
        setItemIndex(m_requestedRow);
        // A row followed by value is found again rather than left at its old number.
        checkFollowedRow();
    }
    emit currentIndexChanged();
}

void ModelItemObserver::onRowsChanged()
{
    // The persistent index has already adapted: two rows inserted above row 4 make it row 6 with
    // the same data, so the copy is not rebuilt. A search follows only if the held row is gone or
    // does not match the followed value.
    checkFollowedRow();
    announceItemLost();
    emit currentIndexChanged();
}

// The model is going: its rows, its item and the model itself read as gone from here on, and
// bindings on them learn it now.
void ModelItemObserver::onModelDestroyed()
{
    // The guarded model pointer already reads as null when the destroyed signal arrives, so the
    // handlers called below see no model.
    m_index = QPersistentModelIndex();
    emit itemIndexChanged();
    announceItemLost();
    emit currentIndexChanged();
    emit modelChanged();
}

void ModelItemObserver::rebuildItem()
{
    m_item.clear();
    if (!m_index.isValid())
        return;
    for (auto role = m_roleNames.cbegin(); role != m_roleNames.cend(); ++role)
        m_item.insert(QString::fromUtf8(role.value()), m_index.data(role.key()));
}

void ModelItemObserver::announceItem()
{
    // Recorded before the signal, so that a handler calling back into the observer finds the flag
    // up to date.
    m_itemAnnounced = !item().isNull();
    emit itemChanged();
}

// `item` turned null without a new row to show: say so once.
void ModelItemObserver::announceItemLost()
{
    if (m_itemAnnounced && item().isNull())
        announceItem();
}

void ModelItemObserver::resolveRoles()
{
    m_watchedRoles.clear();
    for (const QString &name : std::as_const(m_roles)) {
        const int id = roleId(name.toLatin1());
        // Names the model does not know are dropped. If none is left, the set is empty and every
        // change refreshes the item.
        if (id >= 0)
            m_watchedRoles.insert(id);
    }
}

void ModelItemObserver::checkFollowedRow()
{
    if (m_followRoleName.isEmpty() || !m_model)
        return;
    // A row that still holds the value is kept, even if an earlier row now holds it as well. For a
    // new model the index is invalid, so the role number of the old one is not used.
    if (!m_index.isValid() || m_index.data(m_followRoleId) != m_followValue)
        searchFollowedRow();
}

// Searches again exactly as writing the follow role does.
void ModelItemObserver::searchFollowedRow()
{
    setFollowRoleName(m_followRoleName);
}

int ModelItemObserver::roleId(const QByteArray &name) const
{
    // The table maps numbers to names, so finding a number means walking through it; -1 stands for
    // an unknown name.
    for (auto role = m_roleNames.cbegin(); role != m_roleNames.cend(); ++role) {
        if (role.value() == name)
            return role.key();
    }
    return -1;
}

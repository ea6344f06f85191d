/*
 * Serves rows of name-to-value maps to views, turning role numbers into names by their position in
 * the role list. Each change to the rows is announced through the model signals, but only writes
 * through setData() are logged.
 */
#include "FakeListModel.h"

FakeListModel::FakeListModel(const QStringList &roles, QObject *parent, const QStringList &writableRoles)
    : QAbstractListModel(parent)
    , m_roles(roles)
    , m_writableRoles(writableRoles)
{
}

int FakeListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant FakeListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    // Roles count from Qt::UserRole + 1, so Qt::UserRole + 2 is column 1. Built-in roles such as
    // Qt::DisplayRole fall below zero and give an empty value.
    const int column = role - Qt::UserRole - 1;
    if (column < 0 || column >= m_roles.size())
        return {};
    return m_rows.at(index.row()).value(m_roles.at(column));
}

bool FakeListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const int column = role - Qt::UserRole - 1;
    if (!index.isValid() || index.row() >= m_rows.size() || column < 0 || column >= m_roles.size()
        || !m_writableRoles.contains(m_roles.at(column)))
        return false;
    // Refused writes leave no entry. Logging comes first, so anything dataChanged triggers gets a
    // later number.
    m_log.record(QStringLiteral("setData"), {index.row(), m_roles.at(column), value});
    m_rows[index.row()].insert(m_roles.at(column), value);
    emit dataChanged(index, index, {role});
    return true;
}

Qt::ItemFlags FakeListModel::flags(const QModelIndex &index) const
{
    // Applies to every row; setData() decides role by role.
    return QAbstractListModel::flags(index) | Qt::ItemIsEditable;
}

QHash<int, QByteArray> FakeListModel::roleNames() const
{
    QHash<int, QByteArray> names;
    for (int i = 0; i < m_roles.size(); ++i)
        names.insert(Qt::UserRole + 1 + i, m_roles.at(i).toUtf8());
    return names;
}

QVariantList FakeListModel::rows() const
{
    QVariantList list;
    for (const QVariantMap &row : m_rows)
        list.append(row);
    return list;
}

void FakeListModel::setRows(const QVariantList &rows)
{
    beginResetModel();
    m_rows.clear();
    for (const QVariant &row : rows)
        m_rows.append(row.toMap());
    endResetModel();
    // Also the notify signal of `rows`, so it is emitted even when the number of rows stays the
    // same.
    emit countChanged();
}

void FakeListModel::append(const QVariantMap &row)
{
    // Must precede the append: with three rows, the new one is announced as 3 to 3.
    beginInsertRows(QModelIndex(), int(m_rows.size()), int(m_rows.size()));
    m_rows.append(row);
    endInsertRows();
    emit countChanged();
}

void FakeListModel::clear()
{
    setRows({});
}

QVariant FakeListModel::get(int index) const
{
    return index >= 0 && index < m_rows.size() ? QVariant(m_rows.at(index)) : QVariant();
}

void FakeListModel::setValue(int index, const QString &role, const QVariant &value)
{
    if (index < 0 || index >= m_rows.size())
        return;
    // Ignores m_writableRoles and logs nothing, unlike setData().
    m_rows[index].insert(role, value);
    const QModelIndex changed = createIndex(index, 0);
    emit dataChanged(changed, changed, {roleOf(role)});
}

void FakeListModel::reset()
{
    // Rows go first, so entries logged in response to the model reset are wiped too.
    clear();
    m_log.clear();
}

void FakeListModel::removeRowAt(int index)
{
    // The index is not checked; callers must pass an existing row.
    beginRemoveRows(QModelIndex(), index, index);
    m_rows.removeAt(index);
    endRemoveRows();
    emit countChanged();
}

int FakeListModel::roleOf(const QString &name) const
{
    // An unknown name has index -1 and so gives Qt::UserRole, for which data() returns an empty
    // value.
    return Qt::UserRole + 1 + int(m_roles.indexOf(name));
}

#pragma once

#include "CallLog.h"

#include <QAbstractListModel>
#include <QVariantMap>

// A list model of plain rows, one map per row, with the role names it is given. Tests fill it
// with `rows = [...]`, `append({...})` or `clear()`; `get(i)` and `count` are what the program's
// list models offer as well. Roles named in `writableRoles` take writes from delegates.
class FakeListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
    Q_PROPERTY(QVariantList rows READ rows WRITE setRows NOTIFY countChanged)
    Q_PROPERTY(CallLog *log READ log CONSTANT)

public:
    FakeListModel(const QStringList &roles, QObject *parent = nullptr, const QStringList &writableRoles = {});

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QHash<int, QByteArray> roleNames() const override;

    QVariantList rows() const;
    void setRows(const QVariantList &rows);
    CallLog *log() { return &m_log; }

    Q_INVOKABLE void append(const QVariantMap &row);
    Q_INVOKABLE void clear();
    Q_INVOKABLE QVariant get(int index) const;
    // Replaces one value of a row, announcing it to the views.
    Q_INVOKABLE void setValue(int index, const QString &role, const QVariant &value);

    // Empties the rows and the log.
    virtual void reset();

signals:
    void countChanged();

protected:
    QVariantMap &row(int index) { return m_rows[index]; }
    const QList<QVariantMap> &rowList() const { return m_rows; }
    void removeRowAt(int index);
    int roleOf(const QString &name) const;

private:
    QStringList m_roles;
    QStringList m_writableRoles;
    QList<QVariantMap> m_rows;
    CallLog m_log;
};

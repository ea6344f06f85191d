#pragma once

#include <QAbstractItemModel>
#include <QHash>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

// Follows one top-level row of an item model and offers its data to QML as one map (`item`,
// role name -> value). The row is chosen by number (`itemIndex`) or by the value of a role
// (`followRoleName` + `followValue`); it is kept through data changes, inserted, removed and
// moved rows, sorting (`followItemAfterSort`) and resets.
class ModelItemObserver : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int itemIndex READ itemIndex WRITE setItemIndex NOTIFY itemIndexChanged)
    Q_PROPERTY(QByteArray followRoleName READ followRoleName WRITE setFollowRoleName NOTIFY itemSearchRoleChanged)
    Q_PROPERTY(QVariant followValue READ followValue WRITE setFollowValue NOTIFY itemSearchValueChanged)
    Q_PROPERTY(QAbstractItemModel *sourceModel READ sourceModel WRITE setSourceModel NOTIFY modelChanged)
    Q_PROPERTY(QStringList roles READ roles WRITE setRoles NOTIFY rolesChanged)
    Q_PROPERTY(QVariant item READ item NOTIFY itemChanged)
    Q_PROPERTY(bool followItemAfterSort READ followItemAfterSort WRITE setFollowItemAfterSort NOTIFY
                   followItemAfterSortChanged)
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY currentIndexChanged)

public:
    explicit ModelItemObserver(QObject *parent = nullptr);
    ~ModelItemObserver() override;

    int itemIndex() const { return currentIndex(); }
    void setItemIndex(int row);
    QByteArray followRoleName() const { return m_followRoleName; }
    void setFollowRoleName(const QByteArray &name);
    QVariant followValue() const { return m_followValue; }
    void setFollowValue(const QVariant &value);
    QAbstractItemModel *sourceModel() const { return m_model; }
    void setSourceModel(QAbstractItemModel *model);
    QStringList roles() const { return m_roles; }
    void setRoles(const QStringList &roles);
    QVariant item() const;
    bool followItemAfterSort() const { return m_followItemAfterSort; }
    void setFollowItemAfterSort(bool follow);
    int currentIndex() const;

    // The first top-level row whose column-0 data for the role equals `value`; -1 for none,
    // for an unknown or negative role and without a model.
    Q_INVOKABLE int indexByField(const QByteArray &roleName, const QVariant &value) const;
    Q_INVOKABLE int indexByFieldId(int roleId, const QVariant &value) const;

signals:
    void itemIndexChanged();
    void modelChanged();
    void itemChanged();
    void rolesChanged();
    void followItemAfterSortChanged();
    void currentIndexChanged();
    void itemSearchRoleChanged();
    void itemSearchValueChanged();

public slots:
    void onModelDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles);
    void onModelReset();
    void onLayoutChanged();
    void onRowsChanged();

private:
    void rebuildItem();
    void announceItem();
    void announceItemLost();
    void resolveRoles();
    void searchFollowedRow();
    void checkFollowedRow();
    int roleId(const QByteArray &name) const;
    void onModelDestroyed();

    QPointer<QAbstractItemModel> m_model;
    int m_requestedRow = -1;
    QPersistentModelIndex m_index;
    QStringList m_roles;
    QSet<int> m_watchedRoles;
    QHash<int, QByteArray> m_roleNames;
    QVariantMap m_item;
    bool m_followItemAfterSort = false;
    QByteArray m_followRoleName;
    int m_followRoleId = -1;
    QVariant m_followValue;
    // Whether the last `itemChanged` told of a row (rather than of none), so that losing the
    // row is announced once.
    bool m_itemAnnounced = false;
};

#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QQuickItem>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class QAbstractItemModel;
class QQmlComponent;
class QQmlContext;
class QQmlPropertyMap;

// One map item per model row (QML "MapItemView"). The model is an item model (a proxy too),
// a JavaScript array or a count; the delegate's root is a MapQuickItem or a MapPolyline, which
// reads the row's roles by name, its index and its model (and modelData for an array or a
// count) from its context. Item
// models are followed through inserts, removes, moves, data changes and resets; a new model
// makes every delegate anew. The delegates stack with the view's z among the map's children.
class MapItemView : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(QQmlComponent *delegate READ delegate WRITE setDelegate NOTIFY delegateChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    explicit MapItemView(QQuickItem *parent = nullptr);
    ~MapItemView() override;

    QVariant model() const { return m_model; }
    void setModel(const QVariant &model);
    QQmlComponent *delegate() const { return m_delegate; }
    void setDelegate(QQmlComponent *delegate);
    int count() const { return static_cast<int>(m_rows.size()); }

    // The delegate of a row, null outside the rows.
    Q_INVOKABLE QQuickItem *itemAt(int row) const;

signals:
    void modelChanged();
    void delegateChanged();
    void countChanged();

protected:
    void componentComplete() override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    struct Row
    {
        QObject *object = nullptr;
        QQmlContext *context = nullptr;
        QQmlPropertyMap *data = nullptr;
    };

    void rebuild();
    void clear();
    int sourceRowCount() const;
    QVariantHash rowValues(int row, const QList<int> &roles = {}) const;
    Row createRow(int row);
    void destroyRow(const Row &row, bool now);
    void setValues(const Row &row, const QVariantHash &values);
    void renumberFrom(int first);

    void onRowsInserted(const QModelIndex &parent, int first, int last);
    void onRowsRemoved(const QModelIndex &parent, int first, int last);
    void onRowsMoved(const QModelIndex &parent, int first, int last, const QModelIndex &destination, int to);
    void onDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles);
    void onLayoutChanged();

    QVariant m_model;
    QPointer<QAbstractItemModel> m_itemModel;
    QVariantList m_array;
    int m_number = 0;
    QHash<int, QByteArray> m_roleNames;
    QPointer<QQmlComponent> m_delegate;
    QList<Row> m_rows;
    bool m_complete = false;
};

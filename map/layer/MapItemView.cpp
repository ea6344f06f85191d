/*
 * Keeps a row entry for each row of a source that may be an item model, an array or a number.
 * Setting the model or the delegate, and the end of component loading, lead to rebuild, which
 * drops the old rows, works out the kind of source and makes the new rows by the same path as an
 * insert. Signals of an item model then edit m_rows, which must stay in the model's row order,
 * because position is the only link between the two. A row's context and property map carry the
 * same values, so updates write to both.
 */
#include "MapItemView.h"

#include "MapItemBase.h"

#include <QAbstractItemModel>
#include <QJSValue>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlPropertyMap>

namespace {

const QString indexKey = QStringLiteral("index");
const QString modelKey = QStringLiteral("model");
const QString modelDataKey = QStringLiteral("modelData");

// Strings and booleans do not count as numbers: a model of "5" makes no rows, and rebuild warns
// about it.
bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

} // namespace

MapItemView::MapItemView(QQuickItem *parent)
    : QQuickItem(parent)
{
}

MapItemView::~MapItemView()
{
    for (const Row &row : std::as_const(m_rows))
        destroyRow(row, true);
    m_rows.clear();
}

void MapItemView::setModel(const QVariant &model)
{
    QVariant plain = model;
    // A JavaScript array can arrive wrapped in a QJSValue; unwrapped, it becomes the QVariantList
    // that rebuild tests for.
    if (plain.metaType() == QMetaType::fromType<QJSValue>())
        plain = plain.value<QJSValue>().toVariant();
    m_model = plain;
    emit modelChanged();
    rebuild();
}

void MapItemView::setDelegate(QQmlComponent *delegate)
{
    if (delegate == m_delegate)
        return;
    m_delegate = delegate;
    emit delegateChanged();
    rebuild();
}

QQuickItem *MapItemView::itemAt(int row) const
{
    return row >= 0 && row < m_rows.size() ? qobject_cast<QQuickItem *>(m_rows.at(row).object) : nullptr;
}

void MapItemView::componentComplete()
{
    QQuickItem::componentComplete();
    m_complete = true;
    rebuild();
}

void MapItemView::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change != ItemParentHasChanged)
        return;
    // The delegates' own parent is still this view, so they get no parent change themselves and
    // must be told to look for the map again.
    const QList<QQuickItem *> children = childItems();
    for (QQuickItem *child : children) {
        if (auto *item = qobject_cast<MapItemBase *>(child))
            item->reattach();
    }
}

void MapItemView::rebuild()
{
    if (!m_complete)
        return;
    clear();
    // The old model may live on, and its signals would otherwise keep editing rows that now belong
    // to another source.
    if (m_itemModel)
        m_itemModel->disconnect(this);
    m_itemModel = qobject_cast<QAbstractItemModel *>(m_model.value<QObject *>());
    m_array.clear();
    m_number = 0;
    m_roleNames.clear();
    if (m_itemModel) {
        QAbstractItemModel *model = m_itemModel;
        connect(model, &QAbstractItemModel::rowsInserted, this, &MapItemView::onRowsInserted);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &MapItemView::onRowsRemoved);
        connect(model, &QAbstractItemModel::rowsMoved, this, &MapItemView::onRowsMoved);
        connect(model, &QAbstractItemModel::dataChanged, this, &MapItemView::onDataChanged);
        connect(model, &QAbstractItemModel::layoutChanged, this, &MapItemView::onLayoutChanged);
        connect(model, &QAbstractItemModel::modelReset, this, [this] {
            clear();
            onRowsInserted(QModelIndex(), 0, sourceRowCount() - 1);
        });
        connect(model, &QObject::destroyed, this, &MapItemView::clear);
    } else if (m_model.metaType() == QMetaType::fromType<QVariantList>()) {
        m_array = m_model.toList();
    } else if (isNumber(m_model)) {
        m_number = std::max(0, m_model.toInt());
    } else if (m_model.isValid() && !m_model.isNull()) {
        qWarning() << "MapItemView: not a model:" << m_model;
    }
    // An empty source gives a last row of -1, which onRowsInserted turns away as an empty range.
    onRowsInserted(QModelIndex(), 0, sourceRowCount() - 1);
}

void MapItemView::clear()
{
    if (m_rows.isEmpty())
        return;
    for (const Row &row : std::as_const(m_rows))
        destroyRow(row, false);
    m_rows.clear();
    emit countChanged();
}

int MapItemView::sourceRowCount() const
{
    if (m_itemModel)
        return m_itemModel->rowCount();
    if (!m_array.isEmpty())
        return static_cast<int>(m_array.size());
    return m_number;
}

QVariantHash MapItemView::rowValues(int row, const QList<int> &roles) const
{
    QVariantHash values;
    if (m_itemModel) {
        const QModelIndex index = m_itemModel->index(row, 0);
        for (auto role = m_roleNames.cbegin(); role != m_roleNames.cend(); ++role) {
            if (roles.isEmpty() || roles.contains(role.key()))
                values.insert(QString::fromUtf8(role.value()), index.data(role.key()));
        }
    } else if (row < m_array.size()) {
        values.insert(modelDataKey, m_array.at(row));
    } else {
        // For a count, modelData repeats the row number: a model of 3 gives 0, 1 and 2.
        values.insert(modelDataKey, row);
    }
    // Added last, so it wins over a role that is also named "index". A read limited to some roles
    // leaves it out, as the row has not moved.
    if (roles.isEmpty())
        values.insert(indexKey, row);
    return values;
}

// Returns an entry even when the delegate could not be made; its null object holds the place in
// m_rows, so later positions still match the model.
MapItemView::Row MapItemView::createRow(int rowNumber)
{
    Row row;
    if (!m_delegate)
        return row;
    QQmlContext *outer = m_delegate->creationContext();
    if (!outer)
        outer = qmlContext(this);
    if (!outer)
        return row;
    // The roles are names of the delegate's context, and properties of its "model".
    const QVariantHash values = rowValues(rowNumber);
    row.data = new QQmlPropertyMap(this);
    row.data->insert(values);
    row.context = new QQmlContext(outer, this);
    QList<QQmlContext::PropertyPair> names;
    names.reserve(values.size() + 1);
    for (auto value = values.cbegin(); value != values.cend(); ++value)
        names.append({value.key(), value.value()});
    names.append({modelKey, QVariant::fromValue<QObject *>(row.data)});
    // Set before beginCreate, so that the delegate's first bindings already find every name.
    row.context->setContextProperties(names);

    row.object = m_delegate->beginCreate(row.context);
    if (!row.object) {
        qWarning() << "MapItemView: the delegate could not be made:" << m_delegate->errorString();
        return row;
    }
    // Keeps the JavaScript garbage collector from deleting an object that m_rows still points to.
    QQmlEngine::setObjectOwnership(row.object, QQmlEngine::CppOwnership);
    row.object->setParent(this);
    // Done between beginCreate and completeCreate, so a map item has joined its map before its
    // completion handlers run.
    if (auto *item = qobject_cast<QQuickItem *>(row.object))
        item->setParentItem(this);
    if (!qobject_cast<MapItemBase *>(row.object))
        qWarning() << "MapItemView: a delegate must be a MapQuickItem or a MapPolyline, not" << row.object;
    m_delegate->completeCreate();
    return row;
}

void MapItemView::destroyRow(const Row &row, bool now)
{
    if (now) {
        // The object goes first, since its bindings read from the context, whose "model" in turn
        // points to the property map.
        delete row.object;
        delete row.context;
        delete row.data;
        return;
    }
    // A delegate may be removing its own row from inside one of its handlers.
    if (auto *item = qobject_cast<QQuickItem *>(row.object)) {
        // Takes effect at once: losing its parent makes a map item leave its map, though the
        // object lives on until the event loop deletes it.
        item->setVisible(false);
        item->setParentItem(nullptr);
    }
    if (row.object)
        row.object->deleteLater();
    if (row.context)
        row.context->deleteLater();
    if (row.data)
        row.data->deleteLater();
}

void MapItemView::setValues(const Row &row, const QVariantHash &values)
{
    if (!row.data)
        return;
    row.data->insert(values);
    for (auto value = values.cbegin(); value != values.cend(); ++value)
        row.context->setContextProperty(value.key(), value.value());
}

void MapItemView::renumberFrom(int first)
{
    for (int i = first; i < m_rows.size(); ++i)
        setValues(m_rows.at(i), {{indexKey, i}});
}

void MapItemView::onRowsInserted(const QModelIndex &parent, int first, int last)
{
    if (parent.isValid() || first > last || !m_complete)
        return;
    // A list model that started empty learns its roles from its first rows.
    if (m_itemModel)
        m_roleNames = m_itemModel->roleNames();
    QList<Row> created;
    created.reserve(last - first + 1);
    // All the delegates are made before any enters m_rows, so count and itemAt still describe the
    // old rows while creation code runs.
    for (int row = first; row <= last; ++row)
        created.append(createRow(row));
    for (int i = 0; i < created.size(); ++i)
        m_rows.insert(first + i, created.at(i));
    // Only rows pushed down need a new index: inserting at 1 to 2 turns the old row 1 into row 3.
    renumberFrom(last + 1);
    emit countChanged();
}

void MapItemView::onRowsRemoved(const QModelIndex &parent, int first, int last)
{
    if (parent.isValid() || first > last || first >= m_rows.size())
        return;
    last = std::min<int>(last, static_cast<int>(m_rows.size()) - 1);
    for (int row = first; row <= last; ++row)
        destroyRow(m_rows.at(row), false);
    m_rows.remove(first, last - first + 1);
    // The row after the removed range now stands at first, so numbering resumes there.
    renumberFrom(first);
    emit countChanged();
}

void MapItemView::onRowsMoved(const QModelIndex &parent, int first, int last, const QModelIndex &destination, int to)
{
    if (parent.isValid() || destination.isValid())
        return;
    const QList<Row> moving = m_rows.mid(first, last - first + 1);
    m_rows.remove(first, moving.size());
    // The destination is counted before the move, so a move down subtracts the rows taken out:
    // rows 1 and 2 moved to 5 land at 3, while rows 3 and 4 moved to 1 land at 1.
    const int target = to > first ? to - static_cast<int>(moving.size()) : to;
    for (int i = 0; i < moving.size(); ++i)
        m_rows.insert(target + i, moving.at(i));
    renumberFrom(std::min(first, target));
}

void MapItemView::onDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles)
{
    if (!topLeft.isValid() || topLeft.parent().isValid())
        return;
    const int last = std::min(bottomRight.row(), static_cast<int>(m_rows.size()) - 1);
    for (int row = topLeft.row(); row <= last; ++row) {
        QVariantHash values = rowValues(row, roles);
        // None of the changed roles has a name here, so the whole row is read again.
        if (values.isEmpty())
            values = rowValues(row);
        setValues(m_rows.at(row), values);
    }
}

void MapItemView::onLayoutChanged()
{
    // The delegates stay; each takes the data of the row now at its place.
    m_roleNames = m_itemModel->roleNames();
    const int rows = sourceRowCount();
    // Delegates can be reused only one for one; with a different number of rows they are all made
    // anew.
    if (rows != m_rows.size()) {
        clear();
        onRowsInserted(QModelIndex(), 0, rows - 1);
        return;
    }
    for (int row = 0; row < rows; ++row)
        setValues(m_rows.at(row), rowValues(row));
}

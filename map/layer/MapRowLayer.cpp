#include "MapRowLayer.h"

#include "MapView.h"

#include <QGeoCoordinate>
#include <QJSValue>
#include <QMetaProperty>
#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>

#include <cmath>
#include <utility>

namespace {

// The picture reaches this part of the view's size past each edge, so that small pans only move it.
constexpr double pictureMargin = 0.25;
// A picture drawn at another zoom is shown scaled while the scale stays within this factor either
// way (a fit after a search, a wheel notch, the frames of a zoom glide), and drawn anew at the
// view's zoom once the view has rested this long.
constexpr double reuseScale = 1.3;
constexpr int restMs = 150;
// The most runs of rows a pass follows one by one: a station removed with its lamps sends a few,
// a search a run for every stretch of rows it hides.
constexpr size_t maxRuns = 32;
// The most changed objects a pass tells apart and reads the rows of.
constexpr qsizetype maxChangedObjects = 16;
} // namespace

MapRowLayer::MapRowLayer(QQuickItem *parent)
    : MapItemBase(parent)
{
    setFlag(ItemHasContents);
    m_rest.setSingleShot(true);
    m_rest.setInterval(restMs);
    connect(&m_rest, &QTimer::timeout, this, &MapRowLayer::repaint);
}

MapRowLayer::~MapRowLayer() = default;

void MapRowLayer::setModel(QObject *model)
{
    auto *itemModel = qobject_cast<QAbstractItemModel *>(model);
    if (model && !itemModel)
        qWarning() << "MapRowLayer: not an item model:" << model;
    if (itemModel == m_model)
        return;
    if (m_model)
        m_model->disconnect(this);
    m_model = itemModel;
    connectModel();
    loadAll();
    emit modelChanged();
}

void MapRowLayer::connectModel()
{
    if (!m_model)
        return;
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &MapRowLayer::onRowsInserted);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &MapRowLayer::onRowsRemoved);
    connect(m_model, &QAbstractItemModel::rowsMoved, this, &MapRowLayer::onRowsChanged);
    connect(m_model, &QAbstractItemModel::layoutChanged, this, [this] { onRowsChanged(QModelIndex()); });
    connect(m_model, &QAbstractItemModel::dataChanged, this, &MapRowLayer::onDataChanged);
    connect(m_model, &QAbstractItemModel::modelReset, this, &MapRowLayer::loadAll);
    connect(m_model, &QObject::destroyed, this, [this] {
        m_rowsStale = false;
        m_runs.clear();
        clearRecords();
        emit countChanged();
        repaint();
    });
}

void MapRowLayer::componentComplete()
{
    MapItemBase::componentComplete();
    m_complete = true;
    loadAll();
}

void MapRowLayer::loadAll()
{
    // The roles and the model are set one by one while the item is made: rows are read once.
    if (!m_complete)
        return;
    m_rowsStale = false;
    m_runs.clear();
    clearRecords();
    m_placeProperties.clear();
    m_groupRole = roleOf(m_groupRoleName);
    m_keyRole = roleOf(m_keyRoleName);
    m_placeRole = roleOf(m_placeRoleName);
    resolveRoles();
    followRecords();
    ++m_loadCount;
    emit loadCountChanged();
    emit countChanged();
    repaint();
}

void MapRowLayer::onRowsChanged(const QModelIndex &parent)
{
    if (parent.isValid() || !m_complete || m_rowsStale)
        return;
    const bool queued = !m_runs.empty();
    m_runs.clear();
    m_rowsStale = true;
    // In the next pass of the event loop, with what else the change set off (the map's fit), so
    // that the next frame shows it all.
    if (!queued)
        QMetaObject::invokeMethod(this, &MapRowLayer::followRowsNow, Qt::QueuedConnection);
}

void MapRowLayer::onRowsInserted(const QModelIndex &parent, int first, int last)
{
    followRunSoon(parent, Run{true, first, last});
}

void MapRowLayer::onRowsRemoved(const QModelIndex &parent, int first, int last)
{
    followRunSoon(parent, Run{false, first, last});
}

void MapRowLayer::followRunSoon(const QModelIndex &parent, const Run &run)
{
    if (parent.isValid() || !m_complete || m_rowsStale)
        return;
    // After rows that came, or past a few runs: the whole model is followed once instead.
    if (!m_runs.empty() && (m_runs.back().inserted || m_runs.size() >= maxRuns)) {
        onRowsChanged(parent);
        return;
    }
    m_runs.push_back(run);
    if (m_runs.size() == 1)
        QMetaObject::invokeMethod(this, &MapRowLayer::followRowsNow, Qt::QueuedConnection);
}

void MapRowLayer::followRows() const
{
    // The records mirror the model: bringing them up to date changes nothing the caller sees.
    if (m_rowsStale || !m_runs.empty())
        const_cast<MapRowLayer *>(this)->followRowsNow();
}

void MapRowLayer::followRowsNow()
{
    if (!m_runs.empty()) {
        // Each numbered as the model stood right after it; rows that came are the last change.
        for (const Run &run : std::exchange(m_runs, {})) {
            if (run.inserted)
                insertRecords(run.first, run.last);
            else
                removeRecords(run.first, run.last);
        }
        emit countChanged();
        repaint();
        return;
    }
    if (!m_rowsStale)
        return;
    m_rowsStale = false;
    const int before = recordCount();
    followRecords();
    if (recordCount() != before)
        emit countChanged();
    repaint();
}

void MapRowLayer::onDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    if (topLeft.parent().isValid() || !m_complete)
        return;
    // The changed rows are numbered as the model stands now.
    followRows();
    refreshRecords(topLeft.row(), bottomRight.row());
    repaint();
}

void MapRowLayer::onWatchedChanged()
{
    const bool pending = m_allWatchedChanged || !m_changedObjects.isEmpty();
    // Telling the object apart (sender()) walks every connection to the layer: past a few changes
    // in a pass, every row is read again instead.
    if (!m_allWatchedChanged && m_changedObjects.size() < maxChangedObjects) {
        m_changedObjects.insert(sender());
    } else {
        m_allWatchedChanged = true;
        m_changedObjects.clear();
    }
    if (!pending)
        QMetaObject::invokeMethod(this, &MapRowLayer::refreshWatched, Qt::QueuedConnection);
}

void MapRowLayer::refreshWatched()
{
    const QSet<const QObject *> changed = std::exchange(m_changedObjects, {});
    const bool all = std::exchange(m_allWatchedChanged, false);
    followRows();
    if (all) {
        if (recordCount() > 0)
            refreshRecords(0, recordCount() - 1);
    } else {
        // A look at each row's object costs little beside reading every row again: a station
        // moved in a list of 50,000 reads its own row.
        for (int row = 0; row < recordCount(); ++row) {
            const QObject *object = watchedAt(row);
            if (object && changed.contains(object))
                refreshRecords(row, row);
        }
    }
    repaint();
}

QMetaProperty MapRowLayer::placePropertyOf(const QObject *object)
{
    // Looked up once a class: a search may bring thousands of rows back at once.
    const QMetaObject *meta = object->metaObject();
    auto found = m_placeProperties.constFind(meta);
    if (found == m_placeProperties.constEnd()) {
        const int index = meta->indexOfProperty(m_placeProperty.toUtf8().constData());
        found = m_placeProperties.insert(meta, index >= 0 ? meta->property(index) : QMetaProperty());
    }
    return *found;
}

void MapRowLayer::watch(Watched &watched, QObject *object)
{
    watched.object = object;
    if (!object)
        return;
    const QMetaProperty property = placePropertyOf(object);
    if (!property.hasNotifySignal())
        return;
    static const int slot = staticMetaObject.indexOfSlot("onWatchedChanged()");
    watched.connection = QMetaObject::connect(object, property.notifySignal().methodIndex(), this, slot);
}

void MapRowLayer::unwatch(Watched &watched)
{
    QObject::disconnect(watched.connection);
    watched = Watched();
}

void MapRowLayer::setRoleName(QString &member, const QString &value)
{
    if (member == value)
        return;
    member = value;
    emit rolesChanged();
    loadAll();
}

std::optional<QPointF> MapRowLayer::readPlace(int row, Watched &watched)
{
    QVariant value = valueAt(row, m_placeRole);
    if (m_placeProperty.isEmpty())
        return placeOf(value);
    if (value.metaType() == QMetaType::fromType<QJSValue>())
        value = value.value<QJSValue>().toVariant();
    QObject *object = value.value<QObject *>();
    if (object != watched.object) {
        unwatch(watched);
        watch(watched, object);
    }
    if (!object)
        return std::nullopt;
    const QMetaProperty property = placePropertyOf(object);
    return placeOf(property.isValid() ? property.read(object) : object->property(m_placeProperty.toUtf8().constData()));
}

void MapRowLayer::setGroupRole(const QString &role)
{
    if (role == m_groupRoleName)
        return;
    m_groupRoleName = role;
    emit groupRoleChanged();
    loadAll();
}

void MapRowLayer::setActiveGroup(const QString &group)
{
    if (group == m_activeGroup)
        return;
    m_activeGroup = group;
    emit activeGroupChanged();
    repaint();
}

void MapRowLayer::setDimmed(bool dimmed)
{
    if (dimmed == m_dimmed)
        return;
    m_dimmed = dimmed;
    emit dimmedChanged();
    repaint();
}

int MapRowLayer::roleOf(const QString &name) const
{
    if (!m_model || name.isEmpty())
        return -1;
    const QByteArray wanted = name.toUtf8();
    const QHash<int, QByteArray> roles = m_model->roleNames();
    for (auto role = roles.cbegin(); role != roles.cend(); ++role) {
        if (role.value() == wanted)
            return role.key();
    }
    return -1;
}

QVariant MapRowLayer::valueAt(int row, int role) const
{
    if (!m_model || role < 0)
        return QVariant();
    return m_model->data(m_model->index(row, 0), role);
}

std::optional<QPointF> MapRowLayer::placeOf(const QVariant &value, const QByteArray &property)
{
    QVariant plain = value;
    if (plain.metaType() == QMetaType::fromType<QJSValue>())
        plain = plain.value<QJSValue>().toVariant();
    if (!property.isEmpty()) {
        QObject *object = plain.value<QObject *>();
        if (!object)
            return std::nullopt;
        return placeOf(object->property(property.constData()));
    }
    if (plain.metaType() == QMetaType::fromType<QGeoCoordinate>()) {
        const QGeoCoordinate coordinate = plain.value<QGeoCoordinate>();
        if (!coordinate.isValid())
            return std::nullopt;
        return WebMercator::toFraction(coordinate);
    }
    if (!plain.canConvert<QVariantList>())
        return std::nullopt;
    const QVariantList pair = plain.toList();
    if (pair.size() != 2)
        return std::nullopt;
    bool latitudeRead = false;
    bool longitudeRead = false;
    const double latitude = pair.at(0).toDouble(&latitudeRead);
    const double longitude = pair.at(1).toDouble(&longitudeRead);
    if (!latitudeRead || !longitudeRead || (latitude == 0 && longitude == 0) || !std::isfinite(latitude)
        || !std::isfinite(longitude))
        return std::nullopt;
    return WebMercator::toFraction(QGeoCoordinate(latitude, longitude));
}

void MapRowLayer::relayout(const MapViewport &viewport, const QPointF &)
{
    const bool zoomed = !m_hasView || viewport.zoom() != m_view.zoom();
    m_view = viewport;
    m_hasView = true;
    setPosition(QPointF(0, 0));
    setSize(viewport.size());
    viewMoved(zoomed);
    update();
}

void MapRowLayer::followView() const
{
    if (map())
        map()->layoutNow();
}

QPointF MapRowLayer::toWorld(const QPointF &fraction) const
{
    return fraction * WebMercator::worldSize(m_view.zoom());
}

QPointF MapRowLayer::toView(const QPointF &fraction) const
{
    return toWorld(fraction) - m_view.topLeftPixel();
}

QPointF MapRowLayer::fractionAt(const QPointF &viewPoint) const
{
    return (viewPoint + m_view.topLeftPixel()) / WebMercator::worldSize(m_view.zoom());
}

void MapRowLayer::repaint()
{
    m_contentDirty = true;
    update();
}

QSGNode *MapRowLayer::updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *)
{
    if (!m_hasView || width() <= 0 || height() <= 0) {
        delete oldNode;
        return nullptr;
    }
    // The last picture, scaled from its zoom to the view's (1 when the zoom is the same).
    const double scale = m_pictureZoom >= 0 ? std::exp2(m_view.zoom() - m_pictureZoom) : 0;
    const QRectF shownArea(m_pictureArea.topLeft() * scale, m_pictureArea.size() * scale);
    const QRectF inView(m_view.topLeftPixel(), m_view.size());
    // A pan within the picture's margin moves the picture and draws nothing anew; a small zoom
    // step scales it until the view rests. A drawn picture whose node the scene graph dropped
    // (the item left the window) is made anew.
    const bool reusable = !m_contentDirty && scale >= 1 / reuseScale && scale <= reuseScale
        && shownArea.contains(inView) && (oldNode || !m_pictureDrawn);
    // Only a picture shown scaled waits for the rest to be drawn anew: one drawn now, or one at
    // whose zoom the view is back (a search and its clearing), is as the rest would draw it.
    // (The timer lives on the GUI thread; this may run on the render thread.)
    if (reusable && scale != 1)
        QMetaObject::invokeMethod(&m_rest, qOverload<>(&QTimer::start), Qt::QueuedConnection);
    else
        QMetaObject::invokeMethod(&m_rest, &QTimer::stop, Qt::QueuedConnection);
    if (!reusable) {
        m_contentDirty = false;
        m_pictureZoom = m_view.zoom();
        // Whole pixels, so that the picture's pixels fall on the view's.
        const QSizeF margin(std::ceil(m_view.size().width() * pictureMargin), std::ceil(m_view.size().height() * pictureMargin));
        const MapViewport area(m_view.zoom(), m_view.fromView(QPointF(width() / 2, height() / 2)),
                               m_view.size() + 2 * margin);
        m_pictureArea = QRectF(area.topLeftPixel(), area.size());
        const qreal ratio = window()->effectiveDevicePixelRatio();
        const QSize pixels(qCeil(m_pictureArea.width() * ratio), qCeil(m_pictureArea.height() * ratio));
        // Drawn into the picture before last when no texture holds it any more (a fresh one costs
        // the system a page fault every few kilobytes), else into a new one.
        QImage picture = m_spare.size() == pixels && m_spare.isDetached()
            ? std::exchange(m_spare, QImage())
            : QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        m_pictureDrawn = paint(painter, area);
        painter.end();
        if (!m_pictureDrawn) {
            m_spare = picture;
            m_image = QImage();
        } else {
            auto *node = static_cast<QSGImageNode *>(oldNode);
            if (!node) {
                node = window()->createImageNode();
                node->setOwnsTexture(true);
                oldNode = node;
            }
            // The node lets the texture of the last picture go, and the picture is free again.
            node->setTexture(window()->createTextureFromImage(picture));
            node->setSourceRect(QRectF(QPointF(0, 0), QSizeF(picture.size())));
            m_spare = std::exchange(m_image, picture);
            node->markDirty(QSGNode::DirtyMaterial);
        }
    }
    // A layer with nothing to show (lamps too small to see) costs the frame nothing.
    if (!m_pictureDrawn) {
        delete oldNode;
        return nullptr;
    }
    auto *node = static_cast<QSGImageNode *>(oldNode);
    const double shownScale = std::exp2(m_view.zoom() - m_pictureZoom);
    QRectF rect(m_pictureArea.topLeft() * shownScale - m_view.topLeftPixel(), m_pictureArea.size() * shownScale);
    // A picture at its own zoom stands pixel for pixel on the screen's pixels: off the grid, or
    // stretched to the fractional size of its area, it is sampled unevenly and lines and circles
    // get a doubled column or row of pixels.
    if (shownScale == 1) {
        const qreal ratio = m_image.devicePixelRatio();
        rect = QRectF(QPointF(std::round(rect.x() * ratio), std::round(rect.y() * ratio)) / ratio,
                      QSizeF(m_image.size()) / ratio);
    }
    node->setRect(rect);
    return node;
}

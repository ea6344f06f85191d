/*
 * Keeps one transparent rectangle node the size of the item and flags it dirty at each paint
 * update.
 */
#include "RepaintMark.h"

#include <QQuickWindow>
#include <QSGRectangleNode>
#include <QSGRendererInterface>

RepaintMark::RepaintMark(QQuickItem *map)
    : QQuickItem(map)
{
    setFlag(ItemHasContents);
    setZ(2e6);
    connect(map, &QQuickItem::widthChanged, this, [this, map] { setWidth(map->width()); });
    connect(map, &QQuickItem::heightChanged, this, [this, map] { setHeight(map->height()); });
}

QSGNode *RepaintMark::updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *)
{
    if (window()->rendererInterface()->graphicsApi() != QSGRendererInterface::Software) {
        // When null is returned, the old node is no longer the scene graph's to free, so it is
        // deleted here.
        delete oldNode;
        return nullptr;
    }
    auto *node = static_cast<QSGRectangleNode *>(oldNode);
    if (!node) {
        node = window()->createRectangleNode();
        node->setColor(Qt::transparent);
    }
    node->setRect(boundingRect());
    // An unchanged rectangle would by itself report no change.
    node->markDirty(QSGNode::DirtyMaterial);
    return node;
}

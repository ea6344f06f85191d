/*
 * Brings a retained scene graph subtree in line with a new list of tile draws. Image nodes are
 * reused by position in the list, while textures are reused by the picture's cache key, so a tile
 * that moves in the list needs no new upload.
 */
#include "TileLayerNode.h"

#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGRectangleNode>
#include <QSGTexture>

TileLayerNode::TileLayerNode(QQuickWindow *window)
    : m_window(window)
    , m_background(window->createRectangleNode())
{
    appendChildNode(m_background);
}

TileLayerNode::~TileLayerNode()
{
    // The image nodes do not own their textures, because several may share one; they are freed
    // here.
    qDeleteAll(m_textures);
}

void TileLayerNode::update(const QRectF &bounds, const QColor &background, const QList<MapView::TileDraw> &draws)
{
    m_background->setRect(bounds);
    m_background->setColor(background);

    while (m_images.size() > draws.size()) {
        QSGImageNode *node = m_images.takeLast();
        removeChildNode(node);
        delete node;
    }

    QHash<qint64, QSGTexture *> used;
    for (int i = 0; i < draws.size(); ++i) {
        const MapView::TileDraw &draw = draws.at(i);
        const qint64 key = draw.image.cacheKey();
        // Looks first among this pass's textures, then takes one from the last pass; taking it out
        // spares it from the deletion below.
        QSGTexture *texture = used.value(key);
        if (!texture) {
            texture = m_textures.take(key);
            if (!texture)
                texture = m_window->createTextureFromImage(draw.image);
            used.insert(key, texture);
        }
        const bool added = i >= m_images.size();
        QSGImageNode *node = added ? m_window->createImageNode() : m_images.at(i);
        node->setTexture(texture);
        node->setRect(draw.rect);
        node->setSourceRect(draw.source);
        node->setFiltering(draw.smooth ? QSGTexture::Linear : QSGTexture::Nearest);
        if (added) {
            // A node joins the tree only once it has a texture; the software renderer reads it.
            node->setOwnsTexture(false);
            m_images.append(node);
            appendChildNode(node);
        }
    }
    // What is left was not drawn this time. It goes only now, after the remaining nodes have been
    // given their new textures.
    qDeleteAll(m_textures);
    m_textures = used;
}

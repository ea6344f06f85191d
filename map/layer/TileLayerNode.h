#pragma once

#include "MapView.h"

#include <QHash>
#include <QList>
#include <QSGNode>

class QQuickWindow;
class QSGImageNode;
class QSGRectangleNode;
class QSGTexture;

// The map's own drawing: the background colour and the tile pictures over it. Keeps a texture
// for each picture as long as the picture is drawn.
class TileLayerNode : public QSGNode
{
public:
    explicit TileLayerNode(QQuickWindow *window);
    ~TileLayerNode() override;

    void update(const QRectF &bounds, const QColor &background, const QList<MapView::TileDraw> &draws);

private:
    QQuickWindow *m_window;
    QSGRectangleNode *m_background;
    QList<QSGImageNode *> m_images;
    QHash<qint64, QSGTexture *> m_textures;
};

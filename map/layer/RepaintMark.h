#pragma once

#include <QQuickItem>

// A clear item over the whole map that tells Qt's software renderer, once per moved view, that
// the map's whole area is to be drawn anew. That renderer otherwise gathers the changed area
// item by item, which grows with the square of the number of map items; with this mark in
// front it is one rectangle from the start. Draws nothing under the other renderers.
class RepaintMark : public QQuickItem
{
    Q_OBJECT

public:
    explicit RepaintMark(QQuickItem *map);

protected:
    QSGNode *updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *) override;
};

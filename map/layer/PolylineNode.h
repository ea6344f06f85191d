#pragma once

#include <QColor>
#include <QPolygonF>
#include <QSGNode>

class QQuickWindow;

// The drawing of a polyline in item pixels: a pen of the given width along the points, flat at
// the two ends and closed at the bends.
class PolylineNode : public QSGNode
{
public:
    // Antialiased triangles for the hardware renderers.
    static PolylineNode *forGpu();
    // Turned rectangles, which the software renderer draws.
    static PolylineNode *forSoftware(QQuickWindow *window);

    virtual void update(const QPolygonF &points, qreal width, const QColor &color) = 0;
};

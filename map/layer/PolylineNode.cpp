#include "PolylineNode.h"

#include <QLineF>
#include <QQuickWindow>
#include <QSGGeometryNode>
#include <QSGRectangleNode>
#include <QSGTransformNode>
#include <QSGVertexColorMaterial>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// One straight piece of the line: its start, its direction and length, and how far it reaches
// past its ends (half the pen at a bend, so the pieces meet without a notch).
struct Piece
{
    QPointF start;
    QPointF direction;
    double length;
    double before;
    double after;
};

QList<Piece> piecesOf(const QPolygonF &points, qreal width)
{
    QList<Piece> pieces;
    const double half = width / 2;
    for (int i = 0; i + 1 < points.size(); ++i) {
        const QPointF delta = points.at(i + 1) - points.at(i);
        const double length = std::hypot(delta.x(), delta.y());
        if (length <= 0)
            continue;
        pieces.append({points.at(i), delta / length, length, i > 0 ? half : 0.0, i + 2 < points.size() ? half : 0.0});
    }
    return pieces;
}

class GpuPolylineNode : public PolylineNode
{
public:
    GpuPolylineNode()
        : m_geometry(QSGGeometry::defaultAttributes_ColoredPoint2D(), 0)
    {
        m_geometry.setDrawingMode(QSGGeometry::DrawTriangles);
        m_node.setGeometry(&m_geometry);
        m_node.setMaterial(&m_material);
        appendChildNode(&m_node);
        m_node.setFlag(QSGNode::OwnedByParent, false);
    }

    void update(const QPolygonF &points, qreal width, const QColor &color) override
    {
        const QList<Piece> pieces = width > 0 ? piecesOf(points, width) : QList<Piece>();
        m_geometry.allocate(static_cast<int>(pieces.size()) * 18);
        // A fringe of one pixel on each side fades out, which smooths the slanted edges.
        const double half = width / 2;
        const double inner = std::max(half - 0.5, 0.0);
        const double outer = half + 0.5;
        const double coverage = std::min<double>(width, 1.0);
        const QColor solid = color.toRgb();
        const float alpha = static_cast<float>(solid.alphaF() * coverage);
        auto rgba = [&](float a) {
            return std::array<uchar, 4>{static_cast<uchar>(std::lround(solid.redF() * a * 255)),
                                        static_cast<uchar>(std::lround(solid.greenF() * a * 255)),
                                        static_cast<uchar>(std::lround(solid.blueF() * a * 255)),
                                        static_cast<uchar>(std::lround(a * 255))};
        };
        const std::array<uchar, 4> opaque = rgba(alpha);
        const std::array<uchar, 4> clear = rgba(0);
        const double offsets[4] = {-outer, -inner, inner, outer};
        const std::array<uchar, 4> *colors[4] = {&clear, &opaque, &opaque, &clear};

        QSGGeometry::ColoredPoint2D *vertex = m_geometry.vertexDataAsColoredPoint2D();
        for (const Piece &piece : pieces) {
            const QPointF normal(-piece.direction.y(), piece.direction.x());
            const QPointF from = piece.start - piece.direction * piece.before;
            const QPointF to = piece.start + piece.direction * (piece.length + piece.after);
            auto put = [&](const QPointF &end, int column) {
                const QPointF at = end + normal * offsets[column];
                const std::array<uchar, 4> &c = *colors[column];
                (vertex++)->set(float(at.x()), float(at.y()), c[0], c[1], c[2], c[3]);
            };
            for (int column = 0; column < 3; ++column) {
                put(from, column);
                put(from, column + 1);
                put(to, column);
                put(from, column + 1);
                put(to, column + 1);
                put(to, column);
            }
        }
        m_node.markDirty(QSGNode::DirtyGeometry);
    }

private:
    QSGGeometry m_geometry;
    QSGVertexColorMaterial m_material;
    QSGGeometryNode m_node;
};

class SoftwarePolylineNode : public PolylineNode
{
public:
    explicit SoftwarePolylineNode(QQuickWindow *window)
        : m_window(window)
    {
        // The bars hang from a transform node of their own: the software renderer places a
        // changed or added node by the state it recorded for its parent, and it records none
        // for a plain node, so a bar hanging from this node would be drawn as if the item
        // stood at the window's corner until the next move of the whole view.
        appendChildNode(&m_bars);
        m_bars.setFlag(QSGNode::OwnedByParent, false);
    }

    ~SoftwarePolylineNode() override { keep(0); }

    // Each piece is a turned bar: a transform node holding a rectangle node. The bars are kept
    // and changed in place; only a change in their number adds or removes any. The software
    // renderer unites the area of every node taken off the scene into one region before the
    // frame, which costs more with each one: laying out thousands of lines anew (a zoom step)
    // by replacing their nodes made the frame grow with the square of their number.
    void update(const QPolygonF &points, qreal width, const QColor &color) override
    {
        const QList<Piece> pieces = width > 0 ? piecesOf(points, width) : QList<Piece>();
        keep(pieces.size());
        QSGNode *turn = m_bars.firstChild();
        for (const Piece &piece : pieces) {
            if (!turn) {
                turn = new QSGTransformNode;
                turn->appendChildNode(m_window->createRectangleNode());
                m_bars.appendChildNode(turn);
            }
            QMatrix4x4 matrix;
            matrix.translate(float(piece.start.x()), float(piece.start.y()));
            matrix.rotate(float(std::atan2(piece.direction.y(), piece.direction.x()) * 180.0 / M_PI), 0, 0, 1);
            auto *transform = static_cast<QSGTransformNode *>(turn);
            if (transform->matrix() != matrix)
                transform->setMatrix(matrix);
            auto *bar = static_cast<QSGRectangleNode *>(turn->firstChild());
            bar->setRect(QRectF(-piece.before, -width / 2, piece.length + piece.before + piece.after, width));
            bar->setColor(color);
            turn = turn->nextSibling();
        }
    }

private:
    // Removes the bars past the first `count`.
    void keep(qsizetype count)
    {
        while (m_bars.childCount() > count) {
            QSGNode *child = m_bars.lastChild();
            m_bars.removeChildNode(child);
            delete child;
        }
    }

    QQuickWindow *m_window;
    QSGTransformNode m_bars;
};

} // namespace

PolylineNode *PolylineNode::forGpu()
{
    return new GpuPolylineNode;
}

PolylineNode *PolylineNode::forSoftware(QQuickWindow *window)
{
    return new SoftwarePolylineNode(window);
}

#pragma once

#include <QHash>
#include <QList>
#include <QPointF>
#include <QRectF>

// Entries (numbers) by place on a square grid, for finding what lies near a point or in a
// rectangle without looking at every entry. Places are in any fixed unit; a cell is
// `cellSize` of them.
class SpatialGrid
{
public:
    explicit SpatialGrid(double cellSize = 1.0);

    void clear();
    void insert(int entry, const QPointF &place);
    void insert(int entry, const QRectF &area);
    // The entries whose cells the rectangle touches, each once, in no particular order; `limit`
    // bounds the cells looked at (none is looked at past it, and false is returned).
    bool query(const QRectF &area, QList<int> &entries, qsizetype limit = 1 << 16) const;
    double cellSize() const { return m_cellSize; }
    bool isEmpty() const { return m_cells.isEmpty(); }

private:
    static quint64 cellKey(qint64 x, qint64 y);
    qint64 cellOf(double value) const;

    double m_cellSize;
    QHash<quint64, QList<int>> m_cells;
    // Whether an entry may stand in several cells (an area), so that queries must weed out repeats.
    bool m_hasAreas = false;
};

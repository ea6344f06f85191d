/*
 * Sorts entry numbers into a hash of square cells, so a query visits only the cells its rectangle
 * touches. Inserting an area sets a flag that queries read to decide whether repeats must be
 * filtered out; only clear() resets it.
 */
#include "SpatialGrid.h"

#include <QSet>

#include <cmath>

SpatialGrid::SpatialGrid(double cellSize)
    : m_cellSize(cellSize)
{
}

void SpatialGrid::clear()
{
    m_cells.clear();
    m_hasAreas = false;
}

quint64 SpatialGrid::cellKey(qint64 x, qint64 y)
{
    // Each index keeps its low 32 bits, so -1 becomes 0xFFFFFFFF and negative cells get keys of
    // their own.
    return (quint64(quint32(x)) << 32) | quint32(y);
}

qint64 SpatialGrid::cellOf(double value) const
{
    // Rounds down, not towards zero: with cells of 10, -5 falls in cell -1 and not in cell 0
    // beside 5.
    return qint64(std::floor(value / m_cellSize));
}

void SpatialGrid::insert(int entry, const QPointF &place)
{
    m_cells[cellKey(cellOf(place.x()), cellOf(place.y()))].append(entry);
}

void SpatialGrid::insert(int entry, const QRectF &area)
{
    m_hasAreas = true;
    for (qint64 x = cellOf(area.left()); x <= cellOf(area.right()); ++x)
        for (qint64 y = cellOf(area.top()); y <= cellOf(area.bottom()); ++y)
            m_cells[cellKey(x, y)].append(entry);
}

bool SpatialGrid::query(const QRectF &area, QList<int> &entries, qsizetype limit) const
{
    const qint64 left = cellOf(area.left());
    const qint64 right = cellOf(area.right());
    const qint64 top = cellOf(area.top());
    const qint64 bottom = cellOf(area.bottom());
    // Multiplied as doubles, since the product of two wide spans could overflow an integer.
    if (double(right - left + 1) * double(bottom - top + 1) > double(limit))
        return false;
    const bool single = !m_hasAreas || (left == right && top == bottom);
    QSet<int> seen;
    for (qint64 x = left; x <= right; ++x) {
        for (qint64 y = top; y <= bottom; ++y) {
            const auto cell = m_cells.constFind(cellKey(x, y));
            if (cell == m_cells.constEnd())
                continue;
            for (const int entry : *cell) {
                // An area entry stands in every cell it touches.
                if (single || !seen.contains(entry)) {
                    if (!single)
                        seen.insert(entry);
                    entries.append(entry);
                }
            }
        }
    }
    return true;
}

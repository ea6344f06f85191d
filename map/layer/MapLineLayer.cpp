/*
 * Keeps a copy of every model row's two places, colour and group, and draws straight lines from
 * that copy. The hooks for rows that come, go or change keep the list in model order, so an index
 * into it is also the model's row number. Painting turns places into view pixels, drops what lies
 * outside the view, and strokes the rest in two passes. lineAt() works out the same widths,
 * colours and opacities separately, so a change to the look has to be made in both.
 */
#include "MapLineLayer.h"

#include <QHash>
#include <QPainter>

MapLineLayer::MapLineLayer(QQuickItem *parent)
    : MapRowLayer(parent)
{
    setAcceptedMouseButtons(Qt::NoButton);
    // The style properties are plain members without setters, so their change signal is the one
    // thing that leads to a repaint.
    connect(this, &MapLineLayer::styleChanged, this, &MapLineLayer::repaint);
}

void MapLineLayer::resolveRoles()
{
    m_fromRole = roleOf(m_fromRoleName);
    m_toRole = roleOf(m_toRoleName);
    m_colorRole = roleOf(m_colorRoleName);
}

void MapLineLayer::readRow(int row, Line &line) const
{
    line.from = placeOf(valueAt(row, m_fromRole));
    line.to = placeOf(valueAt(row, m_toRole));
    line.color = valueAt(row, m_colorRole).value<QColor>();
    line.group = groupAt(row);
}

void MapLineLayer::followRecords()
{
    // Without a model the list shrinks to nothing and the loop does not run.
    m_lines.resize(itemModel() ? itemModel()->rowCount() : 0);
    for (int row = 0; row < m_lines.size(); ++row)
        readRow(row, m_lines[row]);
}

void MapLineLayer::insertRecords(int first, int last)
{
    // Blank lines go in first, which moves the later rows to their new indexes before the new ones
    // are read.
    m_lines.insert(first, last - first + 1, Line());
    for (int row = first; row <= last; ++row)
        readRow(row, m_lines[row]);
}

void MapLineLayer::removeRecords(int first, int last)
{
    m_lines.remove(first, last - first + 1);
}

void MapLineLayer::refreshRecords(int first, int last)
{
    // A range that reaches past the records held is cut, so the loop stays inside the list.
    last = std::min(last, recordCount() - 1);
    for (int row = first; row <= last; ++row)
        readRow(row, m_lines[row]);
}

QVariantMap MapLineLayer::lineAt(int row) const
{
    followRows();
    if (row < 0 || row >= m_lines.size())
        return {};
    const Line &line = m_lines.at(row);
    const bool highlighted = row == m_highlightRow;
    // Dimming replaces the underlay's opacity and does not multiply it: with an underlay at 0.8, a
    // dimmed line has 0.5 in both passes, not 0.4.
    const double dim = isDimmed(line.group) ? 0.5 : 1.0;
    return {{QStringLiteral("underlayWidth"), highlighted ? m_highlightUnderlayWidth : m_underlayWidth},
            {QStringLiteral("overlayWidth"), highlighted ? m_highlightOverlayWidth : m_overlayWidth},
            {QStringLiteral("underlayColor"), line.color},
            {QStringLiteral("overlayColor"), highlighted ? m_highlightColor : line.color},
            {QStringLiteral("underlayOpacity"), dim < 1 ? dim : m_underlayOpacity},
            {QStringLiteral("overlayOpacity"), dim},
            {QStringLiteral("visible"), line.from && line.to}};
}

bool MapLineLayer::paint(QPainter &painter, const MapViewport &view)
{
    if (m_lines.isEmpty())
        return false;
    painter.setRenderHint(QPainter::Antialiasing);
    // The view is widened by the broader underlay, so a line just outside the edge still counts
    // when its stroke reaches in. With widths 5 and 3, a view 800 pixels wide is tested from -5 to
    // 805.
    const double reach = std::max(m_highlightUnderlayWidth, m_underlayWidth);
    const QRectF area = QRectF(QPointF(0, 0), view.size()).adjusted(-reach, -reach, reach, reach);
    const QPointF topLeft = view.topLeftPixel();
    QList<int> shown;
    QList<QLineF> segments;
    for (int row = 0; row < m_lines.size(); ++row) {
        const Line &line = m_lines.at(row);
        if (!line.from || !line.to)
            continue;
        const QLineF segment(toWorld(*line.from) - topLeft, toWorld(*line.to) - topLeft);
        // A level or upright line has a box without height or width, which QRectF never reports as
        // intersecting. The extra pixel on each side gives it an area.
        if (!area.intersects(QRectF(segment.p1(), segment.p2()).normalized().adjusted(-1, -1, 1, 1)))
            continue;
        // Both lists grow together: segments[i] belongs to row shown[i].
        shown.append(row);
        segments.append(segment);
    }
    // The lines of one look (colour, width, opacity) go to the painter in one call for each pass.
    struct Stroke
    {
        QPen pen;
        double opacity;
        QList<QLineF> lines;
    };
    // All underlays are drawn before the first overlay, so where lines cross, no underlay covers
    // another line's overlay.
    for (const bool over : {false, true}) {
        QList<Stroke> strokes;
        // Maps a look to its index in strokes. Strokes are drawn in the order their looks first
        // appear, so rows of one look are drawn together even when other rows lie between them.
        QHash<quint64, qsizetype> strokeOf;
        for (int i = 0; i < shown.size(); ++i) {
            const int row = shown.at(i);
            const Line &line = m_lines.at(row);
            const bool highlighted = row == m_highlightRow;
            const bool dim = isDimmed(line.group);
            const QColor color = over && highlighted ? m_highlightColor : line.color;
            // The 32 colour bits move up by two to make room for the highlight bit (2) and the dim
            // bit (1). Opaque red, 0xffff0000, highlighted and dimmed gives 0x3fffc0003. The cast
            // to 64 bits comes first, as the shift would otherwise push out the top two bits of
            // alpha.
            const quint64 look = (quint64(color.rgba()) << 2) | (highlighted ? 2 : 0) | (dim ? 1 : 0);
            auto found = strokeOf.constFind(look);
            if (found == strokeOf.constEnd()) {
                const double width = over ? (highlighted ? m_highlightOverlayWidth : m_overlayWidth)
                                          : (highlighted ? m_highlightUnderlayWidth : m_underlayWidth);
                found = strokeOf.insert(look, strokes.size());
                strokes.append({QPen(color, width, Qt::SolidLine, Qt::FlatCap), dim ? 0.5 : over ? 1.0 : m_underlayOpacity,
                                {}});
            }
            strokes[*found].lines.append(segments.at(i));
        }
        for (const Stroke &stroke : std::as_const(strokes)) {
            painter.setOpacity(stroke.opacity);
            painter.setPen(stroke.pen);
            painter.drawLines(stroke.lines);
        }
    }
    return !shown.isEmpty();
}

#include "MapLabelLayer.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {

// Cells of the index of placed labels, in world pixels at the view's zoom.
constexpr double placedCell = 256.0;
// The outline's reach around the glyphs.
constexpr double outline = 1.0;

// Where label text is measured: the kind of device it is drawn on, so that both agree.
const QImage &pictureDevice()
{
    static const QImage device(1, 1, QImage::Format_ARGB32_Premultiplied);
    return device;
}

} // namespace

MapLabelLayer::MapLabelLayer(QQuickItem *parent)
    : MapRowLayer(parent)
    , m_placedGrid(placedCell)
{
    setAcceptedMouseButtons(Qt::LeftButton | Qt::RightButton);
}

void MapLabelLayer::setSelectedKey(const QString &key)
{
    if (key == m_selectedKey)
        return;
    m_selectedKey = key;
    emit selectedKeyChanged();
    replace();
}

void MapLabelLayer::setLift(qreal lift)
{
    if (lift == m_lift)
        return;
    m_lift = lift;
    emit liftChanged();
    replace();
}

void MapLabelLayer::resolveRoles()
{
    m_textRole = roleOf(m_textRoleName);
    m_subtextRole = roleOf(m_subtextRoleName);
}

// The width of a line of text as the sum of its characters' widths, each measured once: shaping
// every name of a long list costs more than the rest of its loading, and the box only serves
// the label collision (the picture lays the text out in full).
double MapLabelLayer::advanceOf(const QString &text, const QFontMetricsF &metrics, QHash<QChar, double> &advances)
{
    double width = 0;
    for (const QChar c : text) {
        auto found = advances.constFind(c);
        if (found == advances.constEnd())
            found = advances.insert(c, metrics.horizontalAdvance(QString(c)));
        width += *found;
    }
    return width;
}

double MapLabelLayer::paintedWidth(const QString &text, const QFont &font)
{
    QImage scratch(1, 1, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&scratch);
    painter.setFont(font);
    return painter.boundingRect(QRectF(), Qt::AlignLeft | Qt::TextSingleLine, text).width();
}

QSizeF MapLabelLayer::measure(const Label &label) const
{
    if (!m_metrics)
        m_metrics.emplace(QFontMetricsF(m_font, &pictureDevice()), QFontMetricsF(m_subfont, &pictureDevice()));
    const QFontMetricsF &top = m_metrics->first;
    const QFontMetricsF &bottom = m_metrics->second;
    const double width = std::max(advanceOf(label.text, top, m_topAdvances), advanceOf(label.subtext, bottom, m_bottomAdvances));
    return QSizeF(std::ceil(width + 2 * outline), std::ceil(top.height() + bottom.height() + 2 * outline));
}

// Reads the row into its label, whose key is read already; a label whose text stays keeps its
// pictures.
void MapLabelLayer::readRow(int row, Label &label)
{
    const QString text = textOfRow(row, m_textRole, label.key);
    const QString subtext = textOfRow(row, m_subtextRole, label.key);
    if (text != label.text || subtext != label.subtext || label.size.isEmpty()) {
        label.text = text;
        label.subtext = subtext;
        label.size = measure(label);
        label.picture = QImage();
        label.selectedPicture = QImage();
    }
    label.place = readPlace(row, label.watched);
}

void MapLabelLayer::followRecords()
{
    followModel(m_labels, [this](int row, Label &label) { readRow(row, label); });
    replace();
}

void MapLabelLayer::insertRecords(int first, int last)
{
    insertModelRows(m_labels, first, last, [this](int row, Label &label) { readRow(row, label); });
    replace();
}

void MapLabelLayer::removeRecords(int first, int last)
{
    removeModelRows(m_labels, first, last);
    replace();
}

void MapLabelLayer::refreshRecords(int first, int last)
{
    last = std::min(last, recordCount() - 1);
    for (int row = first; row <= last; ++row) {
        m_labels.rekey(row, keyOfRow(row));
        readRow(row, m_labels[row]);
    }
    replace();
}

void MapLabelLayer::clearRecords()
{
    putAside(m_labels);
    m_pressKey.clear();
    replace();
}

void MapLabelLayer::viewMoved(bool zoomed)
{
    // Labels keep their pixel size, so a pan keeps the placement and a zoom remakes it.
    if (zoomed)
        m_placementDirty = true;
}

void MapLabelLayer::replace()
{
    m_placementDirty = true;
    repaint();
}

QRectF MapLabelLayer::boxOf(const Label &label) const
{
    const QPointF point = toWorld(*label.place);
    return QRectF(point.x() - label.size.width() / 2, point.y() - m_lift - label.size.height(), label.size.width(),
                  label.size.height());
}

// Places the labels at the view's zoom: the selected one first, then every other in row order
// unless it overlaps one placed before it.
void MapLabelLayer::placeLabels() const
{
    if (!m_placementDirty || !hasView())
        return;
    m_placementDirty = false;
    m_placed.clear();
    m_placedGrid.clear();
    QList<QRectF> boxes;
    int selectedRow = -1;
    auto place = [&](int row) {
        const QRectF box = boxOf(m_labels.at(row));
        m_placedGrid.insert(int(boxes.size()), box);
        boxes.append(box);
        m_placed.append(row);
    };
    if (!m_selectedKey.isEmpty()) {
        for (int row = 0; row < m_labels.size(); ++row) {
            if (m_labels.at(row).key == m_selectedKey && m_labels.at(row).place) {
                selectedRow = row;
                place(row);
                break;
            }
        }
    }
    QList<int> near;
    for (int row = 0; row < m_labels.size(); ++row) {
        const Label &label = m_labels.at(row);
        if (row == selectedRow || !label.place)
            continue;
        const QRectF box = boxOf(label);
        near.clear();
        m_placedGrid.query(box, near);
        const bool free = std::none_of(near.cbegin(), near.cend(),
                                       [&](int other) { return boxes.at(other).intersects(box); });
        if (free)
            place(row);
    }
    // Drawn in row order, the selected one last, on top.
    if (selectedRow >= 0) {
        m_placed.removeFirst();
        m_placed.append(selectedRow);
    }
    // The index holds placement numbers; drawing order puts the selected one last.
    QList<int> order = m_placed;
    m_placedGrid.clear();
    for (int i = 0; i < order.size(); ++i)
        m_placedGrid.insert(i, boxOf(m_labels.at(order.at(i))));
}

QStringList MapLabelLayer::placedKeys() const
{
    followRows();
    followView();
    placeLabels();
    QStringList keys;
    for (const int row : std::as_const(m_placed))
        keys.append(m_labels.at(row).key);
    return keys;
}

QVariantMap MapLabelLayer::labelAt(int row) const
{
    followRows();
    if (row < 0 || row >= m_labels.size())
        return {};
    followView();
    placeLabels();
    const Label &label = m_labels.at(row);
    QRectF box;
    if (label.place && hasView())
        box = boxOf(label).translated(-view().topLeftPixel());
    return {{QStringLiteral("key"), label.key},
            {QStringLiteral("text"), label.text},
            {QStringLiteral("subtext"), label.subtext},
            {QStringLiteral("x"), box.x()},
            {QStringLiteral("y"), box.y()},
            {QStringLiteral("width"), box.width()},
            {QStringLiteral("height"), box.height()},
            {QStringLiteral("visible"), bool(label.place)},
            {QStringLiteral("placed"), m_placed.contains(row)},
            {QStringLiteral("opacity"), isDimmed(label.key) ? 0.5 : 1.0}};
}

int MapLabelLayer::rowAt(const QPointF &point) const
{
    followRows();
    followView();
    if (!hasView() || m_labels.isEmpty())
        return -1;
    placeLabels();
    const QPointF world = point + view().topLeftPixel();
    QList<int> near;
    m_placedGrid.query(QRectF(world, QSizeF(0, 0)), near);
    int best = -1;
    for (const int placed : std::as_const(near)) {
        if (boxOf(m_labels.at(m_placed.at(placed))).contains(world))
            best = std::max(best, placed);
    }
    return best >= 0 ? m_placed.at(best) : -1;
}

QString MapLabelLayer::keyAt(qreal x, qreal y) const
{
    const int row = rowAt(QPointF(x, y));
    return row >= 0 ? m_labels.at(row).key : QString();
}

bool MapLabelLayer::contains(const QPointF &point) const
{
    return rowAt(point) >= 0;
}

QImage MapLabelLayer::render(const Label &label, bool selected, double ratio) const
{
    const QFontMetricsF top(m_font, &pictureDevice());
    const QFontMetricsF bottom(m_subfont, &pictureDevice());
    // The text as the painter lays it out may run wider than the measured box; the picture is
    // as wide as the text and stands centred on the box.
    const double nameWidth = paintedWidth(label.text, m_font);
    const double phoneWidth = paintedWidth(label.subtext, m_subfont);
    const double width = std::max(label.size.width(), std::ceil(std::max(nameWidth, phoneWidth) + 2 * outline));
    const QSize pixels(int(std::ceil(width * ratio)), int(std::ceil(label.size.height() * ratio)));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    auto line = [&](const QString &text, double textWidth, const QFont &font, const QFontMetricsF &metrics, double y,
                    const QColor &color) {
        painter.setFont(font);
        const QPointF at((width - textWidth) / 2, y + metrics.ascent());
        // The outline: the text in the outline colour one pixel off each way, cut out where the
        // text itself goes, so that a translucent text colour shows the map, not the outline.
        painter.setPen(m_outlineColor);
        for (const QPointF &step : {QPointF(-outline, 0), QPointF(outline, 0), QPointF(0, -outline), QPointF(0, outline)})
            painter.drawText(at + step, text);
        painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        painter.setPen(Qt::black);
        painter.drawText(at, text);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setPen(color);
        // Twice, as Qt Quick draws an outlined text: a translucent text colour reads as dark,
        // and the glyphs' edges as firm, as in the program's other outlined labels.
        painter.drawText(at, text);
        painter.drawText(at, text);
    };
    line(label.text, nameWidth, m_font, top, outline, selected ? m_selectedColor : m_color);
    line(label.subtext, phoneWidth, m_subfont, bottom, outline + top.height(), selected ? m_selectedColor : m_subcolor);
    return image;
}

bool MapLabelLayer::paint(QPainter &painter, const MapViewport &view)
{
    placeLabels();
    if (m_placed.isEmpty())
        return false;
    const double ratio = painter.device()->devicePixelRatioF();
    const QPointF topLeft = view.topLeftPixel();
    const QRectF area(topLeft, view.size());
    bool any = false;
    for (const int row : std::as_const(m_placed)) {
        Label &label = m_labels[row];
        const QRectF box = boxOf(label);
        if (!box.intersects(area))
            continue;
        const bool selected = label.key == m_selectedKey;
        QImage &picture = selected ? label.selectedPicture : label.picture;
        if (picture.isNull() || picture.devicePixelRatio() != ratio) {
            picture = render(label, selected, ratio);
            ++m_renderedCount;
        }
        const QPointF corner = box.topLeft() - topLeft
            - QPointF((picture.width() / picture.devicePixelRatio() - box.width()) / 2, 0);
        painter.setOpacity(isDimmed(label.key) ? 0.5 : 1.0);
        painter.drawImage(QPointF(std::round(corner.x() * ratio) / ratio, std::round(corner.y() * ratio) / ratio),
                          picture);
        any = true;
    }
    return any;
}

void MapLabelLayer::mousePressEvent(QMouseEvent *event)
{
    const int row = rowAt(event->position());
    if (row < 0) {
        event->ignore();
        return;
    }
    m_pressKey = m_labels.at(row).key;
    event->accept();
}

void MapLabelLayer::mouseReleaseEvent(QMouseEvent *event)
{
    const QString pressed = m_pressKey;
    m_pressKey.clear();
    const int row = rowAt(event->position());
    if (event->button() == Qt::LeftButton && row >= 0 && m_labels.at(row).key == pressed)
        emit clicked(pressed);
}

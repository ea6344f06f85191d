/*
 * Draws a model's rows as discs on the map and tells which disc lies under the pointer. Row
 * changes fill one circle record per row. Settings and rows together give each record a target
 * look, and a look that changes is blended towards its target by times on one shared clock, with a
 * timer repainting while a glide runs. Painting and hit testing both look up rows by place in a
 * grid that is rebuilt only when asked for after a change, and both measure a circle by its look
 * at that moment. Discs and badges are painted once into cached pictures and then copied.
 */
#include "MapCircleLayer.h"

#include <QEasingCurve>
#include <QGeoRectangle>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QQmlEngine>
#include <QQuickImageProvider>
#include <QQuickWindow>

#include <algorithm>
#include <cmath>

namespace {

// Milliseconds on m_clock. lookNow takes a circle as settled once the longer of the two has passed
// since its latest start.
constexpr qint64 colorGlide = 200;
constexpr qint64 sizeGlide = 250;
// Cells of the index of places: 2^-16 of the world, 256 pixels at zoom 16.
constexpr double cellFraction = 1.0 / 65536.0;
// Sprites kept for reuse; past that they are made anew (a zoom glide makes new sizes each frame).
constexpr qsizetype spriteLimit = 512;

// Blends each channel in a straight line, alpha included: alpha 0 towards 1 at t = 0.25 gives
// 0.25. A finished blend returns the target itself, so it ends on exactly that colour. The callers
// keep t from going below 0.
QColor mixed(const QColor &from, const QColor &to, double t)
{
    if (t >= 1)
        return to;
    const QColor a = from.toRgb();
    const QColor b = to.toRgb();
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t),
                            float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

// A negative start means no glide, which counts as finished. A start still ahead is held at 0, and
// this is how a delayed size change waits: with start 1200 and duration 250, time 1100 gives 0 and
// time 1325 gives 0.5.
double progress(qint64 start, qint64 now, qint64 duration)
{
    if (start < 0)
        return 1;
    return std::clamp(double(now - start) / double(duration), 0.0, 1.0);
}

} // namespace

// A picture at `size` from a file, the resources or an image provider of the item's engine.
QImage MapCircleLayer::loadImage(const QUrl &url, const QSize &size) const
{
    if (url.scheme() == QLatin1String("image")) {
        QQmlEngine *engine = qmlEngine(this);
        auto *provider = engine ? dynamic_cast<QQuickImageProvider *>(engine->imageProvider(url.host())) : nullptr;
        if (!provider || provider->imageType() != QQmlImageProviderBase::Image)
            return QImage();
        QSize got;
        QImage image = provider->requestImage(url.path().mid(1), &got, size);
        // A provider is free to return another size than the one asked for. Scaling keeps the
        // proportions, so one side may come out shorter than `size`.
        return image.size() == size ? image : image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    // QImageReader knows resources by a leading colon, so qrc:/a.png is read as :/a.png.
    const QString path = url.scheme() == QLatin1String("qrc") ? QLatin1Char(':') + url.path()
        : url.isLocalFile()                                   ? url.toLocalFile()
                                                              : url.toString();
    QImageReader reader(path);
    reader.setScaledSize(size);
    return reader.read();
}

MapCircleLayer::MapCircleLayer(QQuickItem *parent)
    : MapRowLayer(parent)
    , m_grid(cellFraction)
{
    setAcceptedMouseButtons(Qt::LeftButton);
    setAcceptHoverEvents(true);
    m_clock.start();
    m_tick.setInterval(16);
    connect(&m_tick, &QTimer::timeout, this, [this] {
        // The last tick stops the timer but still repaints, so the finished look is drawn too. At
        // 16 ms a tick, a glide gets about 60 frames a second.
        if (m_clock.elapsed() >= m_animationEnd)
            m_tick.stop();
        repaint();
    });
}

void MapCircleLayer::setRightButton(bool right)
{
    if (right == rightButton())
        return;
    // The accepted buttons are the only record of this setting; rightButton() reads it back from
    // them.
    setAcceptedMouseButtons(right ? Qt::LeftButton | Qt::RightButton : Qt::LeftButton);
    emit styleChanged();
}

void MapCircleLayer::setExcludeValue(const QVariant &value)
{
    if (value == m_excludeValue)
        return;
    m_excludeValue = value;
    emit rolesChanged();
    // Each circle stores whether it matched the exclude value when its row was read, so restyling
    // would not apply a new value; the rows have to be loaded again.
    loadAll();
}

void MapCircleLayer::setBadgeSource(const QUrl &source)
{
    // Badges are cached by size alone, so pictures of the old source would still be found under
    // the same key. They go before setStyle, which asks for the repaint.
    m_badges.clear();
    setStyle(m_badgeSource, source);
}

void MapCircleLayer::setBadgeColor(const QColor &color)
{
    // The colour is painted into the cached badges, so they have to be made again.
    m_badges.clear();
    setStyle(m_badgeColor, color);
}

void MapCircleLayer::resolveRoles()
{
    // readRow takes a negative role number as a role that is not there.
    m_latitudeRole = roleOf(m_latitudeRoleName);
    m_longitudeRole = roleOf(m_longitudeRoleName);
    m_colorRole = roleOf(m_colorRoleName);
    m_badgeRole = roleOf(m_badgeRoleName);
    m_excludeRole = roleOf(m_excludeRoleName);
}

// Reads the row into its circle, whose key is read already.
void MapCircleLayer::readRow(int row, Circle &circle)
{
    circle.group = groupOfRow(row, circle.key);
    circle.color = valueAt(row, m_colorRole).value<QColor>();
    circle.badge = m_badgeRole >= 0 && valueAt(row, m_badgeRole).toInt() > 0;
    circle.excluded = m_excludeRole >= 0 && valueAt(row, m_excludeRole) == m_excludeValue;
    const std::optional<QPointF> before = circle.place;
    // A place role wins over the latitude and longitude roles; those count only when both are
    // there. Otherwise the circle has no place.
    if (!placeRole().isEmpty()) {
        circle.place = readPlace(row, circle.watched);
    } else if (m_latitudeRole >= 0 && m_longitudeRole >= 0) {
        circle.place = placeOf(QVariant::fromValue(
            QGeoCoordinate(valueAt(row, m_latitudeRole).toDouble(), valueAt(row, m_longitudeRole).toDouble())));
    } else {
        circle.place.reset();
    }
    // Comparing with the place before lets a refresh that changes only colours keep the grid and
    // the bounds.
    if (circle.place != before) {
        m_gridDirty = true;
        m_placesBounds.reset();
    }
}

void MapCircleLayer::followRecords()
{
    // Rows may come, go and change order in one go here. The grid holds row numbers and the bounds
    // depend on every place, so neither can be kept.
    followModel(m_circles, readComing());
    m_gridDirty = true;
    m_placesBounds.reset();
}

void MapCircleLayer::insertRecords(int first, int last)
{
    // The circles that came widen the bounds known; nothing else of them moved.
    const std::optional<PlacesBounds> bounds = m_placesBounds;
    // Reading a circle whose place is new drops m_placesBounds, which is why the copy is taken
    // before this call and put back after it.
    insertModelRows(m_circles, first, last, readComing());
    m_gridDirty = true;
    m_placesBounds = bounds;
    if (m_placesBounds) {
        for (int row = first; row <= last; ++row)
            m_placesBounds->add(m_circles.at(row).place);
    }
}

void MapCircleLayer::removeRecords(int first, int last)
{
    // Circles that go from within the bounds leave them as they were; one on their edge may
    // narrow them.
    for (int row = first; row <= last && m_placesBounds; ++row) {
        // This has to run before the rows are removed, while their places can still be read. With
        // bounds from x = 0.2 to 0.6, a circle at 0.2 holds the left edge, so its going makes the
        // bounds unknown until placesRegion works them out again.
        if (!m_placesBounds->within(m_circles.at(row).place))
            m_placesBounds.reset();
    }
    removeModelRows(m_circles, first, last);
    // The rows behind the removed ones have moved up, so the row numbers in the grid no longer
    // hold.
    m_gridDirty = true;
}

std::function<void(int, MapCircleLayer::Circle &)> MapCircleLayer::readComing()
{
    // A circle that comes (back) takes its look at once.
    return [this, now = m_clock.elapsed()](int row, Circle &circle) {
        readRow(row, circle);
        restyle(circle, now, false);
    };
}

void MapCircleLayer::refreshRecords(int first, int last)
{
    last = std::min(last, recordCount() - 1);
    for (int row = first; row <= last; ++row) {
        // The key comes first: readRow finds the group with it, and restyle compares it with the
        // selected and accent keys.
        m_circles.rekey(row, keyOfRow(row));
        readRow(row, m_circles[row]);
    }
    restyle(first, last, true);
}

void MapCircleLayer::clearRecords()
{
    putAside(m_circles);
    m_gridDirty = true;
    m_placesBounds.reset();
    // The pointer's keys are forgotten with the rows, so a circle that later comes back under the
    // same key is not shaded without a new hover or press. The selected key is a setting and
    // stays.
    m_hoverKey.clear();
    m_pressKey.clear();
}

MapCircleLayer::Look MapCircleLayer::lookOf(const Circle &circle) const
{
    // Selection decides size and frame, the accent only the fill, so one circle can show both. An
    // empty setting matches no circle, not even one whose own key is empty.
    const bool selected = !m_selectedKey.isEmpty() && circle.key == m_selectedKey;
    Look look;
    look.diameter = selected ? m_selectedDiameter : m_diameter;
    look.fill = !m_accentKey.isEmpty() && circle.key == m_accentKey ? m_accentColor : circle.color;
    look.border = selected ? m_selectedBorderColor : m_borderColor;
    look.borderWidth = selected ? m_selectedBorderWidth : m_borderWidth;
    return look;
}

MapCircleLayer::Look MapCircleLayer::lookNow(const Circle &circle, qint64 now) const
{
    // Most circles glide nowhere: they are drawn by the thousand at every repaint.
    const qint64 lastStart = std::max({circle.fillStart, circle.borderStart, circle.sizeStart});
    if (lastStart < 0 || now - lastStart >= std::max(colorGlide, sizeGlide))
        return circle.target;
    // The frame's width is not blended; it takes its new value at once.
    Look look = circle.target;
    look.fill = mixed(circle.from.fill, circle.target.fill, progress(circle.fillStart, now, colorGlide));
    const QEasingCurve inOut(QEasingCurve::InOutQuad);
    look.border = mixed(circle.from.border, circle.target.border,
                        inOut.valueForProgress(progress(circle.borderStart, now, colorGlide)));
    const QEasingCurve sizeCurve(circle.sizeOut ? QEasingCurve::OutQuad : QEasingCurve::InQuad);
    // Growing starts slowly and shrinking out of the selection starts fast. Halfway in time from
    // 16 to 24 pixels the first curve gives 0.25, so 18 pixels; halfway from 24 back to 16 the
    // second gives 0.75, again 18.
    const double t = sizeCurve.valueForProgress(progress(circle.sizeStart, now, sizeGlide));
    look.diameter = circle.from.diameter + (circle.target.diameter - circle.from.diameter) * t;
    return look;
}

// Gives the rows the look that the layer's settings ask for; with `animate`, a changed look
// glides from the one shown now.
void MapCircleLayer::restyle(int first, int last, bool animate)
{
    const qint64 now = m_clock.elapsed();
    for (int row = first; row <= last; ++row)
        restyle(m_circles[row], now, animate);
    // The per-circle restyle has moved m_animationEnd ahead if anything began to glide; without a
    // glide one repaint is enough and the timer stays off.
    if (animate && m_animationEnd > now && !m_tick.isActive())
        m_tick.start();
    repaint();
}

void MapCircleLayer::restyle(Circle &circle, qint64 now, bool animate)
{
    const Look wanted = lookOf(circle);
    // This is a reference into the circle, so every comparison with it has to come before the
    // target is replaced at the end.
    const Look &had = circle.target;
    const bool selected = !m_selectedKey.isEmpty() && circle.key == m_selectedKey;
    // Leaving the selected size shrinks with an easing of its own.
    circle.sizeOut = circle.selected && !selected;
    circle.selected = selected;
    // A target diameter of 0 is that of a circle which has had no look yet, so there is nothing to
    // glide from.
    if (!animate || circle.target.diameter == 0) {
        circle.target = circle.from = wanted;
        circle.fillStart = circle.borderStart = circle.sizeStart = -1;
        return;
    }
    // Fill, frame colour and size each have a start of their own, so a change of one leaves a
    // running glide of another alone.
    const bool fill = wanted.fill != had.fill;
    const bool border = wanted.border != had.border;
    const bool size = wanted.diameter != had.diameter;
    if (!fill && !border && !size && wanted.borderWidth == had.borderWidth)
        return;
    const Look shown = lookNow(circle, now);
    if (fill) {
        // A new fill arriving halfway through a glide goes on from the blended colour on screen,
        // not from either end of the old glide.
        circle.from.fill = shown.fill;
        circle.fillStart = now;
    }
    if (border) {
        circle.from.border = shown.border;
        circle.borderStart = now;
    }
    if (size) {
        // A frame that changes colour at the same time changes first.
        circle.from.diameter = shown.diameter;
        // With frame and size both changing at 1000, the frame glides from 1000 to 1200 and the
        // size from 1200 to 1450.
        circle.sizeStart = now + (border ? colorGlide : 0);
    }
    circle.target = wanted;
    // The end covers the longest case, colour and then size, whichever glides began. It only moves
    // forward, so a circle restyled earlier is not cut short.
    m_animationEnd = std::max(m_animationEnd, now + colorGlide + sizeGlide);
}

double MapCircleLayer::scale() const
{
    // Natural zoom 14 seen at zoom 16 gives 4, and at zoom 13 gives 0.5. A natural zoom of 0 or
    // less turns scaling off, and sizes are then plain pixels at every zoom.
    return m_naturalZoom > 0 ? std::exp2(view().zoom() - m_naturalZoom) : 1.0;
}

bool MapCircleLayer::drawn(const Circle &circle) const
{
    return circle.place && !circle.excluded;
}

bool MapCircleLayer::takesInput(const Circle &circle) const
{
    return drawn(circle) && (m_dimmedTakeInput || !isDimmed(circle.group));
}

void MapCircleLayer::rebuildGrid() const
{
    // The grid is filled on demand, so a burst of row changes costs one rebuild at the next paint
    // or hit test.
    if (!m_gridDirty)
        return;
    m_grid.clear();
    for (int row = 0; row < m_circles.size(); ++row) {
        const Circle &circle = m_circles.at(row);
        if (drawn(circle))
            m_grid.insert(row, *circle.place);
    }
    m_gridDirty = false;
}

// The rows whose places lie in the rectangle of world fractions, in row order.
QList<int> MapCircleLayer::rowsIn(const QRectF &fractions) const
{
    rebuildGrid();
    QList<int> rows;
    // When the grid gives the query up, whatever it gathered is dropped and every circle is tested
    // instead. That walk already yields the rows in order, so only the grid's own result needs
    // sorting.
    if (!m_grid.query(fractions, rows, std::max<qsizetype>(64, m_circles.size()))) {
        rows.clear();
        for (int row = 0; row < m_circles.size(); ++row) {
            const Circle &circle = m_circles.at(row);
            if (drawn(circle) && fractions.contains(*circle.place))
                rows.append(row);
        }
        return rows;
    }
    // Callers depend on row order: paint draws later rows on top, and rowAt walks backwards to
    // meet the topmost first.
    std::sort(rows.begin(), rows.end());
    return rows;
}

int MapCircleLayer::rowAt(const QPointF &point) const
{
    followRows();
    followView();
    if (!hasView() || m_circles.isEmpty())
        return -1;
    const double world = WebMercator::worldSize(view().zoom());
    // A circle can cover the point while its centre lies off it, so the search reaches half the
    // largest possible diameter each way, turned into a fraction of the world. Diameters 16 and 24
    // at scale 2 give 24 pixels.
    const double reach = std::max(m_diameter, m_selectedDiameter) * scale() / 2 / world;
    const QPointF at = fractionAt(point);
    const QList<int> rows = rowsIn(QRectF(at - QPointF(reach, reach), at + QPointF(reach, reach)));
    const qint64 now = m_clock.elapsed();
    for (auto row = rows.crbegin(); row != rows.crend(); ++row) {
        const Circle &circle = m_circles.at(*row);
        if (!takesInput(circle))
            continue;
        // The size at this moment of a glide is used, so the area that takes the pointer grows and
        // shrinks with the disc. The frame lies within the diameter and counts too.
        const double radius = lookNow(circle, now).diameter * scale() / 2;
        const QPointF offset = toView(*circle.place) - point;
        if (offset.x() * offset.x() + offset.y() * offset.y() <= radius * radius)
            return *row;
    }
    return -1;
}

QString MapCircleLayer::keyAt(qreal x, qreal y) const
{
    const int row = rowAt(QPointF(x, y));
    return row >= 0 ? m_circles.at(row).key : QString();
}

int MapCircleLayer::rowOf(const QString &key) const
{
    followRows();
    // Walks the rows in order, so of rows sharing a key the first is returned.
    for (int row = 0; row < m_circles.size(); ++row) {
        if (m_circles.at(row).key == key)
            return row;
    }
    return -1;
}

QVariant MapCircleLayer::placesRegion() const
{
    // Read from the records rather than the model: a search refits the map to what it kept.
    followRows();
    // Known until a circle moves or goes: rows that come only widen them.
    if (!m_placesBounds) {
        // Assigned, not emplace()d: clang takes the nested struct for not default-constructible there.
        m_placesBounds = PlacesBounds();
        // Only the place is asked for, so rows left undrawn by the exclude value widen the region
        // as well.
        m_circles.forEach([this](const Circle &circle) { m_placesBounds->add(circle.place); });
    }
    if (!m_placesBounds->any)
        return {};
    const QRectF &bounds = m_placesBounds->rect;
    return QVariant::fromValue(
        QGeoRectangle(WebMercator::fromFraction(bounds.topLeft()), WebMercator::fromFraction(bounds.bottomRight())));
}

bool MapCircleLayer::PlacesBounds::within(const std::optional<QPointF> &place) const
{
    // The comparisons are strict, so bounds around a single place, having no inside, never count
    // that place as within.
    return !place
        || (place->x() > rect.left() && place->x() < rect.right() && place->y() > rect.top()
            && place->y() < rect.bottom());
}

void MapCircleLayer::PlacesBounds::add(const std::optional<QPointF> &place)
{
    if (!place)
        return;
    // The first place starts a rectangle without size. Widening the default one instead would pull
    // the corner at 0, 0 into the bounds.
    if (!any)
        rect = QRectF(*place, *place);
    // The edges are moved one by one because QRectF::united passes over a rectangle that has
    // neither width nor height, which is what a single place is.
    rect.setLeft(std::min(rect.left(), place->x()));
    rect.setRight(std::max(rect.right(), place->x()));
    rect.setTop(std::min(rect.top(), place->y()));
    rect.setBottom(std::max(rect.bottom(), place->y()));
    any = true;
}

QStringList MapCircleLayer::keys() const
{
    followRows();
    QStringList keys;
    keys.reserve(m_circles.size());
    m_circles.forEach([&keys](const Circle &circle) { keys.append(circle.key); });
    return keys;
}

bool MapCircleLayer::contains(const QPointF &point) const
{
    // Qt Quick asks this before it delivers pointer events, so the map beneath still gets those
    // that fall between the circles.
    return rowAt(point) >= 0;
}

QVariantMap MapCircleLayer::circleAt(int row) const
{
    followRows();
    if (row < 0 || row >= m_circles.size())
        return {};
    followView();
    const Circle &circle = m_circles.at(row);
    // Diameter and border width are reported before scale() is applied, while the centre is in the
    // layer's pixels at the current zoom. A circle without a place reports 0, 0.
    const Look look = lookNow(circle, m_clock.elapsed());
    const QPointF center = circle.place && hasView() ? toView(*circle.place) : QPointF();
    return {{QStringLiteral("key"), circle.key},
            {QStringLiteral("x"), center.x()},
            {QStringLiteral("y"), center.y()},
            {QStringLiteral("diameter"), look.diameter},
            {QStringLiteral("color"), look.fill},
            {QStringLiteral("borderColor"), look.border},
            {QStringLiteral("borderWidth"), look.borderWidth},
            {QStringLiteral("opacity"), isDimmed(circle.group) ? 0.5 : 1.0},
            {QStringLiteral("visible"), drawn(circle)},
            {QStringLiteral("takesInput"), takesInput(circle)},
            {QStringLiteral("badge"), drawn(circle) && circle.badge}};
}

// One circle, drawn once for every circle of the same look and size; `shade` darkens it by
// that many tenths (hover and press).
const QImage &MapCircleLayer::sprite(const Look &look, double ratio, int shade)
{
    // From here on sizes are in device pixels.
    const double pixels = look.diameter * scale() * ratio;
    // A frame stays at least a pixel wide (or fills a smaller disc), as Qt Quick draws a scaled
    // frame: a disc a few pixels across still shows its frame.
    const double border = look.borderWidth > 0 ? std::max(look.borderWidth * scale() * ratio, std::min(1.0, pixels / 2)) : 0;
    // Sizes are rounded to quarter pixels, so 23.9 and 24.1 both become 96 and share one sprite.
    const SpriteKey key{std::lround(pixels * 4), look.fill.rgba(), look.border.rgba(), std::lround(border * 4), shade};
    auto found = m_sprites.constFind(key);
    if (found != m_sprites.constEnd())
        return *found;
    // Dropping the sprites, like a later insert, ends the references returned earlier, so a caller
    // has to be done with one sprite before it asks for the next.
    if (m_sprites.size() >= spriteLimit)
        m_sprites.clear();
    // Two spare pixels leave one on each side for the smoothed edge.
    const int side = int(std::ceil(pixels)) + 2;
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QPointF middle(side / 2.0, side / 2.0);
    const double outer = pixels / 2;
    const double inner = std::max(0.0, outer - border);
    // QPainterPath fills by the odd-even rule, so the second ellipse cuts a hole in the first and
    // a see-through fill does not have the frame's colour beneath it.
    QPainterPath ring;
    ring.addEllipse(middle, outer, outer);
    ring.addEllipse(middle, inner, inner);
    painter.setBrush(look.border);
    // Under an opaque fill the frame is a whole disc: a ring's inner edge and the fill's edge,
    // each smoothed, would leave a faint seam between them.
    if (look.fill.alpha() == 255)
        painter.drawEllipse(middle, outer, outer);
    else
        painter.drawPath(ring);
    painter.setBrush(look.fill);
    painter.drawEllipse(middle, inner, inner);
    if (shade > 0) {
        // Shade 1 gives black at alpha 25 and shade 2 at alpha 51, laid over the frame as well as
        // the fill.
        painter.setBrush(QColor(0, 0, 0, 255 * shade / 10));
        painter.drawEllipse(middle, outer, outer);
    }
    painter.end();
    // Set only after painting; earlier it would have scaled the painter, whose sizes are in device
    // pixels already.
    image.setDevicePixelRatio(ratio);
    return *m_sprites.insert(key, image);
}

const QImage &MapCircleLayer::badge(double pixels, double ratio)
{
    // At least one pixel, so that a badge scaled far down still asks for a valid size.
    const int side = std::max(1, int(std::lround(pixels * ratio)));
    auto found = m_badges.constFind(side);
    if (found != m_badges.constEnd())
        return *found;
    QImage image = loadImage(m_badgeSource, QSize(side, side)).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (!image.isNull()) {
        QPainter painter(&image);
        // Keeps the picture's alpha and replaces its colours, so any picture serves as a stencil
        // for the badge colour.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), m_badgeColor);
    }
    image.setDevicePixelRatio(ratio);
    // A picture that failed to load is stored as a null image, so it is not tried again at each
    // repaint, only once the badges are cleared.
    return *m_badges.insert(side, image);
}

bool MapCircleLayer::paint(QPainter &painter, const MapViewport &view)
{
    if (m_circles.isEmpty())
        return false;
    const double scaled = scale();
    const double largest = std::max(m_diameter, m_selectedDiameter) * scaled;
    // Too small to see: nothing to draw, and nothing looked at.
    if (largest < m_minimumDiameter)
        return false;
    const double world = WebMercator::worldSize(view.zoom());
    const QPointF topLeft = view.topLeftPixel();
    // The view is widened by this much so that circles centred just outside it still show their
    // near side. The extra pixel allows for the smoothed edge and the rounding below.
    const double reach = largest / 2 + 1;
    const QRectF area((topLeft - QPointF(reach, reach)) / world,
                      QSizeF(view.size().width() + 2 * reach, view.size().height() + 2 * reach) / world);
    const QList<int> rows = rowsIn(area);
    const double ratio = painter.device()->devicePixelRatioF();
    const qint64 now = m_clock.elapsed();
    bool any = false;
    for (const int row : rows) {
        const Circle &circle = m_circles.at(row);
        const Look look = lookNow(circle, now);
        // The check above was for the largest size possible; plain circles may be too small while
        // the selected one is still drawn.
        if (look.diameter * scaled < m_minimumDiameter)
            continue;
        const bool hovered = !m_hoverKey.isEmpty() && circle.key == m_hoverKey
            && (m_hoverShading || circle.key == m_selectedKey);
        // A press outweighs a hover, and shades the circle even when hover shading is off.
        const int shade = !m_pressKey.isEmpty() && circle.key == m_pressKey ? 2 : hovered ? 1 : 0;
        const QImage &image = sprite(look, ratio, shade);
        const QPointF center = toWorld(*circle.place) - topLeft;
        const double half = image.width() / 2.0;
        // The corner is snapped to whole device pixels so that the sprite is copied without blur:
        // centre 10.3 at ratio 2 with a sprite 26 wide gives 20.6 - 13 = 7.6, rounded to 8, so 4.
        const QPointF corner(std::round(center.x() * ratio - half) / ratio, std::round(center.y() * ratio - half) / ratio);
        // Stays set for the badge as well, so a dimmed circle fades together with its mark.
        painter.setOpacity(isDimmed(circle.group) ? 0.5 : 1.0);
        painter.drawImage(corner, image);
        if (circle.badge && !m_badgeSource.isEmpty()) {
            const QImage &mark = badge(m_badgeSize * scaled, ratio);
            const double markHalf = mark.width() / 2.0;
            painter.drawImage(QPointF(std::round(center.x() * ratio - markHalf) / ratio,
                                      std::round(center.y() * ratio - markHalf) / ratio),
                              mark);
        }
        any = true;
    }
    return any;
}

void MapCircleLayer::mousePressEvent(QMouseEvent *event)
{
    const int row = rowAt(event->position());
    if (row < 0) {
        // An ignored press goes on to the items beneath; an accepted one makes this layer the
        // receiver of the release.
        event->ignore();
        return;
    }
    // The key is kept rather than the row, since rows may come or go before the button is
    // released.
    m_pressKey = m_circles.at(row).key;
    event->accept();
    repaint();
}

void MapCircleLayer::mouseReleaseEvent(QMouseEvent *event)
{
    const QString pressed = m_pressKey;
    m_pressKey.clear();
    repaint();
    const int row = rowAt(event->position());
    // A click needs press and release on the same circle; dragging off it, or onto another, gives
    // none. The button released decides which signal is sent.
    if (row < 0 || m_circles.at(row).key != pressed)
        return;
    if (event->button() == Qt::RightButton)
        emit rightClicked(pressed);
    else if (event->button() == Qt::LeftButton)
        emit clicked(pressed);
}

void MapCircleLayer::mouseUngrabEvent()
{
    // Another item has taken the pointer over and no release will follow, so the pressed shade has
    // to end here.
    m_pressKey.clear();
    repaint();
}

void MapCircleLayer::hoverMoveEvent(QHoverEvent *event)
{
    const int row = rowAt(event->position());
    const QString key = row >= 0 ? m_circles.at(row).key : QString();
    // Hover moves come in a stream; only crossing from one circle to another, or on or off one, is
    // worth a repaint.
    if (key != m_hoverKey) {
        m_hoverKey = key;
        repaint();
    }
}

void MapCircleLayer::hoverLeaveEvent(QHoverEvent *)
{
    if (!m_hoverKey.isEmpty()) {
        m_hoverKey.clear();
        repaint();
    }
}

/*
 * Paints the container of a text field and animates its reaction to focus. The setters store a
 * value and, where it affects the picture, request a repaint; focus, text and style changes also
 * move one shared number, the progress, which runs from 0 (at rest) to 1 (label gap open, or
 * focused line at full width). Focus changes may animate the progress, while text and style
 * changes set it at once. The paint method derives the whole shape from the stored values and
 * changes none of them.
 */
#include "EnhancedMaterialTextContainer.h"

#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QQmlInfo>

#include <cmath>

namespace {

constexpr qreal cornerSquare = 8; // each corner is the arc of a circle inscribed in this square
constexpr qreal radius = cornerSquare / 2;
constexpr qreal zeroProgress = 1e-12;

} // namespace

EnhancedMaterialTextContainer::EnhancedMaterialTextContainer(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
}

EnhancedMaterialTextContainer::~EnhancedMaterialTextContainer() = default;

void EnhancedMaterialTextContainer::setFilled(bool filled)
{
    if (m_filled == filled)
        return;
    // The new style must be stored before settling, because the resting progress is chosen by it.
    m_filled = filled;
    settleProgress();
    update();
}

void EnhancedMaterialTextContainer::setControlHasActiveFocus(bool focus)
{
    if (m_controlHasActiveFocus == focus)
        return;
    // Stored before focusIn() and focusOut(), since painting reads the flag for the outline's pen
    // width and colour.
    m_controlHasActiveFocus = focus;
    if (focus)
        focusIn();
    else
        focusOut();
    emit controlHasActiveFocusChanged();
}

void EnhancedMaterialTextContainer::setColor(QColor &stored, const QColor &color)
{
    if (stored == color)
        return;
    stored = color;
    update();
}

void EnhancedMaterialTextContainer::setFillColor(const QColor &color)
{
    setColor(m_fillColor, color);
}

void EnhancedMaterialTextContainer::setOutlineColor(const QColor &color)
{
    setColor(m_outlineColor, color);
}

void EnhancedMaterialTextContainer::setFocusedOutlineColor(const QColor &color)
{
    setColor(m_focusedOutlineColor, color);
}

void EnhancedMaterialTextContainer::setFocusAnimationProgress(qreal progress)
{
    // A fuzzy comparison with 0 holds only for exactly 0, so the first small step of an animation
    // away from 0 is not swallowed. The running animation writes through this setter, and that is
    // what repaints each frame.
    if (qFuzzyCompare(m_progress, progress))
        return;
    m_progress = progress;
    update();
}

void EnhancedMaterialTextContainer::setPlaceholderTextWidth(qreal width)
{
    if (qFuzzyCompare(m_placeholderTextWidth, width))
        return;
    m_placeholderTextWidth = width;
    update();
}

void EnhancedMaterialTextContainer::setControlHasText(bool hasText)
{
    setTextFlag(m_controlHasText, hasText, &EnhancedMaterialTextContainer::controlHasTextChanged);
}

void EnhancedMaterialTextContainer::setPlaceholderHasText(bool hasText)
{
    setTextFlag(m_placeholderHasText, hasText, &EnhancedMaterialTextContainer::placeholderHasTextChanged);
}

void EnhancedMaterialTextContainer::setTextFlag(bool &stored, bool value, void (EnhancedMaterialTextContainer::*changed)())
{
    if (stored == value)
        return;
    stored = value;
    // The progress is brought in line before the signal, so handlers of the change see the settled
    // value.
    syncProgress();
    update();
    emit(this->*changed)();
}

void EnhancedMaterialTextContainer::setHorizontalPadding(int padding)
{
    if (m_horizontalPadding == padding)
        return;
    m_horizontalPadding = padding;
    update();
    emit horizontalPaddingChanged();
}

void EnhancedMaterialTextContainer::setAnimationDuration(int duration)
{
    if (m_animationDuration == duration)
        return;
    // Read when an animation is created; one that is already running keeps its old duration.
    m_animationDuration = duration;
    emit animationDurationChanged();
}

void EnhancedMaterialTextContainer::componentComplete()
{
    QQuickPaintedItem::componentComplete();
    if (!parentItem())
        qmlWarning(this) << "Expected parent item by component completion!";
    // Properties may have been set in any order during creation, so the resting state is worked
    // out once more from the complete set.
    syncProgress();
}

// An outlined field that shows a value keeps its label gap open without animation.
void EnhancedMaterialTextContainer::syncProgress()
{
    if (m_filled)
        return;
    // The remaining cases keep the progress as it is. Clearing a field that has focus, for
    // example, leaves the gap open, and focusOut() closes it later.
    if (m_controlHasText && m_placeholderHasText)
        setFocusAnimationProgress(1);
    else if (!m_controlHasText && !m_controlHasActiveFocus)
        setFocusAnimationProgress(0);
}

// A change of style puts the progress where the new style has it at rest, so that a field whose
// text arrived before its style does not keep the other style's progress (a filled field
// showing its focused line while it has no focus).
void EnhancedMaterialTextContainer::settleProgress()
{
    // A running animation would overwrite the settled value with its next step.
    if (m_animation)
        m_animation->stop();
    if (m_filled)
        setFocusAnimationProgress(m_controlHasActiveFocus ? 1 : 0);
    else
        setFocusAnimationProgress(m_placeholderHasText && (m_controlHasText || m_controlHasActiveFocus) ? 1 : 0);
}

void EnhancedMaterialTextContainer::focusIn()
{
    if (m_filled) {
        if (m_controlHasText) {
            setFocusAnimationProgress(1);
            update();
        } else {
            animateProgress(0, 1);
        }
    } else if (!m_controlHasText && m_placeholderHasText) {
        // The gap opens only for an empty field with a label; with text and a label it is open
        // already, and without a label there is nothing to make room for.
        animateProgress(0, 1);
    } else {
        // The progress stays, but the outline's pen changes width and colour with the focus.
        update();
    }
}

void EnhancedMaterialTextContainer::focusOut()
{
    if (m_filled) {
        setFocusAnimationProgress(0);
        update();
    } else if (!m_controlHasText && m_placeholderHasText) {
        animateProgress(1, 0);
    } else {
        update();
    }
}

void EnhancedMaterialTextContainer::animateProgress(qreal from, qreal to)
{
    // Two animations writing the same property would fight over it. The stopped one deletes
    // itself, as it was started with DeleteWhenStopped.
    if (m_animation)
        m_animation->stop();
    // The name must stay equal to the Q_PROPERTY in the header, as the animation finds the setter
    // through it.
    m_animation = new QPropertyAnimation(this, "focusAnimationProgress", this);
    m_animation->setDuration(m_animationDuration);
    m_animation->setStartValue(from);
    m_animation->setEndValue(to);
    m_animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void EnhancedMaterialTextContainer::paint(QPainter *painter)
{
    const qreal w = width();
    const qreal h = height();
    if (w <= 0 || h <= 0)
        return;

    const qreal p = m_progress;
    // The pen width: 2 for a focused outline, otherwise 1. The path is made smaller by it and
    // shifted by half of it, so the stroke stays inside the item: with a width of 100 and a pen of
    // 2, the path spans 1 to 99 and the stroke 0 to 100.
    const qreal c = !m_filled && m_controlHasActiveFocus ? 2 : 1;
    const qreal a = w - c;
    const qreal b = h - c;
    const bool gapOpen = !m_filled && std::abs(p) > zeroProgress;

    const qreal labelStart = m_horizontalPadding;
    const qreal labelWidth = m_placeholderTextWidth;
    // The gap grows from the middle of the label to both sides. With padding 16, label width 40
    // and pen 2, progress 0.5 gives 20 to 50 and progress 1 gives 10 to 60.
    const qreal gapLeft = labelStart + (labelWidth / 2) * (1 - p) - radius - c;
    const qreal gapRight = labelStart + (labelWidth / 2) * (1 + p) + radius;

    const QPointF start = (m_filled || p == 0) ? QPointF(radius, 0) : QPointF(gapLeft, 0);
    // The path runs anticlockwise from the left edge of the gap round to its right edge, so the
    // stretch between them is never drawn. With no gap it starts and ends where the top left
    // corner begins.
    QPainterPath path(start);
    path.arcTo(QRectF(0, 0, cornerSquare, cornerSquare), 90, 90);
    if (m_filled) {
        // The filled box has square lower corners, so that its bottom line can span the full
        // width.
        path.lineTo(0, b);
        path.lineTo(a, b);
    } else {
        path.lineTo(0, b - cornerSquare);
        path.arcTo(QRectF(0, b - cornerSquare, cornerSquare, cornerSquare), 180, 90);
        path.lineTo(a - cornerSquare, b);
        path.arcTo(QRectF(a - cornerSquare, b - cornerSquare, cornerSquare, cornerSquare), 270, 90);
    }
    path.lineTo(a, radius);
    path.arcTo(QRectF(a - cornerSquare, 0, cornerSquare, cornerSquare), 0, 90);
    path.lineTo(gapOpen ? QPointF(gapRight, 0) : start);

    painter->translate(c / 2, c / 2);
    painter->setRenderHint(QPainter::Antialiasing);
    // The filled box is stroked in its own fill colour and therefore shows no outline.
    const QColor penColor = m_filled ? m_fillColor : m_controlHasActiveFocus ? m_focusedOutlineColor : m_outlineColor;
    painter->setPen(QPen(penColor, c));
    painter->setBrush(m_filled ? QBrush(m_fillColor) : QBrush(Qt::NoBrush));
    painter->drawPath(path);

    if (!m_filled)
        return;
    // The bottom line: plain while unfocused, the focused one growing from the centre over it.
    const int right = int(a);
    const int bottom = int(b);
    // At full progress the focused line covers the plain one, so the plain one is left out.
    if (!qFuzzyCompare(p, 1.0)) {
        painter->setPen(QPen(m_outlineColor, 1));
        painter->drawLine(0, bottom, right, bottom);
    }
    if (std::abs(p) > zeroProgress) {
        const int centre = right / 2;
        // For a path width of 199 the centre is 99. Progress 0.5 gives 49 and a line from 50 to
        // 149; progress 1 gives 99 and a line from 0 to 199, where the added 1 makes up for the
        // halves rounded down.
        const int grown = int(p * a) / 2;
        painter->setPen(QPen(m_focusedOutlineColor, 2));
        painter->drawLine(centre - grown, bottom, centre + grown + 1, bottom);
    }
}

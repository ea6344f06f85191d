/*
 * Declares the painted item behind a text field, driven from QML through its properties. Writing a
 * property ends in a repaint, a change of the animation progress, or both, except for the
 * duration, which waits for the next animation. The text, focus, padding and duration properties
 * announce their changes; the style, colours, label width and progress have no change signal, so
 * QML bindings that read them are not told of new values.
 */
#pragma once

#include <QColor>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

class QPropertyAnimation;

// The container of a text field: a rounded outline with a gap for the floating label
// (outlined), or a tinted box whose bottom line grows from the centre on focus (filled).
// It has no input of its own; the field binds every property.
class EnhancedMaterialTextContainer : public QQuickPaintedItem
{
    Q_OBJECT
    QML_NAMED_ELEMENT(MaterialTextContainer)
    Q_PROPERTY(bool filled READ filled WRITE setFilled)
    Q_PROPERTY(bool controlHasActiveFocus READ controlHasActiveFocus WRITE setControlHasActiveFocus NOTIFY
                   controlHasActiveFocusChanged)
    Q_PROPERTY(QColor fillColor READ fillColor WRITE setFillColor)
    Q_PROPERTY(QColor outlineColor READ outlineColor WRITE setOutlineColor)
    Q_PROPERTY(QColor focusedOutlineColor READ focusedOutlineColor WRITE setFocusedOutlineColor)
    Q_PROPERTY(qreal focusAnimationProgress READ focusAnimationProgress WRITE setFocusAnimationProgress)
    Q_PROPERTY(qreal placeholderTextWidth READ placeholderTextWidth WRITE setPlaceholderTextWidth)
    Q_PROPERTY(bool controlHasText READ controlHasText WRITE setControlHasText NOTIFY controlHasTextChanged)
    Q_PROPERTY(bool placeholderHasText READ placeholderHasText WRITE setPlaceholderHasText NOTIFY
                   placeholderHasTextChanged)
    Q_PROPERTY(int horizontalPadding READ horizontalPadding WRITE setHorizontalPadding NOTIFY
                   horizontalPaddingChanged)
    Q_PROPERTY(int animationDuration READ animationDuration WRITE setAnimationDuration NOTIFY
                   animationDurationChanged)

public:
    explicit EnhancedMaterialTextContainer(QQuickItem *parent = nullptr);
    ~EnhancedMaterialTextContainer() override;

    bool filled() const { return m_filled; }
    void setFilled(bool filled);
    bool controlHasActiveFocus() const { return m_controlHasActiveFocus; }
    void setControlHasActiveFocus(bool focus);
    QColor fillColor() const { return m_fillColor; }
    void setFillColor(const QColor &color);
    QColor outlineColor() const { return m_outlineColor; }
    void setOutlineColor(const QColor &color);
    QColor focusedOutlineColor() const { return m_focusedOutlineColor; }
    void setFocusedOutlineColor(const QColor &color);
    // A property so that QPropertyAnimation can write it by name; renaming it means changing the
    // string in animateProgress() too.
    qreal focusAnimationProgress() const { return m_progress; }
    void setFocusAnimationProgress(qreal progress);
    qreal placeholderTextWidth() const { return m_placeholderTextWidth; }
    void setPlaceholderTextWidth(qreal width);
    bool controlHasText() const { return m_controlHasText; }
    void setControlHasText(bool hasText);
    bool placeholderHasText() const { return m_placeholderHasText; }
    void setPlaceholderHasText(bool hasText);
    int horizontalPadding() const { return m_horizontalPadding; }
    void setHorizontalPadding(int padding);
    int animationDuration() const { return m_animationDuration; }
    void setAnimationDuration(int duration);

    // Runs after QML has set the initial properties, and brings the progress in line with them.
    void componentComplete() override;
    void paint(QPainter *painter) override;

signals:
    void controlHasActiveFocusChanged();
    void controlHasTextChanged();
    void placeholderHasTextChanged();
    void horizontalPaddingChanged();
    void animationDurationChanged();

private:
    // Sets the resting progress of an outlined field after its text or label changed; does nothing
    // for a filled one.
    void syncProgress();
    // Stops a running animation and sets the resting progress for the current style.
    void settleProgress();
    void focusIn();
    void focusOut();
    void animateProgress(qreal from, qreal to);
    void setColor(QColor &stored, const QColor &color);
    // Shared by the two text flags; `changed` is the signal to emit once the new value is stored
    // and the progress adjusted.
    void setTextFlag(bool &stored, bool value, void (EnhancedMaterialTextContainer::*changed)());

    bool m_filled = false;
    bool m_controlHasActiveFocus = false;
    QColor m_fillColor;
    QColor m_outlineColor;
    QColor m_focusedOutlineColor;
    // From 0 to 1 as set by this class; the setter does not clamp values written from outside.
    qreal m_progress = 0;
    // Sets the width of the open gap, to which paint() adds a corner radius on both sides and the
    // pen width on the left.
    qreal m_placeholderTextWidth = 0;
    bool m_controlHasText = false;
    bool m_placeholderHasText = false;
    // The x position where the label starts, from which the gap is measured.
    int m_horizontalPadding = 0;
    // In milliseconds, as QPropertyAnimation takes it.
    int m_animationDuration = 300;
    // A guarded pointer, because the animation deletes itself when it stops; it then reads as null
    // instead of dangling.
    QPointer<QPropertyAnimation> m_animation;
};

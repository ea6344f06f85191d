#pragma once

#include <QColor>
#include <QObject>

// The palette behind the QML singleton Colors: the program's named colours, the theme switch,
// a colour mixer and the colour scale of a line's dimming level.
class ColorTheme : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QColor blue READ blue CONSTANT)
    Q_PROPERTY(QColor grey READ grey CONSTANT)
    Q_PROPERTY(QColor green READ green CONSTANT)
    Q_PROPERTY(QColor red READ red CONSTANT)
    Q_PROPERTY(QColor yellow READ yellow CONSTANT)
    Q_PROPERTY(QColor orange READ orange CONSTANT)
    Q_PROPERTY(ColorTheme::Theme theme READ theme WRITE setTheme NOTIFY themeChanged)

public:
    enum Theme { ThemeLight = 0, ThemeDark = 1 };
    Q_ENUM(Theme)

    explicit ColorTheme(QObject *parent = nullptr);

    QColor blue() const { return m_blue; }
    QColor grey() const { return m_grey; }
    QColor green() const { return m_green; }
    QColor red() const { return m_red; }
    QColor yellow() const { return m_yellow; }
    QColor orange() const { return m_orange; }
    Theme theme() const { return m_theme; }
    void setTheme(Theme theme);

    // The colour of a line dimmed to `brightness` percent: the off colour of the theme at 0 and
    // below, green from 100 up, and between them a scale from dark red through red, orange and
    // yellow, each channel interpolated between the two nearest points and cut to an integer.
    Q_INVOKABLE QColor brightnessToColor(int brightness) const;
    // first × (1 − mix) + second × mix per channel, alpha included; `mix` is not clamped.
    Q_INVOKABLE QColor blend(const QColor &first, const QColor &second, double mix) const;

signals:
    void themeChanged();

private:
    QColor m_blue;
    QColor m_grey;
    QColor m_green;
    QColor m_red;
    QColor m_yellow;
    QColor m_orange;
    Theme m_theme = ThemeLight;

    // The points of the dimming scale.
    QColor m_offLight;
    QColor m_offDark;
    QColor m_stop20;
    QColor m_stop40;
    QColor m_stop60;
    QColor m_stop80;
    QColor m_stop100;
};

/*
 * Holds fixed colours and works out two kinds of mixed ones: a step on the dimming scale and a
 * free blend of two given colours. The theme affects only the result for brightness 0 and below;
 * from 1 up both themes give the same colours.
 */
#include "ColorTheme.h"

#include <QDebug>
#include <iterator>
#include <map>

ColorTheme::ColorTheme(QObject *parent)
    : QObject(parent)
    , m_blue(0x14, 0x83, 0xdc)
    , m_grey(0xdd, 0xe1, 0xe4)
    , m_green(0x00, 0xa8, 0x4c)
    , m_red(0x99, 0x11, 0x0a)
    , m_yellow(0xe1, 0xe5, 0x00)
    , m_orange(0xff, 0x79, 0x00)
    , m_offLight(0xd0, 0xd5, 0xd9)
    , m_offDark(0xb2, 0xb7, 0xbb)
    , m_stop20(0xf2, 0x48, 0x41)
    , m_stop40(0xff, 0x79, 0x00)
    , m_stop60(0xff, 0xb0, 0x00)
    , m_stop80(0xff, 0xe5, 0x00)
    , m_stop100(0x00, 0xc3, 0x4a)
{
}

void ColorTheme::setTheme(Theme theme)
{
    qDebug() << "Theme" << theme;
    // The signal goes out only on a real change, so a binding that writes the theme back can't
    // loop.
    if (theme == m_theme)
        return;
    m_theme = theme;
    emit themeChanged();
}

QColor ColorTheme::brightnessToColor(int brightness) const
{
    if (brightness <= 0)
        return m_theme == ThemeDark ? m_offDark : m_offLight;
    if (brightness >= 100)
        return m_stop100;

    // Built once: every palette holds the same scale colours.
    static const std::map<int, QColor> scale = {
        {0, m_stop20.darker(200)}, {20, m_stop20}, {40, m_stop40}, {60, m_stop60}, {80, m_stop80}, {100, m_stop100},
    };
    // Brightness is 1 to 99 here, so a point at or above it is found, at the latest 100. Past the
    // exact match below, that point is above 0 and has a predecessor.
    const auto upper = scale.lower_bound(brightness);
    if (upper->first == brightness)
        return upper->second;
    const auto lower = std::prev(upper);
    // The share of the lower point, 0 to 1. For 50 the points are 60 and 40, t is 10 / 20 = 0.5,
    // and green is 176 × 0.5 + 121 × 0.5 = 148.5, cut to 148.
    const float t = float(upper->first - brightness) / float(upper->first - lower->first);
    const auto mix = [t](int high, int low) { return int(float(high) * (1.0f - t) + float(low) * t); };
    const QColor &high = upper->second;
    const QColor &low = lower->second;
    return QColor(mix(high.red(), low.red()), mix(high.green(), low.green()), mix(high.blue(), low.blue()), 255);
}

QColor ColorTheme::blend(const QColor &first, const QColor &second, double mix) const
{
    // With mix 0.25, channels 0.2 and 0.6 give 0.15 + 0.15 = 0.3.
    const auto channel = [mix](float a, float b) { return float(double(a) * (1.0 - mix) + double(b) * mix); };
    return QColor::fromRgbF(channel(first.redF(), second.redF()), channel(first.greenF(), second.greenF()),
                            channel(first.blueF(), second.blueF()), channel(first.alphaF(), second.alphaF()));
}

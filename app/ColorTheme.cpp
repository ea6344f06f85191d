#include "ColorTheme.h"

#include <QDebug>

ColorTheme::ColorTheme(QObject *parent)
    : QObject(parent)
    , m_blue(0x14, 0x83, 0xdc)
    , m_grey(0xdd, 0xe1, 0xe4)
    , m_green(0x00, 0xa8, 0x4c)
    , m_red(0x99, 0x11, 0x0a)
    , m_yellow(0xe1, 0xe5, 0x00)
    , m_orange(0xff, 0x79, 0x00)
{
}

void ColorTheme::setTheme(Theme theme)
{
    qDebug() << "Theme" << theme;
    if (theme == m_theme)
        return;
    m_theme = theme;
    emit themeChanged();
}

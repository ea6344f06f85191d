#pragma once

#include <QQuickImageProvider>

// Serves "image://materialicons/<category>/<name>": the glyph of the Material Icons font named
// <name>, drawn black on transparent at the requested size (24 x 24 when none is asked for).
// The category only files the icon; the font knows the name alone. Items colourise the glyph.
class MaterialIconProvider : public QQuickImageProvider
{
public:
    static constexpr const char *providerId = "materialicons";
    static constexpr int defaultSize = 24;

    MaterialIconProvider();

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;

    // The font's family, loaded from the resources on first use.
    static QString fontFamily();
    // The glyph name of an icon id such as "navigation/close" or "navigation/close?x=1".
    static QString iconName(const QString &id);
};

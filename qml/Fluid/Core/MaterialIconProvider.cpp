/*
 * Draws a Material icon as a black glyph on a transparent image. requestImage() reduces the id to
 * an icon name, looks up its codepoint and paints that character in the font that fontFamily()
 * loads. The constructor triggers the loading, so later requests only reuse the stored family
 * name.
 */
#include "MaterialIconProvider.h"

#include "MaterialIconTable.h"

#include <QFontDatabase>
#include <QLoggingCategory>
#include <QPainter>

Q_LOGGING_CATEGORY(lcMaterialIcons, "dravin.materialicons")

namespace {

const char fontResource[] = ":/materialicons/MaterialIcons-Regular.ttf";

} // namespace

MaterialIconProvider::MaterialIconProvider()
    : QQuickImageProvider(QQuickImageProvider::Image)
{
    // Load the font here, on the thread that installs the provider, before any request.
    fontFamily();
}

QString MaterialIconProvider::fontFamily()
{
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(fontResource));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        // A font that fails to load has no families, and the fixed name below is then used
        // instead.
        if (families.isEmpty()) {
            qCWarning(lcMaterialIcons) << "Could not load the icon font" << fontResource;
            return QStringLiteral("Material Icons");
        }
        return families.first();
    }();
    return family;
}

QString MaterialIconProvider::iconName(const QString &id)
{
    // The query is cut off first because it may contain slashes: "file/folder?x=a/b" becomes
    // "file/folder" and then "folder".
    QString name = id.section(QLatin1Char('?'), 0, 0);
    return name.section(QLatin1Char('/'), -1);
}

QImage MaterialIconProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    // A side that is not positive takes the value of the other, so 48x0 gives 48x48.
    int width = requestedSize.width() > 0 ? requestedSize.width() : requestedSize.height();
    int height = requestedSize.height() > 0 ? requestedSize.height() : requestedSize.width();
    if (width <= 0 || height <= 0)
        width = height = defaultSize;
    if (size)
        *size = QSize(width, height);

    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);

    const QString name = iconName(id);
    const char32_t codepoint = MaterialIconTable::codepoint(name.toUtf8().constData());
    if (codepoint == 0) {
        qCWarning(lcMaterialIcons).noquote() << "Unknown Material icon" << id;
        return image;
    }

    // The font's em square is its line box (ascent = em, descent 0) and each glyph is drawn
    // on that square, so a square of the icon's size, centred, holds the whole glyph.
    const int em = qMin(width, height);
    QFont font(fontFamily());
    font.setPixelSize(em);
    font.setStyleStrategy(QFont::StyleStrategy(QFont::NoFontMerging | QFont::PreferAntialias));
    font.setHintingPreference(QFont::PreferNoHinting);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // For a 40x24 image em is 24 and the baseline starts at (8, 24), which centres the square.
    const QPointF baseline((width - em) / 2.0, (height - em) / 2.0 + em);
    painter.drawText(baseline, QString::fromUcs4(&codepoint, 1));
    return image;
}

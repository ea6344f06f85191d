/*
 * Turns a host into a tile address template once, when the source is set, and fills it in for each
 * tile asked for.
 */
#include "MapType.h"

#include "TileGrid.h"

MapType::MapType(const QString &name, const QString &description, QObject *parent)
    : QObject(parent)
    , m_name(name)
    , m_description(description)
{
}

void MapType::setSource(const QString &host, const QString &copyright)
{
    QString pattern = host;
    // An empty host stays empty, which tileUrl answers with an empty string.
    if (!pattern.isEmpty() && !pattern.contains(QLatin1String("%z"))) {
        if (!pattern.endsWith(QLatin1Char('/')))
            pattern += QLatin1Char('/');
        // "tiles" becomes "tiles/%z/%x/%y.png", and tile z 3, x 4, y 2 then gives
        // "tiles/3/4/2.png".
        pattern += QLatin1String("%z/%x/%y.png");
    }
    if (host == m_host && pattern == m_template && copyright == m_copyright)
        return;
    m_host = host;
    m_template = pattern;
    m_copyright = copyright;
    emit changed();
}

QString MapType::tileUrl(const TileId &tile) const
{
    if (m_template.isEmpty())
        return QString();
    QString url = m_template;
    // Replaces every occurrence, so a template may repeat a placeholder.
    url.replace(QLatin1String("%z"), QString::number(tile.z));
    url.replace(QLatin1String("%x"), QString::number(tile.x));
    url.replace(QLatin1String("%y"), QString::number(tile.y));
    return url;
}

/*
 * Supplies the tile server's address and the User-Agent text, each with a fallback when its source
 * is empty.
 */
#include "TileServer.h"

#include <QCoreApplication>

QString TileServer::defaultAddress()
{
    return QStringLiteral("https://tile.openstreetmap.org/");
}

QString TileServer::configuredAddress()
{
    const QString configured = qEnvironmentVariable("DRAVIN_TILE_SERVER").trimmed();
    // A value of blanks alone counts as unset, because it is trimmed first.
    return configured.isEmpty() ? defaultAddress() : configured;
}

QByteArray TileServer::userAgent()
{
    QString agent = QCoreApplication::applicationName();
    if (agent.isEmpty())
        agent = QStringLiteral("DravinSkelvar");
    const QString version = QCoreApplication::applicationVersion();
    if (!version.isEmpty())
        agent += QLatin1Char('/') + version;
    return agent.toUtf8();
}

#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The tile server of this deployment: DRAVIN_TILE_SERVER when set, the OpenStreetMap standard
// tile server otherwise. QML reads it as the singleton TileServer of MapLayer.
class TileServer : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString address READ address CONSTANT)

public:
    using QObject::QObject;

    static QString defaultAddress();
    // The environment's choice over the default, read on every call.
    static QString configuredAddress();
    // "<application name>/<version>", sent with every tile request.
    static QByteArray userAgent();

    QString address() const { return configuredAddress(); }
};

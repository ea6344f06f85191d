#pragma once

#include <QColor>
#include <QGeoCoordinate>
#include <QMetaType>
#include <QString>
#include <QUuid>

// One object on the map: a lamp, a pole or a station's marker.
struct MapLamp
{
    enum Type { Lamp = 0, Pole = 1, StationMarker = 2 };

    QUuid uid;                // the object's identity
    int type = Lamp;
    QString stationPhone;     // the station it belongs to
    QGeoCoordinate coordinate;
    QColor color;
    int power = 0;            // watts
    QString annotation;

    friend bool operator==(const MapLamp &a, const MapLamp &b)
    {
        return a.uid == b.uid && a.type == b.type && a.stationPhone == b.stationPhone
            && a.coordinate == b.coordinate && a.color == b.color && a.power == b.power
            && a.annotation == b.annotation;
    }
    friend bool operator!=(const MapLamp &a, const MapLamp &b) { return !(a == b); }
};

// A cable line of a station between two map objects, named by their uids.
struct MapLine
{
    QString stationPhone;
    QUuid fromUid;
    QUuid toUid;

    friend bool operator==(const MapLine &a, const MapLine &b)
    {
        return a.stationPhone == b.stationPhone && a.fromUid == b.fromUid && a.toUid == b.toUid;
    }
    friend bool operator!=(const MapLine &a, const MapLine &b) { return !(a == b); }
};

Q_DECLARE_METATYPE(MapLamp)
Q_DECLARE_METATYPE(MapLine)

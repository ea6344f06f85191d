#pragma once

#include "core/MapObjects.h"
#include "map/MapLampIndex.h"
#include "map/SerialRows.h"

#include <QAbstractListModel>
#include <QColor>
#include <QGeoCoordinate>
#include <QHash>
#include <QString>
#include <QUuid>
#include <QVariant>

#include <vector>

class PIRUNDatabase;

// One row of the lines model: the stored line with what the map draws of it.
struct MapLineItem : MapLine
{
    QGeoCoordinate fromPoint;  // invalid while the start item is unknown
    QGeoCoordinate toPoint;    // invalid while the end item is unknown
    QColor color;              // invalid when neither end gives one
};

// The cable lines of the map, stored in the profile database, each with its end points, length
// and a colour taken from its ends. The model is the table's one writer; an edit the database
// refuses is taken back at once and told (writeFailed). It follows the lamps through the
// database's lamp signals, so a moved, recoloured or removed lamp updates or removes its lines at
// once, and a removed station takes its lines and the lines ending at its items along.
class MapLinesListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Roles {
        StationPhoneRole = Qt::UserRole + 1,
        FromIdRole,
        ToIdRole,
        FromPointRole,
        ToPointRole,
        CenterPointRole,
        DistanceRole,
        ColorRole
    };

    explicit MapLinesListModel(PIRUNDatabase &database, QObject *parent = nullptr);
    ~MapLinesListModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Uids as text, braces optional. A pair already listed, in either direction, is not added.
    Q_INVOKABLE void addLine(const QString &phone, const QString &from, const QString &to);
    Q_INVOKABLE void removeLine(int index);
    // The row's values, "fromId" and "toId" as braced text; invalid outside the list.
    Q_INVOKABLE QVariant get(int index) const;

signals:
    // A refused edit, in words for the operator; once per edit.
    void writeFailed(const QString &message);

private slots:
    void onLampChanged(const MapLamp &lamp);
    void onLampRemoved(const QUuid &uid);
    void onStationRemoved(const QString &phone);

private:
    void load();
    MapLineItem makeLineItem(const MapLine &line);
    void updateLinesOfLamp(const QUuid &uid);
    void removeLinesOfLamp(const QUuid &uid);
    // The line that was at the serial's place goes back there.
    void restoreLine(const MapLineItem &line, quint64 serial);
    // Removes the rows of the serials; the database has deleted their lines already.
    void removeLines(const std::vector<quint64> &serials);
    void indexLine(const MapLineItem &line, quint64 serial);
    void unindexLine(const MapLineItem &line, quint64 serial);
    void tell(const QString &message);

    PIRUNDatabase &m_database;
    MapLampIndex m_lampsByUid;
    SerialRows<MapLineItem> m_lines;
    // The lines ending at each item, and each station's own.
    SerialIndex<QUuid> m_linesByEnd;
    SerialIndex<QString> m_linesByStation;
};

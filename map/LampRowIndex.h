#pragma once

#include "core/MapObjects.h"
#include "map/SerialRows.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

// The rows of the lamps model by uid and by station, as serials. Built at the first question
// after the rows were replaced (a profile's start reads every row and asks none), then kept as
// rows come and go, so that a station's change costs its own rows.
class LampRowIndex
{
public:
    explicit LampRowIndex(const SerialRows<MapLamp> &rows);

    // Every row was replaced.
    void invalidate();
    // The row came, or is about to go.
    void added(int row);
    void removing(int row);

    // The serial of the row of the uid, if one has it (a uid listed twice, which no stored file
    // has, is found at its last row).
    std::optional<quint64> serialOf(const QUuid &uid) const;
    std::vector<quint64> serialsOf(const QString &phone) const;
    // The phones of the stations that have rows.
    QList<QString> stations() const;

private:
    void build() const;
    void insert(int row) const;

    const SerialRows<MapLamp> &m_rows;
    mutable bool m_built = false;
    mutable QHash<QUuid, quint64> m_byUid;
    mutable SerialIndex<QString> m_byStation;
};

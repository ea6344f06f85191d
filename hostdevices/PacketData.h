#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QUuid>

// One packet as a host device queues, transmits or receives it, tagged with the
// request it belongs to.
struct PacketData
{
    QUuid id;
    QByteArray data;
    bool replyExpected = false;

    PacketData() = default;
    PacketData(const QUuid &id, const QByteArray &data, bool replyExpected = true)
        : id(id), data(data), replyExpected(replyExpected)
    {
    }

    bool hasData() const { return !data.isEmpty(); }
};

Q_DECLARE_METATYPE(PacketData)

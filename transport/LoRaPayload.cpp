#include "transport/LoRaPayload.h"

QByteArray parseRxLine(const QByteArray &received)
{
    static const QByteArray prefix("RX[");
    if (!received.startsWith(prefix))
        return QByteArray();
    const qsizetype end = received.lastIndexOf(']');
    if (end < prefix.size())
        return received.mid(prefix.size());
    return received.mid(prefix.size(), end - prefix.size());
}

std::pair<QByteArray, QByteArray> splitLoRaPayload(const QByteArray &payload)
{
    const qsizetype separator = payload.indexOf(';');
    if (separator < 0)
        return { payload, QByteArray() };
    return { payload.left(separator), payload.mid(separator + 1) };
}

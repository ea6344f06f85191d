/*
 * Takes a received line apart in three steps, each usable alone: unwrap the frame, decrypt its
 * content, split sender from message.
 */
#include "transport/LoRaPayload.h"

#include "transport/PayloadCipher.h"

QByteArray parseRxLine(const QByteArray &received)
{
    static const QByteArray prefix("RX[");
    if (!received.startsWith(prefix))
        return QByteArray();
    // Encrypted content may itself contain a "]" byte, so the search runs from the end.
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

QByteArray decryptFrame(const QByteArray &content, const QByteArray &password)
{
    if (password.isEmpty() || content.size() <= 2)
        return content;
    // The bytes 0x34 0x12 give 0x1234; going through quint8 keeps bytes above 0x7F from being
    // sign-extended.
    const quint16 counter = quint16(quint8(content.at(0)) | (quint16(quint8(content.at(1))) << 8));
    return transformPayload(content.mid(2), password, counter);
}

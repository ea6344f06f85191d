#pragma once

#include <QByteArray>

#include <utility>

// The payload layer of the LoRa modem's text protocol. Frames stay bytes from the
// serial port to the decryption: encrypted frame contents are arbitrary bytes, so
// nothing here converts to text and back.

// The content of a received "RX[…]" frame: the bytes after "RX[" up to, not
// including, the last "]" (to the end when there is none). Empty unless the data
// begins with "RX[".
QByteArray parseRxLine(const QByteArray &received);

// Splits "<sender>;<message>" at the first ";". Without one the whole payload is
// the sender and the message is empty. Nothing is trimmed.
std::pair<QByteArray, QByteArray> splitLoRaPayload(const QByteArray &payload);

// The plain payload of a frame's content. With a password, and when there is more than
// the two counter bytes (low byte first), the rest is decrypted under that counter;
// otherwise the content is returned as it is.
QByteArray decryptFrame(const QByteArray &content, const QByteArray &password);

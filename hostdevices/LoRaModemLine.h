#pragma once

#include <QByteArray>

#include <optional>

class QSerialPort;

// The serial steps of the LoRa modem's text protocol. The modem frames nothing:
// an answer is whatever arrives until the line has been quiet for 2 ms. Every wait
// ends early once the calling thread is asked to stop.
namespace LoRaModemLine {

// Writes the bytes, then sleeps while they are still on the line.
bool writeToPort(QSerialPort &port, const QByteArray &bytes);
// Writes the request and collects the answer, up to timeoutMs in all. An empty
// request only listens. Nothing when the write failed or nothing came.
std::optional<QByteArray> exchange(QSerialPort &port, const QByteArray &request, int timeoutMs);
// Whether a modem answers "GETRF" on the port.
bool probeModem(QSerialPort &port);
// The longest pause inside the modem's answer to "GETRF" within windowMs, at least 2 ms.
int measureReplyGap(QSerialPort &port, int windowMs = 3000);

} // namespace LoRaModemLine

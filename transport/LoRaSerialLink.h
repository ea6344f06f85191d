#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class QSerialPort;

// The LoRa modem's serial dialogue on the worker thread: the modem speaks without
// line framing, so an answer is whatever arrives until the line goes quiet. Two
// readers tell "quiet" apart: readBurst ends at the first pause of more than 2 ms,
// readIdleGap at the first pause of a second (for modems that pause inside one
// answer). Every wait gives up early once the worker thread is asked to stop, so a
// stopping provider never waits out a long radio time.
class LoRaSerialLink
{
public:
    explicit LoRaSerialLink(QSerialPort &port);

    // Each writes `bytes` first; a trace line shows `shownAs` in their place when given
    // (written bytes that hold a secret).
    bool writeLine(const QByteArray &bytes, const QByteArray &shownAs = {});
    std::optional<QByteArray> readIdleGap(const QByteArray &bytes, int waitMs, const QByteArray &shownAs = {});
    std::optional<QByteArray> readBurst(const QByteArray &bytes, int waitMs, const QByteArray &shownAs = {});
    // The reader chosen by the pace measurement.
    std::optional<QByteArray> read(const QByteArray &bytes, int waitMs, const QByteArray &shownAs = {});

    // Longest pause inside one answer to "GETRF" heard within `windowMs`, at least 2 ms.
    int measureBreakTime(int windowMs);
    void setIdleGapReads(bool idleGapReads) { m_idleGapReads = idleGapReads; }
    bool idleGapReads() const { return m_idleGapReads; }

    // Whether the worker has been asked to stop.
    static bool interrupted();
    // Waits until unread input is there, up to `ms`; false on time-out, error or stop.
    bool waitForInput(int ms);

    // Byte-level tracing is switched on by DRAVIN_LORA_DEBUG.
    static bool tracing();

private:
    std::optional<QByteArray> finishRead(const QByteArray &written, const QByteArray &collected);

    QSerialPort &m_port;
    bool m_idleGapReads = false;
};

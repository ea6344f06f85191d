#pragma once

#include <QtGlobal>

#include <atomic>

namespace TestSupport {

// Counts the LoRa link's reads that ended with data, from the link's trace, which it switches
// on (DRAVIN_LORA_DEBUG; the link reads it once, so make this before the first provider). A fake
// modem paced by it writes a frame only once the reader has taken the one before: the modem
// frames nothing, so two frames that meet in the port are read as one, and only this keeps them
// apart however late a busy machine lets the reader run. One at a time; every message still goes
// on to the handler installed before.
class LoRaReadTrace
{
public:
    LoRaReadTrace();
    ~LoRaReadTrace();
    LoRaReadTrace(const LoRaReadTrace &) = delete;
    LoRaReadTrace &operator=(const LoRaReadTrace &) = delete;

    int readsEnded() const { return m_readsEnded; }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &text);

    static inline std::atomic<LoRaReadTrace *> s_current { nullptr };
    QtMessageHandler m_previous = nullptr;
    std::atomic_int m_readsEnded { 0 };
};

} // namespace TestSupport

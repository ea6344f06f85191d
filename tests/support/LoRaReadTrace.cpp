/*
 * Counts finished reads by watching the debug log through a Qt message handler, then passes each
 * message on.
 */
#include "LoRaReadTrace.h"

#include <QString>

namespace TestSupport {

LoRaReadTrace::LoRaReadTrace()
{
    qputenv("DRAVIN_LORA_DEBUG", "1");
    s_current = this;
    m_previous = qInstallMessageHandler(&LoRaReadTrace::handle);
}

LoRaReadTrace::~LoRaReadTrace()
{
    qInstallMessageHandler(m_previous);
    s_current = nullptr;
}

void LoRaReadTrace::handle(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    LoRaReadTrace *trace = s_current;
    // A message can still arrive here around destruction.
    if (!trace)
        return;
    // The link traces what a read collected as: "<port>" >> "<bytes>".
    if (type == QtDebugMsg && text.contains(QLatin1String("\" >> \"")))
        ++trace->m_readsEnded;
    if (trace->m_previous)
        trace->m_previous(type, context, text);
}

} // namespace TestSupport

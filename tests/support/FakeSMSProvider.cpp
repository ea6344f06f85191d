/*
 * Stands in for a real transport by recording what the base class hands over and emitting reports
 * when told to. State is updated before each signal, so a directly connected slot already sees the
 * new value.
 */
#include "FakeSMSProvider.h"

// The first two numbers are swapped in the delegated call. Type 1 waits for StateReceivedReply,
// other types for StateSent.
FakeSMSProvider::FakeSMSProvider(int modemType, int sendIntervalMs, int responseTimeoutMs,
                                 const Queue &initialQueue, QObject *parent)
    : FakeSMSProvider(sendIntervalMs, modemType, modemType == 1 ? StateReceivedReply : StateSent,
                      responseTimeoutMs, initialQueue, parent)
{
}

FakeSMSProvider::FakeSMSProvider(int sendIntervalMs, int modemType, int sendNextThreshold,
                                 int responseTimeoutMs, const Queue &initialQueue, QObject *parent)
    : AbstractSMSProvider(sendIntervalMs, modemType, sendNextThreshold, responseTimeoutMs, initialQueue, parent)
{
}

void FakeSMSProvider::stop()
{
    AbstractSMSProvider::stop();
    ++m_stopCount;
    emit stopped();
}

void FakeSMSProvider::setAvailable(bool available)
{
    if (available == m_available)
        return;
    m_available = available;
    emit availableChanged();
}

void FakeSMSProvider::transmitMessage(Message &message)
{
    // Stores a copy, so later changes to the message do not show in the record.
    m_handedOver.append(message);
    if (m_reportSentOnHandOver)
        emit messageSent(message.id); // reaches the queue queued, after the tick
}

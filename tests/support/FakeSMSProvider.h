#pragma once

#include "transport/AbstractSMSProvider.h"

#include <QList>

// A transport for tests: availability is set by the test, every hand-over is recorded, and the
// worker-facing reports are emitted on demand (as a worker thread would, reaching the queue
// through queued connections).
class FakeSMSProvider : public AbstractSMSProvider
{
    Q_OBJECT
public:
    // modemType 0 (GSM) uses threshold 3, 1 (LoRa) threshold 6, as the real transports do.
    explicit FakeSMSProvider(int modemType = 0, int sendIntervalMs = 60000, int responseTimeoutMs = 60000,
                             const Queue &initialQueue = {}, QObject *parent = nullptr);
    FakeSMSProvider(int sendIntervalMs, int modemType, int sendNextThreshold, int responseTimeoutMs,
                    const Queue &initialQueue, QObject *parent = nullptr);

    QString name() const override { return QStringLiteral("Fake (%1)").arg(modemType()); }
    bool isAvailable() const override { return m_available; }
    void stop() override;

    // Emits availableChanged when the value changes.
    void setAvailable(bool available);
    // Runs one tick of the send timer now.
    void tick() { processQueue(); }

    // Messages handed to this transport, in hand-over order (copies taken at hand-over).
    QList<Message> handedOver() const { return m_handedOver; }
    QUuid lastHandedOverId() const { return m_handedOver.isEmpty() ? QUuid() : m_handedOver.last().id; }
    void clearHandedOver() { m_handedOver.clear(); }
    int stopCount() const { return m_stopCount; }
    // Reports every hand-over as sent at once, like a working modem.
    void setReportSentOnHandOver(bool report) { m_reportSentOnHandOver = report; }

    // The worker-facing reports.
    void reportSent(const QUuid &id) { emit messageSent(id); }
    void reportError(const QUuid &id) { emit messageError(id); }
    void reportPart(const QUuid &id, const QByteArray &phone, const QByteArray &data)
    {
        emit messagePartReceived(id, phone, data);
    }
    void reportReply(const QUuid &id, const QByteArray &phone, const QByteArray &data)
    {
        emit messageReplyReceived(id, phone, data);
    }
    void reportPartTimeout(const QUuid &id) { emit messagePartTimeout(id); }
    void reportTimeout(const QUuid &id) { emit messageTimeout(id); }
    void reportUnknownReply(const QByteArray &phone, const QByteArray &data)
    {
        emit unknownReplyReceived(phone, data);
    }
    void reportEncoded(const QByteArray &blob) { emit encodedReplyReceived(blob); }

protected:
    void transmitMessage(Message &message) override;

private:
    bool m_available = true;
    bool m_reportSentOnHandOver = false;
    int m_stopCount = 0;
    QList<Message> m_handedOver;
};

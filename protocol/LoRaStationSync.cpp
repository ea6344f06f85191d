#include "protocol/LoRaStationSync.h"

#include <QCoreApplication>

#include "storage/PIRUNLogListModel.h"
#include "transport/LoRaPayload.h"

LoRaStationSync::LoRaStationSync(std::shared_ptr<AbstractSMSProvider> provider, PIRUNLogListModel *logModel,
                                 const QString &name, const QString &phone, const QString &password)
    : SMSStationSync(std::move(provider), logModel, name, phone, password)
{
}

void LoRaStationSync::onReceivedEncoded(QByteArray data)
{
    // Two counter bytes and nothing behind them carry no reply.
    if (data.size() <= 2)
        return;
    const QByteArray payload = decryptFrame(data, password().toUtf8());
    // Every LoRa station hears every frame; a frame under another password decrypts
    // to noise that the split or the address check drops.
    const auto [sender, text] = splitLoRaPayload(payload);
    if (sender.isEmpty() || text.isEmpty())
        return;
    onReceived(sender, text);
}

void LoRaStationSync::onReceived(QByteArray phone, QByteArray data)
{
    const QString text = QString::fromUtf8(data).trimmed();
    if (!isOwnAddress(phone))
        return;
    SMSStationSync::onReceived(phone, text.toUtf8());
    if (PIRUNLogListModel *log = logModel()) {
        log->logMessage(QStringLiteral("system"), QString::fromUtf8(phone), name(),
                        QCoreApplication::translate("LoRaStationSync", "Получено сообщение \"%1\"").arg(text));
    }
}

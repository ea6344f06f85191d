#include "protocol/LoRaStationSync.h"

#include <QCoreApplication>

#include "storage/PIRUNLogListModel.h"
#include "transport/LoRaPayload.h"

LoRaStationSync::LoRaStationSync(std::shared_ptr<AbstractSMSProvider> provider, PIRUNLogListModel *logModel,
                                 const QString &name, const QString &phone, const QString &password)
    : SMSStationSync(std::move(provider), logModel, name, phone, password)
{
}

std::pair<QByteArray, QByteArray> LoRaStationSync::openFrame(const QByteArray &data, const QString &password)
{
    // Two counter bytes and nothing behind them carry no reply.
    if (data.size() <= 2)
        return {};
    // A frame under another password decrypts to noise that the split drops, or to an address
    // that is not the station's.
    auto [sender, text] = splitLoRaPayload(decryptFrame(data, password.toUtf8()));
    if (sender.isEmpty() || text.isEmpty())
        return {};
    return {sender, text};
}

void LoRaStationSync::onReceivedEncoded(QByteArray data)
{
    // Every LoRa station hears every frame.
    const auto [sender, text] = openFrame(data, password());
    if (!sender.isEmpty())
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

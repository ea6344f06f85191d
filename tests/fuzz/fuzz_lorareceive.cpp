// What the LoRa modem writes: "RX[…]" lines with plain or encrypted frames, signal quality,
// the radio settings it reports, and frames as every LoRa station object hears them.
#include "FuzzSupport.h"

#include "core/LoRaRadioConfig.h"
#include "protocol/LoRaStationSync.h"
#include "transport/LoRaMessageExchange.h"
#include "transport/LoRaPayload.h"

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const std::shared_ptr<AbstractSMSProvider> provider = std::make_shared<FuzzSupport::SilentProvider>(1);
    static LoRaStationSync plain(provider, nullptr, QStringLiteral("Plain"), QStringLiteral("0030"), QString());
    static LoRaStationSync secret(provider, nullptr, QStringLiteral("Secret"), QStringLiteral("0031"),
                                  QStringLiteral("secret"));
    const QByteArray input = FuzzSupport::bytes(data, size);
    const QByteArray content = parseRxLine(input);
    for (const QByteArray &password : {QByteArray(), QByteArrayLiteral("secret")}) {
        const auto [sender, text] = splitLoRaPayload(decryptFrame(content, password));
        plain.onReceived(sender, text);
    }
    secret.onReceivedEncoded(content);
    LoRaMessageExchange::parseRssiSnr(QString::fromUtf8(input));
    LoRaRadioConfig::fromGetRfReply(input).timeOnAir(quint64(size));
    return 0;
}

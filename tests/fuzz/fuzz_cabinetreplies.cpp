// Cabinet replies: a reply text from the station's own address, through the protocol's line
// dispatch and every reader, and the statistics blocks through their decoders.
#include "FuzzSupport.h"

#include "protocol/SMSStationSync.h"
#include "protocol/StatisticsReplies.h"

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const std::shared_ptr<AbstractSMSProvider> provider = std::make_shared<FuzzSupport::SilentProvider>(0);
    static SMSStationSync sync(provider, nullptr, QStringLiteral("Fuzz"), QStringLiteral("+79161234567"),
                               QStringLiteral("1234"));
    const QByteArray input = FuzzSupport::bytes(data, size);
    sync.onReceived(QByteArrayLiteral("+79161234567"), QByteArray(input));
    decodeMeterStatistics(input);
    decodePhaseStatistics(input);
    return 0;
}

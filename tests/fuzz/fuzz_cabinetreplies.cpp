// Cabinet replies: a reply text from the station's own address, through the protocol's line
// dispatch and every reader, and the statistics blocks through their decoders.
#include "FuzzSupport.h"

#include "protocol/SMSStationSync.h"
#include "protocol/StatisticsReplies.h"
#include "transport/AbstractSMSProvider.h"

#include <memory>

namespace {

class SilentProvider : public AbstractSMSProvider
{
public:
    SilentProvider() : AbstractSMSProvider(1000000, 0, 3, 1000, {}) {}
    QString name() const override { return QStringLiteral("fuzz"); }

protected:
    void transmitMessage(Message &) override {}
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::setUp(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const std::shared_ptr<AbstractSMSProvider> provider = std::make_shared<SilentProvider>();
    static SMSStationSync sync(provider, nullptr, QStringLiteral("Fuzz"), QStringLiteral("+79161234567"),
                               QStringLiteral("1234"));
    const QByteArray input = FuzzSupport::bytes(data, size);
    sync.onReceived(QByteArrayLiteral("+79161234567"), QByteArray(input));
    decodeMeterStatistics(input);
    decodePhaseStatistics(input);
    return 0;
}

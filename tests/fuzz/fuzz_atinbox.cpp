// The GSM modem's answer to the inbox listing, and the UCS2 hex texts in it.
#include "FuzzSupport.h"

#include "transport/SmsEncodings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = FuzzSupport::bytes(data, size);
    SmsEncodings::decodeInboxListing(input);
    SmsEncodings::decodeUcs2Hex(input);
    return 0;
}

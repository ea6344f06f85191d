// A station import file, as the stations list reads it.
#include "FuzzSupport.h"

#include "stations/StationImport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    for (const StationImport::Entry &entry : StationImport::parse(FuzzSupport::bytes(data, size))) {
        if (entry.phone.isEmpty() || entry.phone != entry.phone.trimmed())
            qFatal("an entry without a trimmed phone");
    }
    return 0;
}

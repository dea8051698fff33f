#include "velto/PreferredNetworks.h"

#include <cstddef>
#include <cstdint>

// Arbitrary bytes as the preferred networks file: decoding must never crash,
// and whatever list it yields must be safe to use and to write again.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    auto list = PreferredNetworks::listFromArchivedData(bytes);
    if (!list)
        return 0;
    for (const auto& record : *list) {
        for (int32_t i = -1; i <= 4; ++i) {
            record->setWepKeyIndex(i);
            if (auto key = record->wepKey())
                (void)key->keyAsString();
        }
        (void)record->channelStr();
        (void)record->dataRateStr();
        if (auto channels = record->allowedChannels())
            (void)channels->size();
    }
    const QByteArray again = PreferredNetworks::archivedData(*list);
    auto reread = PreferredNetworks::listFromArchivedData(again);
    if (!reread || reread->size() != list->size())
        __builtin_trap();
    return 0;
}

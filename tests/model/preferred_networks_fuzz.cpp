#include "velto/PreferredNetworks.h"

#include <cstddef>
#include <cstdint>

namespace {

// Valid archives to mutate: random bytes alone rarely get past the property
// list parser, and the run has no seed corpus.
const QByteArray &templateArchive(bool xml)
{
    static const auto make = [](bool asXml) {
        auto a = std::make_shared<NetProperties>();
        a->setName("first");
        a->setWepKeyIndex(2);
        auto key = std::make_shared<WEPKey>();
        key->setKeyWithString("password", WepKeyLenApplePassword);
        a->setWepKey(key);
        auto b = std::make_shared<NetProperties>();
        b->setWepKey(key);
        return PreferredNetworks::archivedData({a, b}, asXml);
    };
    static const QByteArray binary = make(false);
    static const QByteArray text = make(true);
    return xml ? text : binary;
}

}  // namespace

// Arbitrary bytes as the preferred networks file: decoding must never crash,
// and whatever list it yields must be safe to use and to write again.
// The first byte chooses the input: 0 the remaining bytes as they are; 1 or 2
// our binary or XML archive with the remaining bytes as (offset, value)
// patches, which reaches the archive decoding behind the parser.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    QByteArray bytes;
    const uint8_t mode = data[0] % 3;
    if (mode == 0) {
        bytes = QByteArray(reinterpret_cast<const char *>(data + 1), static_cast<qsizetype>(size - 1));
    } else {
        bytes = templateArchive(mode == 2);
        for (size_t i = 1; i + 2 < size; i += 3) {
            const size_t at = (size_t{data[i]} << 8 | data[i + 1]) % static_cast<size_t>(bytes.size());
            bytes[static_cast<qsizetype>(at)] = static_cast<char>(data[i + 2]);
        }
    }

    auto list = PreferredNetworks::listFromArchivedData(bytes);
    if (!list)
        return 0;
    for (const auto &record : *list) {
        for (int32_t i = -1; i <= 4; ++i) {
            record->setWepKeyIndex(i);
            if (auto key = record->wepKey())
                (void)key->keyAsString();
        }
        record->setWepKey(std::make_shared<WEPKey>());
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

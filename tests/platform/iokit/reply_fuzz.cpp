// Feeds arbitrary messages to the client's reply reader: whatever a driver
// sends, an answer it accepts stays within what the call asked for.
#include <velto/iokit_wire.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The call being answered: its identity, scalar count and buffer size.
    if (size < 9)
        return 0;
    uint32_t requestId;
    std::memcpy(&requestId, data, 4);
    const uint32_t scalarOutCount = data[4] % (kVeltoIOMaxScalars + 1);
    uint32_t capacity;
    std::memcpy(&capacity, data + 5, 4);
    capacity %= kVeltoIOMaxStructBytes + 1;
    data += 9;
    size -= 9;
    // An exact-size copy, so that AddressSanitizer sees any read past it.
    auto *message = static_cast<uint8_t *>(std::malloc(size ? size : 1));
    std::memcpy(message, data, size);

    velto::wire::Reply reply;
    if (velto::wire::decodeReply(message, size, requestId, scalarOutCount, capacity, reply) ==
        velto::wire::ReplyCheck::Answer) {
        const auto &h = reply.header;
        if (h.requestId != requestId || sizeof h + h.structOutSize != size || h.structOutSize > capacity)
            std::abort();
        if (h.result == kIOReturnSuccess ? h.scalarOutCount != scalarOutCount
                                         : (h.scalarOutCount != 0 || h.structOutSize != 0))
            std::abort();
        volatile uint8_t sum = 0;
        for (uint32_t i = 0; i < h.structOutSize; ++i)
            sum = uint8_t(sum + reply.structOut[i]);
    }
    std::free(message);
    return 0;
}

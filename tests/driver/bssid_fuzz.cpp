// Fuzzes the scan list reader: the driver's reply to the list calls is the
// fuzz input. The transport is replaced in-process by one that answers the
// size and list methods from the input, so every input is read the way a
// list from a real driver is.
#include <velto/veltoAPI.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {
const uint8_t *gData;
size_t gSize;
uint32_t gClaimedExtra;  // the size call may claim more bytes than the list call sends
}  // namespace

extern "C" {
kern_return_t IOMasterPort(mach_port_t, mach_port_t *)
{
    return kIOReturnError;
}
CFMutableDictionaryRef IOServiceMatching(const char *)
{
    return nullptr;
}
kern_return_t IOServiceGetMatchingServices(mach_port_t, CFMutableDictionaryRef, io_iterator_t *)
{
    return kIOReturnError;
}
io_object_t IOIteratorNext(io_iterator_t)
{
    return 0;
}
kern_return_t IOObjectRelease(io_object_t)
{
    return 0;
}
task_port_t mach_task_self(void)
{
    return 1;
}
kern_return_t IOServiceOpen(io_service_t, task_port_t, uint32_t, io_connect_t *)
{
    return kIOReturnError;
}
kern_return_t IOServiceClose(io_connect_t)
{
    return 0;
}

kern_return_t IOConnectMethodScalarIScalarO(io_connect_t, uint32_t index, uint32_t in, uint32_t out, ...)
{
    va_list ap;
    va_start(ap, out);
    for (uint32_t i = 0; i < in; ++i)
        (void)va_arg(ap, uint32_t);
    kern_return_t kr = 0;
    if (index == 33 && out == 1)
        *va_arg(ap, uint32_t *) = uint32_t(gSize) + gClaimedExtra;
    else if (index != 21)
        kr = kIOReturnUnsupported;
    va_end(ap);
    return kr;
}

kern_return_t IOConnectMethodScalarIStructureO(io_connect_t, uint32_t index, uint32_t in, IOByteCount *size, ...)
{
    va_list ap;
    va_start(ap, size);
    for (uint32_t i = 0; i < in; ++i)
        (void)va_arg(ap, uint32_t);
    void *buffer = va_arg(ap, void *);
    va_end(ap);
    if (index != 22)
        return kIOReturnUnsupported;
    size_t n = gSize < *size ? gSize : *size;
    if (n)
        std::memcpy(buffer, gData, n);
    *size = IOByteCount(n);
    return 0;
}

kern_return_t IOConnectMethodScalarIStructureI(io_connect_t, uint32_t, uint32_t, IOByteCount, ...)
{
    return kIOReturnUnsupported;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    gClaimedExtra = (data[0] & 0x0f) * 26u;
    // Copy so that reads past the input are caught by AddressSanitizer.
    std::vector<uint8_t> list(data + 1, data + size);
    gData = list.data();
    gSize = list.size();

    VeltoDeviceContext ctx;
    std::memset(&ctx, 0, sizeof ctx);
    ctx.dataPort = 1;
    if (StartScan(&ctx) != Status_Success)
        return 0;
    uint32_t count = 0;
    if (GetScanItemCount(&ctx, &count) == Status_Success) {
        for (uint32_t i = 0; i <= count; ++i) {
            uint8_t bytes[32];
            size_t length = 0;
            uint32_t word = 0;
            int32_t rssi = 0;
            GetScanItemSSID(&ctx, i, bytes, &length);
            GetScanItemBSSID(&ctx, i, bytes, &length);
            GetScanItemSupportedRates(&ctx, i, bytes, &length);
            GetScanItemRSSI(&ctx, i, &rssi);
            GetScanItemPrivacy(&ctx, i, &word);
            GetScanItemNetworkMode(&ctx, i, &word);
            GetScanItemFrequency(&ctx, i, &word);
            GetScanItemBeaconPeriod(&ctx, i, &word);
            GetScanItemAtimWindow(&ctx, i, &word);
        }
    }
    free(ctx.bssidList);
    return 0;
}

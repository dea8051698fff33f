// The adaptor's user client: the numbered methods with their argument
// shapes, mapped onto the simulated card. One request in, one reply out.
#ifndef VELTO_SIM_USER_CLIENT_H
#define VELTO_SIM_USER_CLIENT_H

#include "card.h"

#include <velto/iokit_wire.h>

namespace velto::sim {

inline constexpr const char *kServiceClass = "com_corvane_velto2USB";

enum Method : uint32_t {
    kOpenAdapter = 0,
    kCloseAdapter = 1,
    kGetDefaultKeyId = 3,
    kSetDefaultKeyId = 4,
    kGetChannel = 5,
    kSetChannel = 6,
    kGetPowerMode = 9,
    kSetPowerMode = 10,
    kGetSsid = 11,
    kSetSsid = 12,
    kGetStationName = 13,
    kSetStationName = 14,
    kGetTxRate = 15,
    kSetTxRate = 16,
    kGetFragThreshold = 17,
    kSetFragThreshold = 18,
    kGetAuthMode = 19,
    kSetAuthMode = 20,
    kStartScan = 21,
    kGetScanList = 22,
    kSetWepKey = 23,
    kGetLinkSignalStrength = 24,
    kGetLinkState = 25,
    kGetAllowedChannels = 26,
    kGetRadioState = 27,
    kSetRadioState = 28,
    kGetLinkQuality = 29,
    kGetCardState = 30,
    kGetNetworkType = 31,
    kSetNetworkType = 32,
    kGetScanListSize = 33,
    kGetWepStatus = 34,
    kSetWepStatus = 35,
    kGetMacAddress = 36,
    kGetRssi = 37,
    kGetMdcMode = 38,
    kSetMdcMode = 39,
    kGetPrimaryFirmware = 40,
    kGetSecondaryFirmware = 41,
    kGetDecryptionStatus = 42,
    kGetAdapterState = 43,
    kMethodCount = 44,
};

// Serves one well-formed request: fills `reply` (magic, result, scalars,
// structOutSize) and writes at most structOutCapacity bytes to `structOut`.
// A wrong shape or value gives kIOReturnBadArgument, an unknown method
// kIOReturnUnsupported; the card changes only on success.
void serveRequest(Card &card, const wire::Request &request, wire::ReplyHeader &reply, uint8_t *structOut);

// A reply carrying only a result code (faults injected by the control side).
void failReply(wire::ReplyHeader &reply, int32_t code);

}  // namespace velto::sim

#endif

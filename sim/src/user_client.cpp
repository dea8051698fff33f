/*
 * Dispatches one user-client request onto the simulated card. kShapes, built at compile time,
 * gives each method selector its argument shape. serveRequest first refuses unknown selectors and
 * requests whose counts or sizes do not match that shape. It then calls the matching Card getter
 * or setter and fills the reply header. No method takes more than one scalar in or one out;
 * structure output goes to structOut, bounded by the request's structOutCapacity, and failReply
 * writes a reply that carries only a result code.
 */
#include "user_client.h"

#include <algorithm>
#include <cstring>

namespace velto::sim {
namespace {

// None marks a selector with no method, which is served as unsupported.
enum class Kind : uint8_t { None, Scalar, StructOut, StructIn };

// Expected argument counts of one method; minIn and maxIn bound the structure input of StructIn
// methods.
struct Shape {
    Kind kind = Kind::None;
    uint8_t scalarsIn = 0;
    uint8_t scalarsOut = 0;
    uint16_t minIn = 0;  // structure input bytes (StructIn)
    uint16_t maxIn = 0;
};

constexpr Shape scalar(uint8_t in, uint8_t out)
{
    return {Kind::Scalar, in, out, 0, 0};
}
constexpr Shape structOut()
{
    return {Kind::StructOut, 0, 0, 0, 0};
}
constexpr Shape structIn(uint8_t scalars, uint16_t minIn, uint16_t maxIn)
{
    return {Kind::StructIn, scalars, 0, minIn, maxIn};
}

// s{} starts every entry as Kind::None, and the loops then give each listed selector its shape;
// selectors left out stay unsupported.
struct ShapeTable {
    Shape s[kVeltoMethodCount];
    constexpr ShapeTable() : s{}
    {
        for (uint32_t m : {kVeltoMethodClose, kVeltoMethodOpen, kVeltoMethodStartScan})
            s[m] = scalar(0, 0);
        for (uint32_t m : {kVeltoMethodGetDefaultKeyID,
                           kVeltoMethodGetDSChannel,
                           kVeltoMethodGetPSMode,
                           kVeltoMethodGetTxRate,
                           kVeltoMethodGetFragThresh,
                           kVeltoMethodGetAuthentAlg,
                           kVeltoMethodGetLinkSignalStrength,
                           kVeltoMethodGetLinkState,
                           kVeltoMethodGetRadioState,
                           kVeltoMethodGetLinkQuality,
                           kVeltoMethodGetCardState,
                           kVeltoMethodGetNetworkType,
                           kVeltoMethodGetScanListSize,
                           kVeltoMethodGetWEPStatus,
                           kVeltoMethodGetRSSI,
                           kVeltoMethodGetMdcControlMode,
                           kVeltoMethodGetPrimaryFirmwareVersion,
                           kVeltoMethodGetSecondaryFirmwareVersion,
                           kVeltoMethodGetDecryptionStatus,
                           kVeltoMethodGetAdapterState})
            s[m] = scalar(0, 1);
        for (uint32_t m :
             {kVeltoMethodSetDefaultKeyID, kVeltoMethodSetDSChannel, kVeltoMethodSetPSMode, kVeltoMethodSetTxRate,
              kVeltoMethodSetFragThresh, kVeltoMethodSetAuthentAlg, kVeltoMethodSetRadioState,
              kVeltoMethodSetNetworkType, kVeltoMethodSetWEPStatus, kVeltoMethodSetMdcControlMode})
            s[m] = scalar(1, 0);
        for (uint32_t m : {kVeltoMethodGetSSID, kVeltoMethodGetStationName, kVeltoMethodGetScanList,
                           kVeltoMethodGetAllowedChannelList, kVeltoMethodGetMacAddress})
            s[m] = structOut();
        // SSID and station name accept 0 to kMaxSsid bytes; a WEP key takes its index as one
        // scalar plus 5 to 13 bytes.
        s[kVeltoMethodSetSSID] = structIn(0, 0, kMaxSsid);
        s[kVeltoMethodSetStationName] = structIn(0, 0, kMaxSsid);
        s[kVeltoMethodSetWEPKey] = structIn(1, 5, 13);
    }
};

constexpr ShapeTable kShapes;

// StructOut accepts any output capacity, including 0, because serveRequest checks the size of what
// is written. Example: SetWEPKey with one scalar and 10 bytes fits here but is refused later,
// since only 5 or 13 bytes are valid.
bool shapeFits(const Shape &shape, const wire::RequestHeader &h)
{
    switch (shape.kind) {
    case Kind::Scalar:
        return h.scalarInCount == shape.scalarsIn && h.scalarOutCount == shape.scalarsOut && h.structInSize == 0 &&
            h.structOutCapacity == 0;
    case Kind::StructOut:
        return h.scalarInCount == 0 && h.scalarOutCount == 0 && h.structInSize == 0;
    case Kind::StructIn:
        return h.scalarInCount == shape.scalarsIn && h.scalarOutCount == 0 && h.structOutCapacity == 0 &&
            h.structInSize >= shape.minIn && h.structInSize <= shape.maxIn;
    case Kind::None:
        break;
    }
    return false;
}

}  // namespace

void failReply(wire::ReplyHeader &reply, int32_t code)
{
    reply.magic = wire::kReplyMagic;
    reply.result = code;
    reply.scalarOutCount = 0;
    reply.structOutSize = 0;
    reply.scalarOut[0] = 0;  // nothing of an earlier reply travels with a failure
}

void serveRequest(Card &card, const wire::Request &request, wire::ReplyHeader &reply, uint8_t *structOut)
{
    const wire::RequestHeader &h = request.header;
    // The bound check comes first, so kShapes is never indexed past its end.
    if (h.selector >= kVeltoMethodCount || kShapes.s[h.selector].kind == Kind::None)
        return failReply(reply, kIOReturnUnsupported);
    if (!shapeFits(kShapes.s[h.selector], h))
        return failReply(reply, kIOReturnBadArgument);

    // Methods without scalar input see 0.
    const uint32_t in = h.scalarInCount ? h.scalarIn[0] : 0;
    const uint32_t capacity = h.structOutCapacity;
    uint32_t out = 0;
    uint32_t outSize = 0;
    bool ok = true;
    // Copies fixed-size data only when all of it fits the caller's buffer. Otherwise the call
    // fails with kIOReturnBadArgument.
    auto bytesOut = [&](const void *data, size_t size) {
        if (size > capacity)
            return false;
        std::memcpy(structOut, data, size);
        outSize = uint32_t(size);
        return true;
    };

    switch (VeltoMethod(h.selector)) {
    case kVeltoMethodOpen:
        card.setOpen(true);
        break;
    case kVeltoMethodClose:
        card.setOpen(false);
        break;
    case kVeltoMethodGetDefaultKeyID:
        out = card.defaultKey();
        break;
    case kVeltoMethodSetDefaultKeyID:
        ok = card.setDefaultKey(in);
        break;
    case kVeltoMethodGetDSChannel:
        out = card.channel();
        break;
    case kVeltoMethodSetDSChannel:
        ok = card.setChannel(in);
        break;
    case kVeltoMethodGetPSMode:
        out = card.powerMode();
        break;
    case kVeltoMethodSetPSMode:
        ok = card.setPowerMode(in);
        break;
    case kVeltoMethodGetSSID:
        ok = bytesOut(card.ssid().data(), card.ssid().size());
        break;
    case kVeltoMethodSetSSID:
        card.setSsid(request.structIn, h.structInSize);
        break;
    case kVeltoMethodGetStationName:
        ok = bytesOut(card.stationName().data(), card.stationName().size());
        break;
    case kVeltoMethodSetStationName:
        card.setStationName(request.structIn, h.structInSize);
        break;
    case kVeltoMethodGetTxRate:
        out = card.txRate();
        break;
    case kVeltoMethodSetTxRate:
        ok = card.setTxRate(in);
        break;
    case kVeltoMethodGetFragThresh:
        out = card.fragThreshold();
        break;
    case kVeltoMethodSetFragThresh:
        ok = card.setFragThreshold(in);
        break;
    case kVeltoMethodGetAuthentAlg:
        out = card.authMode();
        break;
    case kVeltoMethodSetAuthentAlg:
        ok = card.setAuthMode(in);
        break;
    case kVeltoMethodStartScan:
        card.scan();
        break;
    case kVeltoMethodGetScanList: {
        // Cut to the caller's buffer: the caller sized it from the list size.
        const auto &list = card.scanList();
        // Unlike bytesOut, a short buffer truncates the list instead of failing: a capacity of 100
        // for a 300-byte list returns its first 100 bytes.
        outSize = uint32_t(std::min<size_t>(list.size(), capacity));
        std::memcpy(structOut, list.data(), outSize);
        break;
    }
    case kVeltoMethodSetWEPKey:
        // The size is checked before the card sees the key, narrowing the shape's 5..13 range to
        // exactly 5 or 13.
        ok = (h.structInSize == 5 || h.structInSize == 13) && card.setWepKey(in, request.structIn, h.structInSize);
        break;
    case kVeltoMethodGetLinkSignalStrength:
        out = card.linkSignalStrength();
        break;
    case kVeltoMethodGetLinkState:
        out = card.linkState();
        break;
    case kVeltoMethodGetAllowedChannelList: {
        const auto &channels = card.allowedChannels();
        // Each channel travels as a 32-bit word: 11 channels need 44 bytes of capacity.
        ok = bytesOut(channels.data(), channels.size() * sizeof(uint32_t));
        break;
    }
    case kVeltoMethodGetRadioState:
        out = card.radio();
        break;
    case kVeltoMethodSetRadioState:
        ok = card.setRadio(in);
        break;
    case kVeltoMethodGetLinkQuality:
        out = card.linkQuality();
        break;
    case kVeltoMethodGetCardState:
        out = card.cardState();
        break;
    case kVeltoMethodGetNetworkType:
        out = card.networkType();
        break;
    case kVeltoMethodSetNetworkType:
        ok = card.setNetworkType(in);
        break;
    case kVeltoMethodGetScanListSize:
        out = uint32_t(card.scanList().size());
        break;
    case kVeltoMethodGetWEPStatus:
        out = card.wepStatus();
        break;
    case kVeltoMethodSetWEPStatus:
        ok = card.setWepStatus(in);
        break;
    case kVeltoMethodGetMacAddress:
        ok = bytesOut(card.mac().data(), card.mac().size());
        break;
    case kVeltoMethodGetRSSI:
        // A negative RSSI travels as its two's-complement bit pattern: -48 becomes 4294967248.
        out = uint32_t(card.rssi());
        break;
    case kVeltoMethodGetMdcControlMode:
        out = card.mdcMode();
        break;
    case kVeltoMethodSetMdcControlMode:
        ok = card.setMdcMode(in);
        break;
    case kVeltoMethodGetPrimaryFirmwareVersion:
        out = card.primaryFirmware();
        break;
    case kVeltoMethodGetSecondaryFirmwareVersion:
        out = card.secondaryFirmware();
        break;
    case kVeltoMethodGetDecryptionStatus:
        out = card.decryptionStatus();
        break;
    case kVeltoMethodGetAdapterState:
        out = card.adapterState();
        break;
    // Unreachable, because selectors at or above kVeltoMethodCount were refused above; listed so
    // the switch covers the enum.
    case kVeltoMethodCount:
        break;
    }
    if (!ok)
        return failReply(reply, kIOReturnBadArgument);
    reply.magic = wire::kReplyMagic;
    reply.result = kIOReturnSuccess;
    // The shape check made this equal to the method's scalarsOut, 0 or 1. scalarOut[0] is written
    // even when it carries no value.
    reply.scalarOutCount = h.scalarOutCount;
    reply.scalarOut[0] = out;
    reply.structOutSize = outSize;
}

}  // namespace velto::sim

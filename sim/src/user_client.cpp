#include "user_client.h"

#include <algorithm>
#include <cstring>

namespace velto::sim {
namespace {

enum class Kind : uint8_t { None, Scalar, StructOut, StructIn };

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

struct ShapeTable {
    Shape s[kMethodCount];
    constexpr ShapeTable() : s{}
    {
        for (uint32_t m : {kCloseAdapter, kOpenAdapter, kStartScan})
            s[m] = scalar(0, 0);
        for (uint32_t m : {kGetDefaultKeyId, kGetChannel, kGetPowerMode, kGetTxRate, kGetFragThreshold, kGetAuthMode,
                           kGetLinkSignalStrength, kGetLinkState, kGetRadioState, kGetLinkQuality, kGetCardState,
                           kGetNetworkType, kGetScanListSize, kGetWepStatus, kGetRssi, kGetMdcMode, kGetPrimaryFirmware,
                           kGetSecondaryFirmware, kGetDecryptionStatus, kGetAdapterState})
            s[m] = scalar(0, 1);
        for (uint32_t m : {kSetDefaultKeyId, kSetChannel, kSetPowerMode, kSetTxRate, kSetFragThreshold, kSetAuthMode,
                           kSetRadioState, kSetNetworkType, kSetWepStatus, kSetMdcMode})
            s[m] = scalar(1, 0);
        for (uint32_t m : {kGetSsid, kGetStationName, kGetScanList, kGetAllowedChannels, kGetMacAddress})
            s[m] = structOut();
        s[kSetSsid] = structIn(0, 0, kMaxSsid);
        s[kSetStationName] = structIn(0, 0, kMaxSsid);
        s[kSetWepKey] = structIn(1, 5, 13);
    }
};

constexpr ShapeTable kShapes;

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
    if (h.selector >= kMethodCount || kShapes.s[h.selector].kind == Kind::None)
        return failReply(reply, kIOReturnUnsupported);
    if (!shapeFits(kShapes.s[h.selector], h))
        return failReply(reply, kIOReturnBadArgument);

    const uint32_t in = h.scalarInCount ? h.scalarIn[0] : 0;
    const uint32_t capacity = h.structOutCapacity;
    uint32_t out = 0;
    uint32_t outSize = 0;
    bool ok = true;
    auto bytesOut = [&](const void *data, size_t size) {
        if (size > capacity)
            return false;
        std::memcpy(structOut, data, size);
        outSize = uint32_t(size);
        return true;
    };

    switch (Method(h.selector)) {
    case kOpenAdapter: card.setOpen(true); break;
    case kCloseAdapter: card.setOpen(false); break;
    case kGetDefaultKeyId: out = card.defaultKey(); break;
    case kSetDefaultKeyId: ok = card.setDefaultKey(in); break;
    case kGetChannel: out = card.channel(); break;
    case kSetChannel: ok = card.setChannel(in); break;
    case kGetPowerMode: out = card.powerMode(); break;
    case kSetPowerMode: ok = card.setPowerMode(in); break;
    case kGetSsid: ok = bytesOut(card.ssid().data(), card.ssid().size()); break;
    case kSetSsid: card.setSsid(request.structIn, h.structInSize); break;
    case kGetStationName: ok = bytesOut(card.stationName().data(), card.stationName().size()); break;
    case kSetStationName: card.setStationName(request.structIn, h.structInSize); break;
    case kGetTxRate: out = card.txRate(); break;
    case kSetTxRate: ok = card.setTxRate(in); break;
    case kGetFragThreshold: out = card.fragThreshold(); break;
    case kSetFragThreshold: ok = card.setFragThreshold(in); break;
    case kGetAuthMode: out = card.authMode(); break;
    case kSetAuthMode: ok = card.setAuthMode(in); break;
    case kStartScan: card.scan(); break;
    case kGetScanList: {
        // Cut to the caller's buffer: the caller sized it from the list size.
        const auto &list = card.scanList();
        outSize = uint32_t(std::min<size_t>(list.size(), capacity));
        std::memcpy(structOut, list.data(), outSize);
        break;
    }
    case kSetWepKey:
        ok = (h.structInSize == 5 || h.structInSize == 13) && card.setWepKey(in, request.structIn, h.structInSize);
        break;
    case kGetLinkSignalStrength: out = card.linkSignalStrength(); break;
    case kGetLinkState: out = card.linkState(); break;
    case kGetAllowedChannels: {
        const auto &channels = card.allowedChannels();
        ok = bytesOut(channels.data(), channels.size() * sizeof(uint32_t));
        break;
    }
    case kGetRadioState: out = card.radio(); break;
    case kSetRadioState: ok = card.setRadio(in); break;
    case kGetLinkQuality: out = card.linkQuality(); break;
    case kGetCardState: out = card.cardState(); break;
    case kGetNetworkType: out = card.networkType(); break;
    case kSetNetworkType: ok = card.setNetworkType(in); break;
    case kGetScanListSize: out = uint32_t(card.scanList().size()); break;
    case kGetWepStatus: out = card.wepStatus(); break;
    case kSetWepStatus: ok = card.setWepStatus(in); break;
    case kGetMacAddress: ok = bytesOut(card.mac().data(), card.mac().size()); break;
    case kGetRssi: out = uint32_t(card.rssi()); break;
    case kGetMdcMode: out = card.mdcMode(); break;
    case kSetMdcMode: ok = card.setMdcMode(in); break;
    case kGetPrimaryFirmware: out = card.primaryFirmware(); break;
    case kGetSecondaryFirmware: out = card.secondaryFirmware(); break;
    case kGetDecryptionStatus: out = card.decryptionStatus(); break;
    case kGetAdapterState: out = card.adapterState(); break;
    case kMethodCount: break;
    }
    if (!ok)
        return failReply(reply, kIOReturnBadArgument);
    reply.magic = wire::kReplyMagic;
    reply.result = kIOReturnSuccess;
    reply.scalarOutCount = h.scalarOutCount;
    reply.scalarOut[0] = out;
    reply.structOutSize = outSize;
}

}  // namespace velto::sim

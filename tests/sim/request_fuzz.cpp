// Feeds arbitrary messages to the simulator's request path and arbitrary
// commands to its control side; replies must stay within what was asked.
#include "call_log.h"
#include "card.h"
#include "control.h"
#include "user_client.h"

#include <velto/iokit_wire.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Stands in for the daemon the control commands act on. plug sets up to true and returns it,
// unplug clears it, and the connection count is always 0.
struct NoDaemon final : velto::sim::DaemonHooks {
    bool up = true;
    bool plug(std::string *) override { return up = true; }
    void unplug() override { up = false; }
    bool plugged() const override { return up; }
    size_t connections() const override { return 0; }
};

// These objects live for the whole fuzzing run, so the card's state and the call log carry over
// from one input to the next, as they would in a running daemon.
velto::sim::Card card;
velto::sim::CallLog callLog(1000, 0);
velto::sim::CallSteering steering;
NoDaemon daemonHooks;
velto::wire::ReplyHeader reply;
// The reply buffer is sized to the largest structure a reply may carry.
uint8_t replyBytes[kVeltoIOMaxStructBytes];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    // The low bit of the first byte chooses the path; the rest of the input is the payload.
    if (data[0] & 1) {
        // A control command: NUL-separated arguments.
        std::vector<std::string> args(1);
        // A zero byte starts a new argument. At most 8 arguments are collected, and the rest of
        // the input is dropped.
        for (size_t i = 1; i < size && args.size() < 8; ++i) {
            if (data[i] == 0)
                args.emplace_back();
            else
                args.back() += char(data[i]);
        }
        if (!args.empty() && args[0] == "calls")
            return 0;  // its output grows with the log, nothing to check
        velto::sim::runControl(args, card, callLog, steering, daemonHooks);
        return 0;
    }
    // A request, its header completed so that most inputs decode.
    std::vector<uint8_t> message(data + 1, data + size);
    // Inputs long enough to hold a header have it patched: the right magic, a selector below 50,
    // scalar counts of 0 to 2, an output capacity below 6000, and an input size equal to the bytes
    // that follow the header. With these, decoding gets past its checks and the serving code is
    // exercised. Shorter inputs go to the decoder as they are.
    if (message.size() >= sizeof(velto::wire::RequestHeader)) {
        velto::wire::RequestHeader h;
        std::memcpy(&h, message.data(), sizeof h);
        h.magic = velto::wire::kRequestMagic;
        h.selector %= 50;
        h.scalarInCount %= 3;
        h.scalarOutCount %= 3;
        h.structOutCapacity %= 6000;
        h.structInSize = uint32_t(message.size() - sizeof h);
        std::memcpy(message.data(), &h, sizeof h);
    }
    velto::wire::Request req;
    if (!velto::wire::decodeRequest(message.data(), message.size(), req))
        return 0;
    // The call is logged before it is served, in the same order as the daemon's path, so the log
    // and the fault steering see every decoded request.
    callLog.record(req.header.selector, req.header.scalarIn, req.header.scalarInCount, req.structIn,
                   req.header.structInSize);
    // A fault steered onto this selector replaces the real answer with an error reply;
    // serveRequest then never runs for this call.
    if (int32_t code = steering.takeFault(req.header.selector))
        velto::sim::failReply(reply, code);
    else
        velto::sim::serveRequest(card, req, reply, replyBytes);
    reply.requestId = req.header.requestId;
    // What the daemon would send must be what a client takes as the answer.
    const size_t length = sizeof reply + reply.structOutSize;
    std::vector<uint8_t> sent(length);
    std::memcpy(sent.data(), &reply, sizeof reply);
    std::memcpy(sent.data() + sizeof reply, replyBytes, reply.structOutSize);
    velto::wire::Reply decoded;
    // The client-side decoder, given the caller's request id, scalar count and capacity, must take
    // these bytes as an answer. Any other verdict aborts, which the fuzzer reports as a crash.
    if (velto::wire::decodeReply(sent.data(), sent.size(), req.header.requestId, req.header.scalarOutCount,
                                 req.header.structOutCapacity, decoded) != velto::wire::ReplyCheck::Answer)
        std::abort();
    if (reply.magic != velto::wire::kReplyMagic || reply.structOutSize > req.header.structOutCapacity)
        std::abort();
    // A success must carry exactly the scalar count that was asked for; a failure must carry no
    // scalars and no structure bytes.
    if (reply.result == kIOReturnSuccess ? reply.scalarOutCount != req.header.scalarOutCount
                                         : (reply.scalarOutCount != 0 || reply.structOutSize != 0))
        std::abort();
    return 0;
}

// The message format between a user client (iokit.cpp) and a driver that
// publishes services in the registry (the simulated adaptor). Host byte
// order; one request and one reply per SOCK_SEQPACKET message.
#pragma once

#include <velto/iokit.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace velto::wire {

constexpr uint32_t kRequestMagic = 0x5652'4551;  // "VREQ"
constexpr uint32_t kReplyMagic = 0x5652'4550;  // "VREP"

// Each request carries an identity that its reply echoes, so that a late
// or repeated reply can never be taken for the answer to a later call.
struct RequestHeader {
    uint32_t magic;
    uint32_t requestId;
    uint32_t selector;  // method number
    uint32_t scalarInCount;  // <= kVeltoIOMaxScalars
    uint32_t scalarOutCount;  // <= kVeltoIOMaxScalars
    uint32_t structInSize;  // bytes that follow the header
    uint32_t structOutCapacity;  // most structure bytes the reply may carry
    uint32_t scalarIn[kVeltoIOMaxScalars];
};

struct ReplyHeader {
    uint32_t magic;
    uint32_t requestId;  // the request's, echoed
    int32_t result;
    uint32_t scalarOutCount;  // the count asked for when result is 0, else 0
    uint32_t structOutSize;  // bytes that follow the header
    uint32_t scalarOut[kVeltoIOMaxScalars];
};

constexpr size_t kMaxRequestBytes = sizeof(RequestHeader) + kVeltoIOMaxStructBytes;
constexpr size_t kMaxReplyBytes = sizeof(ReplyHeader) + kVeltoIOMaxStructBytes;

// A request as received: the header and a view of its structure bytes.
struct Request {
    RequestHeader header;
    const uint8_t *structIn;
};

// Checks a received message; false when it is not a well-formed request.
bool decodeRequest(const void *message, size_t length, Request &out);

// A reply as received: the header and a view of its structure bytes.
struct Reply {
    ReplyHeader header;
    const uint8_t *structOut;
};

enum class ReplyCheck {
    Answer,  // the well-formed reply to the request asked about
    Stray,  // a well-framed reply to another request: late or repeated
    Malformed,  // not a reply of this protocol, or one that breaks the request's shape
};

// Checks a received message as the reply to request `requestId`, which asked
// for `scalarOutCount` scalars and at most `structCapacity` structure bytes.
// A successful answer carries exactly the scalars asked for; a failed one
// carries nothing.
ReplyCheck decodeReply(const void *message, size_t length, uint32_t requestId, uint32_t scalarOutCount,
                       uint32_t structCapacity, Reply &out);

// The socket path of instance `instance` of `className` (0 is the plain name).
std::string servicePath(const std::string &dir, const std::string &className, unsigned instance = 0);

// A listening Unix socket of `type` bound at `path` (mode 0600), close-on-exec
// and non-blocking, with room for `backlog` connections waiting to be
// accepted: SOCK_SEQPACKET for a service's user clients, SOCK_STREAM for a
// control socket. A stale socket at the path is replaced; one that a live
// process still serves is refused. -1 with a message on failure.
int listenAt(const std::string &path, std::string *error, int type, int backlog);
// A service's socket: SOCK_SEQPACKET, backlog SOMAXCONN.
int listenAt(const std::string &path, std::string *error);

// Whether a process accepts `type` connections at `path` (a connect succeeds).
bool answersAt(const std::string &path, int type);

}  // namespace velto::wire

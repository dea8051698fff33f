// The adaptor's user client: the numbered methods of velto/veltoMethods.h
// with their argument shapes, mapped onto the simulated card. One request
// in, one reply out.
#pragma once

#include "card.h"

#include <velto/iokit_wire.h>
#include <velto/veltoMethods.h>

namespace velto::sim {

// Serves one well-formed request: fills `reply` (magic, result, scalars,
// structOutSize) and writes at most structOutCapacity bytes to `structOut`.
// A wrong shape or value gives kIOReturnBadArgument, an unknown method
// kIOReturnUnsupported; the card changes only on success.
void serveRequest(Card &card, const wire::Request &request, wire::ReplyHeader &reply, uint8_t *structOut);

// A reply carrying only a result code (faults injected by the control side).
void failReply(wire::ReplyHeader &reply, int32_t code);

}  // namespace velto::sim

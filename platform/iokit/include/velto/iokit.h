/*
 * Velto's service registry and user-client transport: the small set of
 * registry and connection calls the driver access library is written
 * against, provided on Linux over Unix sockets.
 *
 * The registry is a private folder of the user's ("velto" in
 * $XDG_RUNTIME_DIR, else "/tmp/velto-<uid>"; the environment variable
 * VELTO_REGISTRY overrides it). A folder that is a link, belongs to someone
 * else or is open to others is refused (kIOReturnNotPermitted, with a
 * warning), and so is a service served by a process of another user than
 * the caller or root. A driver publishes a service as a SOCK_SEQPACKET socket named after its
 * class ("<class>", further instances "<class>@<n>"); matching by class name
 * finds them in name order. Each IOServiceOpen is one connection, each method
 * call one request and one reply.
 *
 * Every call that waits on the driver is bounded (kVeltoIOCallTimeoutMs):
 * a driver that hangs or dies yields kIOReturnTimeout or kIOReturnNotOpen /
 * kIOReturnNoDevice, never a blocked caller. Each reply must echo its
 * request's identity: a late or repeated reply is skipped, and a malformed
 * one fails the call with kIOReturnIPCError. A call that times out or gets
 * a malformed reply closes its connection; later calls on it fail at once
 * with kIOReturnNotOpen. Out-parameters are written only on success.
 *
 * Results: 0 (kIOReturnSuccess) on success, otherwise one of the codes below
 * or, for a method call, the code the driver answered with, unchanged.
 */
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef int32_t kern_return_t;
typedef uint32_t mach_port_t;
typedef uint32_t task_port_t;
typedef uint32_t io_object_t;
typedef io_object_t io_iterator_t;
typedef io_object_t io_service_t;
typedef io_object_t io_connect_t;
typedef uint32_t IOByteCount;

/* A matching request built by IOServiceMatching; consumed by
 * IOServiceGetMatchingServices. */
typedef struct VeltoIOMatching *CFMutableDictionaryRef;

#define MACH_PORT_NULL ((mach_port_t)0)
#define KERN_SUCCESS 0

enum {
    kIOReturnSuccess = 0,
    kIOReturnError = 0x1000, /* unspecified failure */
    kIOReturnNoDevice = 0x1001, /* no such service, or its driver is gone */
    kIOReturnBadArgument = 0x1002, /* null or out-of-range argument */
    kIOReturnNotOpen = 0x1003, /* connection unknown, closed or lost */
    kIOReturnTimeout = 0x1004, /* the driver did not answer in time */
    kIOReturnNoMemory = 0x1005,
    kIOReturnIPCError = 0x1006, /* malformed reply from the driver */
    kIOReturnUnsupported = 0x1007, /* the driver has no such method */
    kIOReturnOverrun = 0x1008, /* reply larger than the caller's buffer */
    kIOReturnNoResources = 0x1009, /* out of handles or descriptors */
    kIOReturnNotPermitted = 0x100A, /* registry or service not the user's own */
    kIOReturnAborted = 0x100B /* the caller cancelled its calls (velto/CallCancel.h) */
};

/* Upper bound of one method call, connection set-up included. */
#define kVeltoIOCallTimeoutMs 500
/* Most scalars one call carries each way, and most structure bytes. */
#define kVeltoIOMaxScalars 16
#define kVeltoIOMaxStructBytes 65536

/* The registry handle; bootstrapPort is ignored. Always succeeds. */
kern_return_t IOMasterPort(mach_port_t bootstrapPort, mach_port_t *masterPort);

/* A matching request for services of class `name`; null when name is null,
 * empty, not a plain file name, or memory runs out. */
CFMutableDictionaryRef IOServiceMatching(const char *name);

/* An iterator over the services matching `matching`, which the call takes
 * over (and frees) whatever its result. kIOReturnNotPermitted (and *existing
 * 0) when the registry folder must not be trusted. */
kern_return_t IOServiceGetMatchingServices(mach_port_t masterPort, CFMutableDictionaryRef matching,
                                           io_iterator_t *existing);

/* The next matched service, 0 when there is none left. */
io_object_t IOIteratorNext(io_iterator_t iterator);

/* Releases an iterator or a service handle. kIOReturnBadArgument for an
 * unknown handle. Connections are closed with IOServiceClose instead. */
kern_return_t IOObjectRelease(io_object_t object);

/* The calling task; any value is accepted by IOServiceOpen. */
task_port_t mach_task_self(void);

/* Opens a user-client connection of `type` (only 0 exists) to `service`.
 * *connect is 0 on failure. kIOReturnNoDevice when the driver is gone,
 * kIOReturnNotPermitted when another user serves it. */
kern_return_t IOServiceOpen(io_service_t service, task_port_t owningTask, uint32_t type, io_connect_t *connect);

/* Whether `connect` is an open connection that no call has found lost
 * (driver gone, unplugged, or a timed-out call). 1 or 0. */
int IOConnectIsOpen(io_connect_t connect);

/* Closes a connection. kIOReturnNotOpen for an unknown handle. */
kern_return_t IOServiceClose(io_connect_t connect);

/* Method `index` with `scalarInputCount` 32-bit inputs (passed as uint32_t
 * varargs) followed by `scalarOutputCount` pointers to uint32_t outputs. */
kern_return_t IOConnectMethodScalarIScalarO(io_connect_t connect, uint32_t index, uint32_t scalarInputCount,
                                            uint32_t scalarOutputCount, ...);

/* Method `index` with scalar inputs (uint32_t varargs) followed by the
 * output buffer (void *). *structureSize is the buffer's capacity on entry
 * and the number of bytes the driver wrote on return. */
kern_return_t IOConnectMethodScalarIStructureO(io_connect_t connect, uint32_t index, uint32_t scalarInputCount,
                                               IOByteCount *structureSize, ...);

/* Method `index` with scalar inputs (uint32_t varargs) followed by the input
 * buffer (const void *) of structureSize bytes. */
kern_return_t IOConnectMethodScalarIStructureI(io_connect_t connect, uint32_t index, uint32_t scalarInputCount,
                                               IOByteCount structureSize, ...);

#ifdef __cplusplus
}
#endif

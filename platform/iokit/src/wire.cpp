/*
 * Implements the framing from both sides. decodeRequest and decodeReply check a received message
 * against its header before handing out a view of the trailing bytes. servicePath names the socket
 * of each instance. listenAt and answersAt set up and probe the Unix sockets at those names. A
 * reply is judged in order: framing first, then request id, then the shape the request asked for.
 */
#include <velto/iokit_wire.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace velto::wire {

bool decodeRequest(const void *message, size_t length, Request &out)
{
    // The header is copied out with memcpy, so the message buffer needs no particular alignment.
    if (length < sizeof(RequestHeader))
        return false;
    std::memcpy(&out.header, message, sizeof(RequestHeader));
    const RequestHeader &h = out.header;
    // The length must be exactly the header plus structInSize, so both extra and missing bytes are
    // refused.
    if (h.magic != kRequestMagic || h.scalarInCount > kVeltoIOMaxScalars || h.scalarOutCount > kVeltoIOMaxScalars ||
        h.structOutCapacity > kVeltoIOMaxStructBytes || h.structInSize != length - sizeof(RequestHeader))
        return false;
    // structIn points into message and is valid only as long as that buffer is.
    out.structIn = static_cast<const uint8_t *>(message) + sizeof(RequestHeader);
    return true;
}

ReplyCheck decodeReply(const void *message, size_t length, uint32_t requestId, uint32_t scalarOutCount,
                       uint32_t structCapacity, Reply &out)
{
    if (length < sizeof(ReplyHeader))
        return ReplyCheck::Malformed;
    std::memcpy(&out.header, message, sizeof(ReplyHeader));
    const ReplyHeader &h = out.header;
    // Framing is checked before the id, so only well-framed messages can count as Stray; anything
    // else is Malformed.
    if (h.magic != kReplyMagic || h.structOutSize != length - sizeof(ReplyHeader) ||
        h.scalarOutCount > kVeltoIOMaxScalars)
        return ReplyCheck::Malformed;
    // A reply with another id is reported as Stray even when its shape does not fit this request,
    // because it answered another one.
    if (h.requestId != requestId)
        return ReplyCheck::Stray;
    // When 2 scalars were asked for, a successful reply with 3 is Malformed, and so is a failed
    // reply that carries any scalar or byte.
    if (h.result == kIOReturnSuccess ? (h.scalarOutCount != scalarOutCount || h.structOutSize > structCapacity)
                                     : (h.scalarOutCount != 0 || h.structOutSize != 0))
        return ReplyCheck::Malformed;
    out.structOut = static_cast<const uint8_t *>(message) + sizeof(ReplyHeader);
    return ReplyCheck::Answer;
}

std::string servicePath(const std::string &dir, const std::string &className, unsigned instance)
{
    // ("/d", "Foo", 0) gives "/d/Foo" and ("/d", "Foo", 3) gives "/d/Foo@3", the form
    // listInstances looks for.
    std::string path = dir + "/" + className;
    if (instance != 0)
        path += "@" + std::to_string(instance);
    return path;
}

static bool fillAddress(const std::string &path, sockaddr_un &addr)
{
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    // The path must leave room for its NUL; with Linux's 108-byte sun_path that means at most 107
    // characters.
    if (path.size() >= sizeof addr.sun_path)
        return false;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    return true;
}

bool answersAt(const std::string &path, int type)
{
    sockaddr_un addr;
    if (!fillAddress(path, addr))
        return false;
    int probe = socket(AF_UNIX, type | SOCK_CLOEXEC, 0);
    if (probe < 0)
        return false;
    // The probe only connects and closes; nothing is sent.
    bool live = connect(probe, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0;
    close(probe);
    return live;
}

int listenAt(const std::string &path, std::string *error, int type, int backlog)
{
    sockaddr_un addr;
    if (!fillAddress(path, addr)) {
        *error = "socket path too long: " + path;
        return -1;
    }
    struct stat st { };
    // lstat, so a link at the path counts as "not a socket" and is left alone.
    if (lstat(path.c_str(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode)) {
            *error = path + " exists and is not a socket";
            return -1;
        }
        if (answersAt(path, type)) {
            *error = path + " is already served by another process";
            return -1;
        }
        // Only reached when nothing answers at the path. If the unlink fails, bind below fails and
        // its error is reported.
        unlink(path.c_str());  // left behind by a process that died
    }
    int fd = socket(AF_UNIX, type | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        *error = std::string("socket: ") + std::strerror(errno);
        return -1;
    }
    // The registry folder is already closed to others; chmod rather than
    // umask, which would change the whole process's mask.
    if (bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 || chmod(path.c_str(), 0600) != 0 ||
        listen(fd, backlog) != 0) {
        *error = "cannot listen at " + path + ": " + std::strerror(errno);
        close(fd);
        return -1;
    }
    return fd;
}

int listenAt(const std::string &path, std::string *error)
{
    // SOCK_SEQPACKET keeps each request and reply a single message, as the protocol needs.
    return listenAt(path, error, SOCK_SEQPACKET, SOMAXCONN);
}

}  // namespace velto::wire

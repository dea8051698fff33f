// Client side of the registry and user-client transport.
#include <velto/CallCancel.h>
#include <velto/RuntimeFolder.h>
#include <velto/iokit.h>
#include <velto/iokit_wire.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <dirent.h>
#include <memory>
#include <mutex>
#include <new>
#include <poll.h>
#include <string>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>
#include <unordered_map>
#include <variant>
#include <vector>

// What IOServiceMatching returns as a CFMutableDictionaryRef; IOServiceGetMatchingServices takes
// ownership and frees it on every path.
struct VeltoIOMatching {
    std::string className;
};

// Shared through shared_ptr by the CallCancel and by every thread that adopted it, so it lives as
// long as any of them. The eventfd is written on cancel and never read, so it stays readable and
// wakes every later poll as well.
struct velto::io::CallCancel::State {
    std::atomic<bool> cancelled{false};
    // When eventfd fails this is -1, which poll ignores; cancellation is then seen only by the
    // flag checks made before a call starts.
    int wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);  // readable once cancelled
    ~State()
    {
        if (wakeFd >= 0)
            close(wakeFd);
    }
};

namespace velto::io {

namespace {
// What the calling thread adopted, if anything.
thread_local std::shared_ptr<CallCancel::State> t_cancel;
}  // namespace

CallCancel::CallCancel() : m_state(std::make_shared<State>())
{
}
CallCancel::~CallCancel() = default;

void CallCancel::adoptCurrentThread()
{
    // From now on, calls made on this thread check this state, both before they start and while
    // they wait for a reply.
    t_cancel = m_state;
}

void CallCancel::cancel()
{
    // The flag is set before the wake, so a call woken by the eventfd, or one about to start, sees
    // it.
    m_state->cancelled = true;
    const uint64_t one = 1;
    if (m_state->wakeFd >= 0)
        (void)!write(m_state->wakeFd, &one, sizeof one);
}

bool CallCancel::cancelled() const
{
    return m_state->cancelled;
}

}  // namespace velto::io

namespace {

// The only port IOMasterPort hands out and the only one IOServiceGetMatchingServices accepts.
constexpr mach_port_t kMasterPort = 1;

// Yields the plain "<class>" socket first, then "<class>@<n>" sockets. The folder is listed once,
// the first time the plain name is passed, and rest is walked with next.
struct Iterator {
    std::string dir;
    std::string className;
    int stage = 0;  // 0: plain name next, 1: numbered instances not listed yet, 2: listed
    std::vector<std::string> rest;
    size_t next = 0;
};

struct Service {
    std::string path;
};

struct Connection {
    // Once -1, every call on this handle fails with kIOReturnNotOpen until IOServiceClose frees
    // the handle.
    int fd = -1;  // -1 once the driver is gone or a call timed out
    // Incremented for each call before it is sent, so the first request is 1 and each reply can be
    // matched by its id.
    uint32_t lastRequestId = 0;
};

using Object = std::variant<Iterator, Service, Connection>;

// Handles are small numbers so that they fit the 32-bit handle types.
class HandleTable {
public:
    // Handles start at 0x101, since m_next is bumped before use, and are never 0, which
    // IOIteratorNext returns for "no more". After 0x7fffffff they wrap to 0x100 and skip numbers
    // still in use.
    io_object_t add(Object object)
    {
        std::lock_guard lock(m_mutex);
        do {
            m_next = m_next >= 0x7fff'ffff ? 0x100 : m_next + 1;
        } while (m_objects.count(m_next) != 0);
        m_objects.emplace(m_next, std::move(object));
        return m_next;
    }

    // f runs under the table lock with the object, or with null when the handle is unknown or of
    // another kind. Because std::mutex is not recursive, f must not call handles() itself.
    template <typename T, typename F> auto with(io_object_t handle, F &&f) -> decltype(f(static_cast<T *>(nullptr)))
    {
        std::lock_guard lock(m_mutex);
        auto it = m_objects.find(handle);
        T *object = it == m_objects.end() ? nullptr : std::get_if<T>(&it->second);
        return f(object);
    }

    // Removes only when the handle holds a T, so IOObjectRelease cannot free a connection. When
    // asked, the removed object is moved out to the caller.
    template <typename T> bool remove(io_object_t handle, T *removed = nullptr)
    {
        std::lock_guard lock(m_mutex);
        auto it = m_objects.find(handle);
        if (it == m_objects.end() || !std::holds_alternative<T>(it->second))
            return false;
        if (removed)
            *removed = std::get<T>(std::move(it->second));
        m_objects.erase(it);
        return true;
    }

private:
    std::mutex m_mutex;
    std::unordered_map<io_object_t, Object> m_objects;
    io_object_t m_next = 0x100;
};

HandleTable &handles()
{
    // Deliberately leaked, so handles stay usable during static destruction.
    static HandleTable *table = new HandleTable;  // never destroyed: usable from atexit handlers
    return *table;
}

bool isSocket(const std::string &path)
{
    struct stat st { };
    // stat follows links, so a link to a socket counts.
    return stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// "<class>@<n>" instances, ordered by n.
std::vector<std::string> listInstances(const std::string &dir, const std::string &className)
{
    // Numbers are compared as values, so "Foo@2" comes before "Foo@10". "Foo@" and "Foo@x" are
    // skipped, and "Foo@02" counts as 2. At most nine digits keeps stoul below 10^9, so it cannot
    // throw or overflow.
    std::vector<std::pair<unsigned long, std::string>> found;
    if (DIR *d = opendir(dir.c_str())) {
        const std::string prefix = className + "@";
        while (dirent *e = readdir(d)) {
            std::string name = e->d_name;
            if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
                continue;
            std::string digits = name.substr(prefix.size());
            if (digits.size() > 9 ||
                !std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return c >= '0' && c <= '9'; }))
                continue;
            // Entries that are not sockets are dropped after sorting; an unreadable folder yields
            // an empty list.
            found.emplace_back(std::stoul(digits), dir + "/" + name);
        }
        closedir(d);
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> paths;
    for (auto &f : found)
        if (isSocket(f.second))
            paths.push_back(std::move(f.second));
    return paths;
}

// With a timeout of 2500 ms, the value below would be 2 s and 500000 µs.
void setTimeouts(int fd)
{
    // Bounds connect() and a send to a driver that stopped reading; replies
    // are waited for with poll against the call's deadline.
    timeval tv{kVeltoIOCallTimeoutMs / 1000, (kVeltoIOCallTimeoutMs % 1000) * 1000};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

int64_t nowMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // The monotonic clock, so deadlines are not moved by changes to the wall clock.
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000;
}

// Marks a connection unusable: no later call may read a reply meant for an
// earlier one.
void dropConnection(io_connect_t connect)
{
    handles().with<Connection>(connect, [](Connection *c) {
        if (c && c->fd >= 0) {
            close(c->fd);
            c->fd = -1;
        }
        return 0;
    });
}

// Every transport failure drops the connection. Timeouts map to kIOReturnTimeout; anything else,
// such as EPIPE from a driver that went away, maps to kIOReturnNoDevice.
kern_return_t failedIo(io_connect_t connect, int err)
{
    dropConnection(connect);
    if (err == EAGAIN || err == EWOULDBLOCK || err == ETIMEDOUT)
        return kIOReturnTimeout;
    return kIOReturnNoDevice;
}

// Room for the largest reply there is: a reply is read whole before it is
// checked, so a stray one of any shape can be recognised and skipped.
uint8_t *replyBuffer()
{
    // One buffer per thread, so calls on different threads never share it. rep.structOut points
    // into it, so call() copies the bytes out before returning.
    thread_local std::unique_ptr<uint8_t[]> buffer(new uint8_t[velto::wire::kMaxReplyBytes]);
    return buffer.get();
}

// One request and its reply. Outputs are written only when the call
// succeeds: scalars to `scalarsOut`, structure bytes to `structOut` with
// their count in *structOutSize.
kern_return_t call(io_connect_t connect, uint32_t selector, const uint32_t *scalarsIn, uint32_t scalarInCount,
                   uint32_t *scalarsOut, uint32_t scalarOutCount, const void *structIn, uint32_t structInSize,
                   void *structOut, IOByteCount *structOutSize)
{
    // A null structIn is allowed only when structInSize is 0.
    if (scalarInCount > kVeltoIOMaxScalars || scalarOutCount > kVeltoIOMaxScalars ||
        structInSize > kVeltoIOMaxStructBytes || (structInSize && !structIn))
        return kIOReturnBadArgument;
    // *structOutSize goes in as the caller's capacity and, on success only, comes back as the
    // number of bytes written.
    uint32_t capacity = structOutSize ? *structOutSize : 0;
    if (capacity > kVeltoIOMaxStructBytes || (capacity && !structOut))
        return kIOReturnBadArgument;

    // A raw pointer is enough: t_cancel keeps the state alive for the whole call.
    const velto::io::CallCancel::State *cancel = velto::io::t_cancel.get();
    if (cancel && cancel->cancelled)
        return kIOReturnAborted;
    uint32_t requestId = 0;
    // The id is taken under the lock, so two calls never share one. -2 (no such connection) and -1
    // (dropped) both end as kIOReturnNotOpen.
    int fd = handles().with<Connection>(connect, [&](Connection *c) {
        if (!c)
            return -2;
        requestId = ++c->lastRequestId;
        return c->fd;
    });
    if (fd < 0)
        return kIOReturnNotOpen;

    velto::wire::RequestHeader req{};
    req.magic = velto::wire::kRequestMagic;
    req.requestId = requestId;
    req.selector = selector;
    req.scalarInCount = scalarInCount;
    req.scalarOutCount = scalarOutCount;
    req.structInSize = structInSize;
    req.structOutCapacity = capacity;
    std::copy_n(scalarsIn, scalarInCount, req.scalarIn);

    // sendmsg only reads the buffers; with no structure bytes only the header is sent, and a
    // SOCK_SEQPACKET send keeps header and bytes in one message.
    iovec sendIov[2] = {{&req, sizeof req}, {const_cast<void *>(structIn), structInSize}};
    msghdr sendMsg{};
    sendMsg.msg_iov = sendIov;
    sendMsg.msg_iovlen = structInSize ? 2 : 1;
    // One deadline covers both the send retries and the wait for the reply.
    const int64_t deadline = nowMs() + kVeltoIOCallTimeoutMs;
    ssize_t n;
    // MSG_NOSIGNAL turns a vanished driver into EPIPE instead of SIGPIPE. SO_SNDTIMEO bounds each
    // blocked send, which then fails with EAGAIN and maps to a timeout.
    while ((n = sendmsg(fd, &sendMsg, MSG_NOSIGNAL)) < 0 && errno == EINTR) {
        if (nowMs() >= deadline)
            return failedIo(connect, ETIMEDOUT);
    }
    if (n < 0)
        return failedIo(connect, errno);

    uint8_t *buffer = replyBuffer();
    velto::wire::Reply rep{};
    for (;;) {
        const int64_t left = deadline - nowMs();
        // With no adopted CallCancel the second fd is -1, and poll skips it.
        pollfd p[2] = {{fd, POLLIN, 0}, {cancel ? cancel->wakeFd : -1, POLLIN, 0}};
        // The time left is recomputed on every pass, so neither EINTR nor stray replies can
        // stretch the wait past the deadline.
        if (left <= 0)
            return failedIo(connect, ETIMEDOUT);
        const int ready = poll(p, 2, int(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0)
            return failedIo(connect, ETIMEDOUT);
        // Checked before the socket, so when a reply and a cancel arrive together, the cancel
        // wins.
        if (p[1].revents & POLLIN) {
            dropConnection(connect);  // its reply may still come: never read it as another call's
            return kIOReturnAborted;
        }
        iovec recvIov{buffer, velto::wire::kMaxReplyBytes};
        msghdr recvMsg{};
        recvMsg.msg_iov = &recvIov;
        recvMsg.msg_iovlen = 1;
        // MSG_DONTWAIT keeps a spurious wakeup from blocking. EAGAIN simply goes back to poll.
        n = recvmsg(fd, &recvMsg, MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n < 0)
            return failedIo(connect, errno);
        if (n == 0)
            return failedIo(connect, ECONNRESET);  // the driver closed us: unplugged or gone
        // MSG_TRUNC means the message was larger than kMaxReplyBytes and was cut, so it cannot be
        // decoded.
        const velto::wire::ReplyCheck check = (recvMsg.msg_flags & MSG_TRUNC)
            ? velto::wire::ReplyCheck::Malformed
            : velto::wire::decodeReply(buffer, size_t(n), requestId, scalarOutCount, capacity, rep);
        // If request 8 is waiting and a reply with id 7 arrives, it is discarded and the wait goes
        // on.
        if (check == velto::wire::ReplyCheck::Stray)
            continue;  // an earlier call's answer, late or repeated: not ours
        if (check == velto::wire::ReplyCheck::Malformed) {
            dropConnection(connect);
            return kIOReturnIPCError;
        }
        break;
    }
    // A driver error is passed to the caller as it is, with no outputs written.
    if (rep.header.result != kIOReturnSuccess)
        return rep.header.result;
    // decodeReply has ensured that exactly scalarOutCount scalars came back and that structOutSize
    // is no larger than capacity, so both copies stay within the caller's buffers.
    std::copy_n(rep.header.scalarOut, scalarOutCount, scalarsOut);
    if (structOutSize) {
        std::memcpy(structOut, rep.structOut, rep.header.structOutSize);
        *structOutSize = rep.header.structOutSize;
    }
    return kIOReturnSuccess;
}

}  // namespace

extern "C" {

kern_return_t IOMasterPort(mach_port_t, mach_port_t *masterPort)
{
    if (!masterPort)
        return kIOReturnBadArgument;
    *masterPort = kMasterPort;
    return kIOReturnSuccess;
}

CFMutableDictionaryRef IOServiceMatching(const char *name)
{
    // Names with a slash, ".", or ".." are refused, so servicePath() cannot point outside the
    // registry folder. nullptr is also returned when allocation fails.
    if (!name || !*name || std::strchr(name, '/') || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
        return nullptr;
    return new (std::nothrow) VeltoIOMatching{name};
}

kern_return_t IOServiceGetMatchingServices(mach_port_t masterPort, CFMutableDictionaryRef matching,
                                           io_iterator_t *existing)
{
    // Taken first, so the matching dictionary is freed on every return below.
    std::unique_ptr<VeltoIOMatching> owned(matching);
    if (masterPort != kMasterPort || !matching || !existing)
        return kIOReturnBadArgument;
    *existing = 0;
    // The folder is checked, and created when missing, on each search. No socket is looked at yet:
    // the iterator finds services lazily in IOIteratorNext.
    const velto::runtime::Folder folder = velto::runtime::folder();
    if (!folder.usable()) {
        // warnOnce keeps a probe that repeats every second from flooding the log with the same
        // message.
        velto::runtime::warnOnce("velto: not looking for the adaptor: " + folder.error);
        return kIOReturnNotPermitted;
    }
    Iterator it;
    it.dir = folder.path;
    it.className = owned->className;
    *existing = handles().add(std::move(it));
    return kIOReturnSuccess;
}

io_object_t IOIteratorNext(io_iterator_t iterator)
{
    // Stage 0 tries the plain name with one stat: the presence probe runs
    // every second in every front end, and this keeps it off readdir.
    std::string path = handles().with<Iterator>(iterator, [](Iterator *it) -> std::string {
        if (!it)
            return {};
        if (it->stage == 0) {
            it->stage = 1;
            std::string plain = velto::wire::servicePath(it->dir, it->className);
            if (isSocket(plain))
                return plain;
        }
        if (it->stage == 1) {
            it->rest = listInstances(it->dir, it->className);
            it->stage = 2;
        }
        return it->next < it->rest.size() ? it->rest[it->next++] : std::string();
    });
    if (path.empty())
        return 0;
    return handles().add(Service{std::move(path)});
}

kern_return_t IOObjectRelease(io_object_t object)
{
    // Connections are not freed here; they need IOServiceClose, so a connection handle gets
    // kIOReturnBadArgument.
    if (handles().remove<Service>(object) || handles().remove<Iterator>(object))
        return kIOReturnSuccess;
    return kIOReturnBadArgument;
}

task_port_t mach_task_self(void)
{
    // IOServiceOpen ignores the task argument, so any value is accepted.
    return 1;
}

kern_return_t IOServiceOpen(io_service_t service, task_port_t, uint32_t type, io_connect_t *connect)
{
    if (!connect)
        return kIOReturnBadArgument;
    *connect = 0;
    // Only connection type 0 is offered.
    if (type != 0)
        return kIOReturnBadArgument;
    std::string path = handles().with<Service>(service, [](Service *s) { return s ? s->path : std::string(); });
    if (path.empty())
        return kIOReturnBadArgument;
    if (const auto &cancel = velto::io::t_cancel; cancel && cancel->cancelled)
        return kIOReturnAborted;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // sun_path must also hold the terminating NUL, so the path must be at least one byte shorter
    // than it.
    if (path.size() >= sizeof addr.sun_path)
        return kIOReturnNoDevice;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);

    int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return kIOReturnNoResources;
    setTimeouts(fd);  // also bounds connect() when the driver stopped accepting
    int rc;
    // connect is retried while interrupted; the socket is blocking, so SO_SNDTIMEO set above
    // bounds the wait.
    while ((rc = ::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr)) != 0 && errno == EINTR) { }
    if (rc != 0) {
        int err = errno;
        close(fd);
        return (err == EAGAIN || err == ETIMEDOUT || err == EINPROGRESS) ? kIOReturnTimeout : kIOReturnNoDevice;
    }
    // Requests carry the user's keys: talk only to a driver run by the user
    // or by the system.
    uid_t peer = 0;
    pid_t pid = 0;
    if (!velto::runtime::peerIsTrusted(fd, &peer, &pid)) {
        close(fd);
        velto::runtime::warnOnce("velto: refusing the adaptor service at " + path + ": it is served by user " +
                                 std::to_string(peer) + " (process " + std::to_string(pid) +
                                 "), neither you nor the system");
        return kIOReturnNotPermitted;
    }
    *connect = handles().add(Connection{fd, 0});
    return kIOReturnSuccess;
}

int IOConnectIsOpen(io_connect_t connect)
{
    // 0 both for an unknown handle and for a connection that was dropped.
    return handles().with<Connection>(connect, [](Connection *c) { return c && c->fd >= 0 ? 1 : 0; });
}

kern_return_t IOServiceClose(io_connect_t connect)
{
    Connection c;
    // A dropped connection, with fd -1, still has a handle, and only this frees it.
    if (!handles().remove<Connection>(connect, &c))
        return kIOReturnNotOpen;
    if (c.fd >= 0)
        close(c.fd);
    return kIOReturnSuccess;
}

// The variadic arguments are scalarInputCount uint32_t inputs followed by scalarOutputCount
// uint32_t* outputs, in that order.
kern_return_t IOConnectMethodScalarIScalarO(io_connect_t connect, uint32_t index, uint32_t scalarInputCount,
                                            uint32_t scalarOutputCount, ...)
{
    if (scalarInputCount > kVeltoIOMaxScalars || scalarOutputCount > kVeltoIOMaxScalars)
        return kIOReturnBadArgument;
    uint32_t in[kVeltoIOMaxScalars];
    uint32_t *outPtrs[kVeltoIOMaxScalars];
    va_list ap;
    va_start(ap, scalarOutputCount);
    for (uint32_t i = 0; i < scalarInputCount; ++i)
        in[i] = va_arg(ap, uint32_t);
    for (uint32_t i = 0; i < scalarOutputCount; ++i)
        outPtrs[i] = va_arg(ap, uint32_t *);
    va_end(ap);
    // A null output pointer fails before any request is sent.
    for (uint32_t i = 0; i < scalarOutputCount; ++i)
        if (!outPtrs[i])
            return kIOReturnBadArgument;
    // Outputs are staged here, so the caller's pointers are written only on success.
    uint32_t out[kVeltoIOMaxScalars];
    kern_return_t kr = call(connect, index, in, scalarInputCount, out, scalarOutputCount, nullptr, 0, nullptr, nullptr);
    if (kr == kIOReturnSuccess)
        for (uint32_t i = 0; i < scalarOutputCount; ++i)
            *outPtrs[i] = out[i];
    return kr;
}

// After the scalars comes one buffer pointer. *structureSize gives its capacity on entry and the
// bytes written on success.
kern_return_t IOConnectMethodScalarIStructureO(io_connect_t connect, uint32_t index, uint32_t scalarInputCount,
                                               IOByteCount *structureSize, ...)
{
    if (scalarInputCount > kVeltoIOMaxScalars || !structureSize)
        return kIOReturnBadArgument;
    uint32_t in[kVeltoIOMaxScalars];
    va_list ap;
    va_start(ap, structureSize);
    for (uint32_t i = 0; i < scalarInputCount; ++i)
        in[i] = va_arg(ap, uint32_t);
    void *buffer = va_arg(ap, void *);
    va_end(ap);
    // No scalar outputs are asked for, so the reply must carry none.
    return call(connect, index, in, scalarInputCount, nullptr, 0, nullptr, 0, buffer, structureSize);
}

// After the scalars comes the input buffer; call() rejects a structureSize above
// kVeltoIOMaxStructBytes.
kern_return_t IOConnectMethodScalarIStructureI(io_connect_t connect, uint32_t index, uint32_t scalarInputCount,
                                               IOByteCount structureSize, ...)
{
    if (scalarInputCount > kVeltoIOMaxScalars)
        return kIOReturnBadArgument;
    uint32_t in[kVeltoIOMaxScalars];
    va_list ap;
    va_start(ap, structureSize);
    for (uint32_t i = 0; i < scalarInputCount; ++i)
        in[i] = va_arg(ap, uint32_t);
    const void *buffer = va_arg(ap, const void *);
    va_end(ap);
    return call(connect, index, in, scalarInputCount, nullptr, 0, buffer, structureSize, nullptr, nullptr);
}

}  // extern "C"

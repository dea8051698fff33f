// velto-simd: the simulated adaptor driver. Publishes the adaptor's service
// in the registry and serves its user-client methods, one request and one
// reply per message, on a single epoll loop. A second socket carries the
// test/demo-only control commands of velto-simctl.
#include "call_log.h"
#include "card.h"
#include "control.h"
#include "control_proto.h"
#include "scenario.h"
#include "user_client.h"

#include <velto/RuntimeFolder.h>
#include <velto/iokit_wire.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>
#include <memory>
#include <string>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace velto::sim {
namespace {

// Caps open control connections: acceptControl stops at this count and takes the listener out of
// epoll, and retire puts it back when the count drops from this value, so at most eight request
// buffers of up to kMaxBody plus header are held at once.
constexpr size_t kMaxControlConnections = 8;  // each may hold a request of up to 4 MiB
// Tools beyond those served at once wait here for a slot.
constexpr int kControlBacklog = 64;
// After accept fails for lack of descriptors or memory, the service listener stays out of epoll
// this long; runTimers re-adds it.
constexpr int kAcceptBackoffMs = 100;
// A "late" reply arrives this long after the caller's call bound.
constexpr uint32_t kLateBeyondBoundMs = 300;

// Monotonic milliseconds, so delays and accept backoff ignore wall-clock changes; for example 5 s
// and 250,000,000 ns give 5250.
int64_t nowMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000;
}

// Base of every descriptor the loop watches: epoll's data.ptr points at the Endpoint, kind picks
// the handler in onEvent, and fd -1 marks one already retired.
struct Endpoint {
    enum Kind { Service, ControlListener, Client, ControlClient, Signals } kind;
    int fd = -1;
    explicit Endpoint(Kind k, int f) : kind(k), fd(f) { }
    virtual ~Endpoint() = default;
};

// A connection to the adaptor service; while `waiting` is set, `delayed` holds the complete reply
// bytes and the socket is watched for no events.
struct ClientConn : Endpoint {
    using Endpoint::Endpoint;
    bool waiting = false;  // a delayed reply is due at `due`
    int64_t due = 0;
    std::vector<uint8_t> delayed;
};

// A control connection: `in` gathers header and body until complete, then `out` holds status plus
// text and `sent` counts bytes written; `replying` switches onControl from reading to writing.
struct ControlConn : Endpoint {
    using Endpoint::Endpoint;
    std::string in;
    std::string out;
    size_t sent = 0;
    bool replying = false;
};

// lstat reports the path's own inode even for a symlink; 0 means nothing is there, which
// unlinkOurs treats as nothing published.
ino_t inodeOf(const std::string &path)
{
    struct stat st { };
    return lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Removes a socket we published, unless someone else has replaced it since.
void unlinkOurs(const std::string &path, ino_t inode)
{
    // Compares the inode recorded when the socket was created with the one now at the path.
    if (inode != 0 && inodeOf(path) == inode)
        unlink(path.c_str());
}

// Owns every endpoint through m_owned; m_service, m_controlListener, m_clients and m_waiting hold
// raw pointers into it. Card, call log and steering are shared by service requests and control
// commands, all on this one thread.
class Daemon final : public DaemonHooks {
public:
    Daemon(std::string registry, size_t callLogLimit) :
        m_registry(std::move(registry)), m_servicePath(wire::servicePath(m_registry, kVeltoServiceClass)),
        m_controlPath(m_registry + "/" + control::kSocketName), m_log(callLogLimit)
    {
    }

    // Closes descriptors still open (retired endpoints already have fd -1); the unique_ptrs in
    // m_owned then free the endpoints.
    ~Daemon()
    {
        for (auto &[e, owned] : m_owned)
            if (e->fd >= 0)
                close(e->fd);
        if (m_epoll >= 0)
            close(m_epoll);
    }
    Daemon(const Daemon &) = delete;
    Daemon &operator=(const Daemon &) = delete;

    Card &card() { return m_card; }

    // Steps run in order: epoll, signals, a check for a live daemon, the optional publish, and the
    // control listener last. `error` must be non-null; a listener failure withdraws the service
    // that was just published.
    bool start(bool publish, std::string *error)
    {
        m_epoll = epoll_create1(EPOLL_CLOEXEC);
        if (m_epoll < 0) {
            *error = std::string("epoll: ") + std::strerror(errno);
            return false;
        }
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGTERM);
        sigaddset(&set, SIGINT);
        // Blocked so SIGTERM and SIGINT arrive only through the signalfd instead of killing the
        // process, letting run remove the published sockets.
        sigprocmask(SIG_BLOCK, &set, nullptr);
        int sfd = signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
        if (sfd < 0) {
            *error = std::string("signalfd: ") + std::strerror(errno);
            return false;
        }
        add(new Endpoint(Endpoint::Signals, sfd), EPOLLIN);

        // Refuse to run beside a live daemon before publishing anything. Only
        // connect to look: a socket listening here even briefly would tell a
        // waiting client that this daemon is ready before it published.
        if (wire::answersAt(m_controlPath, SOCK_STREAM)) {
            *error = "another velto-simd already serves " + m_controlPath;
            return false;
        }

        // With publish false (--unplugged) the service stays unpublished until a control "plug".
        if (publish && !plug(error))
            return false;
        // The control socket comes last: once it answers, the daemon is ready.
        int cfd = wire::listenAt(m_controlPath, error, SOCK_STREAM, kControlBacklog);
        if (cfd < 0) {
            unplug();
            return false;
        }
        // Remembered so run's cleanup removes only the socket this daemon created.
        m_controlInode = inodeOf(m_controlPath);
        m_controlListener = new Endpoint(Endpoint::ControlListener, cfd);
        add(m_controlListener, EPOLLIN);
        return true;
    }

    // Each round waits no longer than the next timer, handles the batch, fires due timers, and
    // only then frees retired endpoints, since later events in the same batch may still point at
    // them.
    void run()
    {
        epoll_event events[64];
        while (!m_stop) {
            int n = epoll_wait(m_epoll, events, 64, timeoutMs());
            // On EINTR n is -1, so the batch loop does nothing and the wait repeats.
            if (n < 0 && errno != EINTR) {
                std::perror("velto-simd: epoll_wait");
                break;
            }
            for (int i = 0; i < n; ++i)
                onEvent(static_cast<Endpoint *>(events[i].data.ptr), events[i].events);
            runTimers();
            m_graveyard.clear();
        }
        // Shutdown withdraws the service and its clients, then removes the control socket; open
        // control connections are closed by the destructor.
        unplug();
        m_graveyard.clear();
        unlinkOurs(m_controlPath, m_controlInode);
    }

    // DaemonHooks
    bool plug(std::string *error) override
    {
        // Already published: returns true without touching `error`.
        if (m_service)
            return true;
        int fd = wire::listenAt(m_servicePath, error);
        if (fd < 0)
            return false;
        m_serviceInode = inodeOf(m_servicePath);
        m_service = new Endpoint(Endpoint::Service, fd);
        add(m_service, EPOLLIN);
        return true;
    }

    // Clients are retired with unlist false because the loop walks m_clients itself; the list is
    // cleared afterwards. Zeroing m_acceptResumeAt keeps runTimers from re-adding a listener that
    // is gone.
    void unplug() override
    {
        if (m_service) {
            unlinkOurs(m_servicePath, m_serviceInode);
            retire(m_service);
            m_service = nullptr;
        }
        // Connections of a withdrawn adaptor fail at their next call.
        for (ClientConn *c : m_clients)
            retire(c, false);
        m_clients.clear();
        m_acceptResumeAt = 0;
    }

    bool plugged() const override { return m_service != nullptr; }
    size_t connections() const override { return m_clients.size(); }

private:
    // Takes `e` over (once) and watches it.
    void add(Endpoint *e, uint32_t events)
    {
        // Ownership is taken only once, so re-adding a paused listener does not create a second
        // unique_ptr for it.
        if (!m_owned.count(e))
            m_owned.emplace(e, std::unique_ptr<Endpoint>(e));
        epoll_event ev{};
        ev.events = events;
        ev.data.ptr = e;
        epoll_ctl(m_epoll, EPOLL_CTL_ADD, e->fd, &ev);
    }

    // Changes the mask of a descriptor already watched; mask 0 silences it, though epoll still
    // reports hang-up and error, which onClient answers by retiring.
    void setEvents(Endpoint *e, uint32_t events)
    {
        epoll_event ev{};
        ev.events = events;
        ev.data.ptr = e;
        epoll_ctl(m_epoll, EPOLL_CTL_MOD, e->fd, &ev);
    }

    // Closes an endpoint; it is freed after the current batch of events,
    // which may still name it.
    void retire(Endpoint *e, bool unlist = true)
    {
        // A second retire of the same endpoint does nothing.
        if (e->fd < 0)
            return;
        epoll_ctl(m_epoll, EPOLL_CTL_DEL, e->fd, nullptr);
        close(e->fd);
        e->fd = -1;
        if (e->kind == Endpoint::Client && unlist) {
            auto *c = static_cast<ClientConn *>(e);
            m_clients.erase(std::remove(m_clients.begin(), m_clients.end(), c), m_clients.end());
        }
        if (e->kind == Endpoint::Client)
            m_waiting.erase(std::remove(m_waiting.begin(), m_waiting.end(), e), m_waiting.end());
        // Post-decrement compares the old count: the listener was removed only on reaching the
        // maximum, so it is re-added exactly on the step from 8 to 7.
        if (e->kind == Endpoint::ControlClient && m_controlCount-- == kMaxControlConnections)
            add(m_controlListener, EPOLLIN);
        auto it = m_owned.find(e);
        // Moved to the graveyard so the memory stays valid until run clears it after the batch.
        m_graveyard.push_back(std::move(it->second));
        m_owned.erase(it);
    }

    // Earliest deadline among delayed replies and the accept pause; -1 blocks indefinitely when
    // none is pending. Overdue deadlines give 0 and far ones are clamped to 60 s; a reply due 1500
    // ms ahead gives 1500.
    int timeoutMs() const
    {
        int64_t next = INT64_MAX;
        for (const ClientConn *c : m_waiting)
            next = std::min(next, c->due);
        if (m_acceptResumeAt)
            next = std::min(next, m_acceptResumeAt);
        if (next == INT64_MAX)
            return -1;
        return int(std::clamp<int64_t>(next - nowMs(), 0, 60'000));
    }

    void runTimers()
    {
        if (m_waiting.empty() && !m_acceptResumeAt)
            return;  // the usual case: no clock read per call
        const int64_t now = nowMs();
        // Re-adds the listener only while the service is still published.
        if (m_acceptResumeAt && now >= m_acceptResumeAt && m_service) {
            m_acceptResumeAt = 0;
            add(m_service, EPOLLIN);
        }
        // Index loop because due entries are erased in place; i advances only past entries not yet
        // due.
        for (size_t i = 0; i < m_waiting.size();) {
            ClientConn *c = m_waiting[i];
            if (c->due > now) {
                ++i;
                continue;
            }
            m_waiting.erase(m_waiting.begin() + long(i));
            c->waiting = false;
            // sendReply retires the client on failure, so reading resumes only after a successful
            // send; the buffer is cleared either way.
            if (sendReply(c, c->delayed.data(), c->delayed.size()))
                setEvents(c, EPOLLIN);
            c->delayed.clear();
        }
    }

    void onEvent(Endpoint *e, uint32_t events)
    {
        if (e->fd < 0)
            return;  // closed earlier in this batch
        switch (e->kind) {
        case Endpoint::Signals: {
            signalfd_siginfo info;
            // Drains every queued signal; any one sets m_stop and the loop ends after this batch.
            while (read(e->fd, &info, sizeof info) == sizeof info)
                m_stop = true;
            break;
        }
        case Endpoint::Service:
            acceptClients();
            break;
        case Endpoint::ControlListener:
            acceptControl();
            break;
        case Endpoint::Client:
            onClient(static_cast<ClientConn *>(e), events);
            break;
        case Endpoint::ControlClient:
            onControl(static_cast<ControlConn *>(e));
            break;
        }
    }

    void acceptClients()
    {
        // At most 64 accepts per event so a burst of connections cannot starve other endpoints;
        // level-triggered epoll reports the remainder next round.
        for (int i = 0; i < 64; ++i) {
            int fd = accept4(m_service->fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) {
                // Any other error, including EAGAIN when the queue is empty, just ends this round.
                if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                    // Out of descriptors: pause accepting rather than spin.
                    epoll_ctl(m_epoll, EPOLL_CTL_DEL, m_service->fd, nullptr);
                    m_acceptResumeAt = nowMs() + kAcceptBackoffMs;
                }
                return;
            }
            // trustedPeer closes a refused descriptor itself, so the loop moves on.
            if (!trustedPeer(fd, "adaptor service"))
                continue;
            auto *c = new ClientConn(Endpoint::Client, fd);
            m_clients.push_back(c);
            add(c, EPOLLIN);
        }
    }

    // Serves only this user and root; closes anyone else's connection.
    static bool trustedPeer(int fd, const char *what)
    {
        uid_t uid = 0;
        pid_t pid = 0;
        if (runtime::peerIsTrusted(fd, &uid, &pid))
            return true;
        close(fd);
        runtime::warnOnce("velto-simd: refused a connection to the " + std::string(what) + " from user " +
                          std::to_string(uid) + " (process " + std::to_string(pid) + ")");
        return false;
    }

    void onClient(ClientConn *c, uint32_t events)
    {
        // Without EPOLLIN only hang-up or error matters; anything else is ignored.
        if (!(events & EPOLLIN)) {
            if (events & (EPOLLHUP | EPOLLERR))
                retire(c);
            return;
        }
        // One request buffer serves every client, which works because requests are handled one at
        // a time on this thread. MSG_TRUNC in msg_flags means the message was larger than
        // m_request.
        iovec iov{m_request, sizeof m_request};
        msghdr msg{};
        msg.msg_iov = &iov;
        msg.msg_iovlen = 1;
        ssize_t n = recvmsg(c->fd, &msg, MSG_DONTWAIT);
        // Spurious wakeup or interrupted read: the connection stays.
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            return;
        wire::Request req;
        // Anything but one well-formed request ends the connection: after
        // garbage there is no telling which reply the client waits for.
        if (n <= 0 || (msg.msg_flags & MSG_TRUNC) || !wire::decodeRequest(m_request, size_t(n), req))
            return retire(c);

        const wire::RequestHeader &h = req.header;
        // Every decoded call is recorded before steering, including calls answered with an
        // injected code.
        m_log.record(h.selector, h.scalarIn, h.scalarInCount, req.structIn, h.structInSize);
        // A nonzero injected code replaces serving, so the card never sees the call; takeFault
        // uses up one of the fault's count.
        if (int32_t code = m_steering.takeFault(h.selector))
            failReply(m_reply.header, code);
        else
            serveRequest(m_card, req, m_reply.header, m_reply.bytes);
        // Set after both paths so the reply names the request it answers.
        m_reply.header.requestId = h.requestId;
        size_t length = sizeof(wire::ReplyHeader) + m_reply.header.structOutSize;
        const auto *data = reinterpret_cast<const uint8_t *>(&m_reply);

        // Read before the wire fault so Late can override it.
        uint32_t delay = m_steering.delayMs(h.selector);
        switch (m_steering.takeWireFault(h.selector)) {
        case WireFault::None:
            break;
        case WireFault::Close:
            return retire(c);
        case WireFault::Short:
            // Halves the whole message, header included.
            length /= 2;
            break;
        case WireFault::Small:
            // Halves the structure output, e.g. 40 bytes become 20; without structure output one
            // scalar is dropped instead. The length is then recomputed.
            if (m_reply.header.structOutSize > 0)
                m_reply.header.structOutSize /= 2;
            else if (m_reply.header.scalarOutCount > 0)
                --m_reply.header.scalarOutCount;
            length = sizeof(wire::ReplyHeader) + m_reply.header.structOutSize;
            break;
        case WireFault::Oversized: {
            // Capped so the extra bytes fit in m_reply.bytes; at full size nothing is added. The
            // added bytes are set to a fixed fill value.
            const uint32_t extra = std::min<uint32_t>(16, kVeltoIOMaxStructBytes - m_reply.header.structOutSize);
            std::memset(m_reply.bytes + m_reply.header.structOutSize, 0xA5, extra);
            m_reply.header.structOutSize += extra;
            length += extra;
            break;
        }
        case WireFault::BadHeader:
            m_reply.header.magic = ~wire::kReplyMagic;
            break;
        case WireFault::Twice:
            // The first copy goes out now; the switch then falls through to the normal (or
            // delayed) send of the second. A failed first send has already retired the client.
            if (!sendReply(c, data, length))
                return;
            break;
        case WireFault::Late:
            // Replaces any configured delay for this call.
            delay = kVeltoIOCallTimeoutMs + kLateBeyondBoundMs;
            break;
        case WireFault::WrongId:
            // Adding 0x8000'0000 wraps in 32 bits, so the id always differs from the request's.
            m_reply.header.requestId = h.requestId + 0x8000'0000u;
            break;
        }

        // The reply is copied because m_reply is overwritten by the next request on any
        // connection.
        if (uint32_t ms = delay) {
            c->delayed.assign(data, data + length);
            c->due = nowMs() + ms;
            c->waiting = true;
            m_waiting.push_back(c);
            setEvents(c, 0);  // one call at a time: read nothing more until answered
            return;
        }
        sendReply(c, data, length);
    }

    bool sendReply(ClientConn *c, const uint8_t *data, size_t length)
    {
        // The client waits for this one reply, so its socket has room; a
        // client that does not read is dropped rather than buffered for.
        if (send(c->fd, data, length, MSG_DONTWAIT | MSG_NOSIGNAL) != ssize_t(length)) {
            retire(c);
            return false;
        }
        return true;
    }

    void acceptControl()
    {
        // Accepts until the slots are full or accept fails (EAGAIN included); only a full count
        // reaches the code below.
        while (m_controlCount < kMaxControlConnections) {
            int fd = accept4(m_controlListener->fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0)
                return;
            if (!trustedPeer(fd, "control socket"))
                continue;
            ++m_controlCount;
            add(new ControlConn(Endpoint::ControlClient, fd), EPOLLIN);
        }
        // Full: further tools wait in the backlog until a slot frees.
        epoll_ctl(m_epoll, EPOLL_CTL_DEL, m_controlListener->fd, nullptr);
    }

    void onControl(ControlConn *c)
    {
        // Writes until everything is sent or the socket would block; when done, or on a send
        // error, the connection closes, which also marks the end of the reply text for the tool.
        if (c->replying) {
            while (c->sent < c->out.size()) {
                ssize_t n = send(c->fd, c->out.data() + c->sent, c->out.size() - c->sent, MSG_NOSIGNAL);
                if (n < 0) {
                    if (errno == EAGAIN || errno == EINTR)
                        return;
                    break;
                }
                c->sent += size_t(n);
            }
            return retire(c);
        }
        char buffer[65536];
        uint32_t length = 0;
        for (;;) {
            ssize_t n = recv(c->fd, buffer, sizeof buffer, 0);
            if (n < 0 && (errno == EAGAIN || errno == EINTR))
                return;
            if (n <= 0)
                return retire(c);
            c->in.append(buffer, size_t(n));
            // The 8-byte header (magic, body length) must be complete before it can be checked.
            if (c->in.size() < 8)
                continue;
            uint32_t magic;
            std::memcpy(&magic, c->in.data(), 4);
            std::memcpy(&length, c->in.data() + 4, 4);
            // Refuses a wrong magic, a body over kMaxBody, or bytes past the declared body, so a
            // connection carries exactly one request; with length 100 the request is complete at
            // 108 bytes.
            if (magic != control::kMagic || length > control::kMaxBody || c->in.size() > 8 + size_t(length))
                return retire(c);
            if (c->in.size() == 8 + size_t(length))
                break;
        }
        std::vector<std::string> args;
        ControlReply reply;
        // The body starts after the 8-byte header.
        if (!control::decodeBody(std::string_view(c->in).substr(8), args))
            reply = {control::kBadCommand, "malformed control request"};
        else
            reply = runControl(args, m_card, m_log, m_steering, *this);
        // Frees what may be megabytes of request while the reply waits to be sent.
        c->in.clear();
        c->in.shrink_to_fit();
        c->out.reserve(4 + reply.text.size());
        control::putU32(c->out, reply.status);
        c->out += reply.text;
        c->replying = true;
        // The next writable event sends the reply through the branch above.
        setEvents(c, EPOLLOUT);
    }

    std::string m_registry;
    std::string m_servicePath;
    std::string m_controlPath;
    int m_epoll = -1;
    bool m_stop = false;
    Endpoint *m_service = nullptr;
    Endpoint *m_controlListener = nullptr;
    ino_t m_serviceInode = 0;
    ino_t m_controlInode = 0;
    // 0 means accepting is not paused.
    int64_t m_acceptResumeAt = 0;
    std::vector<ClientConn *> m_clients;
    std::vector<ClientConn *> m_waiting;
    size_t m_controlCount = 0;
    // Map from each live endpoint to its owner; retire moves the entry into m_graveyard.
    std::unordered_map<Endpoint *, std::unique_ptr<Endpoint>> m_owned;
    std::vector<std::unique_ptr<Endpoint>> m_graveyard;

    Card m_card;
    CallLog m_log;
    CallSteering m_steering;
    alignas(8) uint8_t m_request[wire::kMaxRequestBytes];
    // The header is immediately followed by the structure bytes, so one span starting at the
    // header is sent as the whole reply.
    struct {
        wire::ReplyHeader header;
        uint8_t bytes[kVeltoIOMaxStructBytes];
    } m_reply{};
    static_assert(sizeof(wire::ReplyHeader) % alignof(wire::ReplyHeader) == 0);
};

// Returns `status` so callers can return usage(...) directly from main.
int usage(std::ostream &out, int status)
{
    out << "usage: velto-simd [--registry DIR] [--scenario FILE] [--unplugged]\n"
           "Simulated Velto adaptor driver: publishes the adaptor in the registry (default\n"
           "$VELTO_REGISTRY, $XDG_RUNTIME_DIR/velto or /tmp/velto-UID; a private folder of\n"
           "this user's, mode 0700) and serves it to this user and root until SIGTERM or\n"
           "SIGINT. Without --scenario the card has no networks in range.\n"
           "  --unplugged            start with the adaptor withdrawn (velto-simctl plug)\n"
           "  --call-log-limit N     keep the last N calls for velto-simctl calls (1000000)\n";
    return status;
}

}  // namespace
}  // namespace velto::sim

// Parses options, resolves and checks the registry folder, raises the descriptor limit, loads the
// optional scenario into the card, then starts and runs the daemon. Exit status is 2 for bad
// arguments or scenario, 1 for setup failures and 0 after a signal-driven stop.
int main(int argc, char **argv)
{
    using namespace velto::sim;
    std::string registry, scenarioPath;
    bool unplugged = false;
    size_t callLogLimit = CallLog::kDefaultMaxCalls;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Consumes the next argument as the option's value; false when none is left.
        auto value = [&](std::string &out) {
            if (i + 1 >= argc)
                return false;
            out = argv[++i];
            return true;
        };
        std::string number;
        if (a == "--registry") {
            if (!value(registry))
                return usage(std::cerr, 2);
        } else if (a == "--scenario") {
            if (!value(scenarioPath))
                return usage(std::cerr, 2);
        } else if (a == "--unplugged") {
            unplugged = true;
        } else if (a == "--call-log-limit") {
            uint32_t n;
            // A limit of 0 is refused.
            if (!value(number) || !parseNumber(number, n) || n == 0)
                return usage(std::cerr, 2);
            callLogLimit = n;
        } else if (a == "--help" || a == "-h") {
            return usage(std::cout, 0);
        } else {
            std::cerr << "velto-simd: unknown argument " << a << "\n";
            return usage(std::cerr, 2);
        }
    }
    // SIGPIPE is ignored so a write to a closed peer returns an error instead of ending the
    // process.
    std::signal(SIGPIPE, SIG_IGN);

    std::string error;
    if (registry.empty()) {
        const velto::runtime::Folder folder = velto::runtime::folder();
        registry = folder.path;
        error = folder.error;
    } else {
        // A relative registry is made absolute from the current directory; if getcwd fails it
        // stays as given.
        if (registry.front() != '/')
            if (char *cwd = getcwd(nullptr, 0)) {
                registry = std::string(cwd) + "/" + registry;
                std::free(cwd);
            }
        velto::runtime::checkPrivateFolder(registry, true, &error);
    }
    if (!error.empty()) {
        std::cerr << "velto-simd: " << error << "\n";
        return 1;
    }

    // Room for many clients at once.
    rlimit lim{};
    // Raises the soft limit toward the hard limit, at most 65536; with soft 1024 and hard 524288
    // it becomes 65536.
    if (getrlimit(RLIMIT_NOFILE, &lim) == 0 && lim.rlim_cur < lim.rlim_max) {
        lim.rlim_cur = std::min<rlim_t>(lim.rlim_max, 65536);
        setrlimit(RLIMIT_NOFILE, &lim);
    }

    auto daemon = std::make_unique<Daemon>(registry, callLogLimit);
    if (!scenarioPath.empty()) {
        std::string json;
        Scenario scenario;
        // The scenario is read under the same size bound as files sent through the control socket,
        // and loaded before start so the first client already sees it.
        if (!readFile(scenarioPath, json, velto::sim::control::kMaxFile, &error) ||
            !parseScenario(json, scenario, &error)) {
            std::cerr << "velto-simd: scenario " << scenarioPath << ": " << error << "\n";
            return 2;
        }
        daemon->card().loadScenario(scenario);
    }
    if (!daemon->start(!unplugged, &error)) {
        std::cerr << "velto-simd: " << error << "\n";
        return 1;
    }
    daemon->run();
    return 0;
}

// The registry and transport against small servers on real sockets.
#include <velto/CallCancel.h>
#include <velto/RuntimeFolder.h>
#include <velto/iokit.h>
#include <velto/iokit_wire.h>

#include "Requires.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
// Services are published as sockets named after this class in the registry folder; the matching
// test shows a bare name and "@" plus a number match it, while "@x" and other names do not.
constexpr const char *kClass = "com_corvane_velto2USB";

// Gives each test its own folder under /tmp and points VELTO_REGISTRY at it, so a test only finds
// the sockets it published; the destructor removes the folder.
class Registry {
public:
    Registry()
    {
        char tmpl[] = "/tmp/velto-iokit-XXXXXX";
        // mkdtemp creates the folder with mode 0700 and rewrites the X's in tmpl, so it passes the
        // private folder checks.
        m_dir = mkdtemp(tmpl);
        setenv("VELTO_REGISTRY", m_dir.c_str(), 1);
    }
    ~Registry() { std::system(("rm -rf '" + m_dir + "'").c_str()); }
    const std::string &dir() const { return m_dir; }

private:
    std::string m_dir;
};

// How the test server answers a request.
using Responder = std::function<bool(int fd, const velto::wire::Request &)>;

// A driver stand-in on its own thread: accepts connections and answers each
// request through the responder (false: stop answering that connection).
class Server {
public:
    Server(const std::string &path, Responder responder) : m_responder(std::move(responder))
    {
        std::string error;
        m_listener = velto::wire::listenAt(path, &error);
        EXPECT_GE(m_listener, 0) << error;
        // The thread starts only after the listener and responder are set, since run reads both.
        m_thread = std::thread([this] { run(); });
    }
    ~Server()
    {
        // run polls with a 20 ms timeout, so it sees the flag within about that time and join
        // returns; client sockets are closed only after join because run uses m_clients.
        m_stop = true;
        m_thread.join();
        for (int fd : m_clients)
            close(fd);
        close(m_listener);
    }

private:
    void run()
    {
        // One whole request per recv: the buffer holds the largest request the wire format allows.
        alignas(8) static thread_local unsigned char buf[velto::wire::kMaxRequestBytes];
        while (!m_stop) {
            std::vector<pollfd> fds{{m_listener, POLLIN, 0}};
            for (int fd : m_clients)
                fds.push_back({fd, POLLIN, 0});
            if (poll(fds.data(), fds.size(), 20) <= 0)
                continue;
            // Index 0 is always the listener; client sockets follow it.
            if (fds[0].revents & POLLIN) {
                int c = accept(m_listener, nullptr, nullptr);
                if (c >= 0)
                    m_clients.push_back(c);
            }
            for (size_t i = 1; i < fds.size(); ++i) {
                if (!(fds[i].revents & POLLIN))
                    continue;
                ssize_t n = recv(fds[i].fd, buf, sizeof buf, 0);
                velto::wire::Request req;
                // On end of stream, a receive error, an undecodable request or a responder
                // returning false, the connection is shut down so the client sees it closed; its
                // descriptor is closed only in the destructor.
                if (n <= 0 || !velto::wire::decodeRequest(buf, size_t(n), req) || !m_responder(fds[i].fd, req)) {
                    shutdown(fds[i].fd, SHUT_RDWR);
                }
            }
        }
    }

    Responder m_responder;
    int m_listener = -1;
    std::vector<int> m_clients;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
};

// Answers every call with the selector + 1 in each scalar output and the
// pattern 0, 1, 2, ... filling the structure capacity.
// A reply header answering `req`, with no outputs yet.
velto::wire::ReplyHeader replyTo(const velto::wire::Request &req)
{
    // Value-initialised, so result, scalar count and structure size start at 0; copying requestId
    // lets the client match this reply to its own call.
    velto::wire::ReplyHeader rep{};
    rep.magic = velto::wire::kReplyMagic;
    rep.requestId = req.header.requestId;
    return rep;
}

bool echoResponder(int fd, const velto::wire::Request &req)
{
    velto::wire::ReplyHeader rep = replyTo(req);
    // Each scalar the call asked for holds selector + 1; e.g. selector 41 gives 42.
    rep.scalarOutCount = req.header.scalarOutCount;
    for (uint32_t i = 0; i < rep.scalarOutCount; ++i)
        rep.scalarOut[i] = req.header.selector + 1;
    // Header and structure bytes go out in one send so they reach the client as one packet; a
    // capacity of 10 sends bytes 0 through 9.
    std::vector<unsigned char> msg(sizeof rep + req.header.structOutCapacity);
    rep.structOutSize = req.header.structOutCapacity;
    std::memcpy(msg.data(), &rep, sizeof rep);
    for (uint32_t i = 0; i < req.header.structOutCapacity; ++i)
        msg[sizeof rep + i] = uint8_t(i);
    // MSG_NOSIGNAL turns a send to a closed client into an error return instead of SIGPIPE.
    return send(fd, msg.data(), msg.size(), MSG_NOSIGNAL) >= 0;
}

// Opens the first service of kClass in the current registry and returns its connection, or 0 when
// none is found; a failing step is recorded without stopping the test.
io_connect_t openFirst()
{
    mach_port_t master = 0;
    EXPECT_EQ(IOMasterPort(MACH_PORT_NULL, &master), KERN_SUCCESS);
    io_iterator_t it = 0;
    EXPECT_EQ(IOServiceGetMatchingServices(master, IOServiceMatching(kClass), &it), KERN_SUCCESS);
    io_service_t service = IOIteratorNext(it);
    IOObjectRelease(it);
    io_connect_t connect = 0;
    if (service) {
        EXPECT_EQ(IOServiceOpen(service, mach_task_self(), 0, &connect), KERN_SUCCESS);
        IOObjectRelease(service);
    }
    return connect;
}

TEST(IOKitRegistry, MatchingFindsInstancesInStableOrder)
{
    Registry reg;
    // A null name, an empty name and one that climbs out of the folder all give no matching
    // dictionary.
    EXPECT_EQ(IOServiceMatching(nullptr), nullptr);
    EXPECT_EQ(IOServiceMatching(""), nullptr);
    EXPECT_EQ(IOServiceMatching("../etc"), nullptr);

    std::string error;
    std::vector<int> listeners;
    // Three of these four names match kClass; the socket of another class is not found either.
    for (const char *name : {"@10", "@2", "", "@x"})  // "@x" is not an instance
        listeners.push_back(velto::wire::listenAt(reg.dir() + "/" + kClass + name, &error));
    listeners.push_back(velto::wire::listenAt(reg.dir() + "/other_class", &error));

    mach_port_t master = 0;
    ASSERT_EQ(IOMasterPort(MACH_PORT_NULL, &master), KERN_SUCCESS);
    io_iterator_t it = 0;
    ASSERT_EQ(IOServiceGetMatchingServices(master, IOServiceMatching(kClass), &it), KERN_SUCCESS);
    std::vector<io_service_t> services;
    while (io_service_t s = IOIteratorNext(it))
        services.push_back(s);
    // An exhausted iterator keeps returning 0.
    EXPECT_EQ(IOIteratorNext(it), 0u);
    EXPECT_EQ(IOObjectRelease(it), KERN_SUCCESS);
    ASSERT_EQ(services.size(), 3u);
    for (io_service_t s : services)
        EXPECT_EQ(IOObjectRelease(s), KERN_SUCCESS);
    // Releasing an object twice is rejected rather than ignored.
    EXPECT_EQ(IOObjectRelease(services[0]), kIOReturnBadArgument);  // already released
    for (int fd : listeners)
        close(fd);
}

TEST(IOKitRegistry, NothingPublishedMeansAnEmptyIterator)
{
    Registry reg;
    // Pointing at a folder that does not exist still yields an empty iterator, so openFirst
    // returns 0.
    setenv("VELTO_REGISTRY", (reg.dir() + "/missing").c_str(), 1);
    EXPECT_EQ(openFirst(), 0u);
}

TEST(IOKitRegistry, StaleSocketIsNoDevice)
{
    Registry reg;
    std::string error;
    int fd = velto::wire::listenAt(reg.dir() + "/" + kClass, &error);
    close(fd);  // the file stays, nobody listens: a driver that died
    mach_port_t master = 0;
    IOMasterPort(MACH_PORT_NULL, &master);
    io_iterator_t it = 0;
    IOServiceGetMatchingServices(master, IOServiceMatching(kClass), &it);
    io_service_t service = IOIteratorNext(it);
    ASSERT_NE(service, 0u);
    // Preset to non-zero to show that a failed open resets the connection to 0.
    io_connect_t connect = 123;
    EXPECT_EQ(IOServiceOpen(service, mach_task_self(), 0, &connect), kIOReturnNoDevice);
    EXPECT_EQ(connect, 0u);
    IOObjectRelease(service);
    IOObjectRelease(it);
}

// The one listening-socket set-up of the suite, for a service (packets) and
// for the simulator's control socket (a stream): private, replaces what a
// dead process left, refuses what a live one serves.
TEST(IOKitRegistry, ListenAtReplacesStaleSocketsAndRefusesLiveOnes)
{
    Registry reg;
    for (int type : {SOCK_SEQPACKET, SOCK_STREAM}) {
        SCOPED_TRACE(type == SOCK_STREAM ? "stream" : "packets");
        const std::string path = reg.dir() + "/socket";
        std::string error;
        int fd = velto::wire::listenAt(path, &error, type, 4);
        ASSERT_GE(fd, 0) << error;
        struct stat st { };
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        // The socket file is readable and writable by its owner only.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_TRUE(velto::wire::answersAt(path, type));
        // A live socket does not answer a probe of the other socket type.
        EXPECT_FALSE(velto::wire::answersAt(path, type == SOCK_STREAM ? SOCK_SEQPACKET : SOCK_STREAM))
            << "a probe of the other type";

        // A live listener makes a second listenAt return -1 and leaves the first one serving.
        EXPECT_EQ(velto::wire::listenAt(path, &error, type, 4), -1);
        EXPECT_EQ(error, path + " is already served by another process");

        close(fd);  // the file stays: a process that died
        EXPECT_FALSE(velto::wire::answersAt(path, type));
        // With nobody listening, listenAt replaces the leftover file.
        fd = velto::wire::listenAt(path, &error, type, 4);
        EXPECT_GE(fd, 0) << error;
        EXPECT_TRUE(velto::wire::answersAt(path, type));
        close(fd);
        // Removing the file lets the next socket type start with no file at the path.
        unlink(path.c_str());
    }

    const std::string file = reg.dir() + "/file";
    close(open(file.c_str(), O_CREAT | O_WRONLY, 0600));
    std::string error;
    EXPECT_EQ(velto::wire::listenAt(file, &error), -1);
    EXPECT_EQ(error, file + " exists and is not a socket");
    // A path longer than sockaddr_un can hold answers no probe.
    EXPECT_FALSE(velto::wire::answersAt(reg.dir() + "/" + std::string(200, 'x'), SOCK_STREAM)) << "a path too long";
}

TEST(IOKitCalls, ScalarAndStructureCallsCarryTheirValues)
{
    Registry reg;
    // Declared after the registry, so the server is destroyed, and its sockets closed, before the
    // folder is removed.
    Server server(reg.dir() + "/" + kClass, echoResponder);
    io_connect_t c = openFirst();
    ASSERT_NE(c, 0u);

    uint32_t a = 0, b = 0;
    // Selector 41, one scalar input (7) and two scalar outputs; the echo writes 42 into both.
    EXPECT_EQ(IOConnectMethodScalarIScalarO(c, 41, 1, 2, 7u, &a, &b), KERN_SUCCESS);
    EXPECT_EQ(a, 42u);
    EXPECT_EQ(b, 42u);

    unsigned char buf[16];
    std::memset(buf, 0xEE, sizeof buf);
    IOByteCount size = 10;
    // The size is the capacity on entry and the bytes written on return; with 10 and a 16-byte
    // buffer, bytes 0 to 9 are written.
    EXPECT_EQ(IOConnectMethodScalarIStructureO(c, 22, 0, &size, buf), KERN_SUCCESS);
    EXPECT_EQ(size, 10u);
    EXPECT_EQ(buf[9], 9);
    EXPECT_EQ(buf[10], 0xEE);  // nothing past the capacity

    const unsigned char key[5] = {1, 2, 3, 4, 5};
    EXPECT_EQ(IOConnectMethodScalarIStructureI(c, 23, 1, sizeof key, 2u, key), KERN_SUCCESS);
    // A non-zero structure size with a null pointer is rejected.
    EXPECT_EQ(IOConnectMethodScalarIStructureI(c, 23, 1, 5, 2u, nullptr), kIOReturnBadArgument);
    // More scalar inputs than the maximum are rejected.
    EXPECT_EQ(IOConnectMethodScalarIScalarO(c, 1, kVeltoIOMaxScalars + 1, 0), kIOReturnBadArgument);

    EXPECT_EQ(IOServiceClose(c), KERN_SUCCESS);
    // Closing twice and calling on a closed connection both report it not open.
    EXPECT_EQ(IOServiceClose(c), kIOReturnNotOpen);
    EXPECT_EQ(IOConnectMethodScalarIScalarO(c, 41, 0, 1, &a), kIOReturnNotOpen);
}

TEST(IOKitCalls, DriverErrorsPassThroughWithoutOutputs)
{
    Registry reg;
    Server server(reg.dir() + "/" + kClass, [](int fd, const velto::wire::Request &req) {
        velto::wire::ReplyHeader rep = replyTo(req);
        rep.result = int32_t(0xE0001234u + req.header.selector);
        return send(fd, &rep, sizeof rep, MSG_NOSIGNAL) >= 0;
    });
    io_connect_t c = openFirst();
    uint32_t out = 5;
    // The driver's result for selector 1, 0xE0001235, reaches the caller unchanged, and out keeps
    // its 5 because outputs are written only on success.
    EXPECT_EQ(IOConnectMethodScalarIScalarO(c, 1, 0, 1, &out), int32_t(0xE0001235u));
    EXPECT_EQ(out, 5u);
    IOServiceClose(c);
}

// Replies that break the format end the connection; so does silence, within
// the bounded wait; later calls then fail at once.
TEST(IOKitCalls, BadOrMissingRepliesCloseTheConnection)
{
    struct Case {
        const char *name;
        Responder responder;
        kern_return_t expected;
        // Bounds on the call's duration in milliseconds; the silent driver must take 450 to 900
        // ms, so the call waits out its bound but does not hang.
        int minMs, maxMs;
    };
    const Case cases[] = {
        {"wrong magic",
         [](int fd, const velto::wire::Request &req) {
             velto::wire::ReplyHeader rep = replyTo(req);
             rep.magic = 1;
             return send(fd, &rep, sizeof rep, MSG_NOSIGNAL) >= 0;
         },
         kIOReturnIPCError, 0, 400},
        {"short reply", [](int fd, const velto::wire::Request &) { return send(fd, "x", 1, MSG_NOSIGNAL) >= 0; },
         kIOReturnIPCError, 0, 400},
        {"wrong scalar count",
         [](int fd, const velto::wire::Request &req) {
             velto::wire::ReplyHeader rep = replyTo(req);
             // Three scalars where the call asked for one breaks the reply format.
             rep.scalarOutCount = 3;
             return send(fd, &rep, sizeof rep, MSG_NOSIGNAL) >= 0;
         },
         kIOReturnIPCError, 0, 400},
        {"driver closes", [](int, const velto::wire::Request &) { return false; }, kIOReturnNoDevice, 0, 400},
        {"no answer", [](int, const velto::wire::Request &) { return true; }, kIOReturnTimeout, 450, 900},
    };
    // With the default action any SIGPIPE would end the test process, so passing shows the
    // transport's writes never raise it.
    std::signal(SIGPIPE, SIG_DFL);  // a write to a closed driver must not kill us
    for (const auto &c : cases) {
        // A fresh registry and server per case keep one case's ended connection from reaching the
        // next.
        Registry reg;
        Server server(reg.dir() + "/" + kClass, c.responder);
        io_connect_t conn = openFirst();
        ASSERT_NE(conn, 0u) << c.name;
        uint32_t out = 0;
        auto t0 = Clock::now();
        EXPECT_EQ(IOConnectMethodScalarIScalarO(conn, 29, 0, 1, &out), c.expected) << c.name;
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count();
        EXPECT_GE(ms, c.minMs) << c.name;
        EXPECT_LE(ms, c.maxMs) << c.name;
        t0 = Clock::now();
        // After the failure the connection counts as closed: the next call returns not open within
        // 50 ms without waiting on the driver.
        EXPECT_EQ(IOConnectMethodScalarIScalarO(conn, 29, 0, 1, &out), kIOReturnNotOpen) << c.name;
        EXPECT_LT(Clock::now() - t0, std::chrono::milliseconds(50)) << c.name;
        // Closing still succeeds on a connection the transport has ended.
        EXPECT_EQ(IOServiceClose(conn), KERN_SUCCESS) << c.name;
    }
}

// A reply is taken only by the call it answers: a repeated reply waits in
// the socket and is skipped by the next call, which still gets its own.
TEST(IOKitCalls, RepeatedAndMisaddressedRepliesAreSkipped)
{
    Registry reg;
    Server server(reg.dir() + "/" + kClass, [](int fd, const velto::wire::Request &req) {
        velto::wire::ReplyHeader rep = replyTo(req);
        rep.scalarOutCount = req.header.scalarOutCount;
        rep.scalarOut[0] = req.header.selector + 1;
        if (req.header.selector == 99)
            rep.requestId += 7;  // answers a call nobody made
        // Each reply is sent twice, so every call after the first finds the previous call's
        // duplicate waiting first.
        return send(fd, &rep, sizeof rep, MSG_NOSIGNAL) >= 0 && send(fd, &rep, sizeof rep, MSG_NOSIGNAL) >= 0;
    });
    io_connect_t c = openFirst();
    ASSERT_NE(c, 0u);
    for (uint32_t selector : {17u, 15u, 29u, 43u}) {
        uint32_t out = 0;
        EXPECT_EQ(IOConnectMethodScalarIScalarO(c, selector, 0, 1, &out), KERN_SUCCESS) << selector;
        // out equals selector + 1 only if the call skipped the stale duplicate and took its own
        // reply.
        EXPECT_EQ(out, selector + 1) << "answer of another call taken for " << selector;
    }
    uint32_t out = 5;
    const auto t0 = Clock::now();
    // Selector 99 gets only replies with a request id no call made, so it times out, and out keeps
    // its 5.
    EXPECT_EQ(IOConnectMethodScalarIScalarO(c, 99, 0, 1, &out), kIOReturnTimeout);
    EXPECT_LT(Clock::now() - t0, std::chrono::milliseconds(900));
    EXPECT_EQ(out, 5u);
    IOServiceClose(c);
}

// A reply that breaks the call's shape fails it without touching the
// caller's buffer or size, and guard bytes around the buffer survive.
TEST(IOKitCalls, OutputsAreWrittenOnlyOnSuccess)
{
    struct Case {
        const char *name;
        uint32_t declared;  // structure bytes the header announces
        uint32_t sent;  // structure bytes that follow it
        int32_t result;
    };
    // A header promising more bytes than follow, a structure larger than the 10-byte buffer, and a
    // failure result that still carries bytes.
    const Case cases[] = {
        {"cut short", 10, 4, kIOReturnSuccess},
        {"more than the buffer", 12, 12, kIOReturnSuccess},
        {"failure with bytes", 6, 6, int32_t(kIOReturnError)},
    };
    for (const Case &k : cases) {
        Registry reg;
        Server server(reg.dir() + "/" + kClass, [&k](int fd, const velto::wire::Request &req) {
            velto::wire::ReplyHeader rep = replyTo(req);
            rep.result = k.result;
            rep.structOutSize = k.declared;
            // Filling with 0x5A, unlike the 0xEE guard, makes any write into the caller's memory
            // visible.
            std::vector<unsigned char> msg(sizeof rep + k.sent, 0x5A);
            std::memcpy(msg.data(), &rep, sizeof rep);
            return send(fd, msg.data(), msg.size(), MSG_NOSIGNAL) >= 0;
        });
        io_connect_t c = openFirst();
        ASSERT_NE(c, 0u) << k.name;
        // Four guard bytes on each side of the 10-byte buffer handed to the call.
        unsigned char guarded[4 + 10 + 4];
        std::memset(guarded, 0xEE, sizeof guarded);
        IOByteCount size = 10;
        EXPECT_NE(IOConnectMethodScalarIStructureO(c, 36, 0, &size, guarded + 4), KERN_SUCCESS) << k.name;
        EXPECT_EQ(size, 10u) << k.name;
        for (unsigned char b : guarded)
            ASSERT_EQ(b, 0xEE) << k.name;
        IOServiceClose(c);
    }
}

// A service in the user's own folder but served by a process of another
// user is refused before any request is sent.
TEST(IOKitTrust, ServiceOfAnotherUserIsRefused)
{
    // Only root can switch the child to another user and group.
    VELTO_REQUIRE(geteuid() == 0, "root, to serve a socket as another user");
    Registry reg;
    const std::string path = reg.dir() + "/" + kClass;
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child tells the parent through the pipe: "r" once it listens, "k" if a request ever
    // arrives.
    if (child == 0) {
        // Bind as root inside the private folder, then listen as user 61002:
        // the kernel records the listener's credentials at listen().
        int fd = socket(AF_UNIX, SOCK_SEQPACKET, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strcpy(addr.sun_path, path.c_str());
        if (bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 || setresgid(61002, 61002, 61002) ||
            setresuid(61002, 61002, 61002) || listen(fd, 4) != 0)
            _exit(1);
        (void)!write(pipeFds[1], "r", 1);
        for (;;) {
            int c = accept(fd, nullptr, nullptr);
            char buf[256];
            if (c >= 0 && recv(c, buf, sizeof buf, MSG_DONTWAIT) > 0)
                (void)!write(pipeFds[1], "k", 1);  // a request reached the stranger
        }
    }
    close(pipeFds[1]);
    char ready = 0;
    // Waiting for "r" makes sure the socket is listening before the parent looks it up.
    ASSERT_EQ(read(pipeFds[0], &ready, 1), 1);
    io_connect_t c = 0;
    {
        mach_port_t master = 0;
        IOMasterPort(MACH_PORT_NULL, &master);
        io_iterator_t it = 0;
        ASSERT_EQ(IOServiceGetMatchingServices(master, IOServiceMatching(kClass), &it), KERN_SUCCESS);
        io_service_t service = IOIteratorNext(it);
        IOObjectRelease(it);
        ASSERT_NE(service, 0u);
        // The open is refused because the listener runs as another user, and c stays 0.
        EXPECT_EQ(IOServiceOpen(service, mach_task_self(), 0, &c), kIOReturnNotPermitted);
        IOObjectRelease(service);
    }
    EXPECT_EQ(c, 0u);
    pollfd p{pipeFds[0], POLLIN, 0};
    // No "k" within 200 ms shows no request reached the child.
    EXPECT_EQ(poll(&p, 1, 200), 0) << "the stranger received a request";
    // The child loops forever, so it is killed and reaped.
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    close(pipeFds[0]);
}

// Which folders may hold the suite's sockets, and what a refusal says.
TEST(IOKitTrust, PrivateFolderChecks)
{
    Registry reg;
    const std::string own = reg.dir() + "/own";
    ASSERT_EQ(mkdir(own.c_str(), 0700), 0);
    const std::string open = reg.dir() + "/open";
    ASSERT_EQ(mkdir(open.c_str(), 0700), 0);
    // mkdir's mode is reduced by the umask, so chmod sets 0755 exactly.
    ASSERT_EQ(chmod(open.c_str(), 0755), 0);
    const std::string link = reg.dir() + "/link";
    ASSERT_EQ(symlink(own.c_str(), link.c_str()), 0);
    const std::string file = reg.dir() + "/file";
    close(::open(file.c_str(), O_CREAT | O_WRONLY, 0600));
    const std::string foreign = reg.dir() + "/foreign";
    ASSERT_EQ(mkdir(foreign.c_str(), 0700), 0);
    // Without root the folder stays the user's own, which is why that case is usable then.
    const bool root = geteuid() == 0;  // only root can give the folder away
    if (root) {
        ASSERT_EQ(chown(foreign.c_str(), 61001, 61001), 0);
    }

    struct Case {
        std::string path;
        bool usable;
        const char *says;
    };
    const Case cases[] = {
        {own, true, ""},
        {reg.dir() + "/missing", true, ""},  // created, mode 0700
        {open, false, "open to other users (mode 0755): run chmod 700"},
        {link, false, "is a symbolic link"},
        {file, false, "is not a folder"},
        {foreign, !root, "belongs to user 61001"},
    };
    for (const Case &k : cases) {
        std::string error;
        EXPECT_EQ(velto::runtime::checkPrivateFolder(k.path, true, &error), k.usable) << k.path << ": " << error;
        if (!k.usable) {
            EXPECT_NE(error.find(k.says), std::string::npos) << error;
        }
    }
    struct stat st { };
    // lstat does not follow links, so the mode read is that of the created folder itself.
    ASSERT_EQ(lstat((reg.dir() + "/missing").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);

    // A service published in a folder open to others is not even looked at.
    std::string error;
    int fd = velto::wire::listenAt(open + "/" + kClass, &error);
    ASSERT_GE(fd, 0) << error;
    setenv("VELTO_REGISTRY", open.c_str(), 1);
    mach_port_t master = 0;
    IOMasterPort(MACH_PORT_NULL, &master);
    io_iterator_t it = 5;
    // The iterator is reset to 0 from its preset 5 even though the call fails.
    EXPECT_EQ(IOServiceGetMatchingServices(master, IOServiceMatching(kClass), &it), kIOReturnNotPermitted);
    EXPECT_EQ(it, 0u);
    close(fd);
}

// Without VELTO_REGISTRY the folder is "velto" in the user's own runtime
// folder, and /tmp/velto-<uid> when that variable names a folder that is
// not the user's own or is open to others.
TEST(IOKitTrust, RuntimeFolderFallsBackFromAnUnsafeRuntimeDir)
{
    Registry reg;
    // Registry set VELTO_REGISTRY; it is removed so folder() falls back to XDG_RUNTIME_DIR.
    unsetenv("VELTO_REGISTRY");
    const std::string fallback = "/tmp/velto-" + std::to_string(geteuid());
    const std::string run = reg.dir() + "/run";
    ASSERT_EQ(mkdir(run.c_str(), 0700), 0);
    setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
    // folder() reads the environment on each call, so each change below shows at once.
    EXPECT_EQ(velto::runtime::folder().path, run + "/velto");
    EXPECT_TRUE(velto::runtime::folder().usable()) << velto::runtime::folder().error;

    ASSERT_EQ(chmod(run.c_str(), 0755), 0);
    // A runtime folder open to others is passed over for /tmp/velto-<uid>.
    EXPECT_EQ(velto::runtime::folder().path, fallback);
    if (geteuid() == 0) {  // only root can give the folder away
        ASSERT_EQ(chmod(run.c_str(), 0700), 0);
        ASSERT_EQ(chown(run.c_str(), 61001, 61001), 0);
        EXPECT_EQ(velto::runtime::folder().path, fallback);
    }
    unsetenv("XDG_RUNTIME_DIR");
    // With no runtime folder named at all, the /tmp fallback is used as well.
    EXPECT_EQ(velto::runtime::folder().path, fallback);
}

// A thread's calls can be cancelled from another thread: the one waiting on
// a silent driver ends at once, and so does every later call and open.
TEST(IOKitCalls, CancelledThreadStopsWaitingAtOnce)
{
    Registry reg;
    Server server(reg.dir() + "/" + kClass, [](int, const velto::wire::Request &) { return true; });  // never answers
    velto::io::CallCancel cancel;
    std::atomic<kern_return_t> first{0}, later{0}, reopened{0};
    std::atomic<long> waitedMs{0};
    std::thread worker([&] {
        // Binds cancel to this worker thread, so cancel() below ends its calls and no others.
        cancel.adoptCurrentThread();
        io_connect_t c = openFirst();
        uint32_t out = 0;
        const auto t0 = Clock::now();
        first = IOConnectMethodScalarIScalarO(c, 29, 0, 1, &out);
        waitedMs = long(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count());
        later = IOConnectMethodScalarIScalarO(c, 29, 0, 1, &out);
        IOServiceClose(c);
        mach_port_t master = 0;
        IOMasterPort(MACH_PORT_NULL, &master);
        io_iterator_t it = 0;
        IOServiceGetMatchingServices(master, IOServiceMatching(kClass), &it);
        io_service_t service = IOIteratorNext(it);
        IOObjectRelease(it);
        io_connect_t again = 0;
        reopened = IOServiceOpen(service, mach_task_self(), 0, &again);
        IOObjectRelease(service);
    });
    // Gives the worker time to reach its first call, which waits on the silent driver, before
    // cancelling.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    cancel.cancel();
    worker.join();
    EXPECT_EQ(first.load(), kIOReturnAborted);
    // Under 300 ms shows the call ended on the cancel rather than at its wait bound.
    EXPECT_LT(waitedMs.load(), 300) << "the call waited for its bound";
    EXPECT_EQ(later.load(), kIOReturnAborted);
    // Even a new open on the cancelled thread is aborted.
    EXPECT_EQ(reopened.load(), kIOReturnAborted);

    // Other threads are not affected.
    io_connect_t c = openFirst();
    EXPECT_NE(c, 0u);
    IOServiceClose(c);
}

}  // namespace

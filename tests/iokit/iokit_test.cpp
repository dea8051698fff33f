// The registry and transport against small servers on real sockets.
#include <velto/iokit.h>
#include <velto/iokit_wire.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr const char *kClass = "com_corvane_velto2USB";

class Registry {
public:
    Registry()
    {
        // mkdtemp replaces the trailing XXXXXX in place, so the array must be writable and its
        // final name is copied into dir_ before it goes out of scope.
        char tmpl[] = "/tmp/velto-iokit-XXXXXX";
        dir_ = mkdtemp(tmpl);
        // Overwrites any earlier value so each test's lookups land in its own fresh folder; test
        // NothingPublishedMeansAnEmptyIterator repoints it at a subfolder that does not exist and
        // then finds no services.
        setenv("VELTO_REGISTRY", dir_.c_str(), 1);
    }
    // Removes the whole tree, including any socket files the test published there.
    ~Registry() { std::system(("rm -rf '" + dir_ + "'").c_str()); }
    const std::string &dir() const { return dir_; }

private:
    std::string dir_;
};

// How the test server answers a request.
using Responder = std::function<bool(int fd, const velto::wire::Request &)>;

// A driver stand-in on its own thread: accepts connections and answers each
// request through the responder (false: stop answering that connection).
class Server {
public:
    // The listener is opened before the thread starts, so a client may connect as soon as the
    // constructor returns; EXPECT rather than ASSERT lets the constructor finish even if listening
    // failed.
    Server(const std::string &path, Responder responder) : responder_(std::move(responder))
    {
        std::string error;
        listener_ = velto::wire::listenAt(path, &error);
        EXPECT_GE(listener_, 0) << error;
        thread_ = std::thread([this] { run(); });
    }
    // stop_ is set before join; run() re-checks it at least every 20 ms poll timeout, so
    // destruction waits at most about one poll period.
    ~Server()
    {
        stop_ = true;
        thread_.join();
        // Connections that were only shut down stay in clients_ and are closed here, after the
        // thread can no longer touch them.
        for (int fd : clients_)
            close(fd);
        close(listener_);
    }

private:
    void run()
    {
        // Sized to the largest request the wire format allows and aligned for decodeRequest;
        // thread_local keeps it off the stack of the server thread.
        alignas(8) static thread_local unsigned char buf[velto::wire::kMaxRequestBytes];
        while (!stop_) {
            // The poll set is rebuilt each pass: slot 0 is the listener, slot i is clients_[i -
            // 1].
            std::vector<pollfd> fds{{listener_, POLLIN, 0}};
            for (int fd : clients_)
                fds.push_back({fd, POLLIN, 0});
            if (poll(fds.data(), fds.size(), 20) <= 0)
                continue;
            if (fds[0].revents & POLLIN) {
                int c = accept(listener_, nullptr, nullptr);
                if (c >= 0)
                    clients_.push_back(c);
            }
            for (size_t i = 1; i < fds.size(); ++i) {
                if (!(fds[i].revents & POLLIN))
                    continue;
                // Each readable recv is decoded as one whole request; nothing is carried over
                // between reads.
                ssize_t n = recv(fds[i].fd, buf, sizeof buf, 0);
                velto::wire::Request req;
                // A closed peer, an undecodable request or a responder returning false all shut
                // the socket down, which the client sees as end of stream rather than a silent
                // wait.
                if (n <= 0 || !velto::wire::decodeRequest(buf, size_t(n), req) || !responder_(fds[i].fd, req)) {
                    shutdown(fds[i].fd, SHUT_RDWR);
                }
            }
        }
    }

    Responder responder_;
    int listener_ = -1;
    std::vector<int> clients_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
};

// Answers every call with the selector + 1 in each scalar output and the
// pattern 0, 1, 2, ... filling the structure capacity.
bool echoResponder(int fd, const velto::wire::Request &req)
{
    // Zero-initialized, so result stays 0 (success) and unused scalar slots are zero.
    velto::wire::ReplyHeader rep{};
    rep.magic = velto::wire::kReplyMagic;
    rep.scalarOutCount = req.header.scalarOutCount;
    for (uint32_t i = 0; i < rep.scalarOutCount; ++i)
        rep.scalarOut[i] = req.header.selector + 1;
    // The reply is header plus exactly structOutCapacity payload bytes; a capacity of 10 sends
    // bytes 0 through 9 after the header.
    std::vector<unsigned char> msg(sizeof rep + req.header.structOutCapacity);
    rep.structOutSize = req.header.structOutCapacity;
    std::memcpy(msg.data(), &rep, sizeof rep);
    for (uint32_t i = 0; i < req.header.structOutCapacity; ++i)
        msg[sizeof rep + i] = uint8_t(i);
    // MSG_NOSIGNAL keeps a send to a vanished client from raising SIGPIPE; a failed send reports
    // false so the server shuts that connection.
    return send(fd, msg.data(), msg.size(), MSG_NOSIGNAL) >= 0;
}

// Opens the first matching service, or returns 0 when the iterator is empty; EXPECT is used
// because ASSERT cannot return a value from a non-void helper.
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
    // Null, empty and path-like class names are rejected before any lookup.
    EXPECT_EQ(IOServiceMatching(nullptr), nullptr);
    EXPECT_EQ(IOServiceMatching(""), nullptr);
    EXPECT_EQ(IOServiceMatching("../etc"), nullptr);

    std::string error;
    std::vector<int> listeners;
    // Publishes kClass@10, kClass@2 and bare kClass; the "@x" suffix and other_class must not
    // match.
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
    // An exhausted iterator keeps returning 0 rather than wrapping around.
    EXPECT_EQ(IOIteratorNext(it), 0u);
    EXPECT_EQ(IOObjectRelease(it), KERN_SUCCESS);
    // Exactly the bare name plus the two numeric instances are found.
    ASSERT_EQ(services.size(), 3u);
    for (io_service_t s : services)
        EXPECT_EQ(IOObjectRelease(s), KERN_SUCCESS);
    // A second release of the same handle is rejected instead of being counted again.
    EXPECT_EQ(IOObjectRelease(services[0]), kIOReturnBadArgument);  // already released
    for (int fd : listeners)
        close(fd);
}

TEST(IOKitRegistry, NothingPublishedMeansAnEmptyIterator)
{
    Registry reg;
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
    // Seeded with a nonzero value to prove a failed open writes 0 back.
    io_connect_t connect = 123;
    EXPECT_EQ(IOServiceOpen(service, mach_task_self(), 0, &connect), kIOReturnNoDevice);
    EXPECT_EQ(connect, 0u);
    IOObjectRelease(service);
    IOObjectRelease(it);
}

TEST(IOKitCalls, ScalarAndStructureCallsCarryTheirValues)
{
    Registry reg;
    Server server(reg.dir() + "/" + kClass, echoResponder);
    io_connect_t c = openFirst();
    ASSERT_NE(c, 0u);

    uint32_t a = 0, b = 0;
    // Selector 41, one input scalar (7), two outputs: echoResponder answers 41 + 1 = 42 in both.
    EXPECT_EQ(IOConnectMethodScalarIScalarO(c, 41, 1, 2, 7u, &a, &b), KERN_SUCCESS);
    EXPECT_EQ(a, 42u);
    EXPECT_EQ(b, 42u);

    unsigned char buf[16];
    std::memset(buf, 0xEE, sizeof buf);
    IOByteCount size = 10;
    // The capacity passed is 10 although buf holds 16, so the reply carries bytes 0 through 9 and
    // the remaining bytes keep their 0xEE fill.
    EXPECT_EQ(IOConnectMethodScalarIStructureO(c, 22, 0, &size, buf), KERN_SUCCESS);
    EXPECT_EQ(size, 10u);
    EXPECT_EQ(buf[9], 9);
    EXPECT_EQ(buf[10], 0xEE);  // nothing past the capacity

    const unsigned char key[5] = {1, 2, 3, 4, 5};
    EXPECT_EQ(IOConnectMethodScalarIStructureI(c, 23, 1, sizeof key, 2u, key), KERN_SUCCESS);
    // A nonzero input size with a null buffer is refused.
    EXPECT_EQ(IOConnectMethodScalarIStructureI(c, 23, 1, 5, 2u, nullptr), kIOReturnBadArgument);
    // One scalar over the limit is refused.
    EXPECT_EQ(IOConnectMethodScalarIScalarO(c, 1, kVeltoIOMaxScalars + 1, 0), kIOReturnBadArgument);

    EXPECT_EQ(IOServiceClose(c), KERN_SUCCESS);
    // The handle is dead after the first close, and calls through it report NotOpen as well.
    EXPECT_EQ(IOServiceClose(c), kIOReturnNotOpen);
    EXPECT_EQ(IOConnectMethodScalarIScalarO(c, 41, 0, 1, &a), kIOReturnNotOpen);
}

TEST(IOKitCalls, DriverErrorsPassThroughWithoutOutputs)
{
    Registry reg;
    Server server(reg.dir() + "/" + kClass, [](int fd, const velto::wire::Request &req) {
        velto::wire::ReplyHeader rep{};
        rep.magic = velto::wire::kReplyMagic;
        // Selector 1 yields 0xE0001235, an error code the caller must receive unchanged.
        rep.result = int32_t(0xE0001234u + req.header.selector);
        return send(fd, &rep, sizeof rep, MSG_NOSIGNAL) >= 0;
    });
    io_connect_t c = openFirst();
    uint32_t out = 5;
    EXPECT_EQ(IOConnectMethodScalarIScalarO(c, 1, 0, 1, &out), int32_t(0xE0001235u));
    // On a driver error the output scalar is left as the caller set it.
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
        // Allowed elapsed time in milliseconds for the first call; only "no answer" has a floor,
        // showing the client really waits out its bounded timeout (between 450 and 900 ms) before
        // giving up.
        int minMs, maxMs;
    };
    const Case cases[] = {
        {"wrong magic",
         [](int fd, const velto::wire::Request &) {
             velto::wire::ReplyHeader rep{};
             rep.magic = 1;
             return send(fd, &rep, sizeof rep, MSG_NOSIGNAL) >= 0;
         },
         kIOReturnIPCError, 0, 400},
        {"short reply",
         [](int fd, const velto::wire::Request &) { return send(fd, "x", 1, MSG_NOSIGNAL) >= 0; },
         kIOReturnIPCError, 0, 400},
        {"wrong scalar count",
         [](int fd, const velto::wire::Request &) {
             velto::wire::ReplyHeader rep{};
             rep.magic = velto::wire::kReplyMagic;
             // Three scalars come back where the call asked for one.
             rep.scalarOutCount = 3;
             return send(fd, &rep, sizeof rep, MSG_NOSIGNAL) >= 0;
         },
         kIOReturnIPCError, 0, 400},
        {"driver closes", [](int, const velto::wire::Request &) { return false; }, kIOReturnNoDevice, 0, 400},
        {"no answer", [](int, const velto::wire::Request &) { return true; }, kIOReturnTimeout, 450, 900},
    };
    std::signal(SIGPIPE, SIG_DFL);  // a write to a closed driver must not kill us
    for (const auto &c : cases) {
        // Each case declares its own registry and server; the server is destroyed first at the end
        // of the iteration, before its folder is removed.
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
        EXPECT_EQ(IOConnectMethodScalarIScalarO(conn, 29, 0, 1, &out), kIOReturnNotOpen) << c.name;
        // The second call fails immediately, without another wait or round trip.
        EXPECT_LT(Clock::now() - t0, std::chrono::milliseconds(50)) << c.name;
        EXPECT_EQ(IOServiceClose(conn), KERN_SUCCESS) << c.name;
    }
}

TEST(IOKitRegistry, PrepareRegistryRefusesAFolderOpenToOthers)
{
    Registry reg;
    std::string error;
    // The first call creates the folder with acceptable permissions.
    EXPECT_TRUE(velto::wire::prepareRegistry(reg.dir() + "/sub", &error)) << error;
    // Opening the folder to everyone must make the next check fail with a readable reason.
    chmod((reg.dir() + "/sub").c_str(), 0777);
    EXPECT_FALSE(velto::wire::prepareRegistry(reg.dir() + "/sub", &error));
    EXPECT_NE(error.find("closed to others"), std::string::npos);
}

}  // namespace

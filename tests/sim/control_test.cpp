// The simulator as a process: plugging, faults, the call log, raw scan
// lists, hangs and signals, many clients, and the control tool's errors.
#include "SimClient.h"
#include "SimDaemon.h"

#include <velto/iokit_wire.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// posix_spawn takes the environment to hand the child explicitly, so passing environ gives spawned
// daemons and tools this process's variables, including VELTO_REGISTRY.
extern char **environ;

using velto::test::SimClient;
using velto::test::SimDaemon;
using Clock = std::chrono::steady_clock;

namespace {

// lstat does not follow links, so a stale socket file still counts as present; the unplug, SIGTERM
// and SIGKILL tests rely on checking the path itself.
bool exists(const std::string &path)
{
    struct stat st { };
    return lstat(path.c_str(), &st) == 0;
}

// This is the socket path that SimClient connections reach, derived from the daemon's registry
// folder and the service class name.
std::string servicePath(const SimDaemon &sim)
{
    return velto::wire::servicePath(sim.registry(), kVeltoServiceClass);
}

// The steady clock is immune to wall-clock changes, so the timing bounds in the hang and delay
// tests measure real elapsed time.
long msSince(Clock::time_point start)
{
    return long(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// A scratch file in the daemon's registry folder (removed with it).
std::string writeFile(const SimDaemon &sim, const std::string &name, const std::string &content)
{
    std::string path = sim.registry() + "/" + name;
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before its path is handed to the daemon.
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

// A raw connection to the service socket, for clients that break the rules.
int rawConnect(const SimDaemon &sim)
{
    // Zero-initialised so that every byte of the address past the copied path is zero.
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::string path = servicePath(sim);
    // The copy includes the terminating NUL, hence size() + 1.
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    // SOCK_SEQPACKET keeps message boundaries, so each send arrives as one whole request;
    // SOCK_CLOEXEC keeps the descriptor out of any tool spawned meanwhile.
    int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    // If socket itself failed, fd is already negative and falls through as -1; callers treat any
    // negative result as no connection.
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
        close(fd);
        return -1;
    }
    // The two-second receive timeout makes recv return -1 instead of blocking forever if the
    // daemon never hangs up.
    timeval tv{2, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    return fd;
}

// ---------------------------------------------------------------- plugging --

TEST(SimControl, UnplugWithdrawsTheServiceAndFailsOpenConnections)
{
    SimDaemon sim;
    // Opened while plugged and kept across the unplug, to show how an existing connection fails
    // afterwards.
    SimClient before;
    ASSERT_TRUE(before.isOpen());
    EXPECT_EQ(before.value(27), 1u);

    sim.ctlOk({"unplug"});
    EXPECT_FALSE(exists(servicePath(sim)));
    EXPECT_EQ(velto::test::findService(), 0u);
    uint32_t v;
    EXPECT_EQ(before.get(27, v), kIOReturnNoDevice) << "an open connection fails at its next call";
    // After that first failure the connection no longer counts as open, so every later call
    // reports not open instead of no device.
    EXPECT_EQ(before.get(27, v), kIOReturnNotOpen);
    EXPECT_NE(sim.ctlOk({"state"}).find("\"plugged\": false"), std::string::npos);

    sim.ctlOk({"plug"});
    sim.ctlOk({"plug"});  // twice is harmless
    // The service socket is back after plugging, and a fresh client below opens normally.
    EXPECT_TRUE(exists(servicePath(sim)));
    SimClient after;
    ASSERT_TRUE(after.isOpen());
    EXPECT_EQ(after.value(27), 1u);
}

TEST(SimControl, StartsUnpluggedOnRequest)
{
    // An empty scenario path with the second argument true starts the daemon with nothing
    // published.
    SimDaemon sim("", true);
    EXPECT_FALSE(exists(servicePath(sim)));
    SimClient none;
    // findService finds nothing, so the constructor never calls IOServiceOpen and m_connect stays
    // 0.
    EXPECT_FALSE(none.isOpen());
    sim.ctlOk({"plug"});
    SimClient c;
    ASSERT_TRUE(c.isOpen());
    EXPECT_EQ(c.value(43), 1u);
}

// ------------------------------------------------------------------ faults --

TEST(SimControl, FaultsFireForTheirCountWithoutTouchingTheCard)
{
    SimDaemon sim(velto::test::demoScenarioPath());
    SimClient c;
    ASSERT_TRUE(c.isOpen());
    uint32_t v;

    // The fault applies to method 37 for its next two calls; the call to 27 in between does not
    // use up the count.
    sim.ctlOk({"fail", "37", "0x1000", "2"});
    EXPECT_EQ(c.get(37, v), kIOReturnError);
    EXPECT_EQ(c.get(27, v), kIOReturnSuccess) << "other methods are not affected";
    EXPECT_EQ(c.get(37, v), kIOReturnError);
    EXPECT_EQ(c.get(37, v), kIOReturnSuccess) << "the fault is spent";

    // Without a count: every call, until cleared; a faulted set changes nothing.
    sim.ctlOk({"fail", "28", "3758097084"});  // 0xe00002bc
    // The code is passed in decimal here and comes back unchanged; the expectation casts to
    // int32_t because kern_return_t is signed.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(c.set(28, 0), int32_t(0xe000'02bc));
    EXPECT_EQ(c.value(27), 1u) << "the radio stayed on";
    // With no count this fault lasts until clear-faults.
    sim.ctlOk({"fail", "12", "0x1001"});
    EXPECT_EQ(c.setBytes(12, "Harbour"), kIOReturnNoDevice);
    EXPECT_EQ(c.value(25), 1u) << "a faulted name did not join";
    sim.ctlOk({"clear-faults"});
    // Once faults are cleared the same set takes effect, which the reading of 27 confirms.
    EXPECT_EQ(c.set(28, 0), kIOReturnSuccess);
    EXPECT_EQ(c.value(27), 0u);

    // Structure methods fail with no bytes, and the connection stays usable.
    sim.ctlOk({"fail", "36", "0x1004", "1"});
    std::vector<uint8_t> mac;
    // On any failure getBytes resizes its vector to zero, so the faulted call yields no bytes; the
    // fault's count is one, so the next call fills all six.
    EXPECT_EQ(c.getBytes(36, mac, 6), kIOReturnTimeout);
    EXPECT_EQ(c.getBytes(36, mac, 6), kIOReturnSuccess);
    EXPECT_EQ(mac.size(), 6u);
}

// ---------------------------------------------------------------- call log --

TEST(SimControl, CallLogListsEveryCallInOrder)
{
    SimDaemon sim;
    SimClient c;
    ASSERT_TRUE(c.isOpen());
    uint32_t v;
    // One scalar plus five raw bytes; the log shows the bytes as lowercase hex pairs.
    ASSERT_EQ(c.setBytes(23, 2, std::string("\x0a\x1b\x2c\x3d\x4e", 5)), kIOReturnSuccess);
    ASSERT_EQ(c.get(37, v), kIOReturnSuccess);
    ASSERT_EQ(c.set(28, 7), kIOReturnBadArgument);  // refused calls are calls too
    // An unsupported selector is still recorded, like the refused set above.
    ASSERT_EQ(c.call(44), kIOReturnUnsupported);
    // An empty structure is logged with an empty input string, not left out.
    ASSERT_EQ(c.setBytes(12, ""), kIOReturnSuccess);

    // The control tool prints one JSON line per call, in the order the daemon received them.
    EXPECT_EQ(sim.ctlOk({"calls"}),
              "{\"method\": 23, \"scalars\": [2], \"input\": \"0a1b2c3d4e\"}\n"
              "{\"method\": 37, \"scalars\": [], \"input\": \"\"}\n"
              "{\"method\": 28, \"scalars\": [7], \"input\": \"\"}\n"
              "{\"method\": 44, \"scalars\": [], \"input\": \"\"}\n"
              "{\"method\": 12, \"scalars\": [], \"input\": \"\"}\n");
    // calls() returns the same log as parsed records with method, scalars and hex input.
    auto calls = sim.calls();
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[0].method, 23u);
    EXPECT_EQ(calls[0].scalars, std::vector<uint32_t>{2});
    EXPECT_EQ(calls[0].inputHex, "0a1b2c3d4e");
    EXPECT_EQ(calls[2].scalars, std::vector<uint32_t>{7});

    // After the reset only calls made from here on appear in the log.
    sim.resetCalls();
    EXPECT_TRUE(sim.calls().empty());
    // Called directly because no SimClient helper passes two scalars; the log must keep both,
    // including the all-ones value, unchanged.
    ASSERT_EQ(IOConnectMethodScalarIScalarO(c.handle(), 28, 2, 0, 0xffff'ffffu, 1u), kIOReturnBadArgument);
    calls = sim.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].scalars, (std::vector<uint32_t>{0xffff'ffff, 1}));
}

// ---------------------------------------------------------- raw scan lists --

TEST(SimControl, RawScanListIsAnsweredFromTheNextScanUntilReplaced)
{
    SimDaemon sim(velto::test::demoScenarioPath());
    SimClient c;
    ASSERT_TRUE(c.isOpen());
    // 6000 patterned bytes, more than the 5120-byte capacity read below, so the read must
    // truncate.
    std::string raw(6000, '\0');
    for (size_t i = 0; i < raw.size(); ++i)
        raw[i] = char(i * 7 + 3);
    // A scan before the raw list is loaded leaves the demo scenario's 316-byte list as the last
    // result.
    ASSERT_EQ(c.call(21), kIOReturnSuccess);
    sim.ctlOk({"raw-scan-list", writeFile(sim, "raw.bin", raw)});
    EXPECT_EQ(c.value(33), 316u) << "the list of the last scan stays until the next";

    // Two scans in a row show the raw list is answered again on every scan, not once.
    for (int scan = 0; scan < 2; ++scan) {
        ASSERT_EQ(c.call(21), kIOReturnSuccess);
        EXPECT_EQ(c.value(33), 6000u) << "the size above the library's limit is answered as is";
        std::vector<uint8_t> list;
        // With capacity 5120 only the first 5120 of the 6000 bytes come back, and they match byte
        // for byte.
        ASSERT_EQ(c.getBytes(22, list, 5120), kIOReturnSuccess);
        EXPECT_EQ(std::string(list.begin(), list.end()), raw.substr(0, 5120));
    }

    // A short, malformed list is answered exactly too.
    sim.ctlOk({"raw-scan-list", writeFile(sim, "short.bin", std::string("\x05\x00", 2))});
    // The two-byte list takes effect only with this scan.
    ASSERT_EQ(c.call(21), kIOReturnSuccess);
    std::vector<uint8_t> list;
    ASSERT_EQ(c.getBytes(22, list, 5120), kIOReturnSuccess);
    EXPECT_EQ(list, (std::vector<uint8_t>{0x05, 0x00}));

    // Loading a scenario drops the raw list; the reading is 4 until a scan runs.
    sim.ctlOk({"scenario", velto::test::demoScenarioPath()});
    EXPECT_EQ(c.value(33), 4u);
    ASSERT_EQ(c.call(21), kIOReturnSuccess);
    EXPECT_EQ(c.value(33), 316u) << "a scenario brings back the air";
}

TEST(SimControl, ScenarioReplacesTheAirAndKeepsTheSettings)
{
    SimDaemon sim(velto::test::demoScenarioPath());
    SimClient c;
    ASSERT_TRUE(c.isOpen());
    // Joining by name succeeds against the demo air, and 25 reads 0 while joined.
    ASSERT_EQ(c.setBytes(12, "Harbour"), kIOReturnSuccess);
    ASSERT_EQ(c.value(25), 0u);

    // A new air with a network of the same name but different card and network details; the
    // readings at 25, 5 and 36 must all follow this file.
    const std::string moved = R"({"card": {"mac": "02:00:00:00:00:01", "allowedChannels": [1, 6, 11, 13]},
        "networks": [{"ssid": "Harbour", "bssid": "00:40:96:00:00:09", "frequency": 2472000, "rssi": -60}]})";
    sim.ctlOk({"scenario", writeFile(sim, "moved.json", moved)});
    EXPECT_EQ(c.value(25), 0u) << "the card joins the network of its name in the new air";
    EXPECT_EQ(c.value(5), 13u);
    std::vector<uint8_t> mac;
    ASSERT_EQ(c.getBytes(36, mac, 6), kIOReturnSuccess);
    EXPECT_EQ(mac, (std::vector<uint8_t>{2, 0, 0, 0, 0, 1}));

    // An empty object gives no networks, so the joined name no longer matches anything.
    sim.ctlOk({"scenario", writeFile(sim, "empty.json", "{}")});
    EXPECT_EQ(c.value(25), 1u) << "its network is gone";
    std::vector<uint8_t> ssid;
    // Method 11 still returns the configured name although nothing in range carries it.
    ASSERT_EQ(c.getBytes(11, ssid, 32), kIOReturnSuccess);
    EXPECT_EQ(std::string(ssid.begin(), ssid.end()), "Harbour") << "the configured name stays";
}

TEST(SimControl, ForcedValuesOverrideTheCardUntilAuto)
{
    SimDaemon sim(velto::test::demoScenarioPath());
    SimClient c;
    ASSERT_TRUE(c.isOpen());
    ASSERT_EQ(c.setBytes(12, "Harbour"), kIOReturnSuccess);
    // Read before forcing, so the value after returning to auto can be compared with it.
    const uint32_t quality = c.value(29);
    sim.ctlOk({"set", "link-quality", "2"});
    sim.ctlOk({"set", "link-state", "1"});
    sim.ctlOk({"set", "decryption", "0x100"});  // low byte zero: not decrypting
    sim.ctlOk({"set", "card-state", "5"});
    sim.ctlOk({"set", "tx-rate", "2"});
    EXPECT_EQ(c.value(29), 2u);
    EXPECT_EQ(c.value(25), 1u);
    EXPECT_EQ(c.value(42), 0x100u);
    EXPECT_EQ(c.value(30), 5u);
    EXPECT_EQ(c.value(15), 2u);
    // Only these three keys go back to auto and are checked; card-state and tx-rate stay forced
    // for the rest of the test.
    for (const char *key : {"link-quality", "link-state", "decryption"})
        sim.ctlOk({"set", key, "auto"});
    EXPECT_EQ(c.value(29), quality);
    EXPECT_EQ(c.value(25), 0u);
    EXPECT_EQ(c.value(42), 1u);
}

// ------------------------------------------------------- hangs and signals --

TEST(SimControl, StoppedDaemonMakesCallsTimeOut)
{
    SimDaemon sim;
    SimClient c;
    ASSERT_TRUE(c.isOpen());
    // SIGSTOP freezes the daemon without closing its sockets, so the request is sent but never
    // answered.
    sim.kill(SIGSTOP);
    uint32_t v;
    auto start = Clock::now();
    EXPECT_EQ(c.get(27, v), kIOReturnTimeout);
    const long took = msSince(start);
    // The window shows the client gives up on its own well under a second instead of waiting on
    // the frozen daemon.
    EXPECT_GE(took, 400);
    EXPECT_LE(took, 900);
    sim.kill(SIGCONT);
    // A fresh connection after SIGCONT shows the resumed daemon serves again.
    SimClient again;
    ASSERT_TRUE(again.isOpen());
    EXPECT_EQ(again.value(27), 1u);
}

TEST(SimControl, DelayedMethodLeavesOtherClientsServed)
{
    SimDaemon sim;
    SimClient slow, quick;
    ASSERT_TRUE(slow.isOpen() && quick.isOpen());
    // Every call to method 37 is now answered 300 ms late.
    sim.ctlOk({"set", "delay", "37", "300"});
    // Both results are written on the worker thread; -1 marks not yet set.
    std::atomic<long> slowTook{-1};
    std::atomic<kern_return_t> slowResult{-1};
    std::thread t([&] {
        uint32_t v;
        auto start = Clock::now();
        slowResult = slow.get(37, v);
        slowTook = msSince(start);
    });
    // Wait until the daemon holds the slow call.
    const auto deadline = Clock::now() + std::chrono::seconds(2);
    // Polls the call log for up to two seconds until method 37 appears, so the quick call below is
    // timed while the slow one is held.
    for (bool seen = false; !seen && Clock::now() < deadline;)
        for (const auto &call : sim.calls())
            seen = seen || call.method == 37;
    auto start = Clock::now();
    EXPECT_EQ(quick.value(27), 1u);
    EXPECT_LT(msSince(start), 200) << "the daemon kept serving while one answer waited";
    t.join();
    EXPECT_EQ(slowResult.load(), kIOReturnSuccess);
    // 250 rather than 300 leaves slack for timer granularity.
    EXPECT_GE(slowTook.load(), 250);
    sim.ctlOk({"set", "delay", "37", "0"});
    start = Clock::now();
    // With the delay set back to zero the same method answers at once, reading the value of
    // uint32_t(-100).
    EXPECT_EQ(slow.value(37), uint32_t(-100));
    EXPECT_LT(msSince(start), 200);
}

TEST(SimControl, SigtermRemovesWhatWasPublishedAndExitsCleanly)
{
    SimDaemon sim;
    ASSERT_TRUE(exists(servicePath(sim)));
    // Unlike SIGKILL below, SIGTERM lets the daemon remove its sockets and exit with status 0.
    sim.kill(SIGTERM);
    int status = -1;
    // Waits at most 2000 ms for the exit.
    ASSERT_TRUE(sim.waitForExit(&status, 2000));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_FALSE(exists(servicePath(sim)));
    // The control socket is removed along with the service socket.
    EXPECT_FALSE(exists(sim.registry() + "/velto-simd.control"));
}

TEST(SimControl, RestartAfterAKillServesTheSameRegistry)
{
    SimDaemon sim;
    // SIGKILL gives no chance to clean up, so the socket file stays but nothing accepts on it.
    sim.kill(SIGKILL);
    EXPECT_TRUE(exists(servicePath(sim))) << "a killed daemon leaves its socket behind";
    SimClient dead;
    EXPECT_FALSE(dead.isOpen());
    // restart serves the same registry folder despite the stale socket left by the killed process.
    sim.restart();
    ASSERT_NE(sim.pid(), 0);
    SimClient c;
    ASSERT_TRUE(c.isOpen());
    EXPECT_EQ(c.value(27), 1u);
}

TEST(SimControl, SecondDaemonOnALiveRegistryIsRefused)
{
    SimDaemon sim;
    pid_t pid = 0;
    // A compile-time path to the daemon binary.
    std::string simd = VELTO_SIMD_PATH;
    std::vector<char *> argv{simd.data(), const_cast<char *>("--registry"), const_cast<char *>(sim.registry().c_str()),
                             nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The refusal message goes to /dev/null so it does not clutter the test output.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // The second daemon must exit nonzero on its own, since the registry already has a live
    // daemon.
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0);
    SimClient c;
    ASSERT_TRUE(c.isOpen()) << "the first daemon still serves";
    EXPECT_EQ(c.value(27), 1u);
}

// ------------------------------------------------------------ many clients --

TEST(SimControl, FiftyClientsAtOnceAreAllAnsweredCorrectly)
{
    SimDaemon sim(velto::test::demoScenarioPath());
    {
        SimClient c;
        ASSERT_TRUE(c.isOpen());
        ASSERT_EQ(c.call(21), kIOReturnSuccess);
    }
    SimClient reference;
    std::vector<uint8_t> list;
    ASSERT_EQ(reference.getBytes(22, list, 5120), kIOReturnSuccess);
    // The reference list has the demo scenario's 316 bytes, the upper bound for the capacities
    // below.
    ASSERT_EQ(list.size(), 316u);

    constexpr int kClients = 50, kRounds = 100;
    std::atomic<int> wrong{0}, failed{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kClients; ++t)
        threads.emplace_back([&, t] {
            SimClient c;
            if (!c.isOpen()) {
                ++failed;
                return;
            }
            std::vector<uint8_t> got;
            for (int r = 0; r < kRounds; ++r) {
                // Capacities differ per client and round, so a reply meant
                // for another client would show.
                const uint32_t capacity = uint32_t(1 + (t * 37 + r * 11) % 316);
                if (c.getBytes(22, got, capacity) != kIOReturnSuccess) {
                    ++failed;
                    continue;
                }
                // A correct reply is exactly the first capacity bytes of the reference list.
                if (got != std::vector<uint8_t>(list.begin(), list.begin() + capacity))
                    ++wrong;
                // Scalar readings are interleaved with structure reads and must keep their demo
                // values of 10 and 1.
                if (c.value(5) != 10u || c.value(43) != 1u)
                    ++wrong;
            }
        });
    // Meanwhile clients that break the rules come and go.
    std::thread rude([&] {
        // stop is set only after all fifty clients join, so the rude connections overlap the whole
        // load.
        for (int i = 0; !stop; ++i) {
            int fd = rawConnect(sim);
            if (fd < 0)
                continue;
            // Odd rounds send bytes that are no request; even rounds send a valid header for a
            // 5120-byte read and close without reading.
            if (i % 2) {
                send(fd, "garbage", 7, MSG_NOSIGNAL);
            } else {
                velto::wire::RequestHeader h{};
                h.magic = velto::wire::kRequestMagic;
                h.selector = 22;
                h.structOutCapacity = 5120;
                send(fd, &h, sizeof h, MSG_NOSIGNAL);  // and leave before the answer
            }
            close(fd);
        }
    });
    // Each worker returns early if it cannot open, counting that as a failure.
    for (auto &t : threads)
        t.join();
    stop = true;
    rude.join();
    EXPECT_EQ(failed.load(), 0);
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(reference.value(27), 1u);
}

TEST(SimControl, GarbageEndsOnlyTheConnectionThatSentIt)
{
    SimDaemon sim;
    SimClient good;
    ASSERT_TRUE(good.isOpen());
    // Three kinds of bad request, each on its own connection.
    const std::vector<std::string> garbage = {
        std::string(3, 'x'),  // shorter than a header
        std::string(sizeof(velto::wire::RequestHeader), '\0'),  // wrong magic
        std::string(velto::wire::kMaxRequestBytes + 100, 'y'),  // too long
    };
    for (const auto &g : garbage) {
        int fd = rawConnect(sim);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(send(fd, g.data(), g.size(), MSG_NOSIGNAL), ssize_t(g.size()));
        char reply[16];
        // recv returns 0 when the daemon closes the connection; if it never does, the two-second
        // timeout makes it return -1 and the check fails.
        EXPECT_EQ(recv(fd, reply, sizeof reply, 0), 0) << "the daemon hangs up on garbage";
        close(fd);
        // After each hang-up the well-behaved connection still gets its answer.
        EXPECT_EQ(good.value(27), 1u);
    }
    // A header whose structure size disagrees with the bytes sent.
    int fd = rawConnect(sim);
    ASSERT_GE(fd, 0);
    velto::wire::RequestHeader h{};
    h.magic = velto::wire::kRequestMagic;
    h.selector = 12;
    // The header claims a 100-byte structure, but nothing follows it in the same message.
    h.structInSize = 100;
    ASSERT_EQ(send(fd, &h, sizeof h, MSG_NOSIGNAL), ssize_t(sizeof h));
    char reply[16];
    EXPECT_EQ(recv(fd, reply, sizeof reply, 0), 0);
    close(fd);
    EXPECT_EQ(good.value(27), 1u);
}

// ------------------------------------------------------------ control tool --

struct ToolRun {
    // The tool's exit status, or -1 when it did not exit normally.
    int status;
    std::string out, err;
};

// velto-simctl with both outputs captured.
ToolRun simctl(const std::vector<std::string> &args)
{
    int out[2], err[2];
    // Close-on-exec on all four ends; dup2 in the child gives the copies on stdout and stderr no
    // such flag, so only those survive exec.
    EXPECT_EQ(pipe2(out, O_CLOEXEC), 0);
    EXPECT_EQ(pipe2(err, O_CLOEXEC), 0);
    std::vector<std::string> all{VELTO_SIMCTL_PATH};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (auto &a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    pid_t pid = 0;
    EXPECT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must close its write ends or read would never see end of file.
    close(out[1]);
    close(err[1]);
    ToolRun r{};
    auto drain = [](int fd, std::string &into) {
        char buf[4096];
        ssize_t n;
        while ((n = read(fd, buf, sizeof buf)) > 0)
            into.append(buf, size_t(n));
        close(fd);
    };
    drain(out[0], r.out);  // outputs here are small: no deadlock on two pipes
    drain(err[0], r.err);
    int status = 0;
    waitpid(pid, &status, 0);
    // A tool killed by a signal reports -1, matching no expected status.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

TEST(SimControl, ToolReportsErrorsWithStatusAndMessage)
{
    SimDaemon sim(velto::test::demoScenarioPath());
    const std::string reg = sim.registry();
    // The file is valid JSON that the daemon must refuse, naming the offending field path in its
    // message.
    const std::string badJson = writeFile(sim, "bad.json", R"({"networks": [{"ssid": "x", "wepKey": "0a1b"}]})");
    // Status 2 marks malformed commands, 1 values the daemon refuses, and 3 no daemon at the given
    // registry.
    const struct {
        std::vector<std::string> args;
        int status;
        const char *message;
    } cases[] = {
        {{"--registry", reg, "frobnicate"}, 2, "unknown command"},
        {{"--registry", reg}, 2, "usage"},
        {{"--registry", reg, "fail", "37"}, 2, "usage: fail"},
        {{"--registry", reg, "set", "volume", "11"}, 2, "unknown key"},
        {{"--registry", reg, "fail", "37", "often"}, 1, "CODE"},
        {{"--registry", reg, "fail", "37", "0"}, 1, "CODE"},
        {{"--registry", reg, "fail", "37", "0x1000", "-2"}, 1, "COUNT"},
        {{"--registry", reg, "set", "tx-rate", "4"}, 1, "tx-rate"},
        {{"--registry", reg, "set", "rssi", "-50"}, 1, "not associated"},
        {{"--registry", reg, "scenario", reg + "/missing.json"}, 1, "cannot read"},
        {{"--registry", reg, "scenario", badJson}, 1, "networks[0].wepKey"},
        {{"--registry", reg + "/nowhere", "state"}, 3, "no velto-simd is running"},
    };
    // Every case must set its status, put its message on stderr and print nothing on stdout.
    for (const auto &k : cases) {
        ToolRun r = simctl(k.args);
        std::string joined;
        for (const auto &a : k.args)
            joined += " " + a;
        EXPECT_EQ(r.status, k.status) << joined;
        EXPECT_NE(r.err.find(k.message), std::string::npos) << joined << ": " << r.err;
        EXPECT_TRUE(r.out.empty()) << joined;
    }
    // Refused commands left the daemon as it was.
    std::string state = sim.ctlOk({"state"});
    // These checks show the refused fail, set and scenario commands changed nothing.
    EXPECT_NE(state.find("\"faults\": []"), std::string::npos) << state;
    EXPECT_NE(state.find("\"networksInRange\": 3"), std::string::npos) << state;
    EXPECT_NE(state.find("\"txRate\": 11"), std::string::npos) << state;
}

TEST(SimControl, ManyToolsAtOnceAreAllAnswered)
{
    SimDaemon sim;
    // More tools than the daemon serves at once: the rest wait their turn.
    std::atomic<int> failures{0};
    std::vector<std::thread> tools;
    // Twenty concurrent state queries; each must succeed and report the service plugged.
    for (int i = 0; i < 20; ++i)
        tools.emplace_back([&] {
            std::string out;
            // ctl returns the tool's exit status, which must be 0.
            if (sim.ctl({"state"}, &out) != 0 || out.find("\"plugged\": true") == std::string::npos)
                ++failures;
        });
    for (auto &t : tools)
        t.join();
    EXPECT_EQ(failures.load(), 0);
}

TEST(SimControl, ToolFindsTheDaemonThroughVeltoRegistry)
{
    SimDaemon sim;
    ToolRun r = simctl({"state"});  // the fixture set VELTO_REGISTRY
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\"plugged\": true"), std::string::npos);
    // The control socket is owner-only, mode 0600.
    struct stat st { };
    ASSERT_EQ(stat((sim.registry() + "/velto-simd.control").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

}  // namespace

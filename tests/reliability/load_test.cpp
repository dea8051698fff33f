// Many clients calling the simulated driver at once: no call lost, none
// answered wrongly; prints calls per second and the slowest call.
#include <velto/veltoAPI.h>

#include "Programs.h"
#include "SimDaemon.h"

#include <sys/stat.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using velto::test::SimDaemon;

namespace {

using velto::test::Clock;
using velto::test::Program;
using velto::test::TempDir;

// An unset or empty variable gives the fallback; a non-numeric value gives 0.
int envInt(const char *name, int fallback)
{
    const char *v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

// Each thread writes only its own element of results, so no lock is needed; the elements are
// summed after join.
struct ClientResult {
    long calls = 0;
    long failed = 0;
    long wrong = 0;
    double slowestUs = 0;
};

// Values of the demo card that no client changes.
struct Expected {
    uint8_t mac[6];
    uint32_t primary;
    uint32_t secondary;
    size_t channels;
};

// Each thread opens its own device context. If initialization fails, every call counts as failed,
// but calls stays 0, so the total-calls check fails as well.
void runClient(int calls, const Expected &expected, ClientResult &out)
{
    VeltoDeviceContext ctx;
    std::memset(&ctx, 0, sizeof ctx);
    if (VeltoAPIInitialize(&ctx) != Status_Success) {
        out.failed = calls;
        return;
    }
    for (int i = 0; i < calls; ++i) {
        auto t0 = Clock::now();
        status_t s;
        bool right = true;
        // The four getters rotate, so 10000 calls give 2500 of each. A call that fails is counted
        // as failed only, never as wrong.
        switch (i % 4) {
        case 0: {
            uint8_t mac[6] = {};
            s = GetMacAddress(&ctx, mac);
            right = std::memcmp(mac, expected.mac, 6) == 0;
            break;
        }
        case 1: {
            uint32_t v = 0;
            s = GetPrimaryFirmwareVersion(&ctx, &v);
            right = v == expected.primary;
            break;
        }
        case 2: {
            uint32_t v = 0;
            s = GetSecondaryFirmwareVersion(&ctx, &v);
            right = v == expected.secondary;
            break;
        }
        default: {
            uint32_t list[kVeltoMaxAllowedChannels];
            size_t n = 0;
            s = GetAllowedChannelList(&ctx, list, &n);
            // This holds only when the count matches and the first allowed channel is 1.
            right = n == expected.channels && list[0] == 1;
            break;
        }
        }
        // The time includes the comparison; only the slowest call is kept.
        const double us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
        out.slowestUs = std::max(out.slowestUs, us);
        ++out.calls;
        if (s != Status_Success)
            ++out.failed;
        else if (!right)
            ++out.wrong;
    }
    VeltoAPIUninitialize(&ctx);
}

TEST(Load, ManyClientsAtOnceLoseNoCall)
{
    // The defaults give 50 x 10000 = 500000 calls in all.
    const int clients = envInt("VELTO_LOAD_CLIENTS", 50);
    const int callsEach = envInt("VELTO_LOAD_CALLS", 10000);
    SimDaemon sim(velto::test::demoScenarioPath());

    // A real VeltoStatus polls all along; it quits on the first presence
    // probe that fails (a 500 ms wait without answer), so still running
    // afterwards means every one of its polls was answered in time.
    TempDir dir;
    // The home folder of its own gives VeltoStatus no preferences file to read.
    mkdir(dir.file("home").c_str(), 0700);
    Program status({VELTO_STATUS_PATH},
                   {{"QT_QPA_PLATFORM", "offscreen"},
                    {"HOME", dir.file("home")},
                    {"VELTO_LOOP_LATENCY_FILE", dir.file("status.latency")}},
                   dir.file("status.log"));
    // The clients start only after VeltoStatus reports the end of its start-up, so its polling
    // overlaps the whole load. The log is printed if the 15 s pass.
    ASSERT_TRUE(
        velto::test::waitUntil([&] { return velto::test::readLoopLatency(dir.file("status.latency")).ready; }, 15000))
        << velto::test::readFile(dir.file("status.log"));

    Expected expected{{0x00, 0x0a, 0x95, 0x5e, 0x71, 0x02}, 0x00010803, 0x00010802, 11};
    std::vector<ClientResult> results(clients);
    std::vector<std::thread> threads;
    const auto t0 = Clock::now();
    // results is sized before any thread starts, so the reference each thread holds stays valid.
    for (int c = 0; c < clients; ++c)
        threads.emplace_back(runClient, callsEach, std::cref(expected), std::ref(results[c]));
    for (auto &t : threads)
        t.join();
    // The time includes starting and joining the threads; for example, 500000 calls in 10 s prints
    // 50000 calls/s.
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();

    ClientResult total;
    for (const auto &r : results) {
        total.calls += r.calls;
        total.failed += r.failed;
        total.wrong += r.wrong;
        total.slowestUs = std::max(total.slowestUs, r.slowestUs);
    }
    std::printf("load: %d clients x %d calls: %ld calls in %.2f s, %.0f calls/s, slowest %.1f ms, "
                "%ld failed, %ld wrong\n",
                clients, callsEach, total.calls, seconds, total.calls / seconds, total.slowestUs / 1000, total.failed,
                total.wrong);
    const auto loop = velto::test::readLoopLatency(dir.file("status.latency"));
    std::printf("load: VeltoStatus polling meanwhile: %s, longest event-loop block %ld ms\n",
                status.running() ? "still running" : "GONE", loop.maxBlockedMs);
    // running() also reaps VeltoStatus if it has ended, so the stop below then only returns the
    // cached status.
    EXPECT_TRUE(status.running()) << velto::test::readFile(dir.file("status.log"));
    EXPECT_LT(loop.maxBlockedMs, 5000);  // a tick is a dozen calls, each slowed by the load
    // The long cast keeps clients times callsEach from overflowing int when the environment asks
    // for large counts.
    EXPECT_EQ(total.calls, long(clients) * callsEach);
    EXPECT_EQ(total.failed, 0);
    EXPECT_EQ(total.wrong, 0);
    // stop sends SIGTERM and waits up to 3 s, so a clean quit shows as exit status 0.
    const int statusEnd = status.stop();
    EXPECT_TRUE(WIFEXITED(statusEnd) && WEXITSTATUS(statusEnd) == 0) << "VeltoStatus wait status " << statusEnd;
}

}  // namespace

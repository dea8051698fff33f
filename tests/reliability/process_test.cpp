// The suite as real processes against the simulated driver under faults:
// hot-plug churn under veltoStatD, a driver killed and restarted, a driver
// stopped for a while. Prints the figures it measures.
#include "PlistBuilder.h"
#include "Programs.h"
#include "SimDaemon.h"

#include <velto/veltoMethods.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

using namespace velto::test;

namespace {

int envInt(const char *name, int fallback)
{
    const char *v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

// The environment every GUI program of these tests gets: no display, its
// own home (an empty preferred networks list), short pane scans.
std::map<std::string, std::string> guiEnv(const TempDir &dir, const std::string &latencyFile = {})
{
    const std::string home = dir.file("home");
    mkdir(home.c_str(), 0700);
    std::map<std::string, std::string> env{{"QT_QPA_PLATFORM", "offscreen"},
                                           {"HOME", home},
                                           {"VELTO_PANE_SCAN_MS", "300"},
                                           {"VELTO_LOOP_LATENCY_FILE", latencyFile}};
    return env;
}

bool sawMethod(SimDaemon &sim, uint32_t method)
{
    for (const auto &c : sim.calls())
        if (c.method == method)
            return true;
    return false;
}

std::string logTail(const std::string &path)
{
    const std::string text = readFile(path);
    return text.size() > 3000 ? text.substr(text.size() - 3000) : text;
}

// The status applications the daemon started, seen through /proc every
// 10 ms, and the daemon's own memory and descriptors.
class LaunchWatch {
public:
    struct Launch {
        pid_t pid = 0;
        Clock::time_point seen, ended, reaped;
        bool hasEnded = false, hasBeenReaped = false;
    };
    struct Sample {
        Clock::time_point at;
        long rssKb;
        int fds;
    };

    explicit LaunchWatch(pid_t daemon) : m_daemon(daemon), m_thread([this] { run(); }) { }
    ~LaunchWatch() { stop(); }
    void stop()
    {
        m_running = false;
        if (m_thread.joinable())
            m_thread.join();
    }
    std::vector<Launch> launches()
    {
        std::lock_guard lock(m_mutex);
        std::vector<Launch> out;
        for (const auto &[key, l] : m_launches)
            out.push_back(l);
        std::sort(out.begin(), out.end(), [](const Launch &a, const Launch &b) { return a.seen < b.seen; });
        return out;
    }
    std::vector<Sample> samples()
    {
        std::lock_guard lock(m_mutex);
        return m_samples;
    }
    size_t living()
    {
        std::lock_guard lock(m_mutex);
        return size_t(std::count_if(m_launches.begin(), m_launches.end(),
                                    [](const auto &kv) { return !kv.second.hasBeenReaped; }));
    }

private:
    void run()
    {
        while (m_running) {
            const auto now = Clock::now();
            const auto children = childrenOf(m_daemon);
            const long rss = rssKb(m_daemon);
            const int fds = openFds(m_daemon);
            {
                std::lock_guard lock(m_mutex);
                std::map<std::pair<pid_t, unsigned long long>, bool> present;
                for (const auto &c : children) {
                    const auto key = std::make_pair(c.pid, c.startTicks);
                    present[key] = true;
                    auto [it, added] = m_launches.try_emplace(key);
                    if (added) {
                        it->second.pid = c.pid;
                        it->second.seen = now;
                    }
                    if (c.state == 'Z' && !it->second.hasEnded) {
                        it->second.hasEnded = true;
                        it->second.ended = now;
                    }
                }
                for (auto &[key, l] : m_launches) {
                    if (!l.hasBeenReaped && !present.count(key)) {
                        l.hasBeenReaped = true;
                        l.reaped = now;
                        if (!l.hasEnded) {
                            l.hasEnded = true;
                            l.ended = now;
                        }
                    }
                }
                if (rss > 0 && fds > 0)
                    m_samples.push_back({now, rss, fds});
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    pid_t m_daemon;
    std::atomic<bool> m_running{true};
    std::mutex m_mutex;
    std::map<std::pair<pid_t, unsigned long long>, Launch> m_launches;
    std::vector<Sample> m_samples;
    std::thread m_thread;
};

// Hot-plug churn: the card comes and goes at random intervals while
// veltoStatD (real one-second checks) starts the real VeltoStatus.
TEST(Churn, EveryPresenceLaunchesOneStatusAppThatQuitsOnUnplug)
{
    const int cycles = envInt("VELTO_CHURN_CYCLES", 40);
    const unsigned seed = unsigned(envInt("VELTO_CHURN_SEED", 9));
    const int checkMs = 1000;
    std::printf("churn: %d cycles, seed %u (VELTO_CHURN_CYCLES, VELTO_CHURN_SEED)\n", cycles, seed);

    SimDaemon sim(demoScenarioPath(), /*unplugged=*/true);
    TempDir dir;
    auto env = guiEnv(dir);
    env["VELTO_STATD_INTERVAL_MS"] = "";  // the real interval
    Program daemon({VELTO_STATD_PATH, "-f", VELTO_STATUS_PATH}, env, dir.file("daemon.log"));
    ASSERT_GT(daemon.pid(), 0);
    LaunchWatch watch(daemon.pid());

    struct Presence {
        Clock::time_point plugBefore, plugAfter, unplugBefore;
    };
    std::vector<Presence> presences;
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> interval(200, 3000);
    const auto started = Clock::now();
    Clock::time_point baselineEnd;
    for (int i = 0; i < cycles; ++i) {
        Presence p;
        p.plugBefore = Clock::now();
        sim.ctlOk({"plug"});
        p.plugAfter = Clock::now();
        std::this_thread::sleep_for(std::chrono::milliseconds(interval(random)));
        p.unplugBefore = Clock::now();
        sim.ctlOk({"unplug"});
        presences.push_back(p);
        std::this_thread::sleep_for(std::chrono::milliseconds(interval(random)));
        if (i == std::min(4, cycles - 1))
            baselineEnd = Clock::now();
        ASSERT_TRUE(daemon.running()) << logTail(dir.file("daemon.log"));
    }
    // Every status application gone and reaped: a quit takes at most a
    // start-up and a tick, the reaping one more check.
    EXPECT_TRUE(waitUntil([&] { return watch.living() == 0; }, 6000)) << "status applications still around";
    const auto end = Clock::now();
    watch.stop();
    ASSERT_TRUE(daemon.running()) << logTail(dir.file("daemon.log"));

    // Launches by presence (the latest plug before the launch was seen).
    std::vector<int> launchesOf(presences.size(), 0);
    std::vector<double> quitMs, steadyQuitMs, zombieMs;
    int strayLaunches = 0, unseenAbsences = 0, unseenLongAbsences = 0;
    const auto launches = watch.launches();
    for (const auto &l : launches) {
        int owner = -1;
        for (size_t i = 0; i < presences.size(); ++i)
            if (presences[i].plugBefore <= l.seen)
                owner = int(i);
        if (owner < 0) {
            ++strayLaunches;
            continue;
        }
        ++launchesOf[owner];
        const Presence &p = presences[owner];
        const double quit = std::chrono::duration<double, std::milli>(l.ended - p.unplugBefore).count();
        const bool inStartup = std::chrono::duration<double, std::milli>(p.unplugBefore - l.seen).count() <= 3500;
        // Still running when the card came back: the absence went unseen.
        if (size_t(owner) + 1 < presences.size() && l.ended > presences[owner + 1].plugBefore) {
            const double gap =
                std::chrono::duration<double, std::milli>(presences[owner + 1].plugBefore - p.unplugBefore).count();
            ++unseenAbsences;
            if (!inStartup && gap > 1200)
                ++unseenLongAbsences;
            continue;
        }
        quitMs.push_back(quit);
        if (std::getenv("VELTO_CHURN_VERBOSE"))
            std::printf("churn: presence %d (%.0f ms): VeltoStatus %d seen %.0f ms after the plug, quit %.0f ms after "
                        "the unplug\n",
                        owner, std::chrono::duration<double, std::milli>(p.unplugBefore - p.plugAfter).count(),
                        int(l.pid), std::chrono::duration<double, std::milli>(l.seen - p.plugAfter).count(), quit);
        // Past its start-up (two one-second waits and the first tick), a
        // status application is in its one-second polling.
        if (!inStartup)
            steadyQuitMs.push_back(quit);
        zombieMs.push_back(std::chrono::duration<double, std::milli>(l.reaped - l.ended).count());
    }
    int missed = 0, doubled = 0, longPresences = 0;
    for (size_t i = 0; i < presences.size(); ++i) {
        const double lasted =
            std::chrono::duration<double, std::milli>(presences[i].unplugBefore - presences[i].plugAfter).count();
        if (launchesOf[i] > 1)
            ++doubled;
        // A check sees an absence only when it lasted a whole cycle of the
        // daemon: its one-second sleep plus the probe, which may itself wait
        // up to 500 ms on a loaded machine.
        const double absentBefore = i == 0
            ? 1e9
            : std::chrono::duration<double, std::milli>(presences[i].plugBefore - presences[i - 1].unplugBefore)
                  .count();
        if (lasted > checkMs + 500 && absentBefore > checkMs + 500) {
            ++longPresences;
            if (launchesOf[i] != 1)
                ++missed;
        }
    }
    auto maxOf = [](const std::vector<double> &v) { return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end()); };
    auto median = [](std::vector<double> v) {
        if (v.empty())
            return 0.0;
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };

    // Memory and descriptors: the lowest reading of the first cycles against
    // that of the last ones (a check in progress holds a socket for a moment).
    const auto samples = watch.samples();
    long rssBefore = -1, rssAfter = -1;
    int fdsBefore = -1, fdsAfter = -1;
    const auto lastWindow = end - std::chrono::seconds(8);
    for (const auto &s : samples) {
        if (s.at <= baselineEnd && s.at >= started + std::chrono::seconds(3)) {  // libraries loaded
            rssBefore = rssBefore < 0 ? s.rssKb : std::min(rssBefore, s.rssKb);
            fdsBefore = fdsBefore < 0 ? s.fds : std::min(fdsBefore, s.fds);
        } else if (s.at >= lastWindow) {
            rssAfter = rssAfter < 0 ? s.rssKb : std::min(rssAfter, s.rssKb);
            fdsAfter = fdsAfter < 0 ? s.fds : std::min(fdsAfter, s.fds);
        }
    }

    std::printf(
        "churn: %d cycles in %.0f s: %zu launches (%d presences and absences over one check, %d of them without "
        "exactly one launch, %d with more than one, %d launches while unplugged)\n",
        cycles, msSince(started) / 1000, launches.size(), longPresences, missed, doubled, strayLaunches);
    std::printf("churn: quit after unplug: median %.0f ms, max %.0f ms; in polling (%zu): max %.0f ms; "
                "zombie for at most %.0f ms\n",
                median(quitMs), maxOf(quitMs), steadyQuitMs.size(), maxOf(steadyQuitMs), maxOf(zombieMs));
    // A status application that is in its start-up waits, or between two
    // ticks, when the card goes and comes back never sees the absence: it
    // stays until the next unplug, next to the one the daemon starts for the
    // new presence. Counted and reported; only a polling application that
    // missed an absence longer than a tick fails the run.
    std::printf("churn: %d status applications outlived their presence (absence shorter than a tick or during "
                "start-up), %d of them after a longer absence\n",
                unseenAbsences, unseenLongAbsences);
    std::printf("churn: veltoStatD RSS %ld -> %ld kB, open fds %d -> %d\n", rssBefore, rssAfter, fdsBefore, fdsAfter);

    EXPECT_EQ(strayLaunches, 0);
    EXPECT_EQ(doubled, 0);
    EXPECT_EQ(missed, 0);
    EXPECT_EQ(unseenLongAbsences, 0);
    EXPECT_GT(longPresences, 0) << "no presence lasted a check: the run proves nothing";
    // A tick (1 s) and the probe; in start-up, the waits still to come too.
    EXPECT_LE(maxOf(steadyQuitMs), 1500);
    EXPECT_LE(maxOf(quitMs), 3500);
    // Ended children are collected at the next check.
    EXPECT_LE(maxOf(zombieMs), checkMs + 300);
    ASSERT_GT(rssBefore, 0);
    ASSERT_GT(rssAfter, 0);
#ifndef VELTO_SANITIZED
    EXPECT_LE(rssAfter - rssBefore, 256) << "the daemon's memory grew";
#else
    // AddressSanitizer holds freed memory in quarantine, so resident memory
    // grows without a leak there; the plain build judges growth.
#endif
    EXPECT_LE(fdsAfter, fdsBefore) << "the daemon's descriptors grew";
    EXPECT_EQ(daemon.stop(), SIGTERM) << "veltoStatD ends by SIGTERM";
}

// Bounces shorter than the launcher's check: the tray item sees the card go
// and quits, the launcher never sees the absence. A new tray item must come
// every time (the launcher restarts one that quit because the card went),
// and only one.
TEST(Churn, ShortBouncesNeverLeaveTheUserWithoutATrayItem)
{
    SimDaemon sim(demoScenarioPath());
    TempDir dir;
    auto env = guiEnv(dir);
    env["VELTO_STATD_INTERVAL_MS"] = "";  // the real interval
    Program daemon({VELTO_STATD_PATH, "-f", VELTO_STATUS_PATH}, env, dir.file("daemon.log"));
    ASSERT_GT(daemon.pid(), 0);
    LaunchWatch watch(daemon.pid());
    ASSERT_TRUE(waitUntil([&] { return watch.living() == 1; }, 5000)) << logTail(dir.file("daemon.log"));
    int without = 0;
    for (int bounce = 0; bounce < 8; ++bounce) {
        // Past its start-up waits, the tray item polls and sees every absence.
        std::this_thread::sleep_for(std::chrono::milliseconds(3000));
        const size_t before = watch.launches().size();
        sim.ctlOk({"unplug"});
        std::this_thread::sleep_for(std::chrono::milliseconds(330));
        sim.ctlOk({"plug"});
        // The old one quits at its next poll; its successor comes at the
        // launcher's next check.
        const bool replaced = waitUntil([&] { return watch.launches().size() > before && watch.living() == 1; }, 4000);
        const bool oldStayed = watch.launches().size() == before && watch.living() == 1;
        if (!replaced && !oldStayed)
            ++without;
        EXPECT_LE(watch.living(), 1u) << "two tray items after bounce " << bounce;
    }
    std::printf("short bounces: %d of 8 left no tray item; %zu launches\n", without, watch.launches().size());
    EXPECT_EQ(without, 0) << logTail(dir.file("daemon.log"));
    EXPECT_EQ(daemon.stop(), SIGTERM);
}

// What one fault test runs: veltoStatD (short checks), the pane in
// velto-prefs, and a VeltoStatus of our own (to see its exit status and event
// loop). Ours starts after the daemon's has: a newer VeltoStatus takes over
// from a running one, so ours is the tray item that stays.
struct Suite {
    TempDir dir;
    std::unique_ptr<Program> daemon, status, pane;
    std::unique_ptr<LaunchWatch> launches;

    explicit Suite()
    {
        auto env = guiEnv(dir);
        env["VELTO_STATD_INTERVAL_MS"] = "250";
        daemon = std::make_unique<Program>(std::vector<std::string>{VELTO_STATD_PATH, "-f", VELTO_STATUS_PATH}, env,
                                           dir.file("daemon.log"));
        launches = std::make_unique<LaunchWatch>(daemon->pid());
        pane = std::make_unique<Program>(
            std::vector<std::string>{VELTO_PREFS_PATH, "--report-first-status", VELTO_ADAPTOR_BUNDLE},
            guiEnv(dir, dir.file("pane.latency")), dir.file("pane.log"));
        // The daemon's VeltoStatus past its start-up (it writes to the
        // daemon's log): it has claimed the tray item, so ours claims after.
        const bool daemonLaunched = waitUntil(
            [&] { return readFile(dir.file("daemon.log")).find("waiting for one") != std::string::npos; }, 15000);
        EXPECT_TRUE(daemonLaunched) << "veltoStatD did not start VeltoStatus";
        status = std::make_unique<Program>(std::vector<std::string>{VELTO_STATUS_PATH},
                                           guiEnv(dir, dir.file("status.latency")), dir.file("status.log"));
    }
    LoopLatency statusLoop() const { return readLoopLatency(dir.file("status.latency")); }
    LoopLatency paneLoop() const { return readLoopLatency(dir.file("pane.latency")); }
    std::string logs() const
    {
        std::string out;
        for (const char *name : {"daemon.log", "status.log", "pane.log"})
            out += std::string("--- ") + name + "\n" + logTail(dir.file(name));
        return out;
    }
    // Everything up: the pane showed its status, our VeltoStatus is past its
    // start-up waits (its event loop runs) and the daemon's one gave way to it.
    void waitUntilAttached()
    {
        ASSERT_TRUE(waitUntil(
            [&] { return readFile(dir.file("pane.log")).find("first status shown") != std::string::npos; }, 15000))
            << logs();
        ASSERT_TRUE(waitUntil([&] { return statusLoop().ready; }, 15000)) << logs();
        ASSERT_TRUE(waitUntil([&] { return launches->living() == 0; }, 15000))
            << "the daemon's VeltoStatus did not give way to ours\n"
            << logs();
        ASSERT_TRUE(status->running()) << logs();
    }
    // True when the pane's event loop went on turning for `ms`.
    bool paneLoopTurns(int ms)
    {
        const long before = paneLoop().ticks;
        return waitUntil([&] { return paneLoop().ticks > before + 2; }, ms);
    }
};

TEST(DeadDriver, ProgramsNoticeAKilledDriverAndTakeUpARestartedOne)
{
    SimDaemon sim(demoScenarioPath());
    Suite suite;
    suite.waitUntilAttached();
    if (HasFatalFailure())
        return;
    const size_t launchesBefore = suite.launches->launches().size();

    const auto killed = Clock::now();
    sim.kill(SIGKILL);
    int waitStatus = 0;
    sim.waitForExit(&waitStatus);

    // VeltoStatus: gone at its next tick, by itself and cleanly.
    int status = -1;
    ASSERT_TRUE(suite.status->waitForExit(3000, &status)) << "VeltoStatus still running\n" << suite.logs();
    const double statusQuitMs = msSince(killed);
    // Exit status 3: it quit because the card went.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << "wait status " << status << "\n" << suite.logs();
    EXPECT_LE(statusQuitMs, 1600);
    // The pane lives on and keeps answering; it noticed the card gone at its
    // tick (else it would not attach again below: a pane that still
    // believes itself attached never reopens).
    EXPECT_TRUE(suite.pane->running()) << suite.logs();
    EXPECT_TRUE(suite.paneLoopTurns(2000)) << "the pane's event loop stands still\n" << suite.logs();

    sim.restart();
    const auto restarted = Clock::now();
    // The pane attaches again: it starts a scan, which only the pane does.
    EXPECT_TRUE(waitUntil([&] { return sawMethod(sim, kVeltoMethodStartScan); }, 4000))
        << "the pane did not attach again\n"
        << suite.logs();
    const double paneBackMs = msSince(restarted);
    EXPECT_TRUE(waitUntil([&] { return suite.launches->launches().size() > launchesBefore; }, 3000))
        << "veltoStatD did not start VeltoStatus again\n"
        << suite.logs();
    const double relaunchMs = msSince(restarted);

    const LoopLatency statusLoop = suite.statusLoop(), paneLoop = suite.paneLoop();
    std::printf("dead driver: VeltoStatus quit after %.0f ms; restarted driver: pane attached after %.0f ms, "
                "VeltoStatus relaunched after %.0f ms; longest event-loop block: VeltoStatus %ld ms, pane %ld ms\n",
                statusQuitMs, paneBackMs, relaunchMs, statusLoop.maxBlockedMs, paneLoop.maxBlockedMs);
    EXPECT_LT(paneLoop.maxBlockedMs, 600);
    EXPECT_LT(statusLoop.maxBlockedMs, 600);
    int paneStatus = suite.pane->stop();
    EXPECT_TRUE(WIFEXITED(paneStatus) && WEXITSTATUS(paneStatus) == 0) << "pane wait status " << paneStatus << "\n"
                                                                       << suite.logs();
}

TEST(HungDriver, CallsStayBoundedWhileTheDriverIsStoppedAndResumeAfter)
{
    const int stoppedMs = envInt("VELTO_HUNG_MS", 10000);
    SimDaemon sim(demoScenarioPath());
    Suite suite;
    suite.waitUntilAttached();
    if (HasFatalFailure())
        return;
    sim.resetCalls();
    const size_t launchesBefore = suite.launches->launches().size();

    sim.kill(SIGSTOP);
    const auto stopped = Clock::now();
    // Both event loops keep turning all along (sampled every 200 ms).
    long paneStalls = 0;
    double statusQuitMs = -1;
    while (msSince(stopped) < stoppedMs) {
        if (!suite.paneLoopTurns(1500))
            ++paneStalls;
        if (statusQuitMs < 0 && !suite.status->running())
            statusQuitMs = msSince(stopped);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    sim.kill(SIGCONT);
    const auto resumed = Clock::now();
    EXPECT_EQ(paneStalls, 0) << suite.logs();
    EXPECT_TRUE(suite.pane->running()) << suite.logs();

    // A driver that does not answer is a card that is not there: VeltoStatus
    // quits at a tick, cleanly.
    int status = -1;
    ASSERT_TRUE(suite.status->waitForExit(100, &status)) << "VeltoStatus still running\n" << suite.logs();
    // Exit status 3: it quit because the card went.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << "wait status " << status << "\n" << suite.logs();

    // After SIGCONT: the pane attaches again and veltoStatD starts VeltoStatus.
    EXPECT_TRUE(waitUntil([&] { return sawMethod(sim, kVeltoMethodStartScan); }, 4000)) << "the pane did not resume\n"
                                                                                        << suite.logs();
    const double paneBackMs = msSince(resumed);
    EXPECT_TRUE(waitUntil([&] { return suite.launches->launches().size() > launchesBefore; }, 3000))
        << "veltoStatD did not start VeltoStatus again\n"
        << suite.logs();
    const double relaunchMs = msSince(resumed);

    const LoopLatency statusLoop = suite.statusLoop(), paneLoop = suite.paneLoop();
    std::printf("hung driver (%d ms): VeltoStatus quit after %.0f ms; after SIGCONT the pane attached after %.0f ms, "
                "VeltoStatus relaunched after %.0f ms; longest event-loop block: VeltoStatus %ld ms, pane %ld ms\n",
                stoppedMs, statusQuitMs, paneBackMs, relaunchMs, statusLoop.maxBlockedMs, paneLoop.maxBlockedMs);
    // A call waits 500 ms at most; a tick may meet one such wait and a few
    // quick failures after it.
    EXPECT_LT(statusLoop.maxBlockedMs, 1100);
    EXPECT_LT(paneLoop.maxBlockedMs, 1100);
    int paneStatus = suite.pane->stop();
    EXPECT_TRUE(WIFEXITED(paneStatus) && WEXITSTATUS(paneStatus) == 0) << "pane wait status " << paneStatus;
}

// Damaged preferred-network files read by the real programs at start:
// VeltoStatus and the pane start, run and stop cleanly, and VeltoStatus joins
// nothing but a network of the readable part (the fixture holds "Harbour").
TEST(BadInput, ProgramsStartWithDamagedPreferencesFiles)
{
    const std::string good = readFile(VELTO_HARBOUR_PREFS);
    ASSERT_GT(good.size(), 16u);
    std::mt19937 random(20261212);
    std::string noise(700, '\0');
    for (auto &c : noise)
        c = char(random());
    // One-byte references to one record, 8 MB of them: libplist would build a
    // node for each.
    velto::test::PlistBuilder bombBuilder(1);
    const QByteArray bomb = bombBuilder.keyedArchive("NetProperties", 8'000'000);
    const std::string fifo = "<a FIFO>";
    const std::vector<std::pair<std::string, std::string>> files{
        {"a FIFO nobody writes to", fifo},
        {"8 MB of references to one record", bomb.toStdString()},
        {"empty", ""},
        {"cut after the magic number", good.substr(0, 8)},
        {"cut in the middle", good.substr(0, good.size() / 2)},
        {"cut before the trailer", good.substr(0, good.size() - 1)},
        {"random bytes", noise},
        {"random bytes after the magic number", "bplist00" + noise},
    };
    SimDaemon sim(demoScenarioPath());
    for (const auto &[what, bytes] : files) {
        SCOPED_TRACE(what);
        TempDir dir;
        auto env = guiEnv(dir);
        if (bytes == fifo) {
            ASSERT_EQ(mkfifo(dir.file("home/.veltoPrefs").c_str(), 0600), 0);
        } else {
            std::ofstream(dir.file("home/.veltoPrefs"), std::ios::binary).write(bytes.data(), bytes.size());
        }
        sim.resetCalls();
        env["VELTO_LOOP_LATENCY_FILE"] = dir.file("status.latency");
        Program status({VELTO_STATUS_PATH}, env, dir.file("status.log"));
        env["VELTO_LOOP_LATENCY_FILE"] = "";
        Program pane({VELTO_PREFS_PATH, "--report-first-status", VELTO_ADAPTOR_BUNDLE}, env, dir.file("pane.log"));
        EXPECT_TRUE(waitUntil(
            [&] { return readFile(dir.file("pane.log")).find("first status shown") != std::string::npos; }, 15000))
            << logTail(dir.file("pane.log"));
        // VeltoStatus past its start-up (prefs read, network joined): its
        // event loop runs.
        EXPECT_TRUE(waitUntil([&] { return readLoopLatency(dir.file("status.latency")).ready; }, 15000))
            << logTail(dir.file("status.log"));
        EXPECT_TRUE(status.running()) << logTail(dir.file("status.log"));
        std::printf("damaged preferences (%s): VeltoStatus resident %ld kB\n", what.c_str(), rssKb(status.pid()));
        for (const auto &c : sim.calls()) {
            if (c.method == kVeltoMethodSetSSID) {  // the start-up join
                EXPECT_EQ(c.inputHex, "486172626f7572") << "joined a network not in the file";
            }
        }
        const int paneStatus = pane.stop();
        EXPECT_TRUE(WIFEXITED(paneStatus) && WEXITSTATUS(paneStatus) == 0) << logTail(dir.file("pane.log"));
        const int statusStatus = status.stop();
        EXPECT_TRUE(WIFEXITED(statusStatus) && WEXITSTATUS(statusStatus) == 0) << logTail(dir.file("status.log"));
    }
}

// SIGTERM is a quit like the menu's, even while a tick waits on a slow
// driver: VeltoStatus ends within one call bound, exit status 0, with no
// leak report (under LeakSanitizer a leak makes the exit status non-zero).
TEST(Quit, SigtermEndsVeltoStatusWithinACallBoundWhileACallIsInFlight)
{
    // The reads of a status tick.
    const uint32_t kTickMethods[] = {43, 11, 31, 5, 34, 15, 37, 29, 25, 27, 19, 9, 38, 42, 36, 40, 41};
    SimDaemon sim(demoScenarioPath());
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        TempDir dir;
        auto env = guiEnv(dir);
        env["VELTO_LOOP_LATENCY_FILE"] = dir.file("status.latency");
        Program status({VELTO_STATUS_PATH}, env, dir.file("status.log"));
        ASSERT_TRUE(waitUntil([&] { return readLoopLatency(dir.file("status.latency")).ready; }, 15000))
            << logTail(dir.file("status.log"));
        // Every read of a tick takes 450 ms: a tick lasts seconds, so a call
        // is in flight almost all the time; the calls log says when.
        for (const uint32_t method : kTickMethods)
            sim.ctlOk({"set", "delay", std::to_string(method), "450"});
        sim.resetCalls();
        ASSERT_TRUE(waitUntil([&] { return !sim.calls().empty(); }, 3000));
        std::this_thread::sleep_for(std::chrono::milliseconds(100 + 100 * round));
        const auto signalled = Clock::now();
        const int statusEnd = status.stop(5000);
        const double quitMs = msSince(signalled);
        std::printf("SIGTERM with a call in flight: VeltoStatus ended after %.0f ms\n", quitMs);
        EXPECT_TRUE(WIFEXITED(statusEnd) && WEXITSTATUS(statusEnd) == 0) << "wait status " << statusEnd << "\n"
                                                                         << logTail(dir.file("status.log"));
        EXPECT_LT(quitMs, 500 + 400);  // one call bound, and the exit itself
        for (const uint32_t method : kTickMethods)
            sim.ctlOk({"set", "delay", std::to_string(method), "0"});
    }
}

}  // namespace

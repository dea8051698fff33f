// veltoStatD end to end: the real daemon program against velto-simd, with a
// stand-in "status application" (start_recorder) that records each start.
#include "SimDaemon.h"

#include <velto/veltoMethods.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

using velto::test::SimDaemon;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

struct Record {
    pid_t pid = 0;
    pid_t ppid = 0;
    std::vector<std::string> argv;
};

std::vector<Record> readRecords(const std::string &file)
{
    std::vector<Record> out;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        Record r;
        std::vector<std::string> fields;
        std::string field;
        std::istringstream ls(line);
        while (std::getline(ls, field, '\t'))
            fields.push_back(field);
        if (fields.size() < 3)
            continue;
        r.pid = pid_t(std::stol(fields[0]));
        r.ppid = pid_t(std::stol(fields[1]));
        r.argv.assign(fields.begin() + 2, fields.end());
        out.push_back(r);
    }
    return out;
}

bool waitFor(const std::function<bool()> &condition, std::chrono::milliseconds timeout)
{
    const auto deadline = Clock::now() + timeout;
    while (!condition()) {
        if (Clock::now() > deadline)
            return condition();
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

size_t probes(SimDaemon &sim)
{
    const auto calls = sim.calls();
    return size_t(std::count_if(calls.begin(), calls.end(), [](const velto::test::CallRecord &c) {
        return c.method == kVeltoMethodGetAdapterState;
    }));
}

// Children of `parent` that have ended but were not collected.
std::vector<pid_t> zombieChildren(pid_t parent)
{
    std::vector<pid_t> out;
    DIR *proc = opendir("/proc");
    if (!proc)
        return out;
    while (dirent *e = readdir(proc)) {
        if (!std::isdigit(static_cast<unsigned char>(e->d_name[0])))
            continue;
        std::ifstream stat(std::string("/proc/") + e->d_name + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        // "pid (comm) S ppid ...": the name may hold spaces and parentheses.
        const size_t close = text.rfind(')');
        if (close == std::string::npos || close + 4 > text.size())
            continue;
        char state = 0;
        long ppid = 0;
        if (std::sscanf(text.c_str() + close + 1, " %c %ld", &state, &ppid) == 2 && ppid == parent && state == 'Z')
            out.push_back(pid_t(std::atol(e->d_name)));
    }
    closedir(proc);
    return out;
}

// The daemon program as a child of the test, its stdout and stderr into a pipe.
class StatD {
public:
    StatD(const std::vector<std::string> &args, const std::string &cwd = {})
    {
        std::vector<std::string> all{VELTO_STATD_PATH};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char *> argv;
        for (auto &a : all)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) {
            ADD_FAILURE() << "pipe: " << std::strerror(errno);
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
        if (!cwd.empty())
            posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
        const int rc = posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        m_out = fds[0];
        if (rc != 0) {
            m_pid = 0;
            ADD_FAILURE() << "cannot start veltoStatD: " << std::strerror(rc);
        }
    }
    ~StatD()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            int status;
            waitpid(m_pid, &status, 0);
        }
        if (m_out >= 0)
            close(m_out);
    }
    StatD(const StatD &) = delete;
    StatD &operator=(const StatD &) = delete;

    pid_t pid() const { return m_pid; }

    // Waits for the program to end; false when it is still running.
    bool waitForExit(int *status, std::chrono::milliseconds timeout)
    {
        const bool ended = waitFor(
            [&] {
                pid_t r = waitpid(m_pid, status, WNOHANG);
                return r == m_pid;
            },
            timeout);
        if (ended)
            m_pid = 0;
        return ended;
    }

    // Everything written to stdout and stderr so far (after the program has ended).
    std::string output()
    {
        std::string text;
        char buf[256];
        ssize_t n;
        while ((n = read(m_out, buf, sizeof buf)) > 0)
            text.append(buf, size_t(n));
        return text;
    }

private:
    pid_t m_pid = 0;
    int m_out = -1;
};

class LauncherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char templ[] = "/tmp/velto-statd-test-XXXXXX";
        ASSERT_NE(mkdtemp(templ), nullptr);
        dir = templ;
        recordFile = dir + "/starts.log";
        setenv("VELTO_RECORD_FILE", recordFile.c_str(), 1);
        unsetenv("VELTO_RECORD_LINGER_MS");
        unsetenv("VELTO_RECORD_EXIT_STATUS");
        setenv("VELTO_STATD_INTERVAL_MS", "100", 1);
    }
    void TearDown() override
    {
        unsetenv("VELTO_STATD_INTERVAL_MS");
        killDetachedDaemons();
        removeTree(dir);
    }

    // A detached daemon of a failed test would run on: find ours by the
    // record file in their environment and end them.
    void killDetachedDaemons() const
    {
        const std::string mark = "VELTO_RECORD_FILE=" + recordFile;
        DIR *proc = opendir("/proc");
        if (!proc)
            return;
        while (dirent *e = readdir(proc)) {
            if (!std::isdigit(static_cast<unsigned char>(e->d_name[0])))
                continue;
            std::ifstream in(std::string("/proc/") + e->d_name + "/environ");
            std::string env((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            char exe[4096] = {};
            readlink((std::string("/proc/") + e->d_name + "/exe").c_str(), exe, sizeof exe - 1);
            if (std::string(exe) == VELTO_STATD_PATH && env.find(mark + '\0') != std::string::npos)
                ::kill(pid_t(std::atol(e->d_name)), SIGKILL);
        }
        closedir(proc);
    }

    // A link to the stand-in at `relative` inside the test folder (folders
    // created as needed); returns the full path.
    std::string standIn(const std::string &relative)
    {
        std::string path = dir + "/" + relative;
        for (size_t slash = dir.size() + 1; (slash = path.find('/', slash)) != std::string::npos; ++slash)
            mkdir(path.substr(0, slash).c_str(), 0700);
        EXPECT_EQ(symlink(VELTO_RECORDER_PATH, path.c_str()), 0) << path << ": " << std::strerror(errno);
        return path;
    }

    std::vector<Record> records() const { return readRecords(recordFile); }

    static void removeTree(const std::string &path)
    {
        if (DIR *d = opendir(path.c_str())) {
            while (dirent *e = readdir(d)) {
                const std::string name = e->d_name;
                if (name != "." && name != "..")
                    removeTree(path + "/" + name);
            }
            closedir(d);
            rmdir(path.c_str());
        } else {
            unlink(path.c_str());
        }
    }

    std::string dir;
    std::string recordFile;
};

TEST_F(LauncherTest, WithoutPathPrintsUsageAndExits255)
{
    const std::vector<std::vector<std::string>> cases = {{}, {"-f"}, {"--foreground", "--"}};
    for (const auto &args : cases) {
        StatD statd(args);
        int status = 0;
        // It must not detach: the very process started ends with 255.
        ASSERT_TRUE(statd.waitForExit(&status, 5s));
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 255);
        EXPECT_EQ(statd.output(), "Usage is: veltoStatD <status app executable path> ");
    }
}

TEST_F(LauncherTest, StartsAboutOneSecondAfterPresenceAndNotAgainWhilePresent)
{
    unsetenv("VELTO_STATD_INTERVAL_MS");  // the real one-second checks
    SimDaemon sim(velto::test::demoScenarioPath());
    const std::string app = standIn("VeltoStatus");
    const auto started = Clock::now();
    StatD statd({"--foreground", app});

    ASSERT_TRUE(waitFor([&] { return !records().empty(); }, 5s));
    const auto after = Clock::now() - started;
    EXPECT_GE(after, 800ms);
    EXPECT_LE(after, 2500ms);

    // Three more checks with the card still there start nothing.
    const size_t seen = probes(sim);
    ASSERT_TRUE(waitFor([&] { return probes(sim) >= seen + 3; }, 6s));
    const auto r = records();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].argv, std::vector<std::string>{app});
    EXPECT_EQ(r[0].ppid, statd.pid());  // started directly, no shell between
}

TEST_F(LauncherTest, StartsOnceMoreAfterEachReplugAndReapsItsChildren)
{
    SimDaemon sim(velto::test::demoScenarioPath(), /*unplugged=*/true);
    const std::string app = standIn("VeltoStatus");
    StatD statd({"-f", app});

    // Absent from the start: nothing is started.
    std::this_thread::sleep_for(500ms);  // five checks at 100 ms
    EXPECT_TRUE(records().empty());

    const int cycles = 4;
    for (int i = 1; i <= cycles; ++i) {
        sim.ctlOk({"plug"});
        ASSERT_TRUE(waitFor([&] { return records().size() == size_t(i); }, 5s)) << "cycle " << i;
        const size_t seen = probes(sim);
        ASSERT_TRUE(waitFor([&] { return probes(sim) >= seen + 3; }, 5s));
        EXPECT_EQ(records().size(), size_t(i)) << "started again while present";
        sim.ctlOk({"unplug"});
        // The card must be seen absent at one check (every 100 ms).
        std::this_thread::sleep_for(500ms);
    }
    sim.ctlOk({"plug"});
    ASSERT_TRUE(waitFor([&] { return records().size() == size_t(cycles + 1); }, 5s));
    const size_t seen = probes(sim);
    ASSERT_TRUE(waitFor([&] { return probes(sim) >= seen + 2; }, 5s));

    // Every stand-in has exited by now; the checks since have collected them.
    for (const auto &r : records())
        EXPECT_EQ(r.ppid, statd.pid());
    EXPECT_TRUE(zombieChildren(statd.pid()).empty());
}

TEST_F(LauncherTest, StartsPathsLiterallyWithoutAShell)
{
    // Spaces, shell syntax and a path longer than any fixed command buffer.
    std::string longPath;
    for (int i = 0; i < 6; ++i)
        longPath += std::string(100, char('a' + i)) + "/";
    longPath += "VeltoStatus";
    const std::vector<std::string> cases = {
        "Velto Status/Velto Status", "x; touch INJECTED; y", "$(touch INJECTED)",
        "`touch INJECTED`",          "a'b\"c|d&e>INJECTED",  longPath,
    };
    SimDaemon sim(velto::test::demoScenarioPath());
    for (const std::string &relative : cases) {
        SCOPED_TRACE(relative);
        std::remove(recordFile.c_str());
        const std::string app = standIn(relative);
        StatD statd({"-f", app}, dir);
        ASSERT_TRUE(waitFor([&] { return records().size() == 1; }, 5s));
        EXPECT_EQ(records()[0].argv, std::vector<std::string>{app});
        struct stat st;
        EXPECT_NE(stat((dir + "/INJECTED").c_str(), &st), 0) << "a shell interpreted the path";
    }
    EXPECT_GT(dir.size() + 1 + longPath.size(), 512u);
}

TEST_F(LauncherTest, DetachesAndStillFindsARelativePath)
{
    SimDaemon sim(velto::test::demoScenarioPath());
    standIn("bin dir/VeltoStatus");
    pid_t daemonPid = 0;
    {
        StatD statd({"bin dir/VeltoStatus"}, dir);
        int status = 0;
        // The process started returns at once; the daemon lives on detached.
        ASSERT_TRUE(statd.waitForExit(&status, 5s));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_EQ(statd.output(), "");
        ASSERT_TRUE(waitFor([&] { return !records().empty(); }, 5s));
        daemonPid = records()[0].ppid;
        EXPECT_NE(daemonPid, statd.pid());
    }
    ASSERT_GT(daemonPid, 1);
    EXPECT_EQ(records()[0].argv, std::vector<std::string>{dir + "/bin dir/VeltoStatus"});
    char cwd[64] = {};
    EXPECT_GT(readlink(("/proc/" + std::to_string(daemonPid) + "/cwd").c_str(), cwd, sizeof cwd - 1), 0);
    EXPECT_STREQ(cwd, "/");
    EXPECT_EQ(::kill(daemonPid, SIGTERM), 0);
    EXPECT_TRUE(waitFor([&] { return ::kill(daemonPid, 0) != 0; }, 5s));
}

// A registry given relative to the folder veltoStatD was started in still
// names the same folder after the daemon moved to the root folder.
TEST_F(LauncherTest, DetachedDaemonKeepsARelativeRegistry)
{
    SimDaemon sim(velto::test::demoScenarioPath());
    standIn("VeltoStatus");
    const std::string registry = sim.registry();
    ASSERT_EQ(registry.rfind("/tmp/", 0), 0u) << registry;  // beside the test folder
    setenv("VELTO_REGISTRY", ("../" + registry.substr(5)).c_str(), 1);
    pid_t daemonPid = 0;
    {
        StatD statd({"VeltoStatus"}, dir);
        int status = 0;
        ASSERT_TRUE(statd.waitForExit(&status, 5s));
        setenv("VELTO_REGISTRY", registry.c_str(), 1);
        ASSERT_TRUE(waitFor([&] { return !records().empty(); }, 5s)) << "the detached daemon never saw the card";
        daemonPid = records()[0].ppid;
    }
    ASSERT_GT(daemonPid, 1);
    EXPECT_EQ(::kill(daemonPid, SIGTERM), 0);
    EXPECT_TRUE(waitFor([&] { return ::kill(daemonPid, 0) != 0; }, 5s));
}

// The status application quits with status 3 when it saw the card go; when
// the card is back before a check saw it absent, the launcher starts a new
// one. After any other end (the user's Quit) it waits for a replug.
TEST_F(LauncherTest, StartsAgainAfterACardGoneExitWhileTheCardIsBack)
{
    SimDaemon sim(velto::test::demoScenarioPath());
    const std::string app = standIn("VeltoStatus");
    struct Case {
        const char *exitStatus;
        size_t starts;  // at least (2), or exactly in a second's checks (1)
    };
    for (const Case &c : {Case{"3", 2}, Case{"0", 1}, Case{"1", 1}}) {
        std::remove(recordFile.c_str());
        setenv("VELTO_RECORD_EXIT_STATUS", c.exitStatus, 1);
        setenv("VELTO_RECORD_LINGER_MS", "150", 1);
        StatD statd({"-f", app});
        ASSERT_TRUE(waitFor([&] { return !records().empty(); }, 5s));
        if (c.starts > 1) {
            // Waited for, not timed: a loaded machine may take longer than
            // the checks' interval to start it again.
            EXPECT_TRUE(waitFor([&] { return records().size() >= c.starts; }, 5s)) << "exit status " << c.exitStatus;
        } else {
            std::this_thread::sleep_for(1000ms);  // ten checks
            EXPECT_EQ(records().size(), c.starts) << "exit status " << c.exitStatus;
        }
    }
}

}  // namespace

// The autostart entry and the systemd user unit may both start a launcher:
// the user's second one ends at once, with status 0 (a unit that met the
// autostart's launcher has not failed) and having started nothing, whether
// the first runs in the foreground or detached.
TEST_F(LauncherTest, ASecondLauncherOfTheUserEndsAtOnce)
{
    SimDaemon sim(velto::test::demoScenarioPath());
    const std::string app = standIn("VeltoStatus");
    for (const bool detached : {false, true}) {
        SCOPED_TRACE(detached ? "the first detached" : "the first in the foreground");
        std::remove(recordFile.c_str());
        std::optional<StatD> foreground;
        if (detached) {
            StatD starter({app});
            int status = 0;
            ASSERT_TRUE(starter.waitForExit(&status, 5s));
        } else {
            foreground.emplace(std::vector<std::string>{"-f", app});
        }
        ASSERT_TRUE(waitFor([&] { return records().size() == 1; }, 5s));
        const pid_t first = records()[0].ppid;

        StatD second({"-f", app});
        int status = -1;
        ASSERT_TRUE(second.waitForExit(&status, 5s)) << "a second launcher runs beside the first";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_NE(second.output().find("another veltoStatD of this user runs (process " + std::to_string(first) + ")"),
                  std::string::npos);
        const size_t seen = probes(sim);
        ASSERT_TRUE(waitFor([&] { return probes(sim) >= seen + 3; }, 5s));
        EXPECT_EQ(records().size(), 1u);

        if (detached) {
            EXPECT_EQ(::kill(first, SIGTERM), 0);
            EXPECT_TRUE(waitFor([&] { return ::kill(first, 0) != 0; }, 5s));
        }
    }
}

// The lock goes with the launcher however it ends, and the status
// application it started does not keep it: a launcher killed outright while
// its tray item lives on is followed by one that runs and launches.
TEST_F(LauncherTest, AKilledLauncherLeavesNoLockBehind)
{
    SimDaemon sim(velto::test::demoScenarioPath());
    setenv("VELTO_RECORD_LINGER_MS", "20000", 1);
    const std::string app = standIn("VeltoStatus");
    {
        StatD first({"-f", app});
        ASSERT_TRUE(waitFor([&] { return records().size() == 1; }, 5s));
        ASSERT_EQ(::kill(first.pid(), SIGKILL), 0);
        int status = 0;
        ASSERT_TRUE(first.waitForExit(&status, 5s));
    }
    const pid_t orphan = records()[0].pid;
    EXPECT_EQ(::kill(orphan, 0), 0) << "the started program should outlive its launcher here";

    StatD next({"-f", app});
    const bool launched = waitFor([&] { return records().size() == 2; }, 5s);
    for (const Record &r : records())
        ::kill(r.pid, SIGKILL);
    ASSERT_TRUE(launched) << "the launcher after a killed one started nothing";
    EXPECT_EQ(records()[1].ppid, next.pid());
}

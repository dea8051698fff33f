// Real programs of the suite as processes for the reliability tests: start
// them in their own process group with a few environment overrides, watch
// them through /proc, and never leave one behind.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

namespace velto::test {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0);

// Polls `done` every 10 ms until it holds or timeoutMs passed.
bool waitUntil(const std::function<bool()> &done, int timeoutMs);

// A child process in a process group of its own. The destructor kills the
// whole group (SIGKILL) if it is still running and reaps the child.
class Program {
public:
    // args[0] is the executable; env entries override (or with an empty
    // value, remove) variables of this process's environment; stdout and
    // stderr go to `logPath` (appended) when given.
    Program(const std::vector<std::string> &args, const std::map<std::string, std::string> &env = {},
            const std::string &logPath = {});
    ~Program();
    Program(const Program &) = delete;
    Program &operator=(const Program &) = delete;

    pid_t pid() const { return m_pid; }
    bool running();
    // Waits for the end and reaps; false when still running after timeoutMs.
    bool waitForExit(int timeoutMs, int *status = nullptr);
    void signal(int sig);  // to the process group
    // SIGTERM, then SIGKILL to the group after timeoutMs; returns the status.
    int stop(int timeoutMs = 3000);

private:
    pid_t m_pid = 0;
    bool m_reaped = false;
    int m_status = -1;
};

// What /proc says about a process.
struct ProcInfo {
    pid_t pid = 0;
    pid_t ppid = 0;
    char state = '?';
    unsigned long long startTicks = 0;  // field 22, to tell reused ids apart
};
bool readProc(pid_t pid, ProcInfo &out);
std::vector<ProcInfo> childrenOf(pid_t parent);
long rssKb(pid_t pid);  // VmRSS, -1 when unreadable
int openFds(pid_t pid);  // entries of /proc/PID/fd, -1 when unreadable

// The lateness file of the event-loop monitor (VELTO_LOOP_LATENCY_FILE).
struct LoopLatency {
    long maxBlockedMs = -1;
    long ticks = -1;
    bool ready = false;  // the program said its start-up is over
};
LoopLatency readLoopLatency(const std::string &path);

// A fresh folder under TMPDIR (or /tmp), removed with its files at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string &path() const { return m_path; }
    std::string file(const std::string &name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

std::string readFile(const std::string &path);

}  // namespace velto::test

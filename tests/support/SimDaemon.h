// Runs the simulated adaptor driver (velto-simd) as a real process for a
// test, on a private registry folder, and drives it with velto-simctl.
//
// The fixture belongs to no test framework: it hands every failure it finds
// (a simulator that does not start, a control command that fails, a
// simulator that does not end cleanly) to the failure hooks of the process.
// A test program links the adapter of its framework, which installs them:
// VeltoSimFixtureGTest (a GoogleTest failure of the running test) or
// VeltoSimFixtureQtTest (a Qt Test failure of the running test function).
// A program without an adapter aborts at the first failure, so that a
// failure can never leave a test program passing.
#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

namespace velto::test {

struct CallRecord {
    uint32_t method;
    std::vector<uint32_t> scalars;
    std::string inputHex;
};

// How a test framework takes the fixture's failures. `fail` records a
// failure of the running test (file and line name the fixture's check);
// `testName` names the running test for call dumps ("" when the program's
// name and a serial number are enough).
struct FailureHooks {
    void (*fail)(const char *file, int line, const std::string &message);
    std::string (*testName)();
};
// Installs the hooks for the whole process (adapters do this as the program
// starts); returns the previous ones.
FailureHooks setFailureHooks(const FailureHooks &hooks);

class SimDaemon {
public:
    // Starts velto-simd as a real process on a fresh private registry folder
    // (mkdtemp), waits (at most 5 s) until its control socket answers, and
    // sets VELTO_REGISTRY in this process's environment to that folder.
    // scenario: path of a JSON scenario; "" is the simulator's built-in
    // default card (radio on, infrastructure mode, no name set) with no
    // networks in range. Use demoScenarioPath() for the demo.
    // A daemon that fails to start is a failure (pid() stays 0).
    explicit SimDaemon(const std::string &scenario = "", bool unplugged = false);
    // SIGCONT (should it be stopped) and SIGTERM, wait, remove the folder;
    // SIGKILL if it does not exit within 2 s. Restores VELTO_REGISTRY.
    // A daemon that did not exit with status 0 (it crashed, or a sanitizer
    // reported) is a failure.
    ~SimDaemon();
    SimDaemon(const SimDaemon &) = delete;
    SimDaemon &operator=(const SimDaemon &) = delete;

    const std::string &registry() const;
    pid_t pid() const;  // 0 once the process has been reaped

    // Runs velto-simctl with these arguments (the real tool, as a process,
    // no shell) on this registry; returns its exit status, stdout into *out
    // if given. Its stderr goes to this process's stderr.
    int ctl(const std::vector<std::string> &args, std::string *out = nullptr);
    // Like ctl, but a non-zero status is a failure; returns stdout.
    std::string ctlOk(const std::vector<std::string> &args);
    std::vector<CallRecord> calls();  // parsed `calls`
    void resetCalls();
    void kill(int sig);  // e.g. SIGKILL, SIGSTOP, SIGCONT
    // Starts a new daemon process on the same registry (after a kill); a
    // previous process still around is killed first.
    void restart();
    // Waits (at most timeoutMs) for the process to end and reaps it; its
    // wait status goes to *status. False when it is still running.
    bool waitForExit(int *status, int timeoutMs = 2000);

private:
    void start();
    void dumpCalls();

    std::string m_scenario;
    bool m_unplugged;
    std::string m_registry;
    pid_t m_pid = 0;
    std::string m_previousRegistry;
    std::string m_dumpName;
    bool m_hadPreviousRegistry = false;
};

// The shipped demo scenario in the source tree: three networks in range,
// "Harbour" (open), "Lighthouse" (WEP, key 0a1b2c3d4e) and "Deckchair" (ad hoc).
std::string demoScenarioPath();

// Writes a scenario with `networks` networks in range (at most 256) into
// folder `dir` and returns its path: "Flat 1", "Flat 2", ... with signals
// from strong to weak, every third one WEP (key 0a1b2c3d4e), on channels 1
// to 11. A crowded place, such as a block of flats or a station.
std::string writeCrowdedScenario(const std::string &dir, int networks);

}  // namespace velto::test

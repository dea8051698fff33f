/*
 * Runs the velto-simd simulator as a child process for tests and drives it through velto-simctl.
 * The constructor makes a private registry folder, points VELTO_REGISTRY at it and starts the
 * daemon, which counts as ready once its control socket in that folder answers. ctl, ctlOk, calls
 * and resetCalls each spawn velto-simctl against that folder and read its output; calls parses the
 * daemon's record of received calls. Failures go through swappable hooks that abort by default, so
 * a test adapter installs its own with setFailureHooks. The destructor dumps the calls when asked,
 * stops the daemon, deletes the folder and restores VELTO_REGISTRY.
 */
#include "SimDaemon.h"

#include <velto/iokit_wire.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Passed to posix_spawn, so the daemon and velto-simctl inherit this process's current
// environment, including the VELTO_REGISTRY the constructor sets.
extern char **environ;

namespace velto::test {
namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kStartTimeout = std::chrono::seconds(5);
constexpr int kStopTimeoutMs = 2000;
// File name of the daemon's control socket inside the registry folder.
constexpr const char *kControlSocket = "velto-simd.control";

// Without an adapter's hooks nothing would record a failure: stop the
// program rather than let it pass.
void abortOnFailure(const char *file, int line, const std::string &message)
{
    std::fprintf(stderr, "%s:%d: velto-simd fixture: %s (no test framework hooks installed; aborting)\n", file, line,
                 message.c_str());
    std::fflush(nullptr);
    std::abort();
}

std::string noTestName()
{
    return {};
}

// constinit makes the defaults usable before any static constructor runs; setFailureHooks replaces
// both hooks.
constinit FailureHooks hooks{abortOnFailure, noTestName};

#define VELTO_SIM_FAIL(message) hooks.fail(__FILE__, __LINE__, (message))

// Spawns `argv` with a clean signal state; stdout to `outFd` when >= 0.
pid_t spawn(const std::vector<std::string> &args, int outFd, int errFd)
{
    // The pointers point into `args`, which outlives the posix_spawn call.
    std::vector<char *> argv;
    for (const auto &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (outFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, outFd, STDOUT_FILENO);
    if (errFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, errFd, STDERR_FILENO);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // The child starts with no blocked signals and default handling of these four, so a test
    // process that blocks or ignores SIGTERM or SIGCHLD does not pass that on, and the
    // destructor's SIGTERM still ends the daemon.
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (int s : {SIGTERM, SIGINT, SIGPIPE, SIGCHLD})
        sigaddset(&defaults, s);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    // posix_spawn does not search PATH, so args[0] must be a path to the program.
    int rc = posix_spawn(&pid, argv[0], &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    // posix_spawn returns its error number instead of setting errno; 0 is returned as "no pid",
    // which every caller checks.
    if (rc != 0) {
        VELTO_SIM_FAIL("cannot start " + args[0] + ": " + std::strerror(rc));
        return 0;
    }
    return pid;
}

bool controlAnswers(const std::string &registry)
{
    return wire::answersAt(registry + "/" + kControlSocket, SOCK_STREAM);
}

void removeTree(const std::string &dir)
{
    if (DIR *d = opendir(dir.c_str())) {
        while (dirent *e = readdir(d)) {
            std::string name = e->d_name;
            if (name == "." || name == "..")
                continue;
            std::string path = dir + "/" + name;
            // A directory fails unlink with EISDIR and is emptied recursively; the folder itself
            // goes with the rmdir at the end.
            if (unlink(path.c_str()) != 0 && errno == EISDIR)
                removeTree(path);
        }
        closedir(d);
    }
    rmdir(dir.c_str());
}

// Reads runs of digits separated by spaces or commas and stops at any other character; "2, 7"
// gives {2, 7} and "" gives {}.
std::vector<uint32_t> parseScalars(const std::string &list)
{
    std::vector<uint32_t> out;
    size_t i = 0;
    while (i < list.size()) {
        while (i < list.size() && (list[i] == ' ' || list[i] == ','))
            ++i;
        if (i >= list.size())
            break;
        size_t end = i;
        while (end < list.size() && list[end] >= '0' && list[end] <= '9')
            ++end;
        if (end == i)
            break;
        out.push_back(uint32_t(std::stoul(list.substr(i, end - i))));
        i = end;
    }
    return out;
}

// One line of `calls`: {"method": 23, "scalars": [2], "input": "0a1b2c3d4e"}
bool parseCall(const std::string &line, CallRecord &out)
{
    // The line must match this exact layout; any other layout returns false and calls() reports it
    // as a failure.
    const std::string m = "{\"method\": ", s = ", \"scalars\": [", in = "], \"input\": \"";
    if (line.compare(0, m.size(), m) != 0)
        return false;
    size_t sPos = line.find(s);
    size_t inPos = line.find(in);
    // The size check keeps the input's length non-negative, so the line must run at least to the
    // two closing characters.
    if (sPos == std::string::npos || inPos == std::string::npos || inPos < sPos ||
        line.size() < inPos + in.size() + 2 || line.compare(line.size() - 2, 2, "\"}") != 0)
        return false;
    // For the example line above, the method text is "23", the scalar text is "2" and the input is
    // "0a1b2c3d4e".
    out.method = uint32_t(std::stoul(line.substr(m.size(), sPos - m.size())));
    out.scalars = parseScalars(line.substr(sPos + s.size(), inPos - sPos - s.size()));
    out.inputHex = line.substr(inPos + in.size(), line.size() - 2 - inPos - in.size());
    return true;
}

}  // namespace

// Returns the hooks in use so the caller can put them back later.
FailureHooks setFailureHooks(const FailureHooks &next)
{
    FailureHooks previous = hooks;
    hooks = next;
    return previous;
}

std::string demoScenarioPath()
{
    return VELTO_SIM_DEMO_SCENARIO;
}

// Writes a scenario with `networks` entries. For networks = 10 and i = 2: ssid "Flat 3", bssid
// 00:40:96:00:02:01, channel 3, rssi -30 - 120/10 = -42, and a WEP key, as on every third entry.
// The two bssid bytes taken from i keep up to 65536 bssids distinct, and rssi falls from -30
// toward -89.
std::string writeCrowdedScenario(const std::string &dir, int networks)
{
    std::string json = R"({"card": {"mac": "00:0a:95:5e:71:02"}, "networks": [)";
    char entry[256];
    for (int i = 0; i < networks; ++i) {
        std::snprintf(entry, sizeof entry,
                      R"(%s{"ssid": "Flat %d", "bssid": "00:40:96:%02x:%02x:01", "channel": %d, "rssi": %d%s})",
                      i ? ", " : "", i + 1, (i >> 8) & 0xff, i & 0xff, 1 + i % 11,
                      -30 - (i * 60) / std::max(networks, 1), i % 3 == 2 ? R"(, "wepKey": "0a1b2c3d4e")" : "");
        json += entry;
    }
    json += "]}\n";
    const std::string path = dir + "/crowded-" + std::to_string(networks) + ".json";
    // The temporary stream closes at the end of the statement, so the file is complete before its
    // path is returned.
    std::ofstream(path) << json;
    return path;
}

SimDaemon::SimDaemon(const std::string &scenario, bool unplugged) : m_scenario(scenario), m_unplugged(unplugged)
{
    const char *tmp = std::getenv("TMPDIR");
    // The length cap keeps the folder plus "/velto-simd.control" within the size of a Unix socket
    // address (sun_path).
    std::string base = (tmp && *tmp && std::strlen(tmp) < 60) ? tmp : "/tmp";
    std::string templ = base + "/velto-sim-XXXXXX";
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) {
        VELTO_SIM_FAIL("mkdtemp " + templ + ": " + std::strerror(errno));
        return;
    }
    m_registry = buf.data();
    // Kept so the destructor can restore the earlier value; setenv runs before start so the
    // daemon, velto-simctl and programs the test launches all use this registry.
    if (const char *prev = std::getenv("VELTO_REGISTRY")) {
        m_hadPreviousRegistry = true;
        m_previousRegistry = prev;
    }
    setenv("VELTO_REGISTRY", m_registry.c_str(), 1);
    start();
}

void SimDaemon::start()
{
    std::vector<std::string> args{VELTO_SIMD_PATH, "--registry", m_registry};
    if (!m_scenario.empty()) {
        args.push_back("--scenario");
        args.push_back(m_scenario);
    }
    if (m_unplugged)
        args.push_back("--unplugged");
    m_pid = spawn(args, -1, -1);
    if (!m_pid)
        return;
    const auto deadline = Clock::now() + kStartTimeout;
    // Polls every 2 ms until the socket answers, the daemon exits (reaped, m_pid cleared) or 5 s
    // pass; on timeout m_pid stays set so the destructor still stops it.
    while (!controlAnswers(m_registry)) {
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = 0;
            VELTO_SIM_FAIL("velto-simd exited at start with wait status " + std::to_string(status));
            return;
        }
        if (Clock::now() > deadline) {
            VELTO_SIM_FAIL("velto-simd did not answer on " + m_registry + " within 5 s");
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// With VELTO_CALL_DUMP_DIR set, every call the daemon received is appended
// to a file per daemon, so that the calls of whole test runs can be compared
// before and after a change. The file is named after the program (and the
// running test, where the framework names it) and numbered in the order the
// daemons first dump: the first free number in the folder, so that a program
// run one test at a time names its files as a run of the whole program does.
void SimDaemon::dumpCalls()
{
    const char *dir = std::getenv("VELTO_CALL_DUMP_DIR");
    if (!dir || !*dir || !m_pid)
        return;
    if (m_dumpName.empty()) {
        std::string name = program_invocation_short_name;
        if (const std::string test = hooks.testName(); !test.empty())
            name += "." + test;
        // A test name such as "Suite/Case" would otherwise form a path; slashes and spaces become
        // underscores.
        for (char &c : name)
            if (c == '/' || c == ' ')
                c = '_';
        // O_EXCL claims a number atomically: with name.1.calls and name.2.calls present, this
        // daemon gets name.3.calls. The name then stays fixed, so resetCalls and the destructor
        // append to the same file.
        for (int serial = 1; m_dumpName.empty(); ++serial) {
            const std::string path = std::string(dir) + "/" + name + "." + std::to_string(serial) + ".calls";
            int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (fd >= 0) {
                close(fd);
                m_dumpName = path;
            } else if (errno != EEXIST) {
                VELTO_SIM_FAIL("cannot create a call dump in " + std::string(dir) + ": " + std::strerror(errno));
                return;
            }
        }
    }
    std::string text;
    // ctl rather than ctlOk: a failed read adds nothing to the dump and reports no failure.
    if (ctl({"calls"}, &text) == 0)
        std::ofstream(m_dumpName, std::ios::app) << text;
}

SimDaemon::~SimDaemon()
{
    // Dumped first, while the daemon still runs and can answer.
    dumpCalls();
    if (m_pid) {
        // SIGCONT first: a stopped daemon must run to act on SIGTERM, and a
        // SIGCONT arriving during its exit can upset the leak checker.
        ::kill(m_pid, SIGCONT);
        ::kill(m_pid, SIGTERM);
        int status = 0;
        // On success waitForExit has already cleared m_pid.
        if (!waitForExit(&status, kStopTimeoutMs)) {
            ::kill(m_pid, SIGKILL);
            waitpid(m_pid, &status, 0);
            m_pid = 0;
            // Slow under heavy load with sanitizers; the simulator's own tests
            // check that SIGTERM ends it cleanly.
            std::cerr << "SimDaemon: velto-simd did not stop within 2 s of SIGTERM; killed\n";
        } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            // A crash or a sanitizer report during the test ends up here.
            VELTO_SIM_FAIL("velto-simd ended with wait status " + std::to_string(status));
        }
    }
    if (!m_registry.empty())
        removeTree(m_registry);
    const char *now = std::getenv("VELTO_REGISTRY");
    // Restored only if VELTO_REGISTRY still names this folder, so daemons destroyed in reverse
    // order of creation restore each earlier value in turn.
    if (now && now == m_registry) {
        if (m_hadPreviousRegistry)
            setenv("VELTO_REGISTRY", m_previousRegistry.c_str(), 1);
        else
            unsetenv("VELTO_REGISTRY");
    }
}

const std::string &SimDaemon::registry() const
{
    return m_registry;
}

pid_t SimDaemon::pid() const
{
    return m_pid;
}

bool SimDaemon::waitForExit(int *status, int timeoutMs)
{
    // No daemon counts as already exited; ECHILD below means the child was reaped elsewhere.
    if (!m_pid)
        return true;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        pid_t r = waitpid(m_pid, status, WNOHANG);
        if (r == m_pid || (r < 0 && errno == ECHILD)) {
            m_pid = 0;
            return true;
        }
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

int SimDaemon::ctl(const std::vector<std::string> &args, std::string *out)
{
    int pipeFds[2];
    // O_CLOEXEC keeps both ends out of the child apart from its stdout copy, so the read loop sees
    // end of file once velto-simctl exits.
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        VELTO_SIM_FAIL(std::string("pipe: ") + std::strerror(errno));
        return -1;
    }
    std::vector<std::string> argv{VELTO_SIMCTL_PATH, "--registry", m_registry};
    argv.insert(argv.end(), args.begin(), args.end());
    pid_t child = spawn(argv, pipeFds[1], -1);
    close(pipeFds[1]);
    std::string text;
    char buffer[65536];
    // Reading everything before waitpid keeps a child with long output from blocking on a full
    // pipe.
    for (;;) {
        ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        text.append(buffer, size_t(n));
    }
    close(pipeFds[0]);
    // A failed spawn has already been reported; the pipe gave nothing and -1 is returned.
    if (!child)
        return -1;
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) { }
    if (out)
        *out = std::move(text);
    // Exit code, or 128 plus the signal number as a shell reports it: SIGKILL gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A non-zero status is reported through the hooks, yet the output is still returned.
std::string SimDaemon::ctlOk(const std::vector<std::string> &args)
{
    std::string out;
    int status = ctl(args, &out);
    if (status != 0) {
        std::string joined;
        for (const auto &a : args)
            joined += " " + a;
        VELTO_SIM_FAIL("velto-simctl" + joined + " exited with status " + std::to_string(status));
    }
    return out;
}

// Blank lines are skipped; every other line must parse, and one that does not is reported and left
// out.
std::vector<CallRecord> SimDaemon::calls()
{
    std::vector<CallRecord> records;
    const std::string text = ctlOk({"calls"});
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        if (line.empty())
            continue;
        CallRecord r;
        if (parseCall(line, r))
            records.push_back(std::move(r));
        else
            VELTO_SIM_FAIL("unexpected line from velto-simctl calls: " + line);
    }
    return records;
}

void SimDaemon::resetCalls()
{
    // Dumped before the reset so the calls made so far still reach the dump file.
    dumpCalls();
    ctlOk({"reset-calls"});
}

void SimDaemon::kill(int sig)
{
    if (!m_pid)
        return;
    ::kill(m_pid, sig);
    // Only SIGKILL is reaped here; after other signals, such as SIGSTOP, m_pid stays set so the
    // destructor can SIGCONT and SIGTERM the daemon.
    if (sig == SIGKILL) {
        int status;
        waitpid(m_pid, &status, 0);
        m_pid = 0;
    }
}

// Kills and reaps any running daemon, then starts a new one in the same registry with the same
// scenario and flags.
void SimDaemon::restart()
{
    if (m_pid) {
        ::kill(m_pid, SIGKILL);
        int status;
        waitpid(m_pid, &status, 0);
        m_pid = 0;
    }
    start();
}

}  // namespace velto::test

/*
 * Starts the suite's programs as child processes, watches any process through /proc, and provides
 * polling, a temporary folder and file reading for the reliability tests. A Program spawns its
 * child as the leader of a new process group, so signal, stop and the destructor can reach the
 * child and what it started through the negative pid. running() is the only place that reaps the
 * child; waitForExit and stop poll it and then read the cached wait status. readProc parses
 * /proc/PID/stat, and childrenOf, rssKb and openFds build on /proc the same way.
 */
#include "Programs.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// POSIX leaves the declaration of environ to the program, so it is declared here for the spawn
// environment.
extern char **environ;

namespace velto::test {

double msSince(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// done is checked before the deadline, so a timeout of 0 still makes one check, and a condition
// that turns true during the last sleep is still seen.
bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (done())
            return true;
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

Program::Program(const std::vector<std::string> &args, const std::map<std::string, std::string> &env,
                 const std::string &logPath)
{
    // Inherited entries whose name appears in env are dropped. Only the non-empty overrides are
    // added back, so {"HOME":"/x","VELTO_STATD_INTERVAL_MS":""} replaces HOME and removes the
    // interval variable.
    std::vector<std::string> envStrings;
    for (char **e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        if (!env.count(name))
            envStrings.push_back(entry);
    }
    for (const auto &[name, value] : env)
        if (!value.empty())
            envStrings.push_back(name + "=" + value);
    // envp and argv point into envStrings and args, which stay alive until posix_spawn has copied
    // them.
    std::vector<char *> envp, argv;
    for (auto &s : envStrings)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    for (const auto &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!logPath.empty()) {
        // stdout is opened on the log, then stderr is made a copy of it, so both streams append to
        // one file.
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    }
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // The child starts with no blocked signals and with every signal at its default action,
    // whatever this test process has set.
    sigset_t none, defaults;
    sigemptyset(&none);
    sigfillset(&defaults);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    // A process group of 0 makes the child the leader of a new group whose id equals its pid,
    // which is what kill(-m_pid) relies on.
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    // argv[0] is used as a path, with no PATH search. posix_spawn returns the error number instead
    // of setting errno.
    const int rc = posix_spawn(&m_pid, argv[0], &actions, &attr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) {
        // With m_pid at 0, every other method does nothing and stop returns -1.
        m_pid = 0;
        ADD_FAILURE() << "cannot start " << args[0] << ": " << std::strerror(rc);
    }
}

Program::~Program()
{
    // SIGCONT first resumes a group that signal(SIGSTOP) left stopped. The blocking waitpid then
    // reaps the leader.
    if (m_pid > 0 && !m_reaped) {
        ::kill(-m_pid, SIGCONT);
        ::kill(-m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    } else if (m_pid > 0) {
        ::kill(-m_pid, SIGKILL);  // whatever the group still holds
    }
}

bool Program::running()
{
    if (m_pid <= 0 || m_reaped)
        return false;
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the child runs. Only a result equal to the pid records
    // the status and ends polling for good.
    const pid_t r = waitpid(m_pid, &status, WNOHANG);
    if (r == m_pid) {
        m_status = status;
        m_reaped = true;
        return false;
    }
    return true;
}

bool Program::waitForExit(int timeoutMs, int *status)
{
    // When the child was never started, this returns true at once, and *status gets -1.
    const bool ended = waitUntil([this] { return !running(); }, timeoutMs);
    if (ended && status)
        *status = m_status;
    return ended;
}

void Program::signal(int sig)
{
    if (m_pid > 0 && !m_reaped)
        ::kill(-m_pid, sig);
}

int Program::stop(int timeoutMs)
{
    if (m_pid > 0 && !m_reaped) {
        ::kill(m_pid, SIGTERM);
        if (!waitForExit(timeoutMs)) {
            ::kill(-m_pid, SIGKILL);
            waitForExit(5000);
        }
    }
    // This is the raw wait status. For a child killed by SIGTERM on Linux it equals SIGTERM
    // itself, and it is -1 when the child was never reaped.
    return m_status;
}

bool readProc(pid_t pid, ProcInfo &out)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(in, text))
        return false;
    // The name (field 2) may hold spaces and parentheses: fields resume
    // after the last ')'.
    const size_t close = text.rfind(')');
    if (close == std::string::npos)
        return false;
    // The +2 skips the ')' and the space after it: "12 (a b) S 1 …" leaves "S 1 …". f[0] is field
    // 3 (state), f[1] field 4 (ppid) and f[19] field 22 (start time).
    std::istringstream rest(text.substr(close + 2));
    std::string field;
    std::vector<std::string> f;
    while (rest >> field && f.size() < 20)
        f.push_back(field);
    if (f.size() < 20)
        return false;
    out.pid = pid;
    out.state = f[0][0];
    out.ppid = pid_t(std::stol(f[1]));
    out.startTicks = std::stoull(f[19]);
    return true;
}

std::vector<ProcInfo> childrenOf(pid_t parent)
{
    std::vector<ProcInfo> found;
    if (DIR *d = opendir("/proc")) {
        while (dirent *e = readdir(d)) {
            // Only entries that start with a digit 1 to 9 are process ids; "self" and the dot
            // entries are skipped. A process that ends before it is read fails readProc and is
            // left out.
            if (e->d_name[0] < '1' || e->d_name[0] > '9')
                continue;
            ProcInfo info;
            if (readProc(pid_t(std::atol(e->d_name)), info) && info.ppid == parent)
                found.push_back(info);
        }
        closedir(d);
    }
    return found;
}

long rssKb(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.compare(0, 6, "VmRSS:") == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

int openFds(pid_t pid)
{
    DIR *d = opendir(("/proc/" + std::to_string(pid) + "/fd").c_str());
    if (!d)
        return -1;
    int n = 0;
    // Every entry except "." and ".." is one open descriptor.
    while (dirent *e = readdir(d))
        if (e->d_name[0] != '.')
            ++n;
    closedir(d);
    return n;
}

LoopLatency readLoopLatency(const std::string &path)
{
    LoopLatency out;
    std::ifstream in(path);
    std::string key;
    long value;
    // Reading stops at the first pair that does not parse. Unknown keys are ignored, and a later
    // value overwrites an earlier one; a missing file keeps the defaults (-1, -1, false).
    while (in >> key >> value) {
        if (key == "max_blocked_ms")
            out.maxBlockedMs = value;
        else if (key == "ticks")
            out.ticks = value;
        else if (key == "ready")
            out.ready = value != 0;
    }
    return out;
}

TempDir::TempDir()
{
    const char *tmp = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset. mkdtemp replaces the XXXXXX in the buffer itself, so
    // pattern becomes the created path.
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/velto-rel-XXXXXX";
    if (mkdtemp(pattern.data()))
        m_path = pattern;
    else
        ADD_FAILURE() << "mkdtemp: " << std::strerror(errno);
}

TempDir::~TempDir()
{
    if (m_path.empty())
        return;
    // std::function lets the lambda call itself. On Linux, unlink fails with EISDIR on a
    // directory, which then gets emptied recursively; rmdir comes after its contents.
    std::function<void(const std::string &)> remove = [&](const std::string &dir) {
        if (DIR *d = opendir(dir.c_str())) {
            while (dirent *e = readdir(d)) {
                const std::string name = e->d_name;
                if (name == "." || name == "..")
                    continue;
                const std::string p = dir + "/" + name;
                if (unlink(p.c_str()) != 0 && errno == EISDIR)
                    remove(p);
            }
            closedir(d);
        }
        rmdir(dir.c_str());
    };
    remove(m_path);
}

std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    // A file that cannot be opened yields an empty string.
    s << in.rdbuf();
    return s.str();
}

}  // namespace velto::test

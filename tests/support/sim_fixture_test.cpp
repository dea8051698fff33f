// The simulator fixture's failures fail the test program of either
// framework: each probe program is run as a process, one test at a time.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Declared by hand so that run can pass this process's environment to posix_spawn unchanged.
extern char **environ;

namespace {

// What one probe run left behind: its wait status and all it wrote, with both streams going into
// one pipe.
struct ProcessRun {
    // Stays -1 when the pipe or the spawn fails; run has already recorded that failure.
    int status = -1;  // wait status
    std::string output;  // stdout and stderr
};

// Runs args[0] as a path, with no PATH search, using args as its argv. It returns only once the
// process has ended and been reaped; any failure to set it up is a failure of the calling test.
ProcessRun run(const std::vector<std::string> &args)
{
    ProcessRun r;
    int fds[2];
    // Both ends close on exec. The dup2 actions give the child stdout and stderr as copies without
    // that flag, so the child keeps only those two.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe: " << std::strerror(errno);
        return r;
    }
    std::vector<char *> argv;
    for (const auto &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    pid_t pid = 0;
    // posix_spawn reports its error as the return value, not through errno, which is why
    // strerror(rc) is used below.
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end must be closed before reading, or read would never see end of file
    // after the child exits.
    close(fds[1]);
    char buffer[4096];
    // Drains the pipe before waitpid, because a child that filled the pipe with nobody reading
    // would block and never end. A read interrupted by a signal is retried; any other error keeps
    // what has been read so far.
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        r.output.append(buffer, size_t(n));
    }
    close(fds[0]);
    // A failed spawn leaves no child to wait for; the read above saw end of file at once because
    // no process held the write end.
    if (rc != 0) {
        ADD_FAILURE() << "cannot start " << args[0] << ": " << std::strerror(rc);
        return r;
    }
    // Retries only when interrupted; r.status then holds the raw wait status for the WIF macros.
    while (waitpid(pid, &r.status, 0) < 0 && errno == EINTR) { }
    return r;
}

struct Case {
    const char *what;
    std::vector<std::string> args;
    const char *message;  // the fixture's report; null for a test that passes
};

// Exits 0 when the case passes; with a failure, exits non-zero by itself
// (neither a crash nor a signal) and says what the fixture found.
void expectOutcome(const Case &c)
{
    // Names the case in every failure below, since one test runs all the cases in a loop.
    SCOPED_TRACE(c.what);
    const ProcessRun r = run(c.args);
    // A probe expected to pass must exit normally with status 0.
    if (!c.message) {
        EXPECT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0) << "wait status " << r.status << "\n"
                                                                       << r.output;
        return;
    }
    // A failing probe must exit by itself with a non-zero status, so a signal does not count. Its
    // output must hold the fixture's message, so that this failure and no other one is what failed
    // it.
    EXPECT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) != 0) << "wait status " << r.status << "\n" << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
}

// Each probe test runs alone through --gtest_filter, so only one fixture failure can fail the
// program.
TEST(SimFixture, FailuresFailGoogleTestPrograms)
{
    const auto probe = [](const char *test) {
        return std::vector<std::string>{VELTO_GTEST_PROBE, std::string("--gtest_filter=Probe.") + test};
    };
    // The last case expects the GoogleTest adapter's own text for a failure after RUN_ALL_TESTS,
    // which it prints before ending with EXIT_FAILURE.
    const Case cases[] = {
        {"a test that uses the simulator and passes", probe("Passes"), nullptr},
        {"a simulator that cannot start", probe("SimulatorCannotStart"), "velto-simd exited at start"},
        {"a control command that fails", probe("BadControlCommand"), "velto-simctl no-such-command exited with status"},
        {"a simulator ended by a signal", probe("SimulatorEndsBadly"), "velto-simd ended with wait status"},
        {"a simulator ended by a signal after the run", probe("SimulatorEndsBadlyAfterTheRun"),
         "Failure outside the test run: velto-simd ended with wait status"},
    };
    for (const auto &c : cases)
        expectOutcome(c);
}

TEST(SimFixture, FailuresFailQtTestPrograms)
{
    // Qt Test takes a test function's name as an argument and runs only that function.
    const auto probe = [](const char *function) { return std::vector<std::string>{VELTO_QTEST_PROBE, function}; };
    const Case cases[] = {
        {"a function that uses the simulator and passes", probe("passes"), nullptr},
        {"a simulator that cannot start", probe("simulatorCannotStart"), "velto-simd exited at start"},
        {"a control command that fails", probe("badControlCommand"), "velto-simctl no-such-command exited with status"},
        {"a simulator ended by a signal", probe("simulatorEndsBadly"), "velto-simd ended with wait status"},
        {"a simulator ended by a signal, found in cleanup()", probe("simulatorEndsBadlyInCleanup"),
         "velto-simd ended with wait status"},
        {"a simulator ended by a signal after the test functions", probe("simulatorEndsBadlyAfterTheRun"),
         "velto-simd ended with wait status"},
    };
    for (const auto &c : cases)
        expectOutcome(c);
}

// Without an adapter nothing records the failure: the program must stop.
TEST(SimFixture, FailureWithoutAnAdapterAbortsTheProgram)
{
    // The probe inherits this limit, so its expected abort leaves no core file; the limit also
    // stays for the rest of this test process.
    const rlimit noCore{0, 0};  // the abort is expected: no core file
    setrlimit(RLIMIT_CORE, &noCore);
    const ProcessRun r = run({VELTO_BARE_PROBE});
    // With no adapter the fixture aborts: the probe must end by SIGABRT rather than by exiting,
    // and its output must still name the failure.
    EXPECT_TRUE(WIFSIGNALED(r.status) && WTERMSIG(r.status) == SIGABRT) << "wait status " << r.status << "\n"
                                                                        << r.output;
    EXPECT_NE(r.output.find("velto-simd exited at start"), std::string::npos) << r.output;
}

}  // namespace

// GoogleTest adapter of the simulator fixture: its failures are failures of
// the running test. Linked as an object, so that it installs itself in every
// program that links it.
#include "SimDaemon.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace velto::test {
namespace {

// Between the start and the end of RUN_ALL_TESTS a failure is recorded; a
// daemon that outlives the run (a static one) has no run to fail, so its
// failure ends the program instead.
std::atomic<bool> g_running{false};

class RunWindow final : public ::testing::EmptyTestEventListener {
    void OnTestProgramStart(const ::testing::UnitTest &) override { g_running = true; }
    void OnTestProgramEnd(const ::testing::UnitTest &) override { g_running = false; }
};

void fail(const char *file, int line, const std::string &message)
{
    if (g_running) {
        ADD_FAILURE_AT(file, line) << message;
        return;
    }
    std::fprintf(stderr, "%s:%d: Failure outside the test run: %s\n", file, line, message.c_str());
    std::fflush(nullptr);
    std::_Exit(EXIT_FAILURE);
}

std::string testName()
{
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    return info ? std::string(info->test_suite_name()) + "." + info->name() : std::string();
}

[[maybe_unused]] const bool g_installed = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new RunWindow);
    setFailureHooks({fail, testName});
    return true;
}();

}  // namespace
}  // namespace velto::test

// Qt Test adapter of the simulator fixture: its failures are failures of the
// running test function (init and cleanup included), so the program's exit
// status counts them. Linked as an object, so that it installs itself in
// every program that links it.
#include "SimDaemon.h"

#include <QTest>

#include <cstdio>
#include <cstdlib>

namespace velto::test {
namespace {

void fail(const char *file, int line, const std::string &message)
{
    if (QTest::currentTestFunction()) {
        QTest::qFail(message.c_str(), file, line);
        return;
    }
    // Before or after the test functions Qt Test has no result to record it
    // in: end the program instead.
    std::fprintf(stderr, "FAIL!  : %s outside any test function\n   Loc: [%s(%d)]\n", message.c_str(), file, line);
    std::fflush(nullptr);
    std::_Exit(EXIT_FAILURE);
}

// Named after the test function, so that a test added or run alone does not
// renumber the recordings of the others.
std::string testName()
{
    const char *function = QTest::currentTestFunction();
    return function ? function : "";
}

[[maybe_unused]] const bool g_installed = [] {
    setFailureHooks({fail, testName});
    return true;
}();

}  // namespace
}  // namespace velto::test

#include "Launcher.h"

#include "ProcessStarter.h"

#include <cerrno>
#include <ctime>
#include <sys/wait.h>
#include <utility>

namespace {

void sleepFor(std::chrono::milliseconds interval)
{
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(interval).count();
    timespec left{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
    // A signal (such as SIGCHLD from the status application) must not cut
    // the wait short.
    while (nanosleep(&left, &left) != 0 && errno == EINTR) { }
}

}  // namespace

Launcher::Launcher(std::string statusAppPath) : m_strStatusAppPath(std::move(statusAppPath))
{
}

void Launcher::check()
{
    ProcessStarter::reapFinishedChildren([this](pid_t pid, int status) {
        if (pid != m_launchedPid)
            return;
        m_launchedPid = 0;
        // It saw the card go; whether the card is back is this check's question.
        if (WIFEXITED(status) && WEXITSTATUS(status) == kExitCardGone)
            m_bLaunched = false;
    });
    if (!m_veltoNIC.cardIsPresent()) {
        m_bLaunched = false;
        return;
    }
    if (m_bLaunched)
        return;
    // A start that fails is not retried until the card has gone and come back.
    m_launchedPid = ProcessStarter::start(m_strStatusAppPath);
    m_bLaunched = true;
    ++m_ulLaunches;
}

void Launcher::run(std::chrono::milliseconds interval)
{
    for (;;) {
        sleepFor(interval);
        check();
    }
}

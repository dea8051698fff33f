#include "ProcessStarter.h"

#include <cerrno>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>

extern char **environ;

pid_t ProcessStarter::start(const std::string &path, int *error)
{
    // argv[0] is the path itself; the string lives until posix_spawn returns.
    char *const argv[] = {const_cast<char *>(path.c_str()), nullptr};

    // The child starts with an empty signal mask and default dispositions,
    // whatever this process blocks or ignores.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigfillset(&defaults);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], nullptr, &attr, argv, environ);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) {
        if (error)
            *error = rc;
        return 0;
    }
    if (error)
        *error = 0;
    return pid;
}

int ProcessStarter::reapFinishedChildren(const std::function<void(pid_t, int)> &ended)
{
    int reaped = 0;
    for (;;) {
        int status;
        const pid_t pid = waitpid(-1, &status, WNOHANG);
        if (pid > 0) {
            ++reaped;
            if (ended)
                ended(pid, status);
            continue;
        }
        if (pid < 0 && errno == EINTR)
            continue;
        return reaped;  // 0: children still running; -1 (ECHILD): none left
    }
}

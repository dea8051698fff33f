// veltoStatD: waits for the Velto adaptor and starts the status application
// each time the card is plugged in.
//
//   veltoStatD [-f|--foreground] [--] <status app executable path>
//
// Without -f the program detaches into the background (as a classic
// daemon); -f keeps it in the foreground, for systemd and for tests. A
// second launcher of the same user ends at once with status 0.
#include "InstanceLock.h"
#include "Launcher.h"

#include <velto/RuntimeFolder.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

// The daemon changes its working folder to the root, so relative paths are
// anchored in the folder it was started in first.
std::string absolutePath(const std::string &path)
{
    if (path.empty() || path.front() == '/')
        return path;
    std::string cwd;
    if (char *dir = getcwd(nullptr, 0)) {
        cwd = dir;
        std::free(dir);
    }
    if (cwd.empty())
        return path;
    return cwd + (cwd.back() == '/' ? "" : "/") + path;
}

// Testing hook: VELTO_STATD_INTERVAL_MS shortens the one-second wait between
// checks (0 to 60000); anything else keeps one second.
std::chrono::milliseconds checkInterval()
{
    const char *text = std::getenv("VELTO_STATD_INTERVAL_MS");
    if (text && *text) {
        char *end = nullptr;
        const long ms = std::strtol(text, &end, 10);
        if (*end == '\0' && ms >= 0 && ms <= 60'000)
            return std::chrono::milliseconds(ms);
    }
    return std::chrono::seconds(1);
}

}  // namespace

int main(int argc, char *argv[])
{
    bool foreground = false;
    const char *path = nullptr;
    for (int i = 1; i < argc && !path; ++i) {
        if (std::strcmp(argv[i], "-f") == 0 || std::strcmp(argv[i], "--foreground") == 0) {
            foreground = true;
        } else if (std::strcmp(argv[i], "--") == 0) {
            if (i + 1 < argc)
                path = argv[i + 1];
            break;
        } else {
            path = argv[i];  // further arguments are ignored
        }
    }
    if (!path) {
        std::printf("Usage is: veltoStatD <status app executable path> ");
        std::fflush(stdout);
        return -1;
    }

    Launcher launcher(absolutePath(path));
    // The registry folder, too, is looked up again after the move to the
    // root folder, by this process and by the programs it starts.
    if (const char *registry = std::getenv("VELTO_REGISTRY"); registry && *registry && registry[0] != '/')
        setenv("VELTO_REGISTRY", absolutePath(registry).c_str(), 1);

    // Taken before detaching, so that a second launcher says so where it was
    // started. Status 0: for systemd a unit that found the autostart entry's
    // launcher running has not failed, and must not be restarted.
    InstanceLock lock;
    const velto::runtime::Folder folder = velto::runtime::folder();
    const InstanceLock::Result claim =
        folder.usable() ? lock.acquire(folder.path + "/veltoStatD.lock") : InstanceLock::Result::Unguarded;
    if (claim == InstanceLock::Result::HeldByOther) {
        const std::string who = lock.holder() > 0 ? " (process " + std::to_string(lock.holder()) + ")" : "";
        std::fprintf(stderr, "veltoStatD: another veltoStatD of this user runs%s; this one ends\n", who.c_str());
        return 0;
    }
    if (claim == InstanceLock::Result::Unguarded)
        std::fprintf(stderr, "veltoStatD: warning: cannot guard against a second launcher: %s\n",
                     folder.usable() ? lock.errorString().c_str() : folder.error.c_str());

    if (!foreground) {
        // Root folder, null streams, new session; the result does not matter
        // (a daemon that could not detach still does its job).
        [[maybe_unused]] const int detached = daemon(0, 0);
    }
    lock.recordOwner();
    launcher.run(checkInterval());
}

/*
 * Finds and checks the per-user folder that holds the service sockets, and offers two helpers the
 * transport relies on: a check of who is at the other end of a socket, and a warning printed only
 * once. folder() takes the path from VELTO_REGISTRY, else from the user's own runtime folder, else
 * from a folder under /tmp named by the effective user id. It then passes that path to
 * checkPrivateFolder(), which may create it. A folder passes only when it is a real directory, not
 * a link, owned by the effective user and closed to group and others.
 */
#include <velto/RuntimeFolder.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/socket.h>
#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

namespace velto::runtime {
namespace {

// Permission bits as four octal digits for messages; for example a directory mode of 040755 prints
// as "0755".
std::string modeText(mode_t mode)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04o", unsigned(mode & 07777));
    return text;
}

// Prefixes the working directory to a relative path, so "velto" run from /home/u gives
// "/home/u/velto" and run from "/" gives "/velto"; when the working directory cannot be read, the
// path is returned unchanged.
std::string absolute(const std::string &path)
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

// The user's own $XDG_RUNTIME_DIR, or "" when it is unset or not safe to use.
std::string ownRuntimeDir()
{
    const char *run = std::getenv("XDG_RUNTIME_DIR");
    if (!run || run[0] != '/')
        return {};
    struct stat st { };
    // The variable may name another user's folder (a shell started with
    // su, a service with a copied environment): only our own is used.
    if (stat(run, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & 077) != 0)
        return {};
    return run;
}

}  // namespace

bool checkPrivateFolder(const std::string &path, bool create, std::string *error)
{
    const std::string advice = " (or set VELTO_REGISTRY to a folder of your own with mode 0700)";
    struct stat st { };
    // lstat rather than stat, so that a symbolic link at the path is seen and refused below
    // instead of followed.
    if (lstat(path.c_str(), &st) != 0) {
        if (errno != ENOENT || !create) {
            *error = "cannot use the folder " + path + ": " + std::strerror(errno);
            return false;
        }
        // EEXIST is accepted because another process may create the folder between the lstat and
        // here; the checks that follow judge whatever is there.
        if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
            *error = "cannot create the folder " + path + ": " + std::strerror(errno);
            return false;
        }
        // The process's umask may have taken more than group and other bits.
        if (int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC); fd >= 0) {
            struct stat created { };
            if (fstat(fd, &created) == 0 && created.st_uid == geteuid())
                fchmod(fd, 0700);
            close(fd);
        }
        // Stats again, so the type, owner and mode checks below see the folder as it is now.
        if (lstat(path.c_str(), &st) != 0) {
            *error = "cannot use the folder " + path + ": " + std::strerror(errno);
            return false;
        }
    }
    if (S_ISLNK(st.st_mode)) {
        *error = path + " is a symbolic link; the suite's sockets need a real folder: remove the link" + advice;
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        *error = path + " is not a folder: remove it" + advice;
        return false;
    }
    if (st.st_uid != geteuid()) {
        *error = path + " belongs to user " + std::to_string(st.st_uid) + ", not to you (user " +
            std::to_string(geteuid()) + "); whoever owns it could pose as the adaptor: have it removed" + advice;
        return false;
    }
    if ((st.st_mode & 077) != 0) {
        *error = path + " is open to other users (mode " + modeText(st.st_mode) + "): run chmod 700 " + path;
        return false;
    }
    return true;
}

Folder folder()
{
    Folder f;
    // An empty VELTO_REGISTRY counts as unset.
    if (const char *env = std::getenv("VELTO_REGISTRY"); env && *env)
        f.path = absolute(env);
    else if (std::string run = ownRuntimeDir(); !run.empty())
        f.path = run + "/velto";
    else
        f.path = "/tmp/velto-" + std::to_string(geteuid());
    // The result is ignored here: any failure is left as a message in f.error for the caller.
    checkPrivateFolder(f.path, true, &f.error);
    return f;
}

bool peerIsTrusted(int fd, uid_t *peer, pid_t *pid)
{
    ucred cred{};
    socklen_t length = sizeof cred;
    // SO_PEERCRED gives the peer's credentials as they were when the connection was made; a short
    // answer is refused as well.
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0 || length != sizeof cred)
        return false;
    if (peer)
        *peer = cred.uid;
    if (pid)
        *pid = cred.pid;
    // peer and pid are filled in even when this returns false, so callers can name the refused
    // process.
    return cred.uid == geteuid() || cred.uid == 0;
}

void warnOnce(const std::string &text)
{
    static std::mutex mutex;
    static auto *seen = new std::set<std::string>;  // never destroyed: usable from atexit handlers
    {
        std::lock_guard lock(mutex);
        // Texts are compared exactly; only the first occurrence is printed, and the printing runs
        // outside the lock.
        if (!seen->insert(text).second)
            return;
    }
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
    syslog(LOG_USER | LOG_WARNING, "%s", text.c_str());
}

}  // namespace velto::runtime

#include "InstanceLock.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

InstanceLock::~InstanceLock()
{
    if (m_fd >= 0)
        close(m_fd);
}

InstanceLock::Result InstanceLock::acquire(const std::string &path)
{
    // Close-on-exec: the status application and whatever it starts must not
    // keep the lock of a launcher that has gone.
    m_fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (m_fd < 0) {
        m_error = path + ": " + std::strerror(errno);
        return Result::Unguarded;
    }
    int rc;
    while ((rc = flock(m_fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) { }
    if (rc == 0)
        return Result::Acquired;
    if (errno != EWOULDBLOCK) {
        m_error = path + ": " + std::strerror(errno);
        close(m_fd);
        m_fd = -1;
        return Result::Unguarded;
    }
    char text[32] = {};
    const ssize_t n = pread(m_fd, text, sizeof text - 1, 0);
    if (n > 0) {
        char *end = nullptr;
        const long pid = std::strtol(text, &end, 10);
        if (end != text && pid > 0)
            m_holder = pid_t(pid);
    }
    close(m_fd);
    m_fd = -1;
    return Result::HeldByOther;
}

void InstanceLock::recordOwner()
{
    if (m_fd < 0)
        return;
    const std::string text = std::to_string(getpid()) + "\n";
    // Only a hint for a later launcher's message; the lock is what counts.
    if (ftruncate(m_fd, 0) == 0) {
        [[maybe_unused]] const ssize_t written = pwrite(m_fd, text.data(), text.size(), 0);
    }
}

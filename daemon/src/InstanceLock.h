#pragma once

#include <string>
#include <sys/types.h>

/// One launcher per user. Two would each start the status application when
/// the card appears, and the second tray item would take over from the first
/// at every plug; that happens as soon as the autostart entry and the
/// systemd user unit are both on. The lock is an flock on a file in the
/// private runtime folder: the kernel drops it when its holder ends, however
/// it ends, so nothing stale is left behind, and it survives the fork into
/// the background because the forked daemon shares the open file.
class InstanceLock {
public:
    enum class Result {
        Acquired,  // this process is the user's launcher
        HeldByOther,  // another launcher of this user runs (holder())
        Unguarded,  // no lock could be taken (errorString()); run anyway
    };

    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

    /// Takes the lock file `path`, creating it (mode 0600) when missing.
    Result acquire(const std::string &path);
    /// Writes this process's id into the lock file, for the message of a
    /// later launcher; called again after the fork into the background.
    void recordOwner();

    /// The holder's process id as it recorded it; 0 when unknown.
    pid_t holder() const { return m_holder; }
    const std::string &errorString() const { return m_error; }

private:
    int m_fd = -1;
    pid_t m_holder = 0;
    std::string m_error;
};

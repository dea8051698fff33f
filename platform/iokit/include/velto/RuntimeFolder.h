// Where the suite's sockets live, and whom they may be shared with.
//
// The adaptor's services, the simulator's control socket and the front
// ends' single-instance sockets all live in one private folder per user:
//   1. $VELTO_REGISTRY when set (tests and demos; made absolute against the
//      working folder);
//   2. else "velto" in $XDG_RUNTIME_DIR, when that folder is the user's own
//      and closed to others;
//   3. else /tmp/velto-<uid>.
// Whichever it is, it is used only when it is a real folder (not a link),
// owned by the user and closed to everyone else (no group or other bits); a
// missing folder is created that way. Anything else is refused with a
// message that says what is wrong and how to fix it: anyone who can write
// to the folder could publish a fake adaptor and receive the user's keys.
#pragma once

#include <string>
#include <sys/types.h>

namespace velto::runtime {

struct Folder {
    std::string path;  // the chosen folder, also when it was refused
    std::string error;  // empty when the folder may be used

    bool usable() const { return error.empty(); }
};

// Chooses the folder as above, creating it when missing, and checks it.
Folder folder();

// Checks (and with `create`, creates when missing) one folder as above.
// False with a message in *error when it must not be used.
bool checkPrivateFolder(const std::string &path, bool create, std::string *error);

// Whether the process at the other end of a connected Unix socket runs as
// this process's user or as root; *peer receives its uid (and *pid its
// process id) when the kernel tells them.
bool peerIsTrusted(int fd, uid_t *peer = nullptr, pid_t *pid = nullptr);

// Writes a warning once per distinct text for the life of the process, to
// standard error and the system log: the presence probe runs every second
// and must not repeat a refusal each time.
void warnOnce(const std::string &text);

}  // namespace velto::runtime

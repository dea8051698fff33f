// velto-simctl: test/demo-only control tool of the simulated adaptor driver.
// Talks to velto-simd over its control socket in the registry folder.
//
// Exit status: 0 done; 1 refused by the daemon (bad value) or a file that
// cannot be read; 2 not a command or wrong arguments; 3 no daemon answering.
#include "control_proto.h"
#include "files.h"

#include <velto/RuntimeFolder.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <iostream>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

namespace control = velto::sim::control;

constexpr int kRefused = 1;
constexpr int kUsage = 2;
constexpr int kNoDaemon = 3;
// How many seconds send and recv may block before failing: a daemon that accepts but never answers
// ends in kNoDaemon.
constexpr int kAnswerTimeoutSeconds = 10;

// Lists each command's usage line from the protocol's table and returns status, so callers can
// write return usage(...).
int usage(std::ostream &out, int status)
{
    out << "usage: velto-simctl [--registry DIR] COMMAND [ARGS]\n"
           "Controls the simulated Velto adaptor driver velto-simd (tests and demos).\n"
           "Commands:\n";
    for (const auto &c : control::commands())
        out << "  " << c.usage << "\n";
    return status;
}

int fail(int status, const std::string &message)
{
    std::cerr << "velto-simctl: " << message << "\n";
    return status;
}

// Loops over partial sends and retries on EINTR. MSG_NOSIGNAL keeps a closed peer from raising
// SIGPIPE, so the failure comes back as false instead.
bool sendAll(int fd, const std::string &data)
{
    size_t sent = 0;
    while (sent < data.size()) {
        ssize_t n = send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += size_t(n);
    }
    return true;
}

}  // namespace

int main(int argc, char **argv)
{
    // Ignored as well, so no write to a closed socket or pipe kills the tool.
    std::signal(SIGPIPE, SIG_IGN);
    std::string registry;
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Options count only before the command word; after it every word, even "--registry", is
        // an argument of the command.
        if (args.empty() && a == "--registry") {
            if (i + 1 >= argc)
                return usage(std::cerr, kUsage);
            registry = argv[++i];
        } else if (args.empty() && (a == "--help" || a == "-h")) {
            return usage(std::cout, 0);
        } else {
            args.push_back(a);
        }
    }
    if (args.empty())
        return usage(std::cerr, kUsage);
    const control::CommandInfo *info = control::findCommand(args[0]);
    if (!info)
        return fail(kUsage, "unknown command '" + args[0] + "' (velto-simctl --help lists them)");
    const int count = int(args.size()) - 1;
    // count leaves out the command word: "scenario file.json" gives 1.
    if (count < info->minArgs || count > info->maxArgs)
        return fail(kUsage, std::string("usage: ") + info->usage);

    // Files travel by content: the daemon may run elsewhere in the tree.
    if (args[0] == "scenario" || args[0] == "raw-scan-list") {
        std::string content, error;
        if (!velto::sim::readFile(args[1], content, control::kMaxFile, &error))
            return fail(kRefused, error);
        // The file's content replaces its path as the argument sent, bounded by kMaxFile.
        args[1] = std::move(content);
    }

    if (registry.empty()) {
        const velto::runtime::Folder folder = velto::runtime::folder();
        if (!folder.usable())
            return fail(kNoDaemon, folder.error);
        registry = folder.path;
    } else if (std::string error; !velto::runtime::checkPrivateFolder(registry, false, &error)) {
        if (struct stat st{}; lstat(registry.c_str(), &st) != 0 && errno == ENOENT)
            return fail(kNoDaemon, "no velto-simd is running on registry " + registry + " (no such folder)");
        return fail(kNoDaemon, error);
    }
    const std::string path = registry + "/" + control::kSocketName;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // sun_path needs room for the terminating NUL, hence >=; the copy below includes it.
    if (path.size() >= sizeof addr.sun_path)
        return fail(kNoDaemon, "registry path too long: " + registry);
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return fail(kNoDaemon, std::string("socket: ") + std::strerror(errno));
    timeval tv{kAnswerTimeoutSeconds, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    if (connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0)
        return fail(kNoDaemon, "no velto-simd is running on registry " + registry + " (" + std::strerror(errno) + ")");
    // Checked before anything is sent, so a command never reaches a socket served by another user.
    if (uid_t peer = 0; !velto::runtime::peerIsTrusted(fd, &peer))
        return fail(kNoDaemon,
                    "the control socket in " + registry + " is served by user " + std::to_string(peer) +
                        ", neither you nor the system");
    if (!sendAll(fd, control::encodeRequest(args)))
        return fail(kNoDaemon,
                    "velto-simd on " + registry + " did not take the command (" + std::strerror(errno) + ")");

    std::string answer;
    char buffer[65536];
    // The answer is read until end of stream. With the receive timeout, 10 seconds of silence make
    // recv fail and end in kNoDaemon.
    for (;;) {
        ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return fail(kNoDaemon, "velto-simd on " + registry + " does not answer (" + std::strerror(errno) + ")");
        if (n == 0)
            break;
        answer.append(buffer, size_t(n));
    }
    close(fd);
    if (answer.size() < 4)
        return fail(kNoDaemon, "velto-simd on " + registry + " closed the connection without an answer");
    // Answer layout: a 4-byte status in host byte order, then text. kOk prints the text;
    // kBadCommand maps to exit 2, any other status to 1.
    uint32_t status;
    std::memcpy(&status, answer.data(), 4);
    const std::string text = answer.substr(4);
    if (status == control::kOk) {
        std::cout << text << std::flush;
        // A failed write to standard output turns success into kRefused.
        return std::cout ? 0 : kRefused;
    }
    return fail(status == control::kBadCommand ? kUsage : kRefused, text);
}

/*
 * Forwards SIGTERM, SIGINT and SIGHUP to the Qt signal received on the watcher's thread. The
 * handler only writes the signal number as one byte into one end of a file-scope socket pair. A
 * notifier on the other end calls readPending, which drains the bytes and emits them.
 */
#include "velto/UnixSignalWatcher.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace velto {

namespace {

// The handler may only write to a descriptor; the notifier reads the other end.
int g_fds[2] = {-1, -1};
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

}  // namespace

UnixSignalWatcher::UnixSignalWatcher(QObject *parent) : QObject(parent)
{
    // A later watcher keeps a null notifier, so it reports not watching and its destructor leaves
    // the first watcher's state alone.
    if (g_fds[0] != -1)
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_fds) != 0) {
        g_fds[0] = g_fds[1] = -1;
        return;
    }
    m_notifier = new QSocketNotifier(g_fds[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &UnixSignalWatcher::readPending);

    struct sigaction action = {};
    action.sa_handler = &UnixSignalWatcher::handle;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signalNumber : kSignals)
        ::sigaction(signalNumber, &action, nullptr);
}

UnixSignalWatcher::~UnixSignalWatcher()
{
    if (!m_notifier)
        return;
    // Default actions return before the descriptors close, so a late signal never writes to a
    // closed descriptor.
    for (int signalNumber : kSignals)
        ::signal(signalNumber, SIG_DFL);
    delete m_notifier;
    ::close(g_fds[0]);
    ::close(g_fds[1]);
    g_fds[0] = g_fds[1] = -1;
}

bool UnixSignalWatcher::isWatching() const
{
    return m_notifier != nullptr;
}

void UnixSignalWatcher::handle(int signalNumber)
{
    // write may change errno, which the interrupted code may be about to read.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    // A full pipe means a delivery is already pending; dropping this one is fine.
    [[maybe_unused]] const ssize_t written = ::write(g_fds[0], &byte, 1);
    errno = saved;
}

void UnixSignalWatcher::readPending()
{
    unsigned char byte = 0;
    // The socket is non-blocking, so the loop stops when no byte is left instead of waiting.
    while (::read(g_fds[1], &byte, 1) == 1)
        emit received(byte);
}

}  // namespace velto

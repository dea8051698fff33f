/*
 * Measures how long the event loop is blocked. A precise 10 ms timer records each gap between
 * ticks beyond its interval, keeping the largest gap overall and, separately, the largest after
 * setReady(). The counters are rewritten at offset 0 of the file named by an environment variable
 * at most every 200 ms, on setReady() and on destruction.
 */
#include "velto/LoopLatencyMonitor.h"

#include <QFile>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace velto {

namespace {
constexpr int kIntervalMs = 10;
constexpr qint64 kWriteEveryMs = 200;
}  // namespace

LoopLatencyMonitor *LoopLatencyMonitor::installFromEnvironment(QObject *parent)
{
    const QString path = qEnvironmentVariable(kEnvironment);
    return path.isEmpty() ? nullptr : new LoopLatencyMonitor(path, parent);
}

LoopLatencyMonitor::LoopLatencyMonitor(const QString &path, QObject *parent) : QObject(parent), m_path(path)
{
    // O_TRUNC clears an old report and O_NOFOLLOW refuses a symlink; if open fails, m_fd stays
    // negative and write() does nothing while timing goes on.
    m_fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(kIntervalMs);
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
    m_timer.start();
    m_clock.start();
}

LoopLatencyMonitor::~LoopLatencyMonitor()
{
    write();
    if (m_fd >= 0)
        ::close(m_fd);
}

void LoopLatencyMonitor::tick()
{
    const qint64 now = m_clock.elapsed();
    if (m_last >= 0) {
        // Example: ticks at 10 and 45 ms record 45 − 10 − 10 = 25 ms of blocking.
        m_maxBlockedMs = qMax(m_maxBlockedMs, now - m_last - kIntervalMs);
        if (m_ready)
            m_maxBlockedAfterReadyMs = qMax(m_maxBlockedAfterReadyMs, now - m_last - kIntervalMs);
    }
    m_last = now;
    ++m_ticks;
    if (m_lastWrite < 0 || now - m_lastWrite >= kWriteEveryMs) {
        m_lastWrite = now;
        write();
    }
}

void LoopLatencyMonitor::setReady()
{
    m_ready = true;
    write();
}

void LoopLatencyMonitor::write()
{
    if (m_fd < 0)
        return;
    // Fixed widths: every write covers the whole of the previous one.
    char text[160];
    const int length = std::snprintf(
        text, sizeof text, "max_blocked_ms %12lld\nticks %12lld\nready %d\nmax_blocked_after_ready_ms %12lld\n",
        static_cast<long long>(m_maxBlockedMs), static_cast<long long>(m_ticks), m_ready ? 1 : 0,
        static_cast<long long>(m_maxBlockedAfterReadyMs));
    if (length > 0) [[maybe_unused]]
        const ssize_t written = ::pwrite(m_fd, text, size_t(length), 0);
}

}  // namespace velto

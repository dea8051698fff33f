#include "velto/LoopLatencyMonitor.h"

#include <QSaveFile>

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
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(kIntervalMs);
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
    m_timer.start();
    m_clock.start();
}

LoopLatencyMonitor::~LoopLatencyMonitor()
{
    write();
}

void LoopLatencyMonitor::tick()
{
    const qint64 now = m_clock.elapsed();
    if (m_last >= 0)
        m_maxBlockedMs = qMax(m_maxBlockedMs, now - m_last - kIntervalMs);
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
    // A reader never sees half a file: it is replaced whole.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(QStringLiteral("max_blocked_ms %1\nticks %2\nready %3\n")
                   .arg(m_maxBlockedMs)
                   .arg(m_ticks)
                   .arg(m_ready ? 1 : 0)
                   .toUtf8());
    file.commit();
}

}  // namespace velto

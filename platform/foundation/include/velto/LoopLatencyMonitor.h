// Diagnostic: records the longest time the Qt event loop of a program was
// blocked, for the reliability tests. Off unless VELTO_LOOP_LATENCY_FILE
// names a file; then a 10 ms timer measures how late each of its timeouts
// comes and the file is rewritten (atomically) a few times a second and at
// exit (in place, one write of a fixed size, so a reader never sees half of
// it and the loop never waits on a rename or a sync) with
//     max_blocked_ms <longest lateness since the loop started>
//     ticks <timeouts seen so far>
//     ready <1 once the program said its start-up is over, else 0>
//     max_blocked_after_ready_ms <longest lateness since then, else 0>
// The time before the first timeout (start-up work before exec()) is not
// counted: only the running loop is measured.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

namespace velto {

class LoopLatencyMonitor : public QObject {
public:
    static constexpr const char *kEnvironment = "VELTO_LOOP_LATENCY_FILE";

    // Creates a monitor owned by `parent` when the environment asks for one;
    // nullptr otherwise.
    static LoopLatencyMonitor *installFromEnvironment(QObject *parent);

    LoopLatencyMonitor(const QString &path, QObject *parent = nullptr);
    ~LoopLatencyMonitor() override;

    qint64 maxBlockedMs() const { return m_maxBlockedMs; }
    qint64 ticks() const { return m_ticks; }
    // The program's start-up is over (its event loop runs from the start,
    // so ticks alone do not tell).
    void setReady();
    void write();

private:
    void tick();

    QString m_path;
    int m_fd = -1;
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = -1;
    qint64 m_lastWrite = -1;
    qint64 m_maxBlockedMs = 0;
    qint64 m_ticks = 0;
    bool m_ready = false;
    qint64 m_maxBlockedAfterReadyMs = 0;
};

}  // namespace velto

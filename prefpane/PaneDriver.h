// The adaptor as the pane's panels reach it: one driver thread for all.
#pragma once

#include "velto/DriverSession.h"
#include "velto/NicSnapshot.h"

#include <functional>
#include <memory>
#include <utility>

class QObject;

/// The adaptor controller on a driver thread of its own (DriverSession),
/// shared by the pane's panels: each posts its driver work there as a job
/// (pane::jobs) and shows the result when it arrives, so the interface never
/// waits on the driver. Jobs run one at a time, in the order posted.
///
/// Results of jobs posted before forgetPending() are not delivered: the pane
/// calls it when it is unselected, and shows nothing of an earlier selection
/// when selected again. Keeps the controller's state as the last result that
/// carried it left it (snapshot()).
class PaneDriver final {
public:
    PaneDriver();
    /// Stops the session: a driver call in flight ends at once.
    ~PaneDriver();
    PaneDriver(const PaneDriver &) = delete;
    PaneDriver &operator=(const PaneDriver &) = delete;

    /// Runs `job` on the driver thread, then `done` with its result on this
    /// thread, unless forgetPending() or stop() came first or `receiver` is gone.
    template <typename Result>
    void post(std::function<Result(VeltoNIC &)> job, QObject *receiver, std::function<void(Result)> done)
    {
        m_session->post<Result>(std::move(job), receiver,
                                [this, generation = m_generation, done = std::move(done)](Result result) {
                                    if (generation == m_generation)
                                        done(std::move(result));
                                });
    }
    /// A job with nothing to show.
    void post(std::function<void(VeltoNIC &)> job) { m_session->post(std::move(job)); }

    /// Results of the jobs posted so far are dropped.
    void forgetPending() { ++m_generation; }
    /// A job is running or waiting.
    bool isBusy() const { return m_session->isBusy(); }
    /// Ends the call in flight at once and drops every later job (see
    /// DriverSession::stop()); for the pane's end.
    void stop() { m_session->stop(); }
    DriverSession &session() { return *m_session; }

    const NicSnapshot &snapshot() const { return m_snapshot; }
    void setSnapshot(const NicSnapshot &snapshot) { m_snapshot = snapshot; }

private:
    std::unique_ptr<DriverSession> m_session;
    NicSnapshot m_snapshot;
    unsigned m_generation = 0;
};

#pragma once

#include "velto/VeltoNIC.h"

#include <QObject>
#include <QPointer>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

class QSocketNotifier;

namespace velto::io {
class CallCancel;
}

/// The adaptor controller on a thread of its own. A front end posts jobs (a
/// status refresh, a connect, an apply) and receives their results on its
/// own thread, so that a slow or stopped driver never stops the front end's
/// event loop. Jobs run one at a time in the order they were posted, each
/// making exactly the calls it would make on the front end's thread; only
/// the worker thread ever touches the controller.
///
/// Results are values (copies, see NicSnapshot), never references into the
/// controller. Jobs and results cross between the threads through queues
/// under a lock, and no Qt object crosses: the worker wakes the front end's
/// event loop through a descriptor. Use from one thread: the one that
/// created the session.
class DriverSession final : public QObject {
    Q_OBJECT
public:
    explicit DriverSession(QObject *parent = nullptr);
    /// stop(), then the controller closes its connection.
    ~DriverSession() override;
    DriverSession(const DriverSession &) = delete;
    DriverSession &operator=(const DriverSession &) = delete;

    /// Runs `job` with the controller on the worker thread; then `done` with
    /// its result on this thread, unless the session was stopped or
    /// `receiver` (when one is given) is gone by then.
    template <typename Result>
    void post(std::function<Result(VeltoNIC &)> job, QObject *receiver, std::function<void(Result)> done)
    {
        Waiting waiting{QPointer<QObject>(receiver), receiver == nullptr, nullptr};
        if (done)
            waiting.deliver = [done = std::move(done)](std::shared_ptr<void> result) {
                done(std::move(*std::static_pointer_cast<Result>(result)));
            };
        enqueue(std::move(waiting), [job = std::move(job)](VeltoNIC &nic) -> std::shared_ptr<void> {
            return std::make_shared<Result>(job(nic));
        });
    }

    /// A job whose only result is that it ran.
    void post(std::function<void(VeltoNIC &)> job, QObject *receiver = nullptr, std::function<void()> done = {});

    /// Jobs posted and not finished yet.
    int pending() const { return int(m_waiting.size()); }
    bool isBusy() const { return !m_waiting.empty(); }

    /// Drops the jobs not yet started, ends the driver call in flight at once
    /// (velto::io::CallCancel) and waits for the worker: at most about one
    /// call bound. No result is delivered afterwards and every later post is
    /// ignored. Called by the destructor; safe to call twice.
    void stop();
    bool isStopped() const { return m_stopped; }

signals:
    /// Every job posted so far has finished and its result was delivered.
    void idle();

private:
    using Work = std::function<std::shared_ptr<void>(VeltoNIC &)>;
    struct Waiting {
        QPointer<QObject> receiver;
        bool anyReceiver;
        std::function<void(std::shared_ptr<void>)> deliver;
    };
    struct Job {
        uint64_t id;
        Work work;
    };
    struct Done {
        uint64_t id;
        std::shared_ptr<void> result;
    };

    void enqueue(Waiting waiting, Work work);
    void runWorker();
    void deliverResults();

    // Front end's thread only.
    std::map<uint64_t, Waiting> m_waiting;
    uint64_t m_nextId = 0;
    bool m_stopped = false;
    QSocketNotifier *m_wake = nullptr;

    // Shared, under m_mutex.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Job> m_jobs;
    std::vector<Done> m_results;
    bool m_stopping = false;
    bool m_workerEnded = false;

    int m_wakeFd = -1;  // written by the worker when a result is in
    std::unique_ptr<velto::io::CallCancel> m_cancel;
    std::unique_ptr<VeltoNIC> m_nic;  // worker thread only, once started
    std::thread m_worker;
};

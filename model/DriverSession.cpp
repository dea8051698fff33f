/*
 * Runs driver jobs one at a time on a worker thread that alone calls into the VeltoNIC, and hands
 * each result back on the thread that owns this object. enqueue files a Waiting entry under a
 * fresh id and queues the work under m_mutex. The worker runs the work, queues its result and
 * writes the eventfd, whose notifier calls deliverResults to match results to entries by id. stop,
 * also run by the destructor, cancels the call in flight, drops pending jobs and entries, and
 * joins the worker.
 */
#include "velto/DriverSession.h"

#include "velto/SystemLog.h"

#include <velto/CallCancel.h>

#include <QSocketNotifier>

#include <chrono>
#include <sys/eventfd.h>
#include <unistd.h>

DriverSession::DriverSession(QObject *parent) :
    QObject(parent), m_wakeFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
    m_cancel(std::make_unique<velto::io::CallCancel>()), m_nic(std::make_unique<VeltoNIC>())
{
    // If eventfd fails, no notifier exists, so the worker's results are never picked up by
    // deliverResults.
    if (m_wakeFd >= 0) {
        m_wake = new QSocketNotifier(m_wakeFd, QSocketNotifier::Read, this);
        connect(m_wake, &QSocketNotifier::activated, this, &DriverSession::deliverResults);
    } else {
        velto::systemLog(QStringLiteral("Cannot create the driver thread's wake-up descriptor"));
    }
    // Started last because runWorker reads m_wakeFd, m_cancel and m_nic.
    m_worker = std::thread([this] { runWorker(); });
}

DriverSession::~DriverSession()
{
    stop();
    if (m_wakeFd >= 0)
        close(m_wakeFd);
    // m_nic goes last: the worker that used it has ended.
}

void DriverSession::post(std::function<void(VeltoNIC &)> job, QObject *receiver, std::function<void()> done)
{
    // Wraps the void job as one returning a dummy bool so the typed overload does the queuing.
    post<bool>(
        [job = std::move(job)](VeltoNIC &nic) {
            job(nic);
            return true;
        },
        receiver,
        [done = std::move(done)](bool) {
            if (done)
                done();
        });
}

void DriverSession::enqueue(Waiting waiting, Work work)
{
    if (m_stopped)
        return;
    // m_nextId and m_waiting are used only on the owner thread, so they need no lock; the worker
    // never reads m_waiting.
    const uint64_t id = ++m_nextId;
    m_waiting.emplace(id, std::move(waiting));
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back({id, std::move(work)});
    }
    m_changed.notify_all();
}

void DriverSession::runWorker()
{
    m_cancel->adoptCurrentThread();
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            // Once m_stopping is set, jobs still queued are not run.
            m_changed.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_stopping)
                break;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        // Runs unlocked so enqueue and stop can proceed while a driver call blocks.
        std::shared_ptr<void> result = job.work(*m_nic);
        {
            std::lock_guard lock(m_mutex);
            m_results.push_back({job.id, std::move(result)});
        }
        const uint64_t one = 1;
        if (m_wakeFd >= 0)
            (void)!write(m_wakeFd, &one, sizeof one);
    }
    std::lock_guard lock(m_mutex);
    m_workerEnded = true;
    m_changed.notify_all();
}

void DriverSession::deliverResults()
{
    uint64_t count;
    // The descriptor is non-blocking, so the loop ends once the counter is drained; one wake-up
    // may cover several results.
    while (read(m_wakeFd, &count, sizeof count) > 0) { }
    std::vector<Done> results;
    {
        std::lock_guard lock(m_mutex);
        results.swap(m_results);
    }
    for (Done &d : results) {
        // A deliver callback may call stop, which empties m_waiting; the remaining results are
        // then dropped and idle is not emitted.
        if (m_stopped)
            return;
        auto it = m_waiting.find(d.id);
        if (it == m_waiting.end())
            continue;
        Waiting waiting = std::move(it->second);
        m_waiting.erase(it);
        if (waiting.deliver && (waiting.anyReceiver || waiting.receiver))
            waiting.deliver(std::move(d.result));
    }
    if (m_waiting.empty() && !m_stopped)
        emit idle();
}

void DriverSession::stop()
{
    if (m_stopped)
        return;
    m_stopped = true;
    m_waiting.clear();
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_jobs.clear();
    }
    m_changed.notify_all();
    // The call in flight ends at once and the job's later calls fail at
    // once; what is left is the job's own work.
    m_cancel->cancel();
    {
        std::unique_lock lock(m_mutex);
        // Only logs on timeout; the join below still waits for the job to finish.
        if (!m_changed.wait_for(lock, std::chrono::milliseconds(kVeltoIOCallTimeoutMs),
                                [this] { return m_workerEnded; }))
            velto::systemLog(QStringLiteral("The driver thread is still busy; waiting for it"));
    }
    m_worker.join();
    std::lock_guard lock(m_mutex);
    m_results.clear();  // results destroyed here, not on the worker
}

#pragma once

#include "velto/VeltoNIC.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <atomic>
#include <functional>
#include <memory>
#include <utility>

class QThread;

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
/// controller. Use from one thread: the one that created the session.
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
        ++m_pending;
        QPointer<QObject> to(receiver);
        const bool anyReceiver = receiver == nullptr;
        enqueue([this, job = std::move(job), done = std::move(done), to, anyReceiver]() mutable {
            auto result = std::make_shared<Result>(job(*m_nic));
            QMetaObject::invokeMethod(
                this,
                [this, result, done = std::move(done), to, anyReceiver]() mutable {
                    const bool deliver = !m_stopping && (anyReceiver || to) && done;
                    if (deliver)
                        done(std::move(*result));
                    finished();
                },
                Qt::QueuedConnection);
        });
    }

    /// A job whose only result is that it ran.
    void post(std::function<void(VeltoNIC &)> job, QObject *receiver = nullptr, std::function<void()> done = {});

    /// Jobs posted and not finished yet.
    int pending() const { return m_pending; }
    bool isBusy() const { return m_pending > 0; }

    /// Drops the jobs not yet started, ends the driver call in flight at once
    /// (velto::io::CallCancel) and waits for the worker: at most about one
    /// call bound. No result is delivered afterwards and every later post is
    /// ignored. Called by the destructor; safe to call twice.
    void stop();
    bool isStopped() const { return m_stopping; }

signals:
    /// Every job posted so far has finished and its result was delivered.
    void idle();

private:
    void enqueue(std::function<void()> work);
    void finished();

    std::unique_ptr<VeltoNIC> m_nic;
    std::unique_ptr<velto::io::CallCancel> m_cancel;
    QThread *m_thread = nullptr;
    QObject *m_worker = nullptr;  // lives on m_thread
    std::atomic<bool> m_stopping{false};
    int m_pending = 0;
};

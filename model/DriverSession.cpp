#include "velto/DriverSession.h"

#include "velto/SystemLog.h"

#include <velto/CallCancel.h>

#include <QDeadlineTimer>
#include <QThread>

DriverSession::DriverSession(QObject *parent)
    : QObject(parent), m_nic(std::make_unique<VeltoNIC>()), m_cancel(std::make_unique<velto::io::CallCancel>()),
      m_thread(new QThread(this)), m_worker(new QObject)
{
    m_thread->setObjectName(QStringLiteral("velto-driver"));
    m_worker->moveToThread(m_thread);
    connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread->start();
    QMetaObject::invokeMethod(m_worker, [cancel = m_cancel.get()] { cancel->adoptCurrentThread(); },
                              Qt::QueuedConnection);
}

DriverSession::~DriverSession()
{
    stop();
    // m_nic goes last: the worker that used it has ended.
}

void DriverSession::post(std::function<void(VeltoNIC &)> job, QObject *receiver, std::function<void()> done)
{
    post<bool>(
        [job = std::move(job)](VeltoNIC &nic) {
            job(nic);
            return true;
        },
        receiver, [done = std::move(done)](bool) {
            if (done)
                done();
        });
}

void DriverSession::enqueue(std::function<void()> work)
{
    if (m_stopping) {
        --m_pending;
        return;
    }
    QMetaObject::invokeMethod(
        m_worker,
        [this, work = std::move(work)] {
            if (!m_stopping)
                work();
        },
        Qt::QueuedConnection);
}

void DriverSession::finished()
{
    if (--m_pending == 0 && !m_stopping)
        emit idle();
}

void DriverSession::stop()
{
    if (m_stopping.exchange(true))
        return;
    m_cancel->cancel();
    m_thread->quit();
    // The call in flight ends at once and the job's later calls fail at
    // once; what is left is the job's own work.
    if (!m_thread->wait(QDeadlineTimer(kVeltoIOCallTimeoutMs))) {
        velto::systemLog(QStringLiteral("The driver thread is still busy; waiting for it"));
        m_thread->wait();
    }
}

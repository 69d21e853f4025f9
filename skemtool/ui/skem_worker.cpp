/*
 * Runs jobs one at a time on a thread of its own. The session is created, used and destroyed there
 * through m_context, an object living on that thread. When a job ends, a queued call returns to
 * the worker object's thread, clears the busy flag and runs the callback.
 */
#include "skem_worker.h"

#include "skemcommon.h"

namespace skem::ui {

SkemWorker::SkemWorker(QObject *parent) : QObject(parent)
{
    m_thread.setObjectName(QStringLiteral("skemwork"));
    m_thread.start();
    m_context = new QObject;
    m_context->moveToThread(&m_thread);
    // The connections belong to the thread that uses them.
    QMetaObject::invokeMethod(m_context, [this] { m_session = std::make_unique<session::SkemSession>(); },
                              Qt::BlockingQueuedConnection);
}

SkemWorker::~SkemWorker()
{
    m_terminate = true;
    QMetaObject::invokeMethod(m_context, [this] {
        m_session.reset();
        delete m_context;
    }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

bool SkemWorker::run(std::function<void(session::SkemSession &)> job, std::function<void()> done)
{
    // The exchange tests and sets the flag in one step; a second job is refused, not queued.
    if (m_busy.exchange(true))
        return false;
    m_terminate = false;
    QMetaObject::invokeMethod(m_context, [this, job = std::move(job), done = std::move(done)] {
        model::FTerminated = false;
        try {
            job(*m_session);
        } catch (const std::exception &e) {
            model::log(QStringLiteral("!!! Error: ") + QString::fromLocal8Bit(e.what()));
        }
        model::FTerminated = false;
        QMetaObject::invokeMethod(this, [this, done] {
            // Cleared before done runs, so the callback can start another job.
            m_busy = false;
            m_terminate = false;
            if (done)
                done();
            emit jobFinished();
        }, Qt::QueuedConnection);
    }, Qt::QueuedConnection);
    return true;
}

} // namespace skem::ui

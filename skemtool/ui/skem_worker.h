#pragma once
// The thread that runs the window's long work (compare, update, batch, data
// moves, services), one job at a time.
//
// The session lives on this thread; the window touches it only between jobs
// or while a job waits on a blocking call to the window (a message box, the
// script or DB tree being shown). Terminate is a flag the window sets; the
// work thread copies it into model::FTerminated when it next logs or asks, so
// that flag is only ever written by the thread that reads it.

#include "skemsession.h"

#include <QtCore/QObject>
#include <QtCore/QThread>

#include <atomic>
#include <functional>
#include <memory>

namespace skem::ui {

class SkemWorker : public QObject
{
    Q_OBJECT
public:
    explicit SkemWorker(QObject *parent = nullptr);
    ~SkemWorker() override;

    // Runs `job` on the work thread, then `done` on the caller's (the window's) thread.
    // Refused (false) while another job runs.
    bool run(std::function<void(session::SkemSession &)> job, std::function<void()> done = {});
    bool busy() const { return m_busy; }

    // For the window between jobs only.
    session::SkemSession &session() { return *m_session; }

    void requestTerminate() { m_terminate = true; }
    bool terminateRequested() const { return m_terminate; }
    QThread *thread() { return &m_thread; }

signals:
    void jobFinished();

private:
    QThread m_thread;
    QObject *m_context = nullptr;
    std::unique_ptr<session::SkemSession> m_session;
    std::atomic<bool> m_busy{false};
    std::atomic<bool> m_terminate{false};
};

} // namespace skem::ui

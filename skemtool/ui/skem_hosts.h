/*
 * Lets a job on the worker's thread use the window without touching widgets from there. WindowHost
 * wraps a call in a small function and gives it to toWindowAsync or toWindowWait, which run it on
 * the window's thread. WindowServiceHost passes the calls it shares on to the WindowHost, so both
 * act on one stop request. The window's thread has to keep handling events while a job runs, or a
 * waiting call holds the job up.
 */
#pragma once
// The window's side of the work's host calls: each call travels to the
// window's thread in call order; calls that return a value, and those after
// which the work reads what the window did, wait for the window.

#include "servicerun.h"
#include "skem_frm.h"
#include "skem_worker.h"

#include <QtCore/QThread>

namespace skem::ui {

// A queued function runs after the caller has moved on, so it must capture by value.
template<class F>
void toWindowAsync(TSKEMForm *w, F &&f)
{
    if (QThread::currentThread() == w->thread())
        f();
    else
        QMetaObject::invokeMethod(w, std::forward<F>(f), Qt::QueuedConnection);
}

// The thread check is needed because a blocking call to one's own thread would deadlock.
template<class F>
void toWindowWait(TSKEMForm *w, F &&f)
{
    if (QThread::currentThread() == w->thread())
        f();
    else
        QMetaObject::invokeMethod(w, std::forward<F>(f), Qt::BlockingQueuedConnection);
}

class WindowHost : public session::CompareHost
{
public:
    WindowHost(TSKEMForm *window, SkemWorker *worker) : m_w(window), m_worker(worker) {}

    void log(const QString &message) override
    {
        // Called for its side effect: it carries a stop request over into model::FTerminated
        // before the message is logged.
        terminated();
        session::CompareHost::log(message);
    }
    void logRaw(const QString &message) override
    {
        toWindowAsync(m_w, [w = m_w, message] { w->LogRaw(message); });
    }
    void summary(const QString &message) override
    {
        toWindowAsync(m_w, [w = m_w, message] { w->LogSummary(message); });
    }
    void error(const QString &message) override
    {
        toWindowWait(m_w, [w = m_w, message] { w->showMessage(message); });
    }
    bool ask(const QString &question) override
    {
        // Capturing this local by reference works only because the call waits until the window has
        // answered.
        bool yes = false;
        toWindowWait(m_w, [w = m_w, question, &yes] { yes = w->askQuestion(question); });
        return yes;
    }
    void gauge(int position, int maximum) override;
    void statementImage(script::TStatement *statement, int image) override
    {
        toWindowAsync(m_w, [w = m_w, statement, image] { w->setStatementImage(statement, image); });
    }
    bool terminated() const override
    {
        // Once set, the flag stays set for the rest of the job; SkemWorker::run clears it.
        if (m_worker->terminateRequested())
            model::FTerminated = true;
        return model::FTerminated;
    }
    void connected(bool master) override;
    void showMetadata(const QString &masterText, const QString &targetText) override;
    void buildDbTree() override
    {
        toWindowWait(m_w, [w = m_w] { w->BuildDbTree(); });
    }
    void showScript(const QStringList &lines, const QStringList &notes) override
    {
        toWindowWait(m_w, [w = m_w, lines, notes] { w->showScript(lines, notes); });
    }
    void batchSelect(int index, const QString &alias) override;
    void batchItemDone(int index) override;

protected:
    TSKEMForm *m_w;
    SkemWorker *m_worker;
};

class WindowServiceHost : public services::ServiceHost
{
public:
    WindowServiceHost(TSKEMForm *window, WindowHost *host) : m_w(window), m_host(host) {}
    void logRaw(const QString &message) override { m_host->logRaw(message); }
    void summary(const QString &message) override { m_host->summary(message); }
    void error(const QString &message) override { m_host->error(message); }
    bool ask(const QString &question) override { return m_host->ask(question); }
    bool terminated() const override { return m_host->terminated(); }
    void serviceLog(const QString &line) override;
    void serviceStatus(const QString &text) override;
    void clearCompareLog() override;
    void batchSelect(int index) override;
    void batchItemDone(int index) override;

private:
    TSKEMForm *m_w;
    WindowHost *m_host;
};

} // namespace skem::ui

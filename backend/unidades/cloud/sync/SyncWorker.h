#pragma once
// TSincronizarHand, the synchronisation thread: one whole exchange with the cloud
// service. It uploads the restaurant tables, downloads the online orders, uploads
// products, remote-branch sales, clients and client classes, cash movements and,
// as the company's switches ask, sales, expenses, entries and outputs.
//
// - One run at a time: Tdmdataremote::FBExecuteHilo is tested and set in one
//   atomic step; a second thread started meanwhile only switches the timer on.
// - The thread reads through its own connections to both databases; each marking
//   or order script runs on its own connection under TdmData's script lock, so it
//   never interleaves with a document save of the main thread.
// - Progress reaches the main window's bar and caption by calls queued to the main
//   thread, each waited for; the timer is switched on again when the run ends,
//   whatever happened.
//
// Creation contract: create it, set every field, then start(); it deletes itself.

#include "cloud/sync/SyncContext.h"

#include <QDate>
#include <QPointer>
#include <QThread>
#include <QTimer>

class TdmData;
class Tdmdataremote;

namespace qv::cloud {

// The steps of one run over a context, in their order; false when a step ended the
// run (an unreadable order list or a database failure).
bool runSyncSteps(const SyncContext &ctx);

} // namespace qv::cloud

class TSincronizarHand : public QThread {
    Q_OBJECT
public:
    TSincronizarHand(TdmData &dm, Tdmdataremote &remote, QObject *parent = nullptr);

    QDate dtFecha1 = QDate::currentDate();
    QDate dtFecha2 = QDate::currentDate();
    QPointer<QTimer> tmTimer;
    // The main window's progress bar (value, maximum, visible) and caption (text, visible).
    QPointer<QObject> progBar;
    QPointer<QObject> prLabel;
    int FValueMax = 0;

    // Whether this thread's run went through every step (false: refused or cut short).
    bool completed() const { return m_completed; }

signals:
    // Emitted from the thread as its run ends; `completed` as above.
    void runEnded(bool completed);

protected:
    void run() override;

private:
    void onMain(const std::function<void()> &call);
    void refreshIni(const QString &caption);
    void ActualizarProgreso();
    void refreshFin();

    TdmData &m_dm;
    Tdmdataremote &m_remote;
    bool m_completed = false;
};

#pragma once
// When the main window starts a cloud synchronisation run, and the gate of its close.
//
// A run is the cloud unit's TSincronizarHand: created with every field set, the
// timer switched off, then started; it switches the timer on again when it ends and
// deletes itself. The timer being on is the window's sign that no run is working;
// Tdmdataremote::FBExecuteHilo is the run's own. Only the server terminal with the
// cloud module on and a positive number of minutes has the timer on.
//
// The close gate lets the window close at once where nothing can be sent, and
// otherwise starts one last run for today when something is pending and refuses
// the close while a run works. Once a run started at close has ended, the next
// close goes through whatever is still pending: a record the service keeps
// refusing cannot keep the program open.

#include "core/db/SqlScript.h"

#include <QDate>
#include <QPointer>
#include <QString>

#include <functional>

class QObject;
class QTimer;
class TdmData;
class Tdmdataremote;
class TSincronizarHand;

namespace qv::mainwin {

// The timer's interval in milliseconds, or 0 when it stays off.
int syncTimerInterval(bool nube, int server, int minutes);

struct RunTargets {
    QPointer<QTimer> timer;
    QPointer<QObject> bar;   // the status-bar progress bar
    QPointer<QObject> label; // the status-bar caption
};

// Starts a run uploading the records dated `from` .. `to`; the run deletes itself.
TSincronizarHand *startSyncRun(TdmData &dm, Tdmdataremote &remote, const QDate &from, const QDate &to,
                               const RunTargets &targets);

// What a closing run would send, as the company's switches ask (remote-branch sales,
// products and clients always). Unreadable counters count 0.
int pendingAtClose(TdmData &dm, Tdmdataremote &remote);

struct CloseGateInputs {
    int minutes = 0;   // CAT_COMPANY.MIN_SINCRONIZAR
    QString key;       // the branch key, trimmed
    bool nube = false; // FBNubeOrvalisTools
    int server = 0;    // FBServer
    bool ptv = false;  // a point-of-sale-only user
};

enum class CloseGate {
    Close,            // nothing to gate
    CloseUnreachable, // warned: the service could not be reached
    CloseKeyRefused,  // warned: the branch key was refused
    CloseSent,        // nothing pending, or a run started at close has ended
    Wait,             // a run works (or was just started): the close is refused
};

class SyncCloseGate {
public:
    std::function<bool()> reachable;
    std::function<bool(const QString &key)> keyAccepted;
    std::function<int()> pending;
    std::function<bool()> timerOn;
    std::function<bool()> running; // FBExecuteHilo
    std::function<void()> startRun;

    CloseGate decide(const CloseGateInputs &in);

private:
    bool m_ranAtClose = false;
};

// Cloud operation 6 after an output that served online sale `idOnline` (> 0); the
// reply is not used and any failure is ignored.
void reportServedOnlineSale(TdmData &dm, int idOnline);

// "Sincronizar información"'s resets, for administrators only: the documents and
// cash movements of the range are sent again; every published product is sent again.
qv::SqlScript resetDocumentsScript(const QDate &from, const QDate &to);
qv::SqlScript resetProductsScript();

} // namespace qv::mainwin

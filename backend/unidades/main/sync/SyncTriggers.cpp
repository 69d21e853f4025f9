/*
 * Decides when a cloud synchronisation run starts and whether the window may close while there is
 * data to send. The window's timer links the two: starting a run stops it, and the close gate
 * takes a stopped timer as a sign of work in progress. The gate works through callbacks and
 * remembers a single fact between calls, that it has already started a run at close. The reset
 * scripts only clear the sent marks; a later run does the sending.
 */
#include "main/sync/SyncTriggers.h"

#include "cloud/CloudRequest.h"
#include "cloud/dm_dataremote.h"
#include "cloud/sync/SyncWorker.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/seams/SpanishMessageDialog.h"

#include <QTimer>

namespace qv::mainwin {

int syncTimerInterval(bool nube, int server, int minutes)
{
    // Five minutes give 300000 ms; any unmet condition gives 0.
    return nube && server == 1 && minutes > 0 ? minutes * 60000 : 0;
}

TSincronizarHand *startSyncRun(TdmData &dm, Tdmdataremote &remote, const QDate &from, const QDate &to,
                               const RunTargets &targets)
{
    // The fields are filled before start() because the run works on its own thread. The returned
    // pointer becomes invalid once the run has finished and deleted itself, so it must not be kept
    // unguarded.
    auto *run = new TSincronizarHand(dm, remote);
    run->dtFecha1 = from;
    run->dtFecha2 = to;
    run->progBar = targets.bar;
    run->prLabel = targets.label;
    run->tmTimer = targets.timer;
    QObject::connect(run, &QThread::finished, run, &QObject::deleteLater);
    if (targets.timer)
        targets.timer->stop();
    run->start();
    return run;
}

int pendingAtClose(TdmData &dm, Tdmdataremote &remote)
{
    int ingresos = 0, egresos = 0, entradas = 0, salidas = 0;
    try {
        QSqlQuery q = qv::run(dm.dbQXV2(), QStringLiteral("select coalesce(b_sendingresos,0), coalesce(b_sendengresos,0), "
                                                          "coalesce(b_sendentradas,0), coalesce(b_sendsalidas,0) "
                                                          "from cat_company where id = 1"));
        if (q.next()) {
            ingresos = q.value(0).toInt();
            egresos = q.value(1).toInt();
            entradas = q.value(2).toInt();
            salidas = q.value(3).toInt();
        }
    } catch (const qv::DbError &e) {
        // When the switches cannot be read they stay 0, and only online sales, products and
        // clients are counted.
        TdmData::Bitacora(QStringLiteral("Sincronización al cerrar: ") + QString::fromUtf8(e.what()));
    }
    int total = remote.count_ventasOnline();
    if (ingresos == 1)
        total += remote.count_ingresossubir();
    if (egresos == 1)
        total += remote.count_egresossubir();
    if (entradas == 1)
        total += remote.count_entradassubir();
    if (salidas == 1)
        total += remote.count_salidassubir();
    return total + remote.count_productossubir() + remote.count_clientessubir();
}

CloseGate SyncCloseGate::decide(const CloseGateInputs &in)
{
    if (in.minutes <= 0 || in.key.trimmed().isEmpty() || !in.nube || in.server != 1 || in.ptv)
        return CloseGate::Close;
    // A callback that is not set counts as a failed test here and in the key check below, so the
    // window closes with a warning instead of staying open. timerOn is called without such a test
    // and must be set.
    if (!reachable || !reachable()) {
        TSpanishDialog::MessageDlg(QStringLiteral("No se pudo conectar al servicio de sincronización online."),
                                   mtWarning, mbOK);
        return CloseGate::CloseUnreachable;
    }
    if (!keyAccepted || !keyAccepted(in.key.trimmed())) {
        TSpanishDialog::MessageDlg(QStringLiteral("La clave de sicronización es incorrecta."), mtWarning, mbOK);
        return CloseGate::CloseKeyRefused;
    }
    const auto isRunning = [this] { return running && running(); };
    // With 3 records pending, the first close sets m_ranAtClose and starts a run, which stops the
    // timer, so the test below fails and the answer is Wait. Once the timer is on again, the next
    // close returns CloseSent even if 2 records remain.
    if (timerOn() && !isRunning()) {
        if (m_ranAtClose)
            return CloseGate::CloseSent;
        if (pending && pending() > 0 && startRun) {
            m_ranAtClose = true;
            startRun();
        }
    }
    // Tested again because startRun may just have changed both answers. With nothing pending they
    // are unchanged and the window closes.
    if (timerOn() && !isRunning())
        return CloseGate::CloseSent;
    TSpanishDialog::MessageDlg(QStringLiteral("Espere que finalice el proceso de sincronización online."), mtWarning,
                               mbYes);
    return CloseGate::Wait;
}

void reportServedOnlineSale(TdmData &dm, int idOnline)
{
    if (idOnline <= 0)
        return;
    try {
        const QString key = qv::cloud::branchKey(dm);
        if (key.trimmed().isEmpty())
            return;
        qv::cloud::CloudForm form = qv::cloud::envelopeForm(qv::cloud::envelope(key));
        form.field("id_ventas", idOnline).field("tipoLista", "6");
        QByteArray reply;
        qv::cloud::httpExt().post(qv::cloud::serviceUrl(dm, qv::cloud::GeneralService), form, reply);
    } catch (const qv::DbError &) {
        // The report never stops the output.
    }
}

qv::SqlScript resetDocumentsScript(const QDate &from, const QDate &to)
{
    // Both end dates are included.
    return {{QStringLiteral("update documents d set d.b_online = 0 where d.doc_date between ? and ?"), {from, to}},
            {QStringLiteral("update TBL_FONDOCAJA d set d.b_online = 0 where d.DATE_ between ? and ?"), {from, to}}};
}

qv::SqlScript resetProductsScript()
{
    return {{QStringLiteral("update PRODUCTS d set d.B_SENDONLINE = 0 where d.B_ONLINE = 1"), {}}};
}

} // namespace qv::mainwin

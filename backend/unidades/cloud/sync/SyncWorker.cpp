/*
 * Runs one whole exchange with the cloud on its own thread and reports back to the main window.
 * run() claims FBExecuteHilo, opens two connections for this thread, fills a SyncContext with
 * lambdas for scripts, transactions and progress, and hands it to runSyncSteps, which calls the
 * steps in a fixed order. Progress and employee lookups pass through onMain, which waits for the
 * main thread. At the end the connections are removed, the timer is started, the claim is released
 * and runEnded is emitted, also after a logged failure.
 */
#include "cloud/sync/SyncWorker.h"

#include "cloud/calls/OtherCalls.h"
#include "cloud/dm_dataremote.h"
#include "cloud/orders/OnlineOrders.h"
#include "cloud/upload/Uploads.h"
#include "core/db/Query.h"
#include "core/db/TerminalFile.h"
#include "core/modules/dm_data.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QMutexLocker>
#include <QSqlError>
#include <QSqlRecord>
#include <QUuid>

namespace qv::cloud {

bool runSyncSteps(const SyncContext &ctx)
{
    sendmesasonline(ctx);
    // An order list that cannot be read ends the run here: the tables have already gone, and none
    // of the uploads below is tried.
    if (!loadinfopedidos(ctx))
        return false;
    insertProductos(ctx);
    ctx.start(2, QStringLiteral("Clientes : "));
    ctx.tick();
    send_ventaremota(ctx);
    ctx.tick();
    ctx.end();
    insertClientes(ctx);
    insertfondocaja(ctx);
    // Copied into a record so that the query is closed before the long uploads start. Without a
    // company row the record stays empty and `on` answers false for all four switches.
    QSqlRecord switches;
    {
        QSqlQuery q = run(ctx.main, QStringLiteral("select b_sendingresos, b_sendengresos, b_sendentradas, "
                                                   "b_sendsalidas from cat_company where id = 1"));
        if (q.next())
            switches = q.record();
    }
    const auto on = [&switches](int i) { return !switches.isEmpty() && switches.value(i).toInt() == 1; };
    if (on(0))
        insertIngresos(ctx);
    if (on(1))
        insertEgresos(ctx);
    if (on(2))
        insertEntradas(ctx);
    if (on(3))
        insertSalidas(ctx);
    return true;
}

} // namespace qv::cloud

TSincronizarHand::TSincronizarHand(TdmData &dm, Tdmdataremote &remote, QObject *parent)
    : QThread(parent), m_dm(dm), m_remote(remote)
{
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

void TSincronizarHand::onMain(const std::function<void()> &call)
{
    // A blocking queued call to the caller's own thread would wait for itself forever, so on the
    // main thread the call runs directly. Because the worker waits, lambdas passed here may
    // capture its locals by reference.
    QObject *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        call();
    else
        QMetaObject::invokeMethod(app, call, Qt::BlockingQueuedConnection);
}

void TSincronizarHand::refreshIni(const QString &caption)
{
    onMain([this, caption] {
        if (progBar) {
            progBar->setProperty("maximum", FValueMax);
            progBar->setProperty("value", 0);
            progBar->setProperty("visible", true);
        }
        if (prLabel) {
            prLabel->setProperty("text", caption);
            prLabel->setProperty("visible", true);
        }
    });
}

void TSincronizarHand::ActualizarProgreso()
{
    onMain([this] {
        if (progBar) {
            progBar->setProperty("value", progBar->property("value").toInt() + 1);
            QMetaObject::invokeMethod(progBar, "repaint");
        }
    });
}

void TSincronizarHand::refreshFin()
{
    onMain([this] {
        if (progBar)
            progBar->setProperty("visible", false);
        if (prLabel)
            prLabel->setProperty("visible", false);
    });
}

void TSincronizarHand::run()
{
    const auto timerOn = [this] {
        if (tmTimer)
            QMetaObject::invokeMethod(tmTimer, qOverload<>(&QTimer::start), Qt::QueuedConnection);
    };
    // exchange returns the old value: true means another run holds the flag, so this thread leaves
    // without clearing it.
    if (m_remote.FBExecuteHilo.exchange(true)) {
        timerOn();
        emit runEnded(false);
        return;
    }
    // Qt keeps connections by name for the whole process, and addDatabase replaces one of the same
    // name, so each run takes fresh names.
    const QString suffix = QUuid::createUuid().toString(QUuid::Id128);
    const QString mainName = QStringLiteral("sync-main-") + suffix;
    const QString localName = QStringLiteral("sync-local-") + suffix;
    bool completed = false;
    // The handles, the context and its lambdas live inside this block; they must be gone before
    // removeDatabase below, which expects no copy of the connection in use.
    try {
        QSqlDatabase main = m_dm.openThreadConnection(mainName);
        QSqlDatabase local = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), localName);
        QString error;
        if (!qv::openTerminalFile(local, m_dm.PATH_DB_LOCAL, qv::TerminalFileAccess::ReadOnly, &error))
            throw qv::DbError(error.toStdString());
        qv::cloud::SyncContext ctx;
        ctx.main = main;
        ctx.local = local;
        ctx.from = dtFecha1;
        ctx.to = dtFecha2;
        ctx.runScript = [this, main](const qv::SqlScript &script, QString *why) mutable {
            QMutexLocker lock(&m_dm.scriptLock());
            return qv::runScript(main, script, {}, why);
        };
        ctx.transact = [this, main](const std::function<void(QSqlDatabase &)> &work, QString *why) mutable {
            QMutexLocker lock(&m_dm.scriptLock());
            if (!main.transaction()) {
                if (why)
                    *why = main.lastError().text();
                return false;
            }
            try {
                work(main);
            } catch (const qv::DbError &e) {
                main.rollback();
                if (why)
                    *why = QString::fromUtf8(e.what());
                return false;
            }
            if (!main.commit()) {
                if (why)
                    *why = main.lastError().text();
                main.rollback();
                return false;
            }
            return true;
        };
        ctx.roundDigit = m_dm.FNO_DIGITS;
        ctx.onlineEmployee = [this](const QString &name, int onlineId) {
            int id = 0;
            // The DbError is caught inside the call because it must not leave through the main
            // thread's event loop; the step then gets 0 as the employee.
            onMain([&] {
                try {
                    id = m_dm.id_clienteonline(name, onlineId);
                } catch (const qv::DbError &e) {
                    TdmData::Bitacora(QStringLiteral("Nube: ") + QString::fromUtf8(e.what()));
                }
            });
            return id;
        };
        ctx.progressStart = [this](int maximum, const QString &caption) {
            FValueMax = maximum;
            refreshIni(caption);
        };
        ctx.progressTick = [this] { ActualizarProgreso(); };
        ctx.progressEnd = [this] { refreshFin(); };
        completed = qv::cloud::runSyncSteps(ctx);
    } catch (const std::exception &e) {
        TdmData::Bitacora(QStringLiteral("Sincronización : ") + QString::fromUtf8(e.what()));
    }
    // A step that threw may not have reached its ctx.end(), so the bar is hidden here.
    if (!completed)
        refreshFin();
    QSqlDatabase::removeDatabase(mainName);
    QSqlDatabase::removeDatabase(localName);
    // Set before runEnded is emitted, so a slot that asks completed() gets this run's result.
    m_completed = completed;
    timerOn();
    m_remote.FBExecuteHilo = false;
    emit runEnded(completed);
}

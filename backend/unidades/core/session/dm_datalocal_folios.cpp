/*
 * Manages the folio lock that one user at a time holds for a company. bloquearRegFolios waits for
 * it and, when another user keeps it, offers to free it with an administrator's password before
 * one last try. The lock state lives in the main database, so direct reads and writes of it here
 * are made under scriptLock.
 */
#include "core/modules/dm_datalocal.h"

#include "core/db/EngineError.h"
#include "core/modules/dm_data.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/seams/UiPort.h"
#include "core/session/FolioLock.h"
#include "core/session/SupervisorCheck.h"

#include <QMutexLocker>

namespace {

QString heldByText(int user)
{
    return QStringLiteral("Los folios están ocupados por el usuario ") + dmData->username(user) + QLatin1Char('.');
}

} // namespace

// Asks whether the lock is free without taking it, so true reserves nothing for the caller.
bool TdmDatalocal::stopContinueForBloqueo()
{
    const bool free = qv::folio::waitFree(dmData->dbQXV2(), dmData->FIDCompany, FolioLockPollMs, FolioLockMaxWaitMs,
                                          &dmData->scriptLock());
    if (!free) {
        QMutexLocker lock(&dmData->scriptLock());
        const qv::folio::LockState st = qv::folio::state(dmData->dbQXV2(), dmData->FIDCompany);
        TSpanishDialog::MessageDlg(heldByText(st.user) + QStringLiteral(" Intente de nuevo."), mtWarning, mbOK);
    }
    return free;
}

bool TdmDatalocal::bloquearRegFolios()
{
    QRecursiveMutex &script = dmData->scriptLock();
    if (qv::folio::take(dmData->dbQXV2(), dmData->FIDCompany, dmData->FIdUser, FolioLockPollMs, FolioLockMaxWaitMs,
                        &script))
        return true;
    qv::folio::LockState st;
    {
        // The block ends before the questions below, so the mutex is not held here while the user
        // thinks.
        QMutexLocker lock(&script);
        st = qv::folio::state(dmData->dbQXV2(), dmData->FIDCompany);
    }
    // A callback set on this object wins over the one of the UI port; with neither there is no way
    // to ask, and the call ends in a plain refusal.
    const std::function<QString()> ask = askFolioAdministrator ? askFolioAdministrator : qv::uiPort().administratorPassword;
    if (!ask) {
        TSpanishDialog::MessageDlg(heldByText(st.user) + QStringLiteral(" Intente de nuevo."), mtWarning, mbOK);
        return false;
    }
    if (TSpanishDialog::MessageDlg(heldByText(st.user) +
                                       QStringLiteral(" ¿Desea liberarlos con la contraseña del administrador?"),
                                   mtConfirmation, mbYes | mbNo) != mrYes)
        return false;
    const QString password = ask();
    // An empty password counts as giving up and ends without a message; a wrong one is reported by
    // desbloquearRegFoliosAjeno itself.
    if (password.isEmpty() || !desbloquearRegFoliosAjeno(password))
        return false;
    QMutexLocker lock(&script);
    // Freeing the lock does not hand it to this user. Another till can win it in between, so only
    // Won counts as success.
    return qv::folio::tryTake(dmData->dbQXV2(), dmData->FIDCompany, dmData->FIdUser) == qv::folio::Attempt::Won;
}

bool TdmDatalocal::desbloquearRegFolios()
{
    QMutexLocker lock(&dmData->scriptLock());
    return qv::folio::release(dmData->dbQXV2(), dmData->FIDCompany);
}

bool TdmDatalocal::desbloquearRegFoliosAjeno(const QString &adminPassword)
{
    bool admin = false;
    try {
        // A failed lookup must not pass for an administrator, so the error path returns before
        // anything is released.
        admin = qv::session::confirmCancelPasses(dmData->employeesWithPassword(adminPassword),
                                                 qv::session::RightAdministrador);
    } catch (const qv::DbError &e) {
        TSpanishDialog::MessageDlg(qv::engineMessage(e, QStringLiteral("TdmDatalocal::desbloquearRegFoliosAjeno")),
                                   mtError, mbOK);
        return false;
    }
    if (!admin) {
        TSpanishDialog::MessageDlg(QStringLiteral("Los datos de acceso no corresponden a un administrador."), mtError, mbOK);
        return false;
    }
    QMutexLocker lock(&dmData->scriptLock());
    return qv::folio::forceRelease(dmData->dbQXV2(), dmData->FIDCompany);
}

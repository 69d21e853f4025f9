/*
 * Checks credentials, keeps the logged user's session fields and answers that user's yes/no
 * permissions. A login calls Validate_clave first, which fills the user, permission bits and
 * company, and then validate_turno, which needs FIdUser and fills FIDTurno. Both leave the session
 * cleared when they fail, so an FIdUser of 0 means that nobody is logged in.
 */
#include "core/modules/dm_data.h"

#include "core/session/Config.h"
#include "core/db/DbValues.h"
#include "core/session/Shift.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/db/Query.h"

#include <QMutexLocker>
#include <QSqlQuery>

QList<qv::session::Credential> TdmData::checkCredentials(const QString &nClave, const std::optional<QString> &nUser)
{
    const QList<qv::session::Credential> found = qv::session::matchCredentials(dbQXV2(), nClave, nUser);
    const qv::SqlScript upgrade = qv::session::upgradeScript(found, nClave);
    // A failed upgrade is only logged: the credentials did match, so the caller still gets the
    // list.
    if (!upgrade.isEmpty() && !executeScript(upgrade))
        Bitacora(QStringLiteral("No se guardó la contraseña cifrada: ") + lastScriptError());
    return found;
}

int TdmData::employeeForCredentials(const QString &nUser, const QString &nClave)
{
    const QList<qv::session::Credential> found = checkCredentials(nClave, nUser);
    return found.isEmpty() ? 0 : found.first().id;
}

QList<TdmData::EmployeeMatch> TdmData::employeesWithPassword(const QString &nClave)
{
    // Without a user name the list can hold several employees who share a password, so callers
    // must consider all of them.
    return checkCredentials(nClave, std::nullopt);
}

void TdmData::clearSession()
{
    SetLoginData(0, 0);
    FStrUser.clear();
    FBPTV = false;
    FIDTurno = 0;
}

bool TdmData::Validate_clave(const QString &nClave, const QString &nUser)
{
    // A failed check must keep no earlier user's rights.
    clearSession();
    const int id = employeeForCredentials(nUser, nClave);
    if (id == 0)
        return false;
    QSqlQuery q = qv::run(dbQXV2(), QStringLiteral("select uprivs, b_ptv, name from cat_employees where id = ?"), {id});
    if (!q.next())
        return false;
    FBPTV = q.value(1).toInt() == 1;
    FStrUser = qv::dbText(q.value(2));
    SetLoginData(id, q.value(0).toInt());
    FIDCompany = Default_Company();
    return true;
}

void TdmData::SetLoginData(int nUID, int nUPerms)
{
    // Both fields carry the same id and must change together; the shift and permission queries
    // read FIdUser.
    FUID = nUID;
    FIdUser = nUID;
    FUPerms = nUPerms;
}

bool TdmData::VerifyAccess(int nLevel) const
{
    return Config::CheckAccess(FUPerms, nLevel);
}

bool TdmData::validate_turno()
{
    qv::session::ShiftResult shift;
    {
        // findOrOpenShift runs its own transactions on the main connection, so other holders of
        // this mutex must stay off it until they end. The block releases the mutex before the
        // error dialog opens.
        QMutexLocker lock(&scriptLock());
        shift = qv::session::findOrOpenShift(dbQXV2(), FIdUser);
    }
    if (shift.id == 0) {
        Bitacora(QStringLiteral("validate_turno: ") + shift.error);
        // Payments record the shift; a login without one would write id 0.
        clearSession();
        TSpanishDialog::MessageDlg(QStringLiteral("No se pudo abrir el turno del usuario."), mtError, mbOK);
        return false;
    }
    FIDTurno = shift.id;
    // False also covers a newly opened shift, so a caller recognises failure by FIdUser being 0.
    return shift.existed;
}

QString TdmData::username(int nID)
{
    QSqlQuery q = qv::run(dbQXV2(), QStringLiteral("select e.name from cat_employees e where e.id = ?"), {nID});
    return q.next() ? qv::dbText(q.value(0)) : QString();
}

bool TdmData::userSwitch(const char *column)
{
    // The column name is pasted into the SQL because a placeholder cannot stand for one, so pass
    // literals only. A null switch counts as off.
    return readMainInt(QStringLiteral("select coalesce(%1, 0) from cat_employees where id = ?").arg(QLatin1String(column)),
                       {FIdUser}) == 1;
}

bool TdmData::user_descuentos() { return userSwitch("B_DESCUENTO"); }
bool TdmData::user_cancelar() { return userSwitch("B_CANCELAR"); }
bool TdmData::user_bills() { return userSwitch("B_FACTURA"); }
bool TdmData::entradasmanuales() { return userSwitch("B_MANUAL_IN"); }
bool TdmData::view_fondocaja_ptv() { return userSwitch("B_FONDOCAJA"); }
bool TdmData::verificate_EditQty() { return userSwitch("B_EDIT_QTY"); }
bool TdmData::change_user_close_ptv() { return userSwitch("B_CHANGE_USER_CLOSE_PTV"); }
bool TdmData::verificate_showpendientesUser() { return userSwitch("B_SHOW_P_X_USER"); }
bool TdmData::b_showmotivo_del_prodtmp() { return userSwitch("B_MOTIVO_ELIMINACION_TMP"); }
bool TdmData::Habilitar_eliminarcuenta() { return userSwitch("B_DELTMP"); }
bool TdmData::Activar_formatos() { return userSwitch("B_ACTIVATE_FORMATOS"); }
bool TdmData::Activar_importador() { return userSwitch("B_ACTIVATE_IMPORTADOR"); }

bool TdmData::ver_precio_costo()
{
    // This switch is inverted: the column hides the cost, so 0 or null lets the user see it.
    return readMainInt(QStringLiteral("select coalesce(B_NOT_VIEW_COSTO, 0) from cat_employees where id = ?"), {FIdUser}) == 0;
}

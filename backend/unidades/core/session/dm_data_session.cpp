#include "core/modules/dm_data.h"

#include "core/session/Config.h"
#include "core/db/DbValues.h"
#include "core/secrets/PasswordHash.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/db/SqlValue.h"

#include <QSqlQuery>

int TdmData::employeeForCredentials(const QString &nUser, const QString &nClave)
{
    QSqlQuery q = qv::runQuery(dbQXV2(),
        QStringLiteral("select id, passwrd from cat_employees where username = ? order by id"), {nUser});
    while (q.next())
        if (qv::verifyPassword(nClave, qv::dbText(q.value(1))))
            return q.value(0).toInt();
    return 0;
}

QList<TdmData::EmployeeMatch> TdmData::employeesWithPassword(const QString &nClave)
{
    QList<EmployeeMatch> found;
    QSqlQuery q = qv::runQuery(dbQXV2(), QStringLiteral("select id, uprivs, passwrd from cat_employees order by id"), {});
    while (q.next())
        if (qv::verifyPassword(nClave, qv::dbText(q.value(2))))
            found.append({q.value(0).toInt(), q.value(1).toInt()});
    return found;
}

bool TdmData::Validate_clave(const QString &nClave, const QString &nUser)
{
    // A failed check must keep no earlier user's rights.
    FUID = 0;
    FIdUser = 0;
    FUPerms = 0;
    FStrUser.clear();
    FBPTV = false;
    FIDTurno = 0;

    const int id = employeeForCredentials(nUser, nClave);
    if (id == 0)
        return false;
    QSqlQuery q = qv::runQuery(dbQXV2(), QStringLiteral("select uprivs, b_ptv, name from cat_employees where id = ?"), {id});
    if (!q.next())
        return false;
    FBPTV = q.value(1).toInt() == 1;
    FStrUser = qv::dbText(q.value(2));
    SetLoginData(id, q.value(0).toInt());
    return true;
}

void TdmData::SetLoginData(int nUID, int nUPerms)
{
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
    QSqlQuery q = qv::runQuery(dbQXV2(),
        QStringLiteral("select id from tbl_turno where id_user = ? and b_close = 0 order by id"), {FIdUser});
    if (q.next()) {
        FIDTurno = q.value(0).toInt();
        return true;
    }
    q.finish();
    int turno = 0;
    {
        ScriptTransaction tx(*this);
        try {
            turno = tx.insertReturning(
                          QStringLiteral("insert into TBL_TURNO(id_user,date_open,b_close) values(?,CURRENT_TIMESTAMP,0)"),
                          {FIdUser}, QStringLiteral("ID"))
                        .toInt();
            if (!tx.commit())
                turno = 0;
        } catch (const qv::DbError &) {
            turno = 0;
        }
        if (turno == 0)
            Bitacora(QStringLiteral("validate_turno: ") + tx.error());
    }
    if (turno == 0) {
        // Payments record the shift; a login without one would write id 0.
        SetLoginData(0, 0);
        FStrUser.clear();
        FBPTV = false;
        FIDTurno = 0;
        TSpanishDialog::MessageDlg(QStringLiteral("No se pudo abrir el turno del usuario."), mtError, mbOK);
        return false;
    }
    FIDTurno = turno;
    return false;
}

QString TdmData::username(int nID)
{
    QSqlQuery q = qv::runQuery(dbQXV2(), QStringLiteral("select e.name from cat_employees e where e.id = ?"), {nID});
    return q.next() ? qv::dbText(q.value(0)) : QString();
}

bool TdmData::userSwitch(const char *column)
{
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
    return readMainInt(QStringLiteral("select coalesce(B_NOT_VIEW_COSTO, 0) from cat_employees where id = ?"), {FIdUser}) == 0;
}

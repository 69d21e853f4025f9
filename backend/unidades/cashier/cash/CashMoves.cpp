/*
 * Stores, lists and deletes till movements in tbl_fondocaja and holds the small decisions around
 * them as plain functions. A new movement passes moveRefusal before recordMove writes it. The user
 * choosers give the idUser that listMoves filters by, where 0 lifts the filter.
 */
#include "cashier/cash/CashMoves.h"

#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"

#include <QSqlQuery>

namespace qv::cash {

QString moveRefusal(int idUser, Currency amount)
{
    // The employee is tested before the amount, so a movement lacking both gets the employee's
    // warning.
    if (idUser <= 0)
        return QStringLiteral("Debe de seleccionar el nombre del empleado.");
    if (amount <= Currency())
        return QStringLiteral("Debe capturar el valor de la entrada.");
    return {};
}

int recordMove(TdmData &dm, const Move &move)
{
    try {
        // The key is known before the commit but is returned only after it, so a caller that holds
        // a key above 0 holds a stored movement. Both ways of failing, an exception and a refused
        // commit, end in 0.
        ScriptTransaction tx(dm);
        const QVariant id = tx.insertReturning(
            QStringLiteral("insert into tbl_fondocaja (id_user, id_payment, date_, amount, id_user_change, comment_, "
                           "time_, b_tipo) values (?, 0, current_date, ?, ?, ?, current_time, ?)"),
            {move.idUser, move.amount.toSql(), move.idUserChange, move.comment, move.tipo}, QStringLiteral("id"));
        if (!tx.commit()) {
            TdmData::Bitacora(QStringLiteral("No se guardó el movimiento de caja: ") + tx.error());
            return 0;
        }
        return id.toInt();
    } catch (const DbError &e) {
        TdmData::Bitacora(QStringLiteral("No se guardó el movimiento de caja: ") + QString::fromUtf8(e.what()));
        return 0;
    }
}

bool uploadAtOnce(const UploadSwitches &s)
{
    // The switches start as false, so one that the caller leaves unset prevents the upload.
    return s.cloudModule && s.sendRuntime && s.hasBranchKey && s.reachable;
}

std::vector<ListRow> listMoves(const QSqlDatabase &db, int idUser, const QDate &from, const QDate &to)
{
    QString sql = QStringLiteral(
        "select f.id, u.name, f.date_, f.time_, f.amount, c.name, pm.name, f.b_tipo, f.comment_ from tbl_fondocaja f "
        "left join cat_employees u on u.id = f.id_user left join cat_employees c on c.id = f.id_user_change "
        "left join cat_pmtmtd pm on pm.id = f.id_payment where f.date_ between ? and ?");
    // BETWEEN takes in both end days; equal dates list that single day.
    QVariantList values{from, to};
    if (idUser > 0) {
        sql += QStringLiteral(" and f.id_user = ?");
        values << idUser;
    }
    sql += QStringLiteral(" order by f.date_, f.time_, f.id");
    std::vector<ListRow> rows;
    QSqlQuery q = run(db, sql, values);
    while (q.next()) {
        ListRow r;
        r.id = q.value(0).toInt();
        r.usuario = dbText(q.value(1));
        r.fecha = q.value(2).toDate();
        r.hora = q.value(3).toTime();
        r.monto = Currency::fromVariant(q.value(4));
        r.capturo = dbText(q.value(5));
        r.tipo = dbText(q.value(6));
        // Only MoveOut reads as an exit; a null b_tipo converts to 0 and reads as an entry.
        r.operacion =
            q.value(7).toInt() == MoveOut ? QStringLiteral("Salida en caja") : QStringLiteral("Entrada en caja");
        r.comentario = dbText(q.value(8));
        rows.push_back(r);
    }
    return rows;
}

int listUserOnOpen(bool administrator, int loggedUser)
{
    return administrator ? 0 : loggedUser;
}

int listUserOnFilter(bool generalSummary, int loggedUser)
{
    return generalSummary ? 0 : loggedUser;
}

bool deleteMove(TdmData &dm, int id)
{
    // A key that matches no row deletes nothing, which SQL does not treat as an error.
    return dm.executeScript({{QStringLiteral("delete from tbl_fondocaja where id = ?"), {id}}});
}

} // namespace qv::cash

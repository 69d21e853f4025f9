/*
 * Queries the parked records, builds the name each is listed under, reads the id out of a ticket
 * code, and deletes a record. Reading lets DbError pass to the caller, while deletion catches it,
 * logs it and reports false. Deletion runs as a chain: lock, copy of the lines' text, delete,
 * unlock, audit row.
 */
#include "cashier/waiting/WaitingList.h"

#include "cashier/accounts/AccountCharge.h"
#include "core/admin/AuditLog.h"
#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"
#include "core/seams/SpanishMessageDialog.h"
#include "sales/parking/ParkedRecords.h"

#include <QSqlQuery>

namespace qv::waiting {

// Name "Ana", origin 31, number 2 and notes "sin sal" give "Ana(Subcuenta 31.2) (sin sal)".
// Trimming serves the test alone; the notes are added as stored.
QString listedName(const QString &name, int noSubCuenta, int cuentaOrigen, const QString &notas)
{
    QString out = name;
    if (noSubCuenta > 0)
        out += QStringLiteral("(Subcuenta %1.%2)").arg(cuentaOrigen).arg(noSubCuenta);
    if (!notas.trimmed().isEmpty())
        out += QStringLiteral(" (") + notas + QLatin1Char(')');
    return out;
}

std::vector<Row> waitingRows(const QSqlDatabase &db, bool finishedOnly)
{
    // The left join keeps records whose user has no employee row, with an empty user name. The
    // subquery counts the lines with a kitchen status below 3.
    QString sql = QStringLiteral(
        "select t.id, t.id_cliente, t.name, t.no_sub_cuenta, t.cuenta_origen, t.notas_, t.date_, e.name, t.date_e, "
        "t.tipo_oper, (select count(*) from tbl_espera_items i where i.id_espera = t.id and i.b_estatus_cocina < 3), "
        "t.b_pagado, t.id_user from tbl_espera t left join cat_employees e on e.id = t.id_user "
        "where t.id_user between ? and ? and t.tipo_oper between ? and ?");
    if (finishedOnly)
        sql += QStringLiteral(" and t.b_finalizado = 1");
    sql += QStringLiteral(" order by t.id");
    QSqlQuery q = run(db, sql, {0, 10000000, 0, 1000});
    std::vector<Row> out;
    while (q.next()) {
        Row r;
        r.id = q.value(0).toInt();
        r.idCliente = q.value(1).toInt();
        r.name = listedName(dbText(q.value(2)), q.value(3).toInt(), q.value(4).toInt(), dbText(q.value(5)));
        r.fecha = q.value(6).toDate();
        r.usuario = dbText(q.value(7));
        r.dateE = q.value(8).toDate();
        r.tipo = parking::tipoOperCaption(q.value(9).toInt());
        r.estatus = q.value(10).toInt();
        r.pagado = q.value(11).toInt() == 1;
        r.idUser = q.value(12).toInt();
        out.push_back(std::move(r));
    }
    return out;
}

// Takes the part before the first "#": "25#X" gives 25, "#25" gives nullopt. An empty code still
// splits into one empty part, so front() exists.
std::optional<int> scannedId(const QString &code)
{
    const QStringList parts = code.trimmed().split(QLatin1Char('#'));
    bool ok = false;
    const int id = parts.front().trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return id;
}

bool deleteWaiting(int id, const QString &listed)
{
    if (!dmDatalocal->tomar_edicion(id)) {
        TSpanishDialog::MessageDlg(QString::fromUtf8(accounts::EnEdicion), mtError, mbOK);
        return false;
    }
    QString detail;
    bool deleted = false;
    try {
        // The text is read first because the lines may be gone after the delete and the audit row
        // needs it. If reading throws, the delete is skipped.
        dmDatalocal->load_detalletemporal(id, detail);
        deleted = dmData->delete_dataespera(id);
    } catch (const DbError &e) {
        TdmData::Bitacora(QString::fromUtf8(e.what()));
    }
    // Placed after the catch so that the lock is released on a DbError too.
    dmDatalocal->liberar_edicion(id);
    if (!deleted)
        return false;
    dmDatalocal->insert_historial(QString::fromUtf8(audit::text::EsperaEliminada) + listed, audit::CuentaEliminada,
                                  detail, id);
    return true;
}

} // namespace qv::waiting

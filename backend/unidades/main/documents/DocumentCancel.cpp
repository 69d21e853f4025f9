/*
 * Builds and runs the statements that cancel a sales document or take back what a payment
 * complement had paid. The script builders only read from the database and collect statements with
 * bound values; the functions that run them add the audit row, so the log entry stands or falls
 * with the data it describes. The sales path opens its transaction first, locks and checks the
 * document, and builds the script from reads made after that. The complement path reads first and
 * hands the finished script to executeScript. A read that throws DbError is logged through
 * Bitacora and becomes a failed result.
 */
#include "main/documents/DocumentCancel.h"

#include "accounts/payments/PaymentHistory.h"
#include "core/admin/AuditLog.h"
#include "core/db/EngineError.h"
#include "core/db/Query.h"
#include "core/db/ReadCheck.h"
#include "core/modules/dm_data.h"
#include "core/money/Currency.h"

#include <QDate>
#include <QSqlQuery>
#include <functional>

namespace qv::mainwin::docs {

namespace {

// The values follow the placeholders by position: user, reason, type code, note, waiting id. Sales
// cancellations and complement reversals share the same type code, so only the reason text tells
// them apart.
SqlStatement auditRow(int userId, const QString &reason)
{
    return {QStringLiteral("insert into BITACORA (DATE_, ID_USER, MOTIVO, USE_TIPO, NOTAS_, ID_ESPERA) "
                           "values (CURRENT_TIMESTAMP, ?, ?, ?, ?, ?)"),
            {userId, reason, int(qv::audit::CuentaEliminada), QString(), 0}};
}

// One product back in stock, with its returned-goods row.
void restockProduct(SqlScript &s, int product, double qty, Currency unit, Currency total, const QString &name, int doc,
                    int user)
{
    // Only a 1 becomes 2; the iif writes any other value back as it was.
    s << SqlStatement{QStringLiteral("update products set B_SENDONLINE = iif(B_SENDONLINE = 1, 2, B_SENDONLINE) "
                                     "where id = ?"),
                      {product}};
    // The sum is done by the database on the stock it holds at that moment, so no earlier reading
    // of inv_qty can overwrite a sale made in between. A virtual product matches no row here, yet
    // its returned-goods row below is still written.
    s << SqlStatement{QStringLiteral("update products set inv_qty = inv_qty + ? where F_VIRTUAL = 0 and id = ?"),
                      {qty, product}};
    s << SqlStatement{QStringLiteral("insert into DOCUMENTS_DEVUELTOS (id_producto, qty, unitario, total, desc_short, "
                                     "id_doc, id_user, B_TIPO) values (?, ?, ?, ?, ?, ?, ?, 1)"),
                      {product, qty, unit.toSql(), total.toSql(), name, doc, user}};
}

// Appends statements without running any. The columns are read by position further down, so a
// change to the select list must be carried over to the indexes.
void restockLines(const QSqlDatabase &db, SqlScript &s, int id, int docClass, int user)
{
    QSqlQuery lines =
        qv::run(db,
                QStringLiteral("select id_prod, qty, qty_entregado, b_talla, id_talla, desc_short, total, "
                               "b_lote, dt_caducidad, price_ex, no_lote, id_proveedor, precio_real "
                               "from documents_parts where id_doc = ? order by id"),
                {id});
    while (lines.next()) {
        const int product = lines.value(0).toInt();
        const double qty = lines.value(1).toDouble();
        // A layaway (class 5) gives back what was not yet handed over: with qty 5 and
        // qty_entregado 2, q is 3. Other classes give back the whole qty.
        const double q = docClass == 5 ? qty - lines.value(2).toDouble() : qty;
        if (q <= 0)
            continue;
        const Currency lineTotal = Currency::fromVariant(lines.value(6));
        bool kit = false;
        QSqlQuery parts = qv::run(db,
                                  QStringLiteral("select id_prod, qty, unitario, name_desc from products_kits "
                                                 "where ntipo = 0 and id_prodmain = ? order by id"),
                                  {product});
        // Finding one component is enough to set `kit`, which keeps the kit product itself from
        // being restocked below. With 2 units per kit and q = 3, the component gets r = 6 and a
        // total of its own unit price times 6.
        while (parts.next()) {
            kit = true;
            const double r = parts.value(1).toDouble() * q;
            const Currency unit = Currency::fromVariant(parts.value(2));
            restockProduct(s, parts.value(0).toInt(), r, unit, unit * Currency::fromDouble(r),
                           parts.value(3).toString(), id, user);
        }
        if (!kit) {
            // The line total is shared out by quantity: 100 for qty 4 with q = 3 gives 100 x 3 / 4
            // = 75. When the whole line goes back the stored total is used untouched, which avoids
            // rounding from a needless multiplication and division.
            const Currency total =
                q == qty ? lineTotal : lineTotal * Currency::fromDouble(q) / Currency::fromDouble(qty);
            restockProduct(s, product, q, Currency::fromVariant(lines.value(12)), total, lines.value(5).toString(), id,
                           user);
        }
        // The lot and size steps go by the line's own flags and product, outside the kit test. The
        // goods enter as a new lot carrying the old number, expiry and supplier; price_ex fills
        // both cost columns and precio_real the sale price.
        if (lines.value(7).toInt() == 1) {
            // A lot without expiry binds a null that still has the date type, together with
            // B_CADUCIDAD 0, so flag and date agree.
            const bool expires = !lines.value(8).isNull();
            s << SqlStatement{
                QStringLiteral(
                    "insert into products_lote (id_in, date_in, qty, id_producto, time_captura, date_captura, "
                    "costo_neto, id_user, B_CADUCIDAD, dt_caducidad, no_lote, B_PRECIO, ID_PROVEEDOR, "
                    "PRECIO_COSTO, PRECIO_VENTA) values (0, current_date, ?, ?, current_time, current_date, "
                    "?, ?, ?, ?, ?, 1, ?, ?, ?)"),
                {q, product, Currency::fromVariant(lines.value(9)).toSql(), user, expires ? 1 : 0,
                 expires ? lines.value(8) : QVariant(QMetaType(QMetaType::QDate)), lines.value(10).toString(),
                 lines.value(11).toInt(), Currency::fromVariant(lines.value(9)).toSql(),
                 Currency::fromVariant(lines.value(12)).toSql()}};
        }
        if (lines.value(3).toInt() == 1)
            s << SqlStatement{
                QStringLiteral("update PRODUCTS_TALLASCOLORES set EXISTENCIA = EXISTENCIA + ? where id = ?"),
                {q, lines.value(4).toInt()}};
    }
}

// The statements `build` reads, with the audit row (when `reason` is not empty),
// as one transaction; false when a read fails, nothing is to be done or the run fails.
bool runWithAudit(TdmData &dm, const std::function<SqlScript()> &build, const QString &reason, const QString &what)
{
    // The script is built inside the try because its reads can throw. Nothing has been written by
    // then, so returning false leaves the data as it was.
    SqlScript s;
    try {
        s = build();
    } catch (const DbError &e) {
        TdmData::Bitacora(what + QStringLiteral(": ") + QString::fromUtf8(e.what()));
        return false;
    }
    // This test must come before the audit row is added; afterwards the script would never be
    // empty, and a call with nothing to undo would still leave an audit entry.
    if (s.isEmpty())
        return false;
    if (!reason.isEmpty())
        s << auditRow(dm.FIdUser, reason);
    return dm.executeScript(s);
}

} // namespace

// Class 6 is never asked. Classes 0 and 1 are asked only when bDescontado is not 0, and the
// remaining classes always: (0, 0) gives false, (0, 1) true and (5, 0) true.
bool offersRestock(int docClass, int bDescontado)
{
    if (docClass == 6)
        return false;
    return !((docClass == 0 || docClass == 1) && bDescontado == 0);
}

// `restock` and `userId` have no effect for class 6, which returns before the lines are touched.
// For other classes exactly one of the two line treatments is added.
SqlScript cancelDocumentScript(const QSqlDatabase &db, int id, int docClass, bool restock, int userId)
{
    SqlScript s;
    s << SqlStatement{QStringLiteral("update documents set B_ONLINE = 2, id_status = 2 where id = ?"), {id}};
    if (docClass != 5)
        s << SqlStatement{QStringLiteral("update documents_cred_payment set status = 2 where id_doc = ?"), {id}};
    if (docClass == 6) {
        // Only balances still at 0 move to 2, so one already applied keeps its mark. The sales
        // list then finds no balance at 0 and reports st_dev 1, which hides cmdAplicarDev.
        s << SqlStatement{
            QStringLiteral("update saldos set f_aplicate = 2 where f_aplicate = 0 and id_doc_generate = ?"), {id}};
        return s;
    }
    if (!restock)
        s << SqlStatement{QStringLiteral("update documents_parts set B_DEVUELTO = 0 where id_doc = ?"), {id}};
    else
        restockLines(db, s, id, docClass, userId);
    return s;
}

CancelOutcome cancelSalesDocumentChecked(TdmData &dm, int id, int docClass, const QString &folio, bool restock)
{
    const QString what = QStringLiteral("Cancelación del documento %1").arg(id);
    // Opened before the check and the line reads, so that what is checked, what is restocked and
    // what is written belong to one transaction. The early returns below leave without a commit.
    ScriptTransaction tx(dm);
    if (!tx.active()) {
        TdmData::Bitacora(what + QStringLiteral(": ") + tx.error());
        return CancelOutcome::Failed;
    }
    SqlScript s;
    try {
        // Locked first: another till cancelling, returning or stamping it waits, or has already written.
        ReadCheck open;
        // The query yields 1 when the document is cancelled or stamped, with nulls counted as 0,
        // and the expected answer is 0. The script is built only after this holds; otherwise a
        // second cancellation would put the same goods back in stock twice.
        open.row(QStringLiteral("documents"), id, {})
            .query(QStringLiteral("select iif(coalesce(id_status, 0) = 2 or coalesce(b_timbrado, 0) = 1, 1, 0) from "
                                  "documents where id = ?"),
                   {id}, {{0}});
        if (!open.holds(dm.dbQXV2()))
            return CancelOutcome::ChangedMeanwhile;
        s = cancelDocumentScript(dm.dbQXV2(), id, docClass, restock, dm.FIdUser);
    } catch (const DbError &e) {
        TdmData::Bitacora(what + QStringLiteral(": ") + QString::fromUtf8(e.what()));
        return CancelOutcome::Failed;
    }
    s << auditRow(dm.FIdUser, QString::fromUtf8(qv::audit::text::NotaCancelada) + folio);
    // The commit is tried only if the statements ran. A conflict reported by the engine is treated
    // as another till's change, so the caller hears ChangedMeanwhile; other errors end as Failed.
    if (!tx.exec(s) || !tx.commit()) {
        TdmData::Bitacora(what + QStringLiteral(": ") + tx.error());
        return engineFault(tx.error()) == EngineFault::Conflict ? CancelOutcome::ChangedMeanwhile
                                                                 : CancelOutcome::Failed;
    }
    return CancelOutcome::Cancelled;
}

bool cancelSalesDocument(TdmData &dm, int id, int docClass, const QString &folio, bool restock)
{
    return cancelSalesDocumentChecked(dm, id, docClass, folio, restock) == CancelOutcome::Cancelled;
}

// Works on the global dmData, which must exist by the time the list calls it. The switch has no
// default, so an outcome added later would end as Failed until it gets its own case.
qv::acct::AccountsSeams::Cancelled cancelFromDocumentList(int id, int docClass, const QString &folio, bool restock)
{
    using Cancelled = qv::acct::AccountsSeams::Cancelled;
    switch (cancelSalesDocumentChecked(*dmData, id, docClass, folio, restock)) {
    case CancelOutcome::Cancelled: return Cancelled::Yes;
    case CancelOutcome::ChangedMeanwhile: return Cancelled::ChangedMeanwhile;
    case CancelOutcome::Failed: break;
    }
    return Cancelled::Failed;
}

// Reads and plans everything before a statement runs. Payments already at status 2 are left out,
// which makes a repeated call after a successful reversal return an empty script.
SqlScript complementReversalScript(const QSqlDatabase &db, int id, bool billingModule)
{
    SqlScript s;
    QSqlQuery payments = qv::run(db,
                                 QStringLiteral("select d.id, d.id_doc, d.monto, coalesce(d.saldo_anterior, 0) - "
                                                "coalesce(d.saldo_insoluto, 0) from documents_cred_payment d "
                                                "where d.id_complemento = ? and d.status <> 2 order by d.id"),
                                 {id});
    while (payments.next()) {
        const int payment = payments.value(0).toInt();
        // Its instalments get back what it took from each, and its document what it took from the balance.
        const qv::acct::pay::PlanReversal plan = qv::acct::pay::planReversal(
            db, payment, Currency::fromVariant(payments.value(2)), Currency::fromVariant(payments.value(3)));
        // Throwing drops the statements gathered for earlier payments too, so a complement is
        // reversed whole or not at all.
        if (plan.paidLater)
            throw DbError(qv::acct::pay::PaidLaterRefusal);
        const QString amount = plan.balanceBack.toString(4);
        s << SqlStatement{QStringLiteral("update documents_cred_payment set status = 2 where id = ?"), {payment}};
        s << plan.statements;
        // One amount moves between the two columns, so their sum stays the same: paid 700 and owed
        // 300 become 500 and 500 when 200 goes back. The updates are relative, so two payments on
        // one document add up.
        s << SqlStatement{QStringLiteral("update documents set amount_payment = amount_payment - ?, "
                                         "amount_saldo = amount_saldo + ?, B_ONLINE = 2, ID_STATUS = 0 where id = ?"),
                          {amount, amount, payments.value(1).toInt()}};
    }
    // Without a payment to cancel the invoices must stay as they are, since lowering PAGADO again
    // would undo the same complement twice.
    if (s.isEmpty())
        return s;
    QSqlQuery paid = qv::run(db,
                             QStringLiteral("select r.uid, r.id_detail, r.amout_pagado from electronic_relational r "
                                            "where r.id_rel = ? and r.tipo_master = 1 order by r.id"),
                             {id});
    while (paid.next()) {
        const QString amount = Currency::fromVariant(paid.value(2)).toString(4);
        // The UUID is trimmed on both sides so that padding blanks cannot prevent the match.
        if (billingModule)
            s << SqlStatement{QStringLiteral("update ELECTRONIC_BILL set PAGADO = PAGADO - ?, SALDO = SALDO + ?, "
                                             "ID_STATUS = 0 where trim(UID) = trim(?)"),
                              {amount, amount, paid.value(0).toString()}};
        else
            s << SqlStatement{QStringLiteral("update ELECTRONIC_BILL set PAGADO = PAGADO - ?, SALDO = SALDO + ?, "
                                             "ID_STATUS = 0 where id = ?"),
                              {amount, amount, paid.value(1).toInt()}};
    }
    return s;
}

bool reverseComplement(TdmData &dm, int id, bool billingModule, const QString &auditReason)
{
    return runWithAudit(
        dm, [&] { return complementReversalScript(dm.dbQXV2(), id, billingModule); }, auditReason,
        QStringLiteral("Reversión del complemento %1").arg(id));
}

// Uses the same status condition as the payments query in complementReversalScript, so true means
// that the reversal would find payments to work on.
bool complementNeedsReversal(const QSqlDatabase &db, int id)
{
    return qv::scalarInt(db,
                         QStringLiteral("select count(*) from documents_cred_payment where id_complemento = ? "
                                        "and status <> 2"),
                         {id}) > 0;
}

} // namespace qv::mainwin::docs

/*
 * Records payments against documents in a single transaction, with or without a stamped
 * complement. savePayments calls saveOnce and repeats it while database errors stop it before the
 * stamp. saveOnce takes balances first, then stamps, inserts the payments, runs the dependent
 * updates, lowers plans, settles documents and records line quantities, and commits last. That
 * order matters: whatever can be refused cheaply comes before the stamp, because a failure after
 * it can only be reported, not taken back. The vectors of documents, payment ids and earlier paid
 * quantities run in parallel and are matched by index.
 */
#include "accounts/payments/PaymentSave.h"

#include "accounts/payrun/PlanBalance.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"
#include "sales/checkout/DocumentTransaction.h"
#include "sales/checkout/InvoiceStage.h"

#include <QSqlQuery>
#include <QThread>
#include <algorithm>
#include <map>
#include <memory>

namespace qv::acct::pay {

namespace {

// Settled: paid, and every line with it. A document with a plan is settled
// only when no instalment still owes anything, penalties included: otherwise
// it stays pending and its pay run still collects the rest.
void settle(const QSqlDatabase &db, int idDoc)
{
    // The affected row count decides whether the lines are marked paid, so both change together or
    // not at all. With amount_saldo 0 and one open instalment of monto 0 and penalty 50, the sum
    // is 50, no row matches, and neither the document nor its lines change.
    if (qv::run(db,
                QStringLiteral("update documents set id_status = 1 where id = ? and amount_saldo <= 0 and not exists "
                               "(select 1 from documents_corrida c where c.id_doc = documents.id and c.estatus = 0 "
                               "and coalesce(c.monto, 0) + coalesce(c.monto_penalizacion, 0) + coalesce(c.recargo, 0) "
                               "> 0)"),
                {idDoc})
            .numRowsAffected() == 1)
        qv::run(db, QStringLiteral("update documents_parts set qty_pagado = qty where id_doc = ?"), {idDoc});
}

// Each line's paid quantity, so that a save can record what its payment added.
std::map<int, double> paidQuantities(const QSqlDatabase &db, int idDoc)
{
    std::map<int, double> paid;
    QSqlQuery q = qv::run(db, QStringLiteral("select id, coalesce(qty_pagado, 0) from documents_parts where id_doc = ?"),
                          {idDoc});
    while (q.next())
        paid[q.value(0).toInt()] = q.value(1).toDouble();
    return paid;
}

// What the payment added to each line's paid quantity, which its cancellation takes back.
void recordPaidQuantities(const QSqlDatabase &db, int payment, int idDoc, const std::map<int, double> &before)
{
    // The gain is measured from the stored quantities, not from the request, so it includes what
    // settle added and what the cap on a line cut off. A line with 2 paid before and 5 now records
    // 3; a line that gained nothing gets no row.
    for (const auto &[part, now] : paidQuantities(db, idDoc)) {
        const auto was = before.find(part);
        const double added = now - (was == before.end() ? 0 : was->second);
        if (added > 0)
            qv::run(db,
                    QStringLiteral("insert into documents_cred_payment_parts (id_payment, id_part, qty) values (?, ?, ?)"),
                    {payment, part, added});
    }
}

// The conditional take of one balance; false when the document no longer owes the
// amount, or no longer holds the balance the payment was captured against.
bool takeBalance(const QSqlDatabase &db, const PaidDocument &d)
{
    // An instalment of 1000 with a penalty of 50 has amount 1050 and balanceTake 1000: only 1000
    // leaves the balance here. Without balanceTake the whole amount does.
    const QVariant amount = d.balanceTake.value_or(d.amount).toSql();
    // The checks sit in the where clause, so testing and lowering the balance are one statement
    // with no gap between them. With amount_saldo 300 and amount 400 no row matches and nothing is
    // changed.
    QSqlQuery q = d.heldSaldo ? qv::run(db,
                                        QStringLiteral("update documents set amount_payment = amount_payment + ?, "
                                                       "amount_saldo = amount_saldo - ?, b_online = 2 "
                                                       "where id = ? and amount_saldo >= ? and amount_saldo = ?"),
                                        {amount, amount, d.idDoc, amount, d.heldSaldo->toSql()})
                              : qv::run(db,
                                        QStringLiteral("update documents set amount_payment = amount_payment + ?, "
                                                       "amount_saldo = amount_saldo - ?, b_online = 2 "
                                                       "where id = ? and amount_saldo >= ?"),
                                        {amount, amount, d.idDoc, amount});
    // The document is settled once its plan has taken the payment, at the end of the save.
    return q.numRowsAffected() == 1;
}

// The document's balance as this save finds it: the previous and unpaid balance
// of the payment and of its complement's single invoice, which receives what
// the balance loses. The take then requires the balance still to be this one.
void readBalance(const QSqlDatabase &db, PaidDocument &d, std::optional<ComplementStamp> &complement)
{
    const Currency saldo = Currency::fromVariant(
        qv::scalar(db, QStringLiteral("select coalesce(amount_saldo, 0) from documents where id = ?"), {d.idDoc}));
    // For a balance of 500 and a take of 200, the previous balance becomes 500 and the unpaid one
    // 300. A take above the balance gives a negative unpaid figure here, but takeBalance then
    // matches no row and the save is refused.
    const Currency take = d.balanceTake.value_or(d.amount);
    d.saldoAnterior = saldo;
    d.saldoInsoluto = saldo - take;
    d.heldSaldo = saldo;
    // With several invoices in the complement, one document's balance can't stand for all of them,
    // so their figures stay as the caller gave them.
    if (complement && complement->complemento.args.documentos.size() == 1) {
        cfdi::DocumentoPagado &p = complement->complemento.args.documentos.front();
        p.ImpSaldoAnt = saldo;
        p.ImpPagado = take;
        p.ImpSaldoInsoluto = saldo - take;
        complement->complemento.args.cMonto = take;
    }
}

// The invoice's part of a complement, taken before the stamp. An invoice whose
// notes are paid in this save is held by their takes; any other must still
// hold the previous balance the complement states, or another terminal paid it
// first and the number of the instalment and its balance would be wrong.
bool takeInvoice(const QSqlDatabase &db, const InvoiceLink &l, bool heldByNotes)
{
    // A link without an invoice id has nothing to update, and it must not block the save.
    if (l.idBill <= 0)
        return true;
    // pagado is increased but saldo is overwritten with the figure the complement states, so the
    // previous balance has to be right beforehand. An unpaid balance of zero or less also sets
    // id_status to 1.
    const QString set = l.saldoInsoluto <= Currency()
                            ? QStringLiteral("update electronic_bill set id_status = 1, pagado = coalesce(pagado, 0) + ?, "
                                             "saldo = ? where id = ?")
                            : QStringLiteral("update electronic_bill set pagado = coalesce(pagado, 0) + ?, saldo = ? "
                                             "where id = ?");
    const QVariantList values{l.pagado.toSql(), l.saldoInsoluto.toSql(), l.idBill};
    if (heldByNotes) {
        qv::run(db, set, values);
        return true;
    }
    // The extra value belongs to the condition appended after the id, so it must stay last in the
    // list. A null saldo counts as 0 in that comparison.
    QVariantList guarded = values;
    guarded << l.saldoAnterior.toSql();
    return qv::run(db, set + QStringLiteral(" and coalesce(saldo, 0) = ?"), guarded).numRowsAffected() == 1;
}

} // namespace

PaidDocument paidDocument(const QSqlDatabase &main, int idDoc, Currency amount, Currency saldoAnterior,
                          Currency saldoInsoluto, int noLetra, int idBill)
{
    // A document that isn't found leaves subtotal and tax at 0, which puts the whole amount in the
    // subtotal. For a document of 100 plus 16 tax, a payment of 58 splits into 50 and 8.
    QSqlQuery q = qv::run(main, QStringLiteral("select amount_sub, amount_tax from documents where id = ?"), {idDoc});
    Currency sub, tax;
    if (q.next()) {
        sub = Currency::fromVariant(q.value(0));
        tax = Currency::fromVariant(q.value(1));
    }
    const checkout::PaymentSplit split = checkout::splitPayment(amount, sub, tax, false);
    // The values follow the declaration order of PaidDocument, so a field inserted there must be
    // inserted here too. balanceTake and heldSaldo stay unset: the full amount leaves the balance,
    // and only its sufficiency is checked unless the caller sets more.
    return {idDoc, amount, split.subtotal, split.iva, saldoAnterior, saldoInsoluto, noLetra, idBill, std::nullopt, {},
            false};
}

namespace {

// One attempt at the whole save. It leaves by return at each refusal, and only the path that
// reaches the commit reports Saved. conflict becomes true only for a database error raised before
// the stamp, which tells savePayments that trying again cannot stamp twice.
SaveResult saveOnce(TdmData &dm, const PaymentSave &s, bool &conflict)
{
    SaveResult out;
    conflict = false;
    // The folio lock lives outside the transaction: its own statements commit at once.
    std::unique_ptr<TdmDatalocal::FolioGuard> lock;
    if (s.complement) {
        // The lock is declared outside the block that holds the transaction, so it outlives it and
        // is released after the commit or rollback. A lock that isn't held ends the attempt with
        // no error text; savePayments supplies one.
        lock = std::make_unique<TdmDatalocal::FolioGuard>(*dmDatalocal);
        if (!lock->held()) {
            out.status = SaveStatus::Failed;
            return out;
        }
    }
    // Shared exit for failures after a good stamp. The ids are cleared because their rows are not
    // committed, while uuid, files and folio stay in the result, since the stamped document exists
    // outside the database.
    const auto stampedButLost = [&](const QString &step) {
        out.status = SaveStatus::StampedNotStored;
        out.paymentIds.clear();
        out.idComplemento = out.idGlobal = 0;
        checkout::reportStampedNotStored(step, out.uuid, out.files);
        return out;
    };
    {
        ScriptTransaction tx(dm);
        if (!tx.active()) {
            out.error = tx.error();
            return out;
        }
        const QSqlDatabase db = dm.dbQXV2();
        // Copies, because readBalance rewrites balances and complement figures. Each retry thus
        // starts from the caller's values and reads the balances afresh.
        std::vector<PaidDocument> documents = s.documents;
        std::optional<ComplementStamp> complement = s.complement;
        std::vector<std::map<int, double>> paidBefore;
        try {
            if (!s.read.isEmpty() && !s.read.holds(db)) {
                out.status = SaveStatus::BalanceTaken;
                out.error = s.readTaken.isEmpty() ? ChangedMeanwhileMessage : s.readTaken;
                return out;
            }
            // Read before anything raises qty_pagado; taken later, the differences stored by
            // recordPaidQuantities would come out too small.
            for (const PaidDocument &d : documents)
                paidBefore.push_back(paidQuantities(db, d.idDoc));
            // readBalance must run before takeBalance, which uses the heldSaldo it sets. One
            // refused document ends the save for all of them.
            for (PaidDocument &d : documents) {
                if (d.balanceFromSave)
                    readBalance(db, d, complement);
                if (!takeBalance(db, d)) {
                    out.status = SaveStatus::BalanceTaken;
                    out.error = QString::fromUtf8(d.heldSaldo ? BalanceMoved : BalanceTaken);
                    return out;
                }
            }
            if (s.complement) {
                for (const InvoiceLink &l : s.links) {
                    // A link counts as held when one of the documents just taken carries the same
                    // idBill. Otherwise takeInvoice itself compares the invoice's balance.
                    const bool heldByNotes = std::any_of(documents.begin(), documents.end(),
                                                         [&](const PaidDocument &d) { return d.idBill == l.idBill; });
                    if (!takeInvoice(db, l, heldByNotes)) {
                        out.status = SaveStatus::BalanceTaken;
                        out.error = QString::fromUtf8(BalanceMoved);
                        return out;
                    }
                }
            }
        } catch (const DbError &e) {
            // Another terminal's payment of the same document was in flight: taken again from the start.
            out.error = QString::fromUtf8(e.what());
            conflict = true;
            return out;
        }

        if (s.complement) {
            const cfdi::ComplementoTimbrado t =
                cfdi::timbrarEnTransaccion(dm, *complement->cert, complement->complemento);
            // Copied before the outcome is examined, so that stampedButLost has the UUID and files
            // to report.
            out.uuid = t.uuid;
            out.files = t.files;
            out.folio = t.folio;
            if (!t.stamped) {
                out.status = SaveStatus::StampRefused;
                return out;
            }
            // Stamped but without a stored complement row: payments and links would have no id to
            // point to, so the save stops here.
            if (t.id <= 0)
                return stampedButLost(t.step);
            out.idComplemento = t.id;
        }
        const QString uuid = out.idComplemento > 0 ? out.uuid.trimmed() : QString();

        for (const PaidDocument &d : documents) {
            // The whole amount is recorded on the payment, penalty and surcharge included, even
            // where balanceTake lowered the balance by less. Without a complement its id is 0 and
            // the UUID empty.
            const int id = dm.insertPayment(d.idDoc, d.amount, d.iva, d.subtotal, s.idFormaPago, Currency(), Currency(),
                                            s.facturado, 1, d.idBill, out.idComplemento, uuid, s.fecha, s.hora,
                                            d.saldoAnterior, d.saldoInsoluto, s.cuenta, d.noLetra, s.cliente);
            if (id <= 0) {
                out.error = QStringLiteral("El pago no pudo guardarse.");
                if (s.complement)
                    return stampedButLost(QStringLiteral("el pago"));
                return out;
            }
            out.paymentIds.push_back(id);
        }

        SqlScript script;
        try {
            if (s.globalPayment && !out.paymentIds.empty()) {
                // The global row adds up whole payment amounts: two payments of 1050 and 200 give
                // 1250. It is inserted at once because its id is needed by the updates queued
                // below.
                Currency total;
                for (const PaidDocument &d : documents)
                    total += d.amount;
                out.idGlobal = tx.insertReturning(QStringLiteral("insert into tbl_pagos_globales (date_, time_, id_cliente, "
                                                                 "amount) values (current_date, current_time, ?, ?)"),
                                                  {s.globalClient, total.toSql()}, QStringLiteral("ID"))
                                   .toInt();
                for (int id : out.paymentIds)
                    script << SqlStatement{QStringLiteral("update documents_cred_payment set id_pago_global = ? where id = ?"),
                                           {out.idGlobal, id}};
            }
        } catch (const DbError &e) {
            out.error = QString::fromUtf8(e.what());
            if (s.complement)
                return stampedButLost(QStringLiteral("el pago global"));
            return out;
        }
        if (out.idComplemento > 0) {
            for (const InvoiceLink &l : s.links) {
                script << SqlStatement{QStringLiteral("insert into electronic_relational (id_rel, id_detail, uid, tipo_, "
                                                      "tipo_master, date_, amout_pagado, amount_saldo, "
                                                      "amount_saldo_anterior, no_letra, st_cancel) values "
                                                      "(?, ?, ?, 1, 1, current_date, ?, ?, ?, ?, 0)"),
                                       {out.idComplemento, l.idBill, l.uid.trimmed(), l.pagado.toSql(),
                                        l.saldoInsoluto.toSql(), l.saldoAnterior.toSql(), l.noLetra}};
            }
        }
        // minvalue caps a line at its own quantity: with qty 10, 8 already paid and 5 more
        // requested, it ends at 10, and 2 is what gets recorded as added. Zero and negative
        // quantities are skipped.
        for (const auto &[part, qty] : s.linesPaid)
            if (qty > 0)
                script << SqlStatement{QStringLiteral("update documents_parts set qty_pagado = minvalue(qty, "
                                                      "coalesce(qty_pagado, 0) + ?) where id = ?"),
                                       {qty, part}};
        // Once a complement is stamped, the status passed in gives way to StampedNotStored.
        // Without one, the ids are cleared so that the caller doesn't use rows that were not
        // committed.
        const auto writeFailed = [&](const QString &error, SaveStatus status) {
            out.error = error;
            if (s.complement)
                return stampedButLost(QStringLiteral("los pagos del complemento"));
            out.status = status;
            out.paymentIds.clear();
            out.idGlobal = 0;
            return out;
        };
        if (!script.isEmpty() && !tx.exec(script))
            return writeFailed(tx.error(), SaveStatus::Failed);
        if (s.extra && !out.paymentIds.empty()) {
            try {
                for (const SqlStatement &st : s.extra(out.paymentIds.front()))
                    if (qv::run(db, st.sql, st.values).numRowsAffected() != 1)
                        return writeFailed(QString::fromUtf8(RecordTaken), SaveStatus::BalanceTaken);
            } catch (const DbError &e) {
                return writeFailed(QString::fromUtf8(e.what()), SaveStatus::Failed);
            }
        }
        try {
            // A payment outside a pay run (no take of its own) comes off the plan's
            // pending instalments, which must keep adding up to the balance.
            for (size_t i = 0; i < documents.size() && i < out.paymentIds.size(); ++i)
                if (!documents[i].balanceTake)
                    payrun::lowerPlan(db, documents[i].idDoc, documents[i].amount, out.paymentIds[i]);
            // This must follow lowerPlan: an instalment not yet lowered would still count as owing
            // and keep a fully paid document pending. It must also precede recordPaidQuantities,
            // since settling raises the lines to their full quantity.
            for (const PaidDocument &d : documents)
                settle(db, d.idDoc);
            for (size_t i = 0; i < documents.size() && i < out.paymentIds.size(); ++i)
                recordPaidQuantities(db, out.paymentIds[i], documents[i].idDoc, paidBefore[i]);
        } catch (const DbError &e) {
            return writeFailed(QString::fromUtf8(e.what()), SaveStatus::Failed);
        }
        if (!tx.commit())
            return writeFailed(tx.error(), SaveStatus::Failed);
    }
    out.status = SaveStatus::Saved;
    return out;
}

} // namespace

SaveResult savePayments(TdmData &dm, const PaymentSave &s)
{
    bool conflict = false;
    SaveResult r = saveOnce(dm, s, conflict);
    // At most five attempts in all, with pauses of 20, 40, 60 and 80 ms between them, on the
    // calling thread. If the last one still conflicts, its status is Failed and its error holds
    // the database message.
    for (int attempt = 1; conflict && attempt < 5; ++attempt) {
        QThread::msleep(20 * attempt);
        r = saveOnce(dm, s, conflict);
    }
    if (r.status == SaveStatus::Failed && r.error.isEmpty())
        r.error = QStringLiteral("El pago no pudo guardarse.");
    return r;
}

} // namespace qv::acct::pay

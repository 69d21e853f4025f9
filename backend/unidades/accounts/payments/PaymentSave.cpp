#include "accounts/payments/PaymentSave.h"

#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"
#include "sales/checkout/DocumentTransaction.h"
#include "sales/checkout/InvoiceStage.h"

#include <QSqlQuery>
#include <QThread>
#include <memory>

namespace qv::acct::pay {

namespace {

// The conditional take of one balance; false when the document no longer owes the amount.
bool takeBalance(const QSqlDatabase &db, const PaidDocument &d)
{
    const QVariant amount = d.balanceTake.value_or(d.amount).toSql();
    QSqlQuery q = qv::run(db,
                          QStringLiteral("update documents set amount_payment = amount_payment + ?, "
                                         "amount_saldo = amount_saldo - ?, b_online = 2 "
                                         "where id = ? and amount_saldo >= ?"),
                          {amount, amount, d.idDoc, amount});
    if (q.numRowsAffected() != 1)
        return false;
    // Settled: paid, and every line with it.
    if (qv::run(db, QStringLiteral("update documents set id_status = 1 where id = ? and amount_saldo <= 0"), {d.idDoc})
            .numRowsAffected() == 1)
        qv::run(db, QStringLiteral("update documents_parts set qty_pagado = qty where id_doc = ?"), {d.idDoc});
    return true;
}

} // namespace

PaidDocument paidDocument(const QSqlDatabase &main, int idDoc, Currency amount, Currency saldoAnterior,
                          Currency saldoInsoluto, int noLetra, int idBill)
{
    QSqlQuery q = qv::run(main, QStringLiteral("select amount_sub, amount_tax from documents where id = ?"), {idDoc});
    Currency sub, tax;
    if (q.next()) {
        sub = Currency::fromVariant(q.value(0));
        tax = Currency::fromVariant(q.value(1));
    }
    const checkout::PaymentSplit split = checkout::splitPayment(amount, sub, tax, false);
    return {idDoc, amount, split.subtotal, split.iva, saldoAnterior, saldoInsoluto, noLetra, idBill, std::nullopt};
}

namespace {

SaveResult saveOnce(TdmData &dm, const PaymentSave &s, bool &conflict)
{
    SaveResult out;
    conflict = false;
    // The folio lock lives outside the transaction: its own statements commit at once.
    std::unique_ptr<TdmDatalocal::FolioGuard> lock;
    if (s.complement) {
        lock = std::make_unique<TdmDatalocal::FolioGuard>(*dmDatalocal);
        if (!lock->held()) {
            out.status = SaveStatus::Failed;
            return out;
        }
    }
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
        try {
            for (const PaidDocument &d : s.documents) {
                if (!takeBalance(db, d)) {
                    out.status = SaveStatus::BalanceTaken;
                    out.error = QString::fromUtf8(BalanceTaken);
                    return out;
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
                cfdi::timbrarEnTransaccion(dm, *s.complement->cert, s.complement->complemento);
            out.uuid = t.uuid;
            out.files = t.files;
            out.folio = t.folio;
            if (!t.stamped) {
                out.status = SaveStatus::StampRefused;
                return out;
            }
            if (t.id <= 0)
                return stampedButLost(t.step);
            out.idComplemento = t.id;
        }
        const QString uuid = out.idComplemento > 0 ? out.uuid.trimmed() : QString();

        for (const PaidDocument &d : s.documents) {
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
                Currency total;
                for (const PaidDocument &d : s.documents)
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
                script << SqlStatement{l.saldoInsoluto <= Currency()
                                           ? QStringLiteral("update electronic_bill set id_status = 1, pagado = pagado + ?, "
                                                            "saldo = ? where id = ?")
                                           : QStringLiteral("update electronic_bill set pagado = pagado + ?, saldo = ? "
                                                            "where id = ?"),
                                       {l.pagado.toSql(), l.saldoInsoluto.toSql(), l.idBill}};
            }
        }
        for (const auto &[part, qty] : s.linesPaid)
            if (qty > 0)
                script << SqlStatement{QStringLiteral("update documents_parts set qty_pagado = coalesce(qty_pagado, 0) + ? "
                                                      "where id = ?"),
                                       {qty, part}};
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
    for (int attempt = 1; conflict && attempt < 5; ++attempt) {
        QThread::msleep(20 * attempt);
        r = saveOnce(dm, s, conflict);
    }
    if (r.status == SaveStatus::Failed && r.error.isEmpty())
        r.error = QStringLiteral("El pago no pudo guardarse.");
    return r;
}

} // namespace qv::acct::pay

#include "inventory/supplierpay/SupplierPayments.h"

#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/db/ReadCheck.h"
#include "core/modules/dm_data.h"
#include "inventory/entries/ConnectionTransaction.h"

#include <QSqlQuery>

namespace qv::inventory {

namespace {

enum class Attempt { Saved, Refused, Conflict, Failed };

QString checkPayment(const SupplierPayment &p)
{
    if (!p.date.isValid())
        return QString::fromUtf8(NoPaymentDate);
    if (p.amount <= Currency())
        return QString::fromUtf8(NoPaymentAmount);
    if (p.amount > p.balance)
        return QString::fromUtf8(PaymentAboveBalance);
    return {};
}

template <typename Tx>
Attempt attemptPayment(Tx &tx, const QSqlDatabase &db, const SupplierPayment &p, PaymentResult &result)
{
    if (!tx.active()) {
        result.error = tx.error();
        return Attempt::Failed;
    }
    try {
        const int changed =
            qv::run(db,
                    QStringLiteral("update depot_in set amount_pagado = amount_pagado + ?, "
                                   "amount_saldo = amount_saldo - ? where id = ? and amount_saldo >= ?"),
                    {p.amount.toSql(), p.amount.toSql(), p.entry, p.amount.toSql()})
                .numRowsAffected();
        if (changed != 1)
            return Attempt::Refused;
        // The state is what the stored balance left says, in the same transaction.
        const SqlScript script{
            {QStringLiteral("update depot_in set id_estatus = iif(amount_saldo > 0, 2, 1) where id = ?"), {p.entry}},
            {QStringLiteral("insert into DEPOT_IN_PAGOS (date_, time_, amount, id_pago, id_out, id_proveedor, id_user, "
                            "DATE_CAPTURA) values (?, current_time, ?, ?, ?, ?, ?, current_date)"),
             {p.date, p.amount.toSql(), p.tender, p.entry, p.supplier, p.user}}};
        if (!tx.exec(script) || !tx.commit()) {
            result.error = tx.error();
            return isUpdateConflict(result.error) ? Attempt::Conflict : Attempt::Failed;
        }
        return Attempt::Saved;
    } catch (const DbError &e) {
        result.error = QString::fromUtf8(e.what());
        return isUpdateConflict(result.error) ? Attempt::Conflict : Attempt::Failed;
    }
}

// Another till's payment of the same entry is tried against again once it ended.
template <typename MakeTx> PaymentResult paid(const SupplierPayment &p, const MakeTx &attempt)
{
    PaymentResult result;
    result.message = checkPayment(p);
    if (!result.message.isEmpty())
        return result;
    constexpr int MaxAttempts = 10;
    for (int n = 1; n <= MaxAttempts; ++n) {
        switch (attempt(result)) {
        case Attempt::Saved:
            result.saved = true;
            return result;
        case Attempt::Refused:
            // The amount fits the balance the window shows: another till paid meanwhile.
            result.message = ChangedMeanwhileMessage;
            return result;
        case Attempt::Failed:
            result.message = QString::fromUtf8(PaymentNotSaved);
            return result;
        case Attempt::Conflict:
            conflictPause(n);
            continue;
        }
    }
    result.message = QString::fromUtf8(PaymentNotSaved);
    return result;
}

} // namespace

Currency pendingAfterPayment(Currency balance, Currency amount)
{
    return balance >= amount ? balance - amount : Currency();
}

PaymentResult recordSupplierPayment(TdmData &dm, const SupplierPayment &p)
{
    return paid(p, [&](PaymentResult &result) {
        ScriptTransaction tx(dm);
        return attemptPayment(tx, dm.dbQXV2(), p, result);
    });
}

PaymentResult recordSupplierPayment(const QSqlDatabase &db, const SupplierPayment &p)
{
    return paid(p, [&](PaymentResult &result) {
        ConnectionTransaction tx(db);
        return attemptPayment(tx, db, p, result);
    });
}

std::vector<Tender> supplierTenders(const QSqlDatabase &main)
{
    std::vector<Tender> tenders;
    QSqlQuery q = qv::run(main, QStringLiteral("select m.id, m.name, m.clave from cat_pmtmtd m "
                                               "where ID_METODOPAGO < 2 order by m.id"));
    while (q.next())
        tenders.push_back({q.value(0).toInt(), dbText(q.value(1)), dbText(q.value(2))});
    return tenders;
}

std::vector<SupplierPaymentRow> entryPayments(const QSqlDatabase &main, int entry)
{
    std::vector<SupplierPaymentRow> rows;
    QSqlQuery q = qv::run(main,
                          QStringLiteral("select p.id, p.date_, p.time_, p.amount, pmt.name, e.name, p.N_TIPO "
                                         "from depot_in_pagos p "
                                         "left join cat_pmtmtd pmt on pmt.id = p.id_pago "
                                         "left join cat_employees e on e.id = p.id_user "
                                         "where p.id_out = ? order by p.id"),
                          {entry});
    while (q.next())
        rows.push_back({q.value(0).toInt(), q.value(1).toDate(), q.value(2).toTime(), Currency::fromVariant(q.value(3)),
                        dbText(q.value(4)), dbText(q.value(5)), q.value(6).toInt()});
    return rows;
}

CancelOutcome cancelSupplierPayment(TdmData &dm, int payment)
{
    ScriptTransaction tx(dm);
    if (!tx.active())
        return CancelOutcome::Failed;
    try {
        const QSqlDatabase db = dm.dbQXV2();
        // Its stored amount and entry, read inside the transaction that marks it.
        QSqlQuery row = qv::run(db,
                                QStringLiteral("select amount, id_out from depot_in_pagos where id = ? "
                                               "and coalesce(n_tipo, 0) <> 1"),
                                {payment});
        if (!row.next())
            return CancelOutcome::AlreadyCancelled;
        const Currency amount = Currency::fromVariant(row.value(0));
        const int entry = row.value(1).toInt();
        if (qv::run(db,
                    QStringLiteral("update DEPOT_IN_PAGOS set N_TIPO = 1 where id = ? and coalesce(n_tipo, 0) <> 1"),
                    {payment})
                .numRowsAffected() != 1)
            return CancelOutcome::AlreadyCancelled;
        if (!tx.exec(qv::SqlScript{{QStringLiteral("update DEPOT_IN set AMOUNT_PAGADO = AMOUNT_PAGADO - ?, "
                                                   "AMOUNT_SALDO = AMOUNT_SALDO + ?, ID_ESTATUS = 2 where id = ?"),
                                    {amount.toSql(), amount.toSql(), entry}}}) ||
            !tx.commit())
            return CancelOutcome::Failed;
        return CancelOutcome::Cancelled;
    } catch (const DbError &) {
        return CancelOutcome::Failed;
    }
}

} // namespace qv::inventory

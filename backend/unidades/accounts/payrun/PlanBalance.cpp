/*
 * Takes an amount off a note's pending instalments, or closes the pending ones, writing straight
 * to the main plan. lowerPlan reads the pending rows once, walks them in order and writes each
 * through mustChangeOne, whose where clause repeats the amount that was read. A row changed in
 * between therefore ends in an exception, and rows already written are left for the caller's
 * transaction to roll back.
 */
#include "accounts/payrun/PlanBalance.h"

#include "core/db/Query.h"

#include <QSqlQuery>
#include <algorithm>
#include <vector>

namespace qv::acct::payrun {

namespace {

struct Pending {
    int id = 0;
    Currency monto, lateCharges;
    // The payment the row carried before this one. The update overwrites it, so it is kept here
    // for id_payment_ant.
    int idPayment = 0;
};

// Rows whose own amount is zero are left out even if they still owe late charges, as there is
// nothing in them for lowerPlan to take. The id settles the order of equal seq values.
std::vector<Pending> pendingAmounts(const QSqlDatabase &db, int idDoc)
{
    QSqlQuery q = run(db,
                      QStringLiteral("select id, coalesce(monto, 0), coalesce(monto_penalizacion, 0) + "
                                     "coalesce(recargo, 0), coalesce(id_payment, 0) from documents_corrida where "
                                     "id_doc = ? and tipo_cobro = 1 and estatus = 0 and coalesce(monto, 0) > 0 "
                                     "order by seq, id"),
                      {idDoc});
    std::vector<Pending> rows;
    while (q.next())
        rows.push_back({q.value(0).toInt(), Currency::fromVariant(q.value(1)), Currency::fromVariant(q.value(2)),
                        q.value(3).toInt()});
    return rows;
}

// The affected row count is the guard: zero means the instalment no longer has the status and
// amount named in the where clause.
void mustChangeOne(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    if (run(db, sql, values).numRowsAffected() != 1)
        throw DbError("el plan de pagos cambió en otra terminal");
}

} // namespace

// With instalments of 100, 100 and 100 and no late charges, an amount of 250 takes 100, 100 and
// 50: two are finished and the third stays pending with 50.
void lowerPlan(const QSqlDatabase &db, int idDoc, Currency amount, int paymentId)
{
    Currency rest = amount;
    for (const Pending &r : pendingAmounts(db, idDoc)) {
        if (rest <= Currency())
            break;
        const Currency taken = std::min(rest, r.monto);
        rest -= taken;
        // An instalment taken whole but still owing a penalty or surcharge is not finished: it
        // stays pending with an amount of 0, so the pay run can collect the charge.
        const bool finished = taken == r.monto && r.lateCharges <= Currency();
        if (paymentId > 0) {
            // A paid instalment keeps its amount, as the pay run leaves it.
            if (finished)
                mustChangeOne(db,
                              QStringLiteral("update documents_corrida set estatus = 1, id_payment = ? where id = ? "
                                             "and estatus = 0 and monto = ?"),
                              {paymentId, r.id, r.monto.toSql()});
            else
                mustChangeOne(db,
                              QStringLiteral("update documents_corrida set id_payment = ?, monto = monto - ? where "
                                             "id = ? and estatus = 0 and monto = ?"),
                              {paymentId, taken.toSql(), r.id, r.monto.toSql()});
            // Penalty and surcharge are recorded as 0 because this path takes only from the
            // instalment's own amount.
            run(db,
                QStringLiteral("insert into documents_corrida_pagos (id_payment, id_corrida, monto, "
                               "monto_penalizacion, recargo, b_pagado, id_payment_ant) values (?, ?, ?, 0, 0, ?, ?)"),
                {paymentId, r.id, taken.toSql(), finished ? 1 : 0, r.idPayment});
        } else {
            // Returned goods are owed no more: nothing is left of the instalment to pay.
            mustChangeOne(db,
                          QStringLiteral("update documents_corrida set monto = monto - ?, estatus = ? where id = ? "
                                         "and estatus = 0 and monto = ?"),
                          {taken.toSql(), finished ? 2 : 0, r.id, r.monto.toSql()});
        }
    }
}

// The row count is not checked here: a note with nothing pending changes no row, and that is no
// error. Paid instalments keep their status.
void cancelPlan(const QSqlDatabase &db, int idDoc)
{
    run(db, QStringLiteral("update documents_corrida set estatus = 2 where id_doc = ? and tipo_cobro = 1 and estatus = 0"),
        {idDoc});
}

// Unlike pendingAmounts, this also counts instalments whose own amount has already come down to 0.
bool planOwesLateCharges(const QSqlDatabase &db, int idDoc)
{
    return scalarInt(db,
                     QStringLiteral("select count(*) from documents_corrida where id_doc = ? and tipo_cobro = 1 and "
                                    "estatus = 0 and coalesce(monto_penalizacion, 0) + coalesce(recargo, 0) > 0"),
                     {idDoc}) > 0;
}

} // namespace qv::acct::payrun

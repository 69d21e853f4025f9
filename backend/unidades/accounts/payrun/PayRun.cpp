/*
 * Takes the instalments of a credit document from loading to payment. pendingInstalments() reads
 * the open ones from the main database, and writeScratch() copies them to the local
 * DOCUMENTS_CORRIDA table, where choose(), release() and the two remove functions change ticks and
 * charges. Those functions alter the table and not the row passed in, so the rows have to be read
 * again with scratchInstalments() after an edit. applyAmount() splits what is collected on a row,
 * and planStatements() turns the ticked rows into statements for the main database, which the
 * caller has to run.
 */
#include "accounts/payrun/PayRun.h"

#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"

#include <QSqlQuery>
#include <algorithm>

namespace qv::acct::payrun {

// The settings live in the single row with id 1. Without that row the struct's own defaults are
// returned.
CollectionSettings readCollectionSettings(const QSqlDatabase &main)
{
    CollectionSettings s;
    QSqlQuery q = run(main, QStringLiteral("select perc_interes_ini, mont_penalizacion, perc_moratorio, "
                                           "periodicidad_pagos, limite_adeudos, desc_short from config_credito "
                                           "where id = 1"));
    if (q.next()) {
        s.percInteresIni = q.value(0).toDouble();
        s.penalty = Currency::fromVariant(q.value(1));
        s.percMoratorio = q.value(2).toDouble();
        s.period = q.value(3).toInt();
        s.overdueLimit = q.value(4).toInt();
        s.description = dbText(q.value(5));
    }
    return s;
}

// The update-or-insert matches on id, so row 1 is created the first time and overwritten
// afterwards, never doubled.
bool saveCollectionSettings(TdmData &dm, const CollectionSettings &s)
{
    return dm.executeScript({{QStringLiteral("update or insert into config_credito (id, perc_interes_ini, "
                                             "mont_penalizacion, perc_moratorio, periodicidad_pagos, limite_adeudos, "
                                             "desc_short) values (1, ?, ?, ?, ?, ?, ?) matching (id)"),
                              {s.percInteresIni, s.penalty.toSql(), s.percMoratorio, s.period, s.overdueLimit,
                               s.description}}});
}

std::vector<Instalment> pendingInstalments(const QSqlDatabase &main, int idDoc, const QDate &today,
                                           const checkout::CreditSettings &settings)
{
    std::vector<Instalment> rows;
    QSqlQuery q = run(main, QStringLiteral("select id, seq, date_create, time_create, date_corrida, monto, "
                                           "coalesce(monto_penalizacion, 0), coalesce(recargo, 0) "
                                           "from documents_corrida where id_doc = ? and estatus = 0 order by seq, id"),
                      {idDoc});
    // A second list of the bare plan rows, filled in step with rows, because the late rules work
    // on PlanRow and not on Instalment.
    std::vector<checkout::PlanRow> plan;
    while (q.next()) {
        Instalment i;
        i.id = q.value(0).toInt();
        i.plan.seq = q.value(1).toInt();
        i.created = q.value(2).toDate();
        i.createdAt = q.value(3).toTime();
        i.plan.date = q.value(4).toDate();
        i.plan.monto = Currency::fromVariant(q.value(5));
        // An instalment whose amount is paid keeps what it still owes of its
        // penalty and surcharge; the late rules recompute them on any other.
        i.plan.penalizacion = Currency::fromVariant(q.value(6));
        i.plan.recargo = Currency::fromVariant(q.value(7));
        i.plan.tipoCobro = 1;
        rows.push_back(i);
        plan.push_back(i.plan);
    }
    checkout::applyLateRules(plan, today, settings);
    // Copied back by position, which relies on the late rules keeping the number and order of the
    // plan rows.
    for (std::size_t k = 0; k < rows.size(); ++k)
        rows[k].plan = plan[k];
    return rows;
}

// Replaces the whole scratch table; an empty list just empties it. Each row starts unticked,
// whatever its selected flag says.
bool writeScratch(TdmData &dm, const std::vector<Instalment> &rows)
{
    SqlScript script{{QStringLiteral("delete from DOCUMENTS_CORRIDA"), {}}};
    // The creation time is stored as HH:mm:ss text, or null when it is not valid;
    // scratchInstalments() parses the same format, so the two must change together.
    for (const Instalment &i : rows)
        script.append({QStringLiteral("insert into DOCUMENTS_CORRIDA (ID, b_select, DATE_CREATE, TIME_CREATE, "
                                      "DATE_CORRIDA, MONTO, RECARGO, TOTAL_COBRAR, TIPO_COBRO, PERC_MORATORIO, SEQ, "
                                      "ESTATUS, MONTO_PENALIZACION) values (?, 0, ?, ?, ?, ?, ?, ?, 1, ?, ?, ?, ?)"),
                       {i.id, i.created, i.createdAt.isValid() ? i.createdAt.toString(QStringLiteral("HH:mm:ss")) : QVariant(),
                        i.plan.date, i.plan.monto.toSql(), i.plan.recargo.toSql(), i.plan.totalCobrar.toSql(),
                        i.plan.percMoratorio, i.plan.seq, i.estatus, i.plan.penalizacion.toSql()}});
    return dm.executeScriptLocal(script);
}

std::vector<Instalment> scratchInstalments(const QSqlDatabase &local)
{
    std::vector<Instalment> rows;
    QSqlQuery q = run(local, QStringLiteral("select ID, SEQ, DATE_CREATE, TIME_CREATE, DATE_CORRIDA, MONTO, "
                                            "MONTO_PENALIZACION, PERC_MORATORIO, RECARGO, TOTAL_COBRAR, ESTATUS, "
                                            "b_select from DOCUMENTS_CORRIDA order by SEQ, ID"));
    while (q.next()) {
        Instalment i;
        i.id = q.value(0).toInt();
        i.plan.seq = q.value(1).toInt();
        i.created = q.value(2).toDate();
        i.createdAt = QTime::fromString(q.value(3).toString(), QStringLiteral("HH:mm:ss"));
        i.plan.date = q.value(4).toDate();
        i.plan.monto = Currency::fromVariant(q.value(5));
        i.plan.penalizacion = Currency::fromVariant(q.value(6));
        i.plan.percMoratorio = q.value(7).toInt();
        i.plan.recargo = Currency::fromVariant(q.value(8));
        i.plan.totalCobrar = Currency::fromVariant(q.value(9));
        i.estatus = q.value(10).toInt();
        i.selected = q.value(11).toInt() == 1;
        rows.push_back(i);
    }
    return rows;
}

// Counts each row, ticked or not, at all it owes. Rows owing 100 and 50, with only the second
// ticked to collect 30, give a debt of 150, while totalToPay() gives 30.
Currency totalDebt(const std::vector<Instalment> &rows)
{
    Currency t;
    for (const Instalment &i : rows)
        t += i.owed();
    return t;
}

// Sums the amounts to collect, which may be lower than what the ticked rows owe.
Currency totalToPay(const std::vector<Instalment> &rows)
{
    Currency t;
    for (const Instalment &i : rows)
        if (i.selected)
            t += i.plan.totalCobrar;
    return t;
}

namespace {

// The one place that edits a scratch row. Without toCollect the amount to collect goes back to
// everything owed, and the tick and both charges are always rewritten.
bool setScratch(TdmData &dm, const Instalment &row, bool selected, Currency penalty, Currency surcharge,
                std::optional<Currency> toCollect = std::nullopt)
{
    const Currency owed = row.plan.monto + penalty + surcharge;
    const Currency collect = toCollect.value_or(owed);
    // A row with nothing left to owe gets status 1: with an amount of 0 and a penalty of 50,
    // removing the penalty brings the sum to 0. Otherwise its status is kept.
    return dm.executeScriptLocal({{QStringLiteral("update DOCUMENTS_CORRIDA set b_select = ?, MONTO_PENALIZACION = ?, "
                                                  "RECARGO = ?, TOTAL_COBRAR = ?, ESTATUS = ? where ID = ?"),
                                   {selected ? 1 : 0, penalty.toSql(), surcharge.toSql(), collect.toSql(),
                                    owed <= Currency() ? 1 : row.estatus, row.id}}});
}

} // namespace

// Ticks the row and sets what to collect on it: 10.13 typed for a row owing 10.1250 is stored as
// 10.1250.
bool choose(TdmData &dm, const Instalment &row, Currency amount)
{
    // No more than the row owes: the excess would be money taken that neither the
    // balance nor a late charge records (a two-decimal amount typed for a surcharge
    // of four decimals).
    return setScratch(dm, row, true, row.plan.penalizacion, row.plan.recargo, std::min(amount, row.owed()));
}

// Unticking also forgets a partial amount: a row owing 125 with 30 chosen goes back to 125.
bool release(TdmData &dm, const Instalment &row)
{
    return setScratch(dm, row, false, row.plan.penalizacion, row.plan.recargo);
}

// The tick stays, but the amount to collect is worked out anew: 100 plus a penalty of 20 and a
// surcharge of 5 becomes 105, even if a smaller amount had been chosen.
bool removePenalty(TdmData &dm, const Instalment &row)
{
    return setScratch(dm, row, row.selected, Currency(), row.plan.recargo);
}

// Same recalculation with the surcharge dropped: 100 + 20 + 5 becomes 120.
bool removeSurcharge(TdmData &dm, const Instalment &row)
{
    return setScratch(dm, row, row.selected, row.plan.penalizacion, Currency());
}

// Covers the amount first, then the penalty, then the surcharge. Collecting 110 on 100 + 20 + 5
// gives 100 to the amount, 10 to the penalty and 0 to the surcharge, and the row is not paid.
Applied applyAmount(const Instalment &row)
{
    Applied a;
    Currency rest = row.plan.totalCobrar;
    if (rest >= row.owed()) {
        a.paid = true;
        a.monto = row.plan.monto;
        a.penalizacion = row.plan.penalizacion;
        a.recargo = row.plan.recargo;
        return a;
    }
    // A negative part is treated as 0, since std::clamp needs an upper bound that is not below the
    // lower one.
    for (auto [owed, taken] : {std::pair{row.plan.monto, &a.monto}, std::pair{row.plan.penalizacion, &a.penalizacion},
                               std::pair{row.plan.recargo, &a.recargo}}) {
        *taken = std::clamp(rest, Currency(), std::max(owed, Currency()));
        // The remainder passes on to the next part; once it is 0 the later parts receive nothing.
        rest -= *taken;
    }
    return a;
}

// Counts only the share that lowers the instalment amounts, not penalties or surcharges: the 110
// collected on 100 + 20 + 5 adds 100.
Currency balancePaid(const std::vector<Instalment> &rows)
{
    Currency t;
    for (const Instalment &i : rows)
        if (i.selected)
            t += applyAmount(i).monto;
    return t;
}

namespace {

// The instalment as the pay run loaded it. Once its amount is paid, its penalty
// and surcharge are the stored ones, and another till may pay part of them
// without touching the amount: they are checked too.
std::pair<QString, QVariantList> asLoaded(const Instalment &i)
{
    // While an amount is open, the late rules have recomputed the charges and these may differ
    // from the stored ones, so comparing them here could miss an unchanged row.
    if (i.plan.monto > Currency())
        return {QStringLiteral("id = ? and estatus = 0 and monto = ?"), {i.id, i.plan.monto.toSql()}};
    // coalesce lets a null charge match 0; a plain comparison with null would never hold.
    return {QStringLiteral("id = ? and estatus = 0 and monto = ? and coalesce(monto_penalizacion, 0) = ? and "
                           "coalesce(recargo, 0) = ?"),
            {i.id, i.plan.monto.toSql(), i.plan.penalizacion.toSql(), i.plan.recargo.toSql()}};
}

} // namespace

// Gives two statements for each ticked row, both bound to the state it was loaded in. If the
// stored row has changed since, they match nothing and write nothing.
SqlScript planStatements(const std::vector<Instalment> &rows, int paymentId)
{
    SqlScript script;
    for (const Instalment &i : rows) {
        if (!i.selected)
            continue;
        const Applied a = applyAmount(i);
        // The insert has to precede the update: it saves the previous id_payment, which the update
        // overwrites, and its condition tests the status and amount that the update changes. The
        // key values are bound last because the condition ends the statement.
        const auto [loaded, key] = asLoaded(i);
        // What this instalment receives, so that a cancellation gives back exactly its part.
        script.append({QStringLiteral("insert into documents_corrida_pagos (id_payment, id_corrida, monto, "
                                      "monto_penalizacion, recargo, b_pagado, id_payment_ant) select ?, id, ?, ?, ?, ?, "
                                      "coalesce(id_payment, 0) from documents_corrida where ") +
                           loaded,
                       QVariantList{paymentId, a.monto.toSql(), a.penalizacion.toSql(), a.recargo.toSql(),
                                    a.paid ? 1 : 0} +
                           key});
        // A fully paid row is only closed; its amounts stay as stored, and what was received is in
        // documents_corrida_pagos.
        if (a.paid) {
            script.append({QStringLiteral("update documents_corrida set estatus = 1, id_payment = ? where ") + loaded,
                           QVariantList{paymentId} + key});
            continue;
        }
        // A part payment writes back what is left and keeps the status at 0, so the row is loaded
        // again next time. After 110 on 100 + 20 + 5 it holds an amount of 0, a penalty of 10 and
        // a surcharge of 5.
        script.append({QStringLiteral("update documents_corrida set id_payment = ?, monto = ?, "
                                      "monto_penalizacion = ?, recargo = ? where ") +
                           loaded,
                       QVariantList{paymentId, (i.plan.monto - a.monto).toSql(),
                                    (i.plan.penalizacion - a.penalizacion).toSql(), (i.plan.recargo - a.recargo).toSql()} +
                           key});
    }
    return script;
}

} // namespace qv::acct::payrun

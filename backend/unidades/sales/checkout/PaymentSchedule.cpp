/*
 * Works out an instalment plan and keeps it in the local scratch table. Settings and the client's
 * factor come from dbQXV2, splitByFactor or instalmentOf gives the amounts, and buildPlan turns
 * them into dated rows that applyLateRules completes with charges and totals. writeScratchPlan and
 * scratchPlan carry these rows to and from DOCUMENTS_CORRIDA. The row of seq -1 and tipoCobro 0 is
 * the down payment, and the late rules pass over it.
 */
#include "sales/checkout/PaymentSchedule.h"

#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/db/SqlScript.h"
#include "core/modules/dm_data.h"

#include <QSqlQuery>
#include <cmath>

namespace qv::checkout {

CreditSettings creditSettings()
{
    CreditSettings s;
    QSqlQuery q = run(dmData->dbQXV2(), QStringLiteral("select periodicidad_pagos, perc_moratorio, limite_adeudos, "
                                                       "mont_penalizacion from config_credito where id = 1"));
    // Without a row of id 1 the settings keep the defaults of CreditSettings.
    if (q.next()) {
        s.period = q.value(0).toInt();
        s.lateRate = q.value(1).toDouble();
        s.overdueLimit = q.value(2).toInt();
        s.penalty = Currency::fromVariant(q.value(3));
    }
    return s;
}

int clientFactor(int client)
{
    // A null factor reads as 0, which splitByFactor answers with no split.
    return scalarInt(dmData->dbQXV2(), QStringLiteral("select coalesce(factor_enganche, 0) from cat_clients where id = ?"),
                     {client});
}

// Looks at the stored plan, not the draft; storeInstalmentPlan writes the down payment there with
// tipo_cobro 0.
bool hasStoredDownPayment(int document)
{
    return scalarInt(dmData->dbQXV2(),
                     QStringLiteral("select count(*) from documents_corrida where id_doc = ? and tipo_cobro = 0"),
                     {document})
        > 0;
}

QString periodName(int period)
{
    switch (period) {
    case Fortnights: return QStringLiteral("QUINCENAS");
    case Months: return QStringLiteral("MESES");
    // Any other period counts as weeks, as it does in dueDate; the two must stay in step or the
    // label will not match the dates.
    default: return QStringLiteral("SEMANAS");
    }
}

QString paymentDayText(int period, const QDate &first)
{
    if (period == Months)
        return QStringLiteral("CADA MES");
    static const char *const days[] = {"Lunes", "Martes", "Miércoles", "Jueves", "Viernes", "Sábado", "Domingo"};
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, hence the minus 1. It is 0 for an invalid
    // date, which would index before the array, so validity is tested first.
    return first.isValid() ? QString::fromUtf8(days[first.dayOfWeek() - 1]) : QString();
}

// The factor divides twice: once for the down payment and once for the instalment. A total of 1200
// with factor 4 gives 300 down, a balance of 900 and instalments of 225. A factor below 1 gives no
// split, which also keeps out a division by zero.
std::optional<PlanSplit> splitByFactor(Currency total, int factor)
{
    if (factor < 1)
        return std::nullopt;
    PlanSplit s;
    s.downPayment = total / Currency::fromUnits(factor);
    // Taken by subtraction, so down payment and balance add up to the total however the division
    // rounds.
    s.balance = total - s.downPayment;
    s.instalment = s.balance / Currency::fromUnits(factor);
    return s;
}

std::optional<Currency> instalmentOf(Currency balance, int payments)
{
    if (payments < 1)
        return std::nullopt;
    return balance / Currency::fromUnits(payments);
}

// i starts at 1, so the first instalment falls on `first` itself; the third fortnight is 28 days
// later. Each date is counted from `first` and not from the previous one: monthly payments from 31
// January fall on the last day of February and then on 31 March again.
QDate dueDate(const QDate &first, int period, int i)
{
    switch (period) {
    case Months: return first.addMonths(i - 1); // addMonths keeps the day or takes the month's last
    case Fortnights: return first.addDays(14 * (i - 1));
    default: return first.addDays(7 * (i - 1));
    }
}

std::vector<PlanRow> buildPlan(Currency downPayment, Currency instalment, int payments, const QDate &first,
                               const QDate &today, const CreditSettings &settings)
{
    std::vector<PlanRow> rows;
    // A zero down payment adds no row. The seq of -1 is what downPaymentAmount later looks for,
    // and it sorts the row ahead of the instalments.
    if (downPayment > Currency()) {
        PlanRow d;
        d.date = today;
        d.monto = d.totalCobrar = downPayment;
        d.tipoCobro = 0;
        d.seq = -1;
        rows.push_back(d);
    }
    for (int i = 1; i <= payments; ++i) {
        PlanRow r;
        r.date = dueDate(first, settings.period, i);
        r.monto = instalment;
        r.seq = i;
        rows.push_back(r);
    }
    // The loop sets no totalCobrar; this call fills it in for the instalments, so it cannot be
    // left out even when nothing is overdue.
    applyLateRules(rows, today, settings);
    return rows;
}

// Takes two passes, because the number of overdue instalments must be known before any row is
// charged. Charges are reset before being set, so running it again on the same rows does not add
// them up.
void applyLateRules(std::vector<PlanRow> &rows, const QDate &today, const CreditSettings &settings)
{
    int overdue = 0;
    for (const PlanRow &r : rows)
        if (r.tipoCobro == 1 && r.date < today)
            ++overdue;
    // Reaching the limit switches every overdue instalment from the fixed penalty to the
    // percentage. With limit 3, penalty 50 and rate 5, two overdue instalments of 200 come to 250
    // each, while three come to 210 each. An instalment due today is not overdue.
    const bool rate = overdue >= settings.overdueLimit;
    const Currency percent = Currency::fromDouble(settings.lateRate);
    for (PlanRow &r : rows) {
        if (r.tipoCobro != 1)
            continue;
        // Rows with no positive amount keep the charges they came with; only their total is
        // recomputed below.
        if (r.monto > Currency()) {
            r.penalizacion = Currency();
            r.recargo = Currency();
            r.percMoratorio = 0;
            if (r.date < today) {
                if (rate) {
                    // The stored percentage is a whole number, but the surcharge uses the
                    // unrounded rate: 2.5 is kept as 3, while 200 is charged 5.
                    r.percMoratorio = int(std::lround(settings.lateRate));
                    r.recargo = r.monto * percent / Currency::fromUnits(100);
                } else {
                    r.penalizacion = settings.penalty;
                }
            }
        }
        r.totalCobrar = r.monto + r.penalizacion + r.recargo;
    }
}

bool clearScratchPlan()
{
    return dmData->executeScriptLocal({{QStringLiteral("delete from DOCUMENTS_CORRIDA"), {}}});
}

// The delete comes first in the same script, so the new rows replace the old draft; an empty list
// just clears it. Rows start with ESTATUS 0, which print_corrida words as PENDIENTE.
bool writeScratchPlan(const std::vector<PlanRow> &rows)
{
    SqlScript script;
    script.append({QStringLiteral("delete from DOCUMENTS_CORRIDA"), {}});
    for (const PlanRow &r : rows)
        script.append({QStringLiteral("insert into DOCUMENTS_CORRIDA (DATE_CREATE, TIME_CREATE, DATE_CORRIDA, MONTO, "
                                      "RECARGO, PERC_MORATORIO, MONTO_PENALIZACION, TOTAL_COBRAR, TIPO_COBRO, SEQ, "
                                      "ESTATUS) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)"),
                       {QDate::currentDate(), QTime::currentTime().toString(QStringLiteral("HH:mm:ss")), r.date,
                        r.monto.toSql(), r.recargo.toSql(), r.percMoratorio, r.penalizacion.toSql(),
                        r.totalCobrar.toSql(), r.tipoCobro, r.seq}});
    return dmData->executeScriptLocal(script);
}

// Ordering by SEQ puts the down payment first. Values are read by position, so the select list and
// the indexes below must change together. ESTATUS is not read back.
std::vector<PlanRow> scratchPlan()
{
    std::vector<PlanRow> rows;
    QSqlQuery q = run(dmData->dbLocal(), QStringLiteral("select DATE_CORRIDA, MONTO, RECARGO, MONTO_PENALIZACION, "
                                                        "TOTAL_COBRAR, PERC_MORATORIO, TIPO_COBRO, SEQ "
                                                        "from DOCUMENTS_CORRIDA order by SEQ"));
    while (q.next()) {
        PlanRow r;
        r.date = q.value(0).toDate();
        r.monto = Currency::fromVariant(q.value(1));
        r.recargo = Currency::fromVariant(q.value(2));
        r.penalizacion = Currency::fromVariant(q.value(3));
        r.totalCobrar = Currency::fromVariant(q.value(4));
        r.percMoratorio = q.value(5).toInt();
        r.tipoCobro = q.value(6).toInt();
        r.seq = q.value(7).toInt();
        rows.push_back(r);
    }
    return rows;
}

} // namespace qv::checkout

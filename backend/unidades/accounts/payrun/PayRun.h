#pragma once
// TfrmConfigcobranza's and TfrmPagarcorrida's rules: the collection settings of
// instalment plans, and the pay run of one document's pending instalments.
//
// The pay run works on the terminal's scratch DOCUMENTS_CORRIDA (penalties,
// surcharges, choices); only the final marks reach the main plan, and they do
// so inside the payment's own transaction (planStatements), each guarded by the
// instalment as it was loaded, so a plan paid meanwhile on another terminal
// refuses the payment instead of being paid twice. No widget header; every
// value is bound.

#include "core/db/SqlScript.h"
#include "core/money/Currency.h"
#include "sales/checkout/PaymentSchedule.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QTime>
#include <vector>

class TdmData;

namespace qv::acct::payrun {

// CONFIG_CREDITO row 1 as "Configuración de cobranza" edits it.
struct CollectionSettings {
    double percInteresIni = 0;
    Currency penalty;          // MONT_PENALIZACION
    double percMoratorio = 0;
    int period = 0;            // 0 "Semanal", 1 "Quincenal", 2 "Mensual"
    int overdueLimit = 0;      // LIMITE_ADEUDOS
    QString description;
};
// A missing row reads as zeros. Throws qv::DbError.
CollectionSettings readCollectionSettings(const QSqlDatabase &main);
// One statement through executeScript; the row is created when it is missing.
bool saveCollectionSettings(TdmData &dm, const CollectionSettings &s);

// One pending instalment of the scratch table.
struct Instalment {
    int id = 0;                // DOCUMENTS_CORRIDA.ID of the main plan
    checkout::PlanRow plan;    // due date, amount, penalty, surcharge, amount to collect, seq
    QDate created;
    QTime createdAt;
    int estatus = 0;
    bool selected = false;
    Currency owed() const { return plan.monto + plan.penalizacion + plan.recargo; }
};

// The document's pending main instalments in SEQ order, the late rules applied
// with the configured penalty and rate as of `today`.
std::vector<Instalment> pendingInstalments(const QSqlDatabase &main, int idDoc, const QDate &today,
                                           const checkout::CreditSettings &settings);
// The scratch table replaced by `rows` (false: the local failure shown).
bool writeScratch(TdmData &dm, const std::vector<Instalment> &rows);
std::vector<Instalment> scratchInstalments(const QSqlDatabase &local);

Currency totalDebt(const std::vector<Instalment> &rows);
// "Total a pagar": the amounts to collect of the chosen rows.
Currency totalToPay(const std::vector<Instalment> &rows);

// Scratch edits of one row, each one statement on the embedded database.
// A row chosen with more than it owes collects what it owes.
bool choose(TdmData &dm, const Instalment &row, Currency amount);
bool release(TdmData &dm, const Instalment &row);
// "Quitar penalización" / "Quitar Recargo": the amount to collect follows, and
// a row left owing nothing is marked paid in the scratch table.
bool removePenalty(TdmData &dm, const Instalment &row);
bool removeSurcharge(TdmData &dm, const Instalment &row);

// How a chosen row's amount to collect falls on it: all of it owed (paid), or
// in turn on its amount, its penalty and its surcharge.
struct Applied {
    bool paid = false;
    Currency monto, penalizacion, recargo; // taken from each
};
Applied applyAmount(const Instalment &row);

// What the document's balance loses: the chosen rows' own amounts paid (their
// penalties and surcharges are paid on top of the balance).
Currency balancePaid(const std::vector<Instalment> &rows);

// The marks of the chosen rows on the main plan for the new payment, and what
// each received (DOCUMENTS_CORRIDA_PAGOS); each statement changes one row while
// the instalment is as it was loaded.
SqlScript planStatements(const std::vector<Instalment> &rows, int paymentId);

} // namespace qv::acct::payrun

#pragma once
// A planned note's balance lowered outside its pay run: a plain payment or a
// return takes what it takes off the balance from the plan's pending
// instalments, oldest first, so that they keep adding up to the balance and
// the pay run does not collect the same money again. Runs inside the caller's
// transaction; every value is bound.

#include "core/money/Currency.h"

#include <QSqlDatabase>

namespace qv::acct::payrun {

// What a payment (paymentId > 0) or a return (paymentId 0) takes off note idDoc's
// balance, taken from its pending instalments' own amounts in SEQ order;
// penalties and surcharges are left to the pay run. An instalment left owing
// nothing is paid by a payment, cancelled by a return. A payment records what
// each instalment received (DOCUMENTS_CORRIDA_PAGOS) for its cancellation to
// give back. Throws qv::DbError, also when an instalment moved meanwhile.
void lowerPlan(const QSqlDatabase &db, int idDoc, Currency amount, int paymentId);

// A note returned whole: its instalments still pending are cancelled.
void cancelPlan(const QSqlDatabase &db, int idDoc);

// A pending instalment still owes a penalty or a surcharge.
bool planOwesLateCharges(const QSqlDatabase &db, int idDoc);

} // namespace qv::acct::payrun

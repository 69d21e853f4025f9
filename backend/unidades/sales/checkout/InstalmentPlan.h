#pragma once
// Instalment plans of a credit sale (TdmDatalocal's activate_corrida,
// generate_corrida_inserver, print_corrida, numero_adeudos, numero_adeudos_c).
//
// The plan is drawn up in the terminal's scratch DOCUMENTS_CORRIDA (the down
// payment is the row of seq -1, instalments have TIPO_COBRO 1) and stored
// against the saved document: the down payment (SEQ 0, paid) and every
// instalment go in one transaction, so a plan is never left half stored. No
// widget header; every value is bound.

#include "core/money/Currency.h"

#include <QDate>
#include <QString>
#include <functional>

namespace qv::checkout {

// CONFIG.b_activate_cred_corrida of row 1 is 1.
bool activate_corrida();

// TfrmCredpayment in down-payment mode, with the document's stamped flag and the
// UUID of its invoice (its complement is offered only with one): true with the
// recorded payment's id and date.
using DownPaymentDialog =
    std::function<bool(int document, Currency amount, bool stamped, const QString &uuid, int &payment, QDate &date)>;

enum class PlanResult { Stored, Cancelled, ChangedMeanwhile, Failed };
// generate_corrida_inserver: a note with a down payment asks for it through
// `downPayment` (unset or cancelled: nothing is stored); any other kind takes it
// as paid today with payment 0. Stored plans are printed. A failed write says
// "El plan de pagos no pudo guardarse." and stores nothing. A document has one
// plan: when another till stored one since this plan was drawn up, nothing is
// stored and the user is told (checked before the down payment is asked and
// again, with the document locked, in the transaction that stores the plan).
PlanResult storeInstalmentPlan(int document, bool stamped, const QString &uuid, const DownPaymentDialog &downPayment);

// print_corrida: the plan with template 1033 on the screen; a failure says
// "La impresión no pudo realizarse intente de nuevo.".
void print_corrida(int document);

// The plan drawn up in the scratch table asks for a down payment.
bool hasDownPayment();

// numero_adeudos: scratch rows due before today. numero_adeudos_c: stored instalments of a document.
int numero_adeudos();
int numero_adeudos_c(int document);

inline constexpr char PlanNotStored[] = "El plan de pagos no pudo guardarse.";

} // namespace qv::checkout

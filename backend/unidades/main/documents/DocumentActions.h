#pragma once
// The actions that follow a saved document from the document list: the print
// template of a sales document by its class, where a new payment of a document
// goes, and marking a payment receipt as paid.
#include "core/money/Currency.h"

#include <QString>

class TdmData;

namespace qv::mainwin::docs {

// The template that prints a sales document of class `docClass`; 0 prints
// nothing (class 4 and unknown classes). A note of a distributor client prints
// in the distributor format when that format is on.
int printTemplateForClass(int docClass, bool distributorNote);

// Where "&Agregar Pago" sends the focused document.
enum class PaymentRoute {
    AlreadyPaid,      // "El documento ya se encuentrá pagado."
    AlreadyCancelled, // "El documento ya se encuentrá cancelado."
    NotVersion4,      // a CFDI 3.3 while invoicing is available
    BuildPlan,        // instalments on, none yet: the instalment plan window
    PayPlan,          // instalments on and planned: pay instalments
    SeveralNotes,     // its invoice covers several notes
    CreditPayment,    // the credit payment window
};
struct PaymentInputs
{
    int status = 0;
    bool electronicBills = false;
    int bTipoXml = 2;
    bool instalments = false;  // credit sales use instalment plans
    int instalmentCount = 0;   // instalments the document has
    QString invoiceUuid;       // trimmed uid of its invoice, empty when none
    bool severalNotes = false; // more notes share that invoice
};
PaymentRoute paymentRoute(const PaymentInputs &in);

// "Estatus pagado" on a payment receipt.
enum class MarkPaid { AlreadyPaid, AlreadyCancelled, Marked, ChangedMeanwhile, Failed };
struct MarkPaidResult
{
    MarkPaid outcome = MarkPaid::Failed;
    Currency paid; // P, the document's paid sum after the mark
};
// The receipt's payment is marked paid and its document's paid sum P set again
// from its paid payments, in one transaction: paid in full (state 1, nothing
// owed) when P reaches the document's total T, otherwise owing T - P. A failure
// of either update keeps both rows as they were. `paymentStatus` and
// `documentTotal` are what the receipt list shows; when another till has since
// cancelled or paid the payment or changed the document's total, nothing is
// written (ChangedMeanwhile).
MarkPaidResult markReceiptPaid(TdmData &dm, int paymentId, int documentId, int paymentStatus, Currency documentTotal);

// "&Aplicar" on a return: its first balance, when it is cash to hand back (kind 0).
struct ReturnRefund {
    int balance = 0;     // the SALDOS row; 0: nothing to hand back
    bool pending = true; // f_aplicate 0: not yet handed back
};
// Read when the button is pressed. Throws qv::DbError.
ReturnRefund returnRefund(TdmData &dm, int returnId);
enum class Refund { Refunded, ChangedMeanwhile, Failed };
// The cash is handed back (the balance applied, the return marked for the cloud)
// in one transaction, only while the balance is still pending cash.
Refund refundReturnCash(TdmData &dm, int returnId, const ReturnRefund &offered);

} // namespace qv::mainwin::docs

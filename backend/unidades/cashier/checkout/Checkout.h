#pragma once
// The cashier's checkout (Save_Documento) without its dialogs: the cart of the
// terminal's working copy written as a sales note through the one document
// transaction (sales/checkout/DocumentTransaction.h).
//
// The folio lock is taken before the folio is read, and the counter, the lot
// decrements, the removal of emptied lots, the client's last purchase, the
// delete of the waiting order the cart came from and the marks of the applied
// balances all commit with the note or not at all: a till stopped at any point
// leaves either a whole sale or none, and an order is never charged twice.
// Payment rows split subtotal and tax by the sale's own taxes. No widget header.

#include "core/money/Currency.h"
#include "sales/checkout/DocumentTransaction.h"

#include <QSqlDatabase>
#include <QString>
#include <vector>

class TdmData;

namespace qv::cashier {

inline constexpr char CarritoVacio[] = "No se tiene productos en la lista de venta.";

// Validate_saveDocs without its messages: the first refusal, empty when the
// cart may be charged. A size group is checked by TdmData::validateExistenciaTallas,
// which tells the user itself, so its failure gives no text.
struct CartCheck {
    bool ok = true;
    QString message;
};
CartCheck checkCart(TdmData &dm);

// What the balances dialog and the payment form answered.
struct CheckoutPayment {
    bool credit = false;
    int paymentCode = 0;
    Currency balanceApplied;                       // FTotalN
    std::vector<checkout::AppliedBalance> balances; // the ticked rows
    Currency cash, creditCard, debitCard, transfer;  // FEfectivo (applied), FTarjetaC, FTarjetaD, FTranferencia
    Currency received, change;                     // FRecibed, FChange
    bool print = true;
};

struct CheckoutSale {
    int client = 0, espera = 0, mesa = 0, userMesa = 0;
    Currency sub, tax, total;
    bool multiTax = false;
};

struct CheckoutResult {
    int id = 0, folio = 0;
    Currency totalComparativo;
    QString error; // the runner's text when nothing was saved
    bool changedMeanwhile = false; // a ticked balance changed by another till since it was listed
    bool ok() const { return id > 0; }
};

// The note of the working copy, in one transaction on `dm`'s main connection.
CheckoutResult writeCashierSale(TdmData &dm, const CheckoutSale &sale, const CheckoutPayment &payment);

// After the commit: the ticket (template 1002) when asked for, and the drawer
// when cash stayed in it. A drawer that does not open is logged.
void afterCashierSale(TdmData &dm, int document, const CheckoutPayment &payment);

} // namespace qv::cashier

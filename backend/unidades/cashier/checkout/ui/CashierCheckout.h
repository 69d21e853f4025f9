#pragma once
#include "core/money/Currency.h"
class QWidget;
namespace qv::cashier {
// The sale screen's fields that the checkout reads and fills.
struct CashierSale {
    int idCliente = 0, idEspera = 0, idMesa = 0, idUserMesa = 0; // FIDCliente, FIDEspera, FIDMesa, FIDUserMesa
    Currency sub, tax, total;                                    // FTSub, FTTax, FTTotal (UpdateAmounts)
    Currency totalComparativo, recibido, cambio;                 // FTotalComparativo, Frecibido, Fcambio: filled by the save
};
// Validate_saveDocs: the cart (working copy) is not empty and its stock suffices; shows its own messages.
bool validateSaveDocs(QWidget *parent);
// Save_Documento: balances dialog, payment form, the one transaction, print and drawer.
// Returns the new document id, 0 when nothing was saved (cart untouched).
int saveDocumento(QWidget *parent, CashierSale &sale, bool credit, int paymentCode);
}

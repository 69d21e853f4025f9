/*
 * Takes a sale from cart check to saved document. validateSaveDocs tests the cart and reports what
 * it finds, while saveDocumento collects the payment through up to two modal dialogs, hands
 * everything to writeCashierSale and then runs afterCashierSale. Input and results share the
 * caller's CashierSale, so its client, table and totals must be set before the call. Dialogs come
 * before the write, which lets the cashier cancel without touching the database.
 */
#include "cashier/checkout/ui/CashierCheckout.h"

#include "cashier/checkout/Checkout.h"
#include "cashier/checkout/frm_formapagocajero.h"
#include "core/db/EngineError.h"
#include "core/db/ReadCheck.h"
#include "core/db/SqlScript.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datapermisos.h"
#include "core/seams/SpanishMessageDialog.h"
#include "sales/balances/frm_Editorsaldos.h"

namespace qv::cashier {

bool validateSaveDocs(QWidget *)
{
    CartCheck c;
    try {
        c = checkCart(*dmData);
    } catch (const DbError &e) {
        TSpanishDialog::MessageDlg(qv::engineMessage(e, QStringLiteral("validateSaveDocs")), mtError, mbOK);
        return false;
    }
    // An empty cart is shown as an error and other findings as information. A failed check without
    // a message returns false silently.
    if (!c.ok && !c.message.isEmpty())
        TSpanishDialog::MessageDlg(c.message, c.message == QLatin1String(CarritoVacio) ? mtError : mtInformation,
                                   mbOK);
    return c.ok;
}

int saveDocumento(QWidget *parent, CashierSale &sale, bool credit, int paymentCode)
{
    CheckoutPayment p;
    p.credit = credit;
    p.paymentCode = paymentCode;
    if (!credit) {
        Currency toCollect = sale.total;
        // A client with credit balances may use them first. Accepting that dialog replaces the
        // amount to collect and records the chosen balances; cancelling it keeps the full total
        // and applies none.
        if (dmdataPermisos->tiene_saldos_favor(sale.idCliente)) {
            TfrmEditorsaldos w(parent);
            w.Tag = 0;
            w.FIDCliente = sale.idCliente;
            w.FTotal = sale.total;
            w.FBDefault = 1;
            if (w.exec() == QDialog::Accepted) {
                toCollect = w.FTotalE;
                p.balanceApplied = w.FTotalN;
                for (const sales::SaldoRow &r : w.tmpSaldos())
                    if (r.select_ == 1)
                        p.balances.push_back({r.id, r.id_doc, r.monto});
            }
        }
        Tfrmformapagocajero f(parent);
        f.FTIPO = paymentCode > 0 ? paymentCode : 0;
        f.FTotal = toCollect;
        // Cancelling the payment form ends here, before anything is written and before recibido
        // and cambio are filled.
        if (f.exec() != QDialog::Accepted)
            return 0;
        p.print = f.FPrint;
        p.cash = f.FEfectivo;
        p.creditCard = f.FTarjetaC;
        p.debitCard = f.FTarjetaD;
        p.transfer = f.FTranferencia;
        p.received = f.FRecibed;
        p.change = f.FChange;
        sale.recibido = f.FRecibed;
        sale.cambio = f.FChange;
    }
    // A credit sale arrives here without either dialog, so its payment amounts keep their
    // defaults.
    CheckoutSale s;
    s.client = sale.idCliente;
    s.espera = sale.idEspera;
    s.mesa = sale.idMesa;
    s.userMesa = sale.idUserMesa;
    s.sub = sale.sub;
    s.tax = sale.tax;
    s.total = sale.total;
    s.multiTax = dmData->multi_impuesto_activado();
    const CheckoutResult r = writeCashierSale(*dmData, s, p);
    // Filled before the result is tested, so the caller gets it after a failed save too.
    sale.totalComparativo = r.totalComparativo;
    if (!r.ok()) {
        // The cart stays as it was; the cashier sees why, in the program's words.
        TSpanishDialog::MessageDlg(r.changedMeanwhile ? qv::ChangedMeanwhileMessage
                                                      : QStringLiteral("No se pudo guardar la venta.\n") +
                                                            qv::engineMessage(r.error, QStringLiteral("venta de caja")),
                                   r.changedMeanwhile ? mtWarning : mtError, mbOK);
        return 0;
    }
    // Reached only with a saved document, since it needs the new id.
    afterCashierSale(*dmData, r.id, p);
    return r.id;
}

} // namespace qv::cashier

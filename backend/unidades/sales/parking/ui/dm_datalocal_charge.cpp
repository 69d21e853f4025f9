// TdmDatalocal::save_documento_notas with its windows: the seller selector and
// the charge dialog around the charge of sales/parking/ChargeAccount.h.

#include "core/modules/dm_datalocal.h"

#include "sales/checkout/frm_finish.h"
#include "sales/parking/ChargeAccount.h"
#include "sales/pickers/frm_selectorVendedoreB.h"

#include <QApplication>

// Packs its arguments into one request for chargeAccount and supplies the windows as callbacks, so
// the charge code needs no knowledge of the dialogs.
bool TdmDatalocal::save_documento_notas(int nIDEspera, int nIDCliente, qv::Currency cTotal, qv::Currency cSubtotal,
                                        qv::Currency cTax, int nIDMesa, int nIDMesero, const QString &strCuenta,
                                        bool bMultiImpuesto, bool bVentaRapida, bool bCredito, bool bDescontar,
                                        int nIDChofer, bool bEnviar)
{
    QWidget *parent = QApplication::activeWindow();
    qv::parking::ChargeDialogs dialogs;
    dialogs.seller = [parent](int &seller, qv::Currency &percent) {
        TfrmselectorVendedoreB w(parent);
        // Cancelling leaves seller and percent untouched; the false result is what tells the
        // charge that nobody was chosen.
        if (w.exec() != QDialog::Accepted)
            return false;
        seller = w.FSellerID;
        percent = w.Fperc;
        return true;
    };
    dialogs.charge = qv::checkout::chargeWindow(parent);
    // The request is filled by position. Neighbouring values share types, so swapping two of them
    // would still compile; keep the order equal to the struct's fields.
    return qv::parking::chargeAccount({nIDEspera, nIDCliente, cTotal, cSubtotal, cTax, nIDMesa, nIDMesero, strCuenta,
                                       bMultiImpuesto, bVentaRapida, bCredito, bDescontar, nIDChofer, bEnviar},
                                      dialogs);
}

/*
 * Shows three modal dialogs for the sale screens and copies the accepted answers into the caller's
 * reference arguments. Each function keeps its dialog on the stack, reads the widgets and fields
 * after exec() returns, and on anything but Accepted answers false with the argument untouched.
 * installSaleLookups stores the functions in the shared seams object, so sales code can use them
 * only after it has run.
 */
#include "products/ui/SaleLookups.h"

#include "products/editor/ui/EditorWidgets.h"
#include "products/quick/frm_select_asoc.h"
#include "products/quick/frm_speedproduct.h"
#include "sales/seams/SalesSeams.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>

namespace qv::products::ui {

bool askSpeedProduct(QWidget *parent, qv::SpeedProduct &p)
{
    TfrmEditorspeedproduct dlg(parent);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    p.desc = dlg.edShortDesc->text().trimmed().toUpper();
    p.qty = dlg.spnQty->value();
    p.cost = Currency::fromDouble(dlg.cedCost->value());
    p.venta = Currency::fromDouble(dlg.edcVenta->value());
    p.taxIncluded = dlg.chIva->isChecked();
    p.unidad = dlg.lucbUnit->currentText();
    p.moneda = dlg.lucbMoneda->currentText();
    p.clvProducto = dlg.edClaveProdSAT->text();
    p.clvUnidad = dlg.FclvUnidad;
    p.clvTax = dlg.FclvTax;
    p.tasa = dlg.FstrTasa;
    p.factor = dlg.FstrFactor;
    p.perc = dlg.FPerc;
    p.cambio = Currency::fromDouble(dlg.FCambio);
    p.idMoneda = lookupId(dlg.lucbMoneda);
    p.idTax = lookupId(dlg.lucbTax);
    return true;
}

bool editDollarRate(QWidget *parent, qv::Currency &rate)
{
    TfrmMonedas dlg(parent);
    dlg.edCambio->setValue(rate.toDouble());
    if (dlg.exec() != QDialog::Accepted)
        return false;
    // The dialog starts from the caller's rate; rounding applies to the accepted value alone, so
    // cancelling keeps the old rate exactly.
    rate = Currency::fromDouble(dlg.edCambio->value()).roundTo(-2);
    return true;
}

bool pickAssociation(QWidget *parent, const QString &query, int &productId)
{
    TfrmSelectAsoc dlg(parent);
    // Set before exec(), since the dialog needs its query while it is open.
    dlg.FQuery = {query, {}};
    if (dlg.exec() != QDialog::Accepted)
        return false;
    productId = dlg.FID;
    return true;
}

void installSaleLookups()
{
    qv::SalesSeams &s = qv::salesSeams();
    s.askSpeedProduct = askSpeedProduct;
    s.editDollarRate = editDollarRate;
    s.pickAssociation = pickAssociation;
}

} // namespace qv::products::ui

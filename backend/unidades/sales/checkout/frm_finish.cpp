/*
 * Connects the sales document editor to the checkout. Finishing copies the editor's fields and
 * widgets into a plain form, passes it to finishDocument with callbacks that open the dialogs, and
 * then either puts the user back at the field to correct or clears the editor for the next sale.
 * Previewing an invoice uses the same snapshot but resets nothing. Widgets are found by object
 * name, so the names here must match those in the editor. installCheckout has to run before the
 * editor can reach either path through the sales seams.
 */
#include "sales/checkout/frm_finish.h"

#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"
#include "sales/balances/frm_Editorsaldos.h"
#include "sales/charge/frm_charge.h"
#include "sales/checkout/Finish.h"
#include "sales/checkout/InvoiceChecks.h"
#include "sales/checkout/frm_corridapagos.h"
#include "sales/checkout/frm_select_drawer_codes.h"
#include "sales/editor/frm_document_editor.h"
#include "sales/pickers/frm_select_seller.h"
#include "sales/seams/SalesSeams.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <algorithm>

namespace qv::checkout {

namespace {

// Returns null when no widget has that name and type, so each caller tests the result. A renamed
// widget still compiles, but its value is then silently left out of the form.
template <typename W>
W *child(TfrmDocEditor &e, const char *name)
{
    return e.findChild<W *>(QLatin1String(name));
}

// Reports a tick only when the box is not hidden, so a tick left in a hidden box does not count.
// The optional output tells a hidden or absent box apart from an unticked one.
bool visibleAndChecked(TfrmDocEditor &e, const char *name, bool *visible = nullptr)
{
    QCheckBox *c = child<QCheckBox>(e, name);
    // isHidden looks at the widget's own state; isVisible would also be false whenever a parent is
    // not on screen.
    const bool shown = c && !c->isHidden();
    if (visible)
        *visible = shown;
    return shown && c->isChecked();
}

bool panelShown(TfrmDocEditor &e, const char *name)
{
    QWidget *w = child<QWidget>(e, name);
    return w && !w->isHidden();
}

// A date box counts as blank when it holds no valid date.
QDate dateOf(TfrmDocEditor &e, const char *name)
{
    QDateEdit *d = child<QDateEdit>(e, name);
    return d ? d->date() : QDate();
}

// Gives -1 for a missing box or no selection, which keeps "nothing chosen" apart from an entry
// whose value is 0.
int comboValue(TfrmDocEditor &e, const char *name)
{
    QComboBox *c = child<QComboBox>(e, name);
    return c && c->currentIndex() >= 0 ? c->currentData().toInt() : -1;
}

// Takes the snapshot that both finishing and previewing work from; later changes in the editor do
// not reach it.
FinishForm readEditor(TfrmDocEditor &e)
{
    // Must come first: the totals copied further down are the fields as they stand after this
    // recalculation.
    e.calcular_totales();
    FinishForm f;
    f.tag = e.Tag;
    f.kind = e.kind();
    f.metodo = e.metodoPago();
    f.forma = e.formaPago();
    f.client = e.FCID;
    if (QLabel *l = child<QLabel>(e, "lbCliente"))
        f.clientLabel = l->text();
    f.rfc = e.FstrRFC;
    f.stampOnly = e.FBOnlyElectronicbill;
    f.billPendientes = e.FBillPendientes;
    f.billChecked = visibleAndChecked(e, "chBill", &f.billVisible);
    // Visibility and tick are stored separately here, so a tick in a hidden box still reaches the
    // form.
    if (QCheckBox *c = child<QCheckBox>(e, "chNoDescontar")) {
        f.noStockVisible = !c->isHidden();
        f.noStockChecked = c->isChecked();
    }
    f.waterPanelVisible = panelShown(e, "pnConfigAgua");
    f.saldoChecked = visibleAndChecked(e, "chSaldo", &f.saldoVisible);
    if (QCheckBox *c = child<QCheckBox>(e, "chOrdenentrega"))
        f.ordenEntrega = c->isChecked();
    f.expiraVisible = panelShown(e, "pndtExpira");
    f.entregaVisible = panelShown(e, "pndtEntrega");
    f.captureVisible = panelShown(e, "pnDtCaptura");
    f.expiration = dateOf(e, "dtExpiration");
    f.delivery = dateOf(e, "dtDelivery");
    // The capture date is copied only when its panel is shown and otherwise stays at the form's
    // default. The two dates above are copied regardless, with their panel flags beside them.
    if (f.captureVisible)
        f.capture = dateOf(e, "dtDateCapture");
    f.retVisible = panelShown(e, "gbRetTax");
    if (QComboBox *c = child<QComboBox>(e, "lucbPercretIva"))
        f.retEnabled = c->isEnabled();
    f.retChecked = visibleAndChecked(e, "chRetencionIva");
    f.retencion = comboValue(e, "lucbPercretIva");
    // No selection becomes 0 here, whereas retencion above keeps the -1.
    f.usoCfdi = std::max(0, comboValue(e, "lucbUsoCfdi"));
    if (QLineEdit *l = child<QLineEdit>(e, "edCuenta"))
        f.account = l->text();
    if (QPlainTextEdit *m = child<QPlainTextEdit>(e, "edMemo"))
        f.notes = m->toPlainText();
    f.idEspera = e.FIDEspera;
    f.esperaName = e.FstrName;
    f.tipoOper = e.FnTipoOper;
    f.mesa = e.FIDMesa;
    f.userMesa = e.FIDUserMesa;
    f.idOnline = e.FIDIDOnline;
    f.dateOnline = e.FDateOnline;
    f.pedidos = e.FstrListPedidos;
    f.pedidosAsLoaded = e.FPedidosLeidos;
    f.accountButtonVisible = panelShown(e, "cmdCuenta");
    f.mesas = e.FBMesas;
    f.multiTax = e.FMultiImpuesto;
    f.total = e.FTTotal;
    f.sub = e.FTSub;
    f.tax = e.FTTax;
    f.totalComparativo = e.FTotalComparativo;
    f.invoice.relacionar = visibleAndChecked(e, "chRelacionarfactura");
    f.invoice.sendMail = visibleAndChecked(e, "chSendBill");
    if (QLineEdit *l = child<QLineEdit>(e, "edCondicionp"))
        f.invoice.condicionPago = l->text();
    f.invoice.notas = e.FstrListnotas;
    f.invoice.notesAsLoaded = e.FNotasLeidas;
    f.invoice.idDocumento = e.FID;
    f.invoice.subTotalNeto = e.FSumSubTotalNeto;
    f.invoice.descuento = Currency::fromDouble(e.FTDescuent);
    f.invoice.sumRetencion = e.FSumRentencion;
    return f;
}

// The callbacks hold the editor by reference, so they must not outlive it; finishFromEditor uses
// them within a single call.
FinishDialogs windows(TfrmDocEditor &e)
{
    FinishDialogs d;
    d.seller = [&e](int &seller, Currency &percent) {
        TfrmSelectSeller w(&e);
        const bool ok = w.exec() == QDialog::Accepted;
        // Cancelling sets the seller to -1, while percent is written in both cases, so the caller
        // has to look at the returned value.
        seller = ok ? w.FSellerID : -1;
        percent = w.Fperc;
        return ok;
    };
    d.serials = [&e](const QString &desc, int qty, int product, QString &codes) {
        TfrmSelectDrawerCodes w(&e);
        w.lbName->setText(desc);
        w.fQty = qty;
        w.FIDProd = product;
        if (w.exec() != QDialog::Accepted)
            return false;
        codes = w.FCodes;
        return true;
    };
    // FIDDoc keeps its default of 0, so the dialog does not look for a stored down payment and
    // starts from the client's factor. Only acceptance is returned; the plan itself stays in the
    // scratch table.
    d.instalmentPlan = [&e](int client, Currency total) {
        TfrmCorridapagos w(&e);
        w.FIDCliente = client;
        w.FTotal = total;
        return w.exec() == QDialog::Accepted;
    };
    d.balances = [&e](int client, Currency total, BalanceChoice &b) {
        TfrmEditorsaldos w(&e);
        w.Tag = 0;
        w.FIDCliente = client;
        w.FTotal = total;
        if (w.exec() != QDialog::Accepted)
            return false;
        b.toCharge = w.FTotalE;
        b.applied = w.FTotalN;
        b.stamped = w.FBTimbrado;
        // Only rows marked with 1 are passed on; the output is untouched if the window is
        // cancelled.
        for (const sales::SaldoRow &r : w.tmpSaldos())
            if (r.select_ == 1)
                b.rows.push_back({r.id, r.id_doc, r.monto});
        return true;
    };
    d.charge = chargeWindow(&e);
    // Optional steps: when a seam is not installed its callback stays empty, so it has to be
    // tested before it is called.
    if (checkoutSeams().askPickup)
        d.pickup = [&e](QDate &date, QTime &time, QString &notes) {
            return checkoutSeams().askPickup(&e, date, time, notes);
        };
    if (checkoutSeams().workshop)
        d.workshop = [&e](int client, WorkshopChoice &choice) { return checkoutSeams().workshop(&e, client, choice); };
    if (checkoutSeams().askDriver)
        d.driver = [&e](int &driver) { return checkoutSeams().askDriver(&e, driver); };
    d.downPayment = checkoutSeams().downPayment;
    d.keepQuickSale = [&e](int document) { e.guardar_ventarapida(document); };
    return d;
}

// Switches both buttons together, so that neither finishing again nor cancelling can be started
// from them while a finish is in progress.
void setButtons(TfrmDocEditor &e, bool enabled)
{
    for (const char *name : {"cmdFinalizar", "cmdCancelar"})
        if (QPushButton *b = child<QPushButton>(e, name))
            b->setEnabled(enabled);
}

// Translates the checkout's focus target into a widget name. None leaves the focus where it is,
// and so does a name the editor does not have.
void focus(TfrmDocEditor &e, FinishFocus f)
{
    const char *name = nullptr;
    switch (f) {
    case FinishFocus::Codebar:
        name = "edCodebar";
        break;
    case FinishFocus::Metodo:
        name = "lucbMetodopago";
        break;
    case FinishFocus::Forma:
        name = "lucbPmtMtd";
        break;
    case FinishFocus::Expiration:
        name = "dtExpiration";
        break;
    case FinishFocus::Delivery:
        name = "dtDelivery";
        break;
    case FinishFocus::None:
        return;
    }
    if (QWidget *w = child<QWidget>(e, name))
        w->setFocus();
}

} // namespace

// Returns a callback that runs the charge window under the given parent, which must still exist
// when the callback is called. On cancel the result is left untouched.
std::function<bool(const ChargeRequest &, ChargeResult &)> chargeWindow(QWidget *parent)
{
    return [parent](const ChargeRequest &req, ChargeResult &c) {
        TfrmCharge w(parent);
        w.FTIPO = req.tender;
        w.FTotal = req.total;
        w.bFactura = req.bill;
        if (w.exec() != QDialog::Accepted)
            return false;
        c.tipTender = w.FTipoProp;
        c.tipAmount = w.FAmountProp;
        c.print = w.FPrint;
        c.received = w.FRecibed;
        c.change = w.FChange;
        // The amounts are stored by position, so this order must agree with how the tenders are
        // read.
        c.tenders = {w.FEfectivo, w.FTarjetaC, w.FTarjetaD, w.FCheque, w.FVales, w.FTranferencia};
        return true;
    };
}

// Runs one complete finish from the editor. Whether the outcome is saved decides between keeping
// the document for correction and clearing everything.
void finishFromEditor(TfrmDocEditor &editor)
{
    const FinishForm form = readEditor(editor);
    setButtons(editor, false);
    const FinishOutcome out = finishDocument(form, windows(editor));
    setButtons(editor, true);
    // A saved sale empties the memo; otherwise the notes from the outcome are put back so the text
    // is not lost.
    if (QPlainTextEdit *m = child<QPlainTextEdit>(editor, "edMemo"))
        m->setPlainText(out.saved ? QString() : out.notes);
    // The cart and the document fields are kept, so the user can correct the field given focus and
    // finish again.
    if (!out.saved) {
        focus(editor, out.focus);
        editor.calcular_totales();
        return;
    }
    // Ready for the next sale.
    dmData->ClearTempParts();
    editor.limpiar_documento();
    editor.FPMT = 0;
    if (QLineEdit *l = child<QLineEdit>(editor, "edCuenta"))
        l->clear();
    editor.Tag = 0;
    editor.FID = 0;
    editor.FnTypeDocPrev = 0;
    // Back to a new sale: no stamp-only mode, no invoice, a note.
    editor.aplicateshow(0);
    // Runs after the cart and fields are cleared, so the totals no longer belong to the finished
    // sale.
    editor.calcular_totales();
    if (QLabel *last = child<QLabel>(editor, "lbUltimaVenta"))
        last->setText(dmDatalocal->last_datosfolio());
    focus(editor, FinishFocus::Codebar);
}

// The focus moves only if the preview names a field; where starts as None, which leaves it alone.
void previewFromEditor(TfrmDocEditor &editor)
{
    FinishFocus where = FinishFocus::None;
    previewInvoice(readEditor(editor), where);
    focus(editor, where);
}

// Registers both entry points as handlers, so the editor can call them without depending on this
// code. A second call merely sets the same handlers again.
void installCheckout()
{
    salesSeams().finishDocument = [](TfrmDocEditor &editor) { finishFromEditor(editor); };
    salesSeams().previewInvoice = [](TfrmDocEditor &editor) { previewFromEditor(editor); };
}

} // namespace qv::checkout

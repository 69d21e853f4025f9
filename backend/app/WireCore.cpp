/*
 * Fills the core unit's seams with lambdas and functions that open windows or call services of
 * higher units. The asking lambdas run a modal dialog and write their reference argument only
 * after Accepted, so a cancel returns false and leaves the caller's value as it was.
 * installSalesWiring and installInventoryWiring copy openCatalogueManager from here, so this must
 * run before them.
 */
#include "ProgramWiring.h"
#include "WiringIncludes.h"


namespace qv::app {

void installCoreWiring()
{
    CoreSeams &core = coreSeams();
    core.askQuantity = [](double &qty) {
        TfrmQty dlg;
        dlg.FBBalanza = true;
        dlg.FBEdit = false;
        dlg.Tag = 0;
        dlg.spnQty->setValue(qty);
        if (dlg.exec() != QDialog::Accepted)
            return false;
        qty = dlg.spnQty->value();
        return true;
    };
    core.askWeightForPrice = [](double unitPrice, double &qty) {
        TfrmCatidadCovert dlg;
        dlg.FBBalanza = true;
        dlg.FPreciounitario = unitPrice;
        dlg.edTotal->setValue(unitPrice);
        dlg.spnQty->setValue(qty);
        if (dlg.exec() != QDialog::Accepted)
            return false;
        qty = dlg.spnQty->value();
        return true;
    };
    // A temporary price: the cash-operations amount window under the caller's heading.
    core.askAmount = [](const QString &heading, qv::Currency &amount) {
        // The seam passes no parent, so the active window serves; with none active the dialog
        // simply has no parent.
        TfrmAddcaja dlg(QApplication::activeWindow());
        dlg.lbCliente->setText(heading);
        if (dlg.exec() != QDialog::Accepted)
            return false;
        amount = qv::Currency::fromDouble(dlg.FMonto);
        return true;
    };
    core.selectPrinter = qv::selection::ui::selectPrinter;
    core.openInventoryEntry = [] { return qv::inventory::ui::runEntryModule(nullptr); };
    core.openCatalogueManager = [](QWidget *parent) {
        TfrmCatMan catalogues(parent);
        catalogues.exec();
    };
    // The price-list editor of the configuration.
    core.editPriceList = editPriceDefinition;
    // dmData is read when the call is made, not here: main installs the wiring before it creates
    // the data modules.
    core.checkBranchKey = [](const QString &key) { return qv::cloud::validate_claveSucursal(*dmData, key); };
    core.sendWhatsApp = [](const QString &pdf, const QString &xml, const QString &phone) {
        return qv::cloud::sendInvoiceWhatsApp(*dmData, pdf, xml, phone);
    };
}

} // namespace qv::app

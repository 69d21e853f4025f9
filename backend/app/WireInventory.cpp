#include "ProgramWiring.h"
#include "WiringIncludes.h"

namespace qv::app {

void installInventoryWiring()
{
    InventorySeams &inventory = inventorySeams();
    inventory.openProductAdmin = salesSeams().openProductManager;
    inventory.openCatalogueManager = coreSeams().openCatalogueManager;
    inventory.openSupplierAdmin = [](QWidget *parent) {
        TfrmProvAdmin suppliers(parent);
        suppliers.exec();
    };
    // "Nuevo" of the entry: the product editor for a new product, filled from a line without one.
    inventory.createProduct = [](QWidget *parent, const InventorySeams::NewProduct &prefill) {
        TfrmProductEditor editor(parent);
        editor.Tag = 0;
        editor.SetMode(0, -1);
        const auto pick = [](QComboBox *box, int id) {
            if (id > 0 && box->findData(id) >= 0)
                box->setCurrentIndex(box->findData(id));
        };
        if (!prefill.desc.isEmpty() || !prefill.code.isEmpty() || !prefill.barcode.isEmpty()) {
            editor.edPRC->setText(prefill.codeEx);
            editor.edCode->setText(prefill.code);
            editor.edBarcode->setText(prefill.barcode);
            editor.edShortDesc->setText(prefill.desc);
            editor.cedCost->setValue(prefill.cost);
            pick(editor.lucbUnit, prefill.unit);
            pick(editor.lucbProvider, prefill.supplier);
            editor.edClaveProdSAT->setText(prefill.claveProdSat);
        }
        return editor.exec() == QDialog::Accepted ? editor.FIDPROD : 0;
    };
    // An output that served another branch's online sale tells the cloud at once when the branch sends at run time.
    inventory.servedOnlineSale = [](int idOnline) {
        try {
            if (qv::cloud::runTimeGates(*dmData, qv::products::moduleSwitches().nube).sendRuntime)
                qv::mainwin::reportServedOnlineSale(*dmData, idOnline);
        } catch (const qv::DbError &) {
            // The notice never stops the output.
        }
    };
}

} // namespace qv::app

#include "ProgramWiring.h"
#include "WiringIncludes.h"

namespace qv::app {

void installCashierWiring()
{
    CashierSeams &cashier = cashierSeams();
    // The charge window's driver for an order delivery is the order board's picker.
    cashier.selectDriver = qv::cloud::cloudSeams().selectDriver;
    // A new cash movement goes up at once when the branch sends at run time; the
    // probe runs last, only when everything else allows the upload.
    cashier.uploadSwitches = [] {
        const qv::cloud::RunTimeGates g = qv::cloud::runTimeGates(*dmData, qv::products::moduleSwitches().nube);
        return qv::cash::UploadSwitches{g.cloudModule, g.sendRuntime, g.hasBranchKey, g.reachable};
    };
    cashier.uploadCashMove = [](int id) { return qv::cloud::insertfondocaja(*dmData, id); };
    // The workshop picker's "+": a new mechanic in the catalogue's own editor.
    cashier.addMechanic = [](QWidget *parent) {
        std::unique_ptr<TfrmCatalogueEditor> editor(
            createCatalogueEditor(qv::products::EditorKind::Mecanico, parent));
        editor->Tag = 0;
        editor->FID = 0;
        return editor->exec() == QDialog::Accepted;
    };
}

} // namespace qv::app

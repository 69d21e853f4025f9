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
    // A delivery account's client, with the comment typed under the list.
    cashier.pickDeliveryClient = [](QWidget *parent, int &client, QString &name, QString &comment) {
        TfrmClientAdmin picker(parent);
        picker.Tag = 3;
        picker.pncomentarios->setProperty("Tag", 100);
        if (picker.exec() != QDialog::Accepted)
            return false;
        client = picker.FIDCliente;
        name = picker.FstrName;
        comment = picker.FstrComentario;
        return true;
    };
}

} // namespace qv::app

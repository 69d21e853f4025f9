/*
 * Fills the hooks of the sales and checkout units with lambdas that open the accounts windows, so
 * those units can use them without including them. Each lambda builds its window on the stack,
 * runs it modally and copies the result out before the window is destroyed. Most report a cancel
 * as false, and the two note and document pickers also read the ticked rows from memFolios() after
 * the window closes.
 */
#include "accounts/ui/AccountsWindows.h"

#include "accounts/balances/frm_Editornewsaldo.h"
#include "accounts/clients/frm_ClientAdmin.h"
#include "accounts/clients/frm_Viewdatacliente.h"
#include "accounts/notes/frm_Listanotas.h"
#include "accounts/notes/frm_MultiSelectDatos.h"
#include "accounts/othersource/frm_ListVentasOtherBD.h"
#include "accounts/uuid/frm_Adduuid.h"
#include "cfdi/NotasFactura.h"
#include "core/modules/dm_data.h"
#include "dialogs/frm_splashload.h"
#include "sales/checkout/InvoiceStage.h"
#include "sales/seams/SalesSeams.h"

#include <QCheckBox>
#include <QLineEdit>

namespace qv::acct {

// Leaves `id` and `name` as they were on a cancel, so the caller can pass its current client
// directly.
bool pickClient(QWidget *parent, int &id, QString &name)
{
    TfrmClientAdmin picker(parent);
    picker.Tag = 3;
    picker.FIDCliente = id;
    if (picker.exec() != QDialog::Accepted)
        return false;
    id = picker.FIDCliente;
    name = picker.FstrName;
    return true;
}

void installAccountsWindows()
{
    // Must stay a reference: the hooks are stored in the shared object, and a copy would be lost
    // on return.
    SalesSeams &sales = salesSeams();
    sales.pickClient = [](QWidget *parent, int &clientId) {
        QString name;
        return pickClient(parent, clientId, name);
    };
    sales.showClientCard = [](QWidget *parent, int clientId) {
        TfrmViewdatacliente card(parent);
        card.FID = clientId;
        card.exec();
    };
    sales.newBalanceInFavour = [](QWidget *parent, int) {
        TfrmEditornewsaldo editor(parent);
        return editor.exec() == QDialog::Accepted;
    };
    sales.loadSaleFromOtherDb = [](QWidget *parent) {
        TfrmListVentasOtherBD w(parent);
        return w.exec() == QDialog::Accepted;
    };
    sales.pickDocumentsToLoad = [](QWidget *parent, int &clientId, QList<int> &documents) {
        TfrmMultiSelectDatos picker(parent);
        if (picker.exec() != QDialog::Accepted)
            return false;
        // Without a client from the picker the caller keeps the one it had.
        if (picker.FIDC > 0)
            clientId = picker.FIDC;
        documents = tickedDocuments(memFolios());
        // Accepting with nothing ticked counts as no choice.
        return !documents.isEmpty();
    };
    sales.pickNotesForInvoice = [](QWidget *parent, int clientId, NotesChoice &choice) {
        TfrmListanotas picker(parent);
        picker.FIDCliente = clientId;
        if (picker.exec() != QDialog::Accepted)
            return false;
        choice.clientId = picker.FIDCliente;
        choice.pendientes = picker.chPendientes->isChecked();
        for (const FolioRow &row : memFolios())
            if (row.b_procesar == 1) {
                // Ids and folios are appended in step, so the same index means the same note in
                // both lists.
                choice.ids << row.id_doc;
                choice.folios << QString::number(row.Folio);
            }
        // Read before the lines: what the invoice is made of is never newer than what its check states.
        choice.asLoaded = checkout::notesAsLoaded(dmData->dbQXV2(), choice.ids);
        // The public in general gets one global invoice of the notes; a named client their lines.
        // A refused choice (no note ticked) loads nothing and is no choice.
        Tfrmsplashload carga(parent);
        if (picker.FstrRFC.trimmed() == QLatin1String(cfdi::PublicoEnGeneralRfc))
            return cfdi::load_facturaglobal_RGL(*dmData, choice.ids, dmData->noFolioInDescBillGlobal(), &carga);
        // isVisibleTo rather than isVisible: the picker is already closed here, so isVisible would
        // be false even for a box the user saw and ticked. A box hidden within the picker does not
        // count.
        return cfdi::load_facturaglobal_cliente(
            *dmData, choice.ids, picker.chAgrupar->isVisibleTo(&picker) && picker.chAgrupar->isChecked() ? 1 : 0,
            &carga);
    };
    checkout::invoiceSeams().askRelatedUuid = [](QString &uuid) {
        TfrmAdduuid w;
        if (w.exec() != QDialog::Accepted)
            return false;
        // Written only on OK, so a cancel keeps the caller's UUID.
        uuid = w.edUuid->text().trimmed();
        return true;
    };
}

} // namespace qv::acct

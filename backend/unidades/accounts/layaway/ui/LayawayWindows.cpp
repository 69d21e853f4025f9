/*
 * Opens three modal dialogs for the document list and returns true only when the user accepts. The
 * ids are assigned between construction and exec(), because the delivery form loads from them when
 * it is first shown.
 */
#include "accounts/layaway/ui/LayawayWindows.h"

#include "accounts/editing/frm_EditorApartado.h"
#include "accounts/layaway/frm_Editoroutapartado.h"
#include "accounts/layaway/frm_editorEntrega.h"

namespace qv::acct {

bool editLayaway(QWidget *parent, int idDoc, int idClient, int docClass)
{
    TfrmEditorApartado w(parent);
    w.FID = idDoc;
    w.FIDC = idClient;
    w.FTipoDoc = docClass;
    return w.exec() == QDialog::Accepted;
}

bool deliverLayaway(QWidget *parent, int idDoc, int idClient)
{
    TfrmeditorEntrega w(parent);
    w.FID = idDoc;
    w.FCID = idClient;
    return w.exec() == QDialog::Accepted;
}

bool layawayOutput(QWidget *parent, int idDoc, int idClient, int &focusId)
{
    TfrmEditoroutapartado w(parent);
    w.FID = idDoc;
    w.FCID = idClient;
    if (w.exec() != QDialog::Accepted)
        return false;
    // Written only on OK; after a cancel the caller's value stands.
    focusId = idDoc;
    return true;
}

} // namespace qv::acct

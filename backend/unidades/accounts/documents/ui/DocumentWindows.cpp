/*
 * Runs the modal windows for returns, credit notes, cloud payments and related egress documents
 * behind plain functions, so that callers need not know the dialog classes. A dialog lives on the
 * stack for one call: its public fields are filled first, then exec() blocks, and where there is
 * an answer it is whether the user accepted. installDocumentWindows() stores two lambdas in the
 * shared SalesSeams object, so it has to run before the sales code asks for a document or a kind.
 */
#include "accounts/documents/ui/DocumentWindows.h"

#include "accounts/creditnote/frm_editorNotecredito.h"
#include "accounts/documents/frm_ListDocs.h"
#include "accounts/documents/frm_docEgresosrelacionados.h"
#include "accounts/documents/frm_filterconvert.h"
#include "accounts/payments/frm_credpayment.h"
#include "accounts/returns/frm_EditorReturn.h"
#include "sales/seams/SalesSeams.h"

namespace qv::acct {

// The return editor, run for a sale of class 0 or 1 in status 0 or 1.
bool editReturn(QWidget *parent, int status, int idDoc)
{
    TfrmEditorReturn editor(parent);
    editor.FID = idDoc;
    editor.FStatus = status;
    return editor.exec() == QDialog::Accepted;
}

bool creditNote(QWidget *parent, int tag, int idReturn, int idClient, Currency amount, int kind,
                const QString &documentIds, const QString &uuid)
{
    TfrmeditorNotecredito note(parent);
    note.Tag = tag;
    note.FIDR = idReturn;
    note.FIDCliente = idClient;
    note.FMonto = amount;
    note.FTipo = kind;
    note.FstrIDS = documentIds;
    note.FUUID = uuid;
    return note.exec() == QDialog::Accepted;
}

bool cloudPayment(QWidget *parent, int idDoc, bool stamped, bool withBill, Currency amount, qint64 onlineId)
{
    TfrmCredpayment w(parent);
    w.FID = idDoc;
    w.Tag = 0;
    // Both flags are needed: a stamped document without a bill opens with false here.
    w.FBTibrado = stamped && withBill;
    w.FBAbonoOnline = true;
    w.FCAbonoOnline = amount.toDouble();
    w.FOnlinePayment = onlineId;
    return w.exec() == QDialog::Accepted;
}

void relatedEgress(QWidget *parent, int kind, int id)
{
    TfrmdocEgresosrelacionados list(parent);
    list.FTipo = kind;
    list.FID = id;
    list.exec();
}

void installDocumentWindows()
{
    SalesSeams &sales = salesSeams();
    sales.pickDocumentToConvert = [](QWidget *parent, int mode, ConvertChoice &choice) {
        TfrmListDocs list(parent);
        list.Tag = mode;
        // The choice is filled only after Accepted, so a cancelled list leaves the caller's values
        // as they were.
        if (list.exec() != QDialog::Accepted)
            return false;
        choice.typeDocPrev = list.FnTypeDocPrev;
        choice.id = list.FID;
        choice.cid = list.FCID;
        choice.pmt = list.FPMT;
        choice.noCuenta = list.FNO_CUENTA;
        return true;
    };
    // A kind filter that is already installed is kept, whereas pickDocumentToConvert above is
    // replaced on each call.
    if (!sales.pickKindFilter)
        sales.pickKindFilter = [](QWidget *parent) {
            Tfrmfiltertipo filter(parent);
            // Cancelling gives -1 because 0 is already a kind of its own.
            return filter.exec() == QDialog::Accepted ? filter.chosen() : -1;
        };
}

} // namespace qv::acct

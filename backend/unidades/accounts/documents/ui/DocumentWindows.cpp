#include "accounts/documents/ui/DocumentWindows.h"

#include "accounts/creditnote/frm_editorNotecredito.h"
#include "accounts/documents/frm_docEgresosrelacionados.h"
#include "accounts/returns/frm_EditorReturn.h"
#include "main/seams/MainSeams.h"

namespace qv::acct {

// The return editor, run for a sale of class 0 or 1 in status 0 or 1.
bool editReturn(QWidget *parent, int status, int idDoc)
{
    TfrmEditorReturn editor(parent);
    editor.FID = idDoc;
    editor.FStatus = status;
    return editor.exec() == QDialog::Accepted;
}

bool creditNote(QWidget *parent, int tag, int idReturn, int idClient, Currency amount, int kind)
{
    TfrmeditorNotecredito note(parent);
    note.Tag = tag;
    note.FIDR = idReturn;
    note.FIDCliente = idClient;
    note.FMonto = amount;
    note.FTipo = kind;
    return note.exec() == QDialog::Accepted;
}

void installDocumentWindows()
{
    mainwin::DocumentWindows &w = mainwin::documentWindows();
    w.editReturn = editReturn;
    w.creditNote = creditNote;
    w.relatedEgress = [](QWidget *parent, int kind, int id) {
        TfrmdocEgresosrelacionados list(parent);
        list.FTipo = kind;
        list.FID = id;
        list.exec();
    };
}

} // namespace qv::acct

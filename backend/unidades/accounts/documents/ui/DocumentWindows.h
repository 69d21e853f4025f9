#pragma once
// The return, credit-note, related egress and document-list windows of the
// accounts unit. backend/main.cpp calls installDocumentWindows() once at
// start-up for the lower units' seams and hands the others to the main window.

#include "core/money/Currency.h"

class QWidget;

namespace qv::acct {

// TfrmEditorReturn with FStatus and FID; true on OK.
bool editReturn(QWidget *parent, int status, int idDoc);

// TfrmeditorNotecredito with Tag, FIDR, FIDCliente, FMonto and FTipo; true when stamped and stored.
bool creditNote(QWidget *parent, int tag, int idReturn, int idClient, Currency amount, int kind);

// TfrmdocEgresosrelacionados with FTipo and FID.
void relatedEgress(QWidget *parent, int kind, int id);

// The document list and the kind filter into the sales unit's seams.
void installDocumentWindows();

} // namespace qv::acct

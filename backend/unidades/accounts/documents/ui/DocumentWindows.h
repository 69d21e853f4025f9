#pragma once
// The return, credit-note, related egress and document-list windows of the
// accounts unit, installed in the seams of the lower units that open them.
// backend/main.cpp calls installDocumentWindows() once at start-up.

#include "core/money/Currency.h"

class QWidget;

namespace qv::acct {

// TfrmEditorReturn with FStatus and FID; true on OK.
bool editReturn(QWidget *parent, int status, int idDoc);

// TfrmeditorNotecredito with Tag, FIDR, FIDCliente, FMonto and FTipo; true when stamped and stored.
bool creditNote(QWidget *parent, int tag, int idReturn, int idClient, Currency amount, int kind);

void installDocumentWindows();

} // namespace qv::acct

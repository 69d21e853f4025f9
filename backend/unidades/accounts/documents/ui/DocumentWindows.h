#pragma once
// The return, credit-note, related egress and document-list windows of the
// accounts unit, installed in the seams of the lower units that open them.
// backend/main.cpp calls installDocumentWindows() once at start-up.

class QWidget;

namespace qv::acct {

// TfrmEditorReturn with FStatus and FID; true on OK.
bool editReturn(QWidget *parent, int status, int idDoc);

void installDocumentWindows();

} // namespace qv::acct

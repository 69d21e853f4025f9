#pragma once
// The document line editor, the layaway delivery form and the exit conversion
// as the main window's document list opens them (backend/main.cpp installs
// them in its seams).

class QWidget;

namespace qv::acct {

// TfrmEditorApartado: true on OK.
bool editLayaway(QWidget *parent, int idDoc, int idClient, int docClass);
// TfrmeditorEntrega: true on OK.
bool deliverLayaway(QWidget *parent, int idDoc, int idClient);
// TfrmEditoroutapartado: true on OK, with the layaway to focus again.
bool layawayOutput(QWidget *parent, int idDoc, int idClient, int &focusId);

} // namespace qv::acct

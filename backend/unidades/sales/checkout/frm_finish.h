#pragma once
// The finish of TfrmDocEditor with its windows: reads the editor's controls,
// opens the seller, serial, balance and charge windows, runs the finish
// (Finish.h) and puts the editor back for the next sale or on the field to
// correct. installCheckout() makes it the editor's "Finalizar F6".

class TfrmDocEditor;

namespace qv::checkout {

void finishFromEditor(TfrmDocEditor &editor);
// Sets SalesSeams::finishDocument (backend/main.cpp calls it once).
void installCheckout();

} // namespace qv::checkout

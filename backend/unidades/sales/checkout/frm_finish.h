#pragma once
// The finish of TfrmDocEditor with its windows: reads the editor's controls,
// opens the seller, serial, balance and charge windows, runs the finish
// (Finish.h) and puts the editor back for the next sale or on the field to
// correct. installCheckout() makes it the editor's "Finalizar F6".

#include "sales/checkout/Finish.h"

class QWidget;
class TfrmDocEditor;

namespace qv::checkout {

// The charge window (TfrmCharge) as every charge opens it: the request's
// tender, total and invoice flag in, the tenders, tip and print choice out.
std::function<bool(const ChargeRequest &, ChargeResult &)> chargeWindow(QWidget *parent);

void finishFromEditor(TfrmDocEditor &editor);
// "Previo ": the invoice preview of the editor's document (InvoiceChecks.h).
void previewFromEditor(TfrmDocEditor &editor);
// Sets SalesSeams::finishDocument (backend/main.cpp calls it once).
void installCheckout();

} // namespace qv::checkout

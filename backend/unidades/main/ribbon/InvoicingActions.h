#pragma once
// The main window's actions that stamp a CFDI: invoices, payment complements,
// credit notes and transfer CFDIs. Each is refused, with what is missing, on a
// terminal without the stamping access or for a user without the invoicing right.

#include <QString>

namespace qv::mainwin {

bool isInvoicingAction(const QString &name);

// True (and said to the user) when `name` is an invoicing action that may not run now.
bool invoicingRefused(const QString &name);

} // namespace qv::mainwin

#pragma once
// The invoicing windows the sales finish opens through the invoicing seams.

namespace qv::cfdi {
// The period of a global invoice (pedirPeriodicidad).
void installInvoiceWindows();
} // namespace qv::cfdi

#pragma once
// Who may stamp: the terminal needs the stamping access (TdmData::FBElectronicBills)
// and the logged user the invoicing right (CAT_EMPLOYEES.B_FACTURA). Every
// invoicing action asks here when it is pressed, so a user who took the terminal
// over is refused however he arrived.

#include <QString>

class TdmData;

namespace qv::session {

// Empty when an invoice may be made now; otherwise what is missing and what to do.
QString invoicingMissing(TdmData &dm);

// Says what is missing (an error box) and returns false; true when invoicing may go on.
bool mayInvoice(TdmData &dm);

} // namespace qv::session

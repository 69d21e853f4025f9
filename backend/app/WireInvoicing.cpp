#include "ProgramWiring.h"
#include "WiringIncludes.h"

namespace qv::app {

void installInvoicingWiring()
{
    // "Uso de factura" and "Previo ": the invoicing unit seals, stamps and stores the invoice.
    qv::cfdi::installInvoiceStage();
    qv::cfdi::installInvoiceWindows();
}

} // namespace qv::app

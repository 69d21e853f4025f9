#pragma once
// The invoice of a sale from the document editor: the stage of the finish that
// seals and stamps the working copy before its document is written, the
// editor's writer of the electronic-document row for notes and stamp-only
// documents, and the preview that seals without stamping.
//
// The company folio lock is taken before the internal folio is read and is
// released on every way out, a refused or timed-out stamping included. Once the
// service has returned a UUID nothing is undone: a failure to store the row or
// the marks is shown and logged with the UUID and the stamped files, and no
// document or payment is ever marked with bill id 0. Every value is bound.
#include "cfdi/CfdiXml.h"
#include "cfdi/FacturaGlobal.h"
#include "core/db/SqlScript.h"
#include "sales/checkout/InvoiceStage.h"

#include <QString>
#include <functional>

class TdmData;

namespace qv::cfdi {

// The CFDI keys of the editor's choices: the payment form's `clave` ("99" when
// the form is not in cat_pmtmtd), the payment method's and the CFDI use's.
struct ClavesVenta {
    QString formaPago, metodoPago, usoCfdi;
};
ClavesVenta clavesVenta(TdmData &dm, int forma, int metodo, int usoCfdi);

// The tax totals of a built invoice: its transferred groups, then its retentions per
// tax and rate, so that a payment prorates each at the rate it was withheld at.
std::vector<checkout::TaxTotal> totalesImpuesto(const ResultadoCfdi &x);
// lectura_totales_impuesto: the DOCUMENTS_TOTAL_IMP rows of sales document nID, as statements.
SqlScript lectura_totales_impuesto(int nID, const std::vector<checkout::TaxTotal> &totals);

// Steps of the finish: certificate, folio under the lock, the XML, the stamping,
// the folio advance and the electronic-document row (with the marks on the notes
// for an invoice of notes or a stamp-only document).
checkout::InvoiceOutcome etapaFactura(TdmData &dm, const checkout::InvoiceRequest &r);

// The editor's writer: the ELECTRONIC_BILL row (document id 0) and its concepts
// from the working copy; the bill id, 0 when nothing could be stored.
int guardar_factura_electronica(TdmData &dm, const checkout::InvoiceRequest &r, const checkout::InvoiceOutcome &o,
                                const QString &folio);

// After the save: the mail of the stamped files when asked (the ZIP is deleted
// once sent), then the PDF in the viewer.
void despuesDeGuardar(TdmData &dm, const checkout::InvoiceRequest &r, const checkout::InvoiceOutcome &o, bool mail);

// The preview: the finish's invoice checks, then the XML built and sealed (never
// stamped, no folio moved, no row written) and its printed representation shown.
// False after the message of the first check or failure.
bool previoFactura(TdmData &dm, const checkout::InvoiceRequest &r);

// Tfrmperiodicidad: the period, tax object, date and time of a global invoice; false
// when cancelled. Set with the invoicing windows (installInvoiceWindows); unset: cancelled.
std::function<bool(Periodicidad &)> &pedirPeriodicidad();

// Installs the stage, the after-save step and the preview in InvoiceSeams.
void installInvoiceStage();

} // namespace qv::cfdi

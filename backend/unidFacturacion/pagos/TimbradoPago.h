#pragma once
// The payment complement of one payment (a DOCUMENTS_CRED_PAYMENT row) on an
// invoice paid later ("PPD"): the least the payment screens need of it.
//
// The staging of the complement is filled here (the concept "Pago", the invoice
// paid with its instalment and balances, its taxes prorated to the amount), the
// complement is sealed and stamped under the company folio lock (released on every
// way out) and stored with its counter; the payment then names the complement and
// the stamped invoice. A payment already reported, one above the invoice's open
// balance, and an invoice that is not "PPD", is cancelled or has no total are
// refused with a message before anything is asked of the service.
#include <QMap>
#include <QString>

class TdmData;

namespace qv::cfdi {

struct CuentasPago {
    QString rfcCuentaOrigen, noCuentaOrigen, rfcCuentaDestino, noCuentaDestino;
};

struct PagoTimbrado {
    int idComplemento = 0; // ELECTRONIC_COMPLE row; 0 when nothing was stored
    QString uuid;
    QMap<QString, QString> files; // the stamping result: rutaXML, rutaPDF (template 1008), ...
};

PagoTimbrado timbrar_pago(TdmData &dm, int idPago, const CuentasPago &cuentas = {});

} // namespace qv::cfdi

#pragma once
// The payment complement of payments on invoices paid later ("PPD").
//
// timbrarEnTransaccion is the step every payment window shares: inside the
// caller's open ScriptTransaction, with the company folio lock held by the caller
// (taken before that transaction, released after its end), it reads the folio,
// builds and seals the complement from the staging the caller filled (the concept
// "Pago", the invoices paid, their prorated taxes), stamps it and writes the
// complement row with its counter and, for a replacement, the substitution marks.
// A refused stamp writes nothing; once a UUID came back the caller commits or
// reports the stamped files with reportStampedNotStored.
//
// timbrar_pago issues the complement of one payment already stored without one.
// A payment already reported, one above the invoice's open balance, and an
// invoice that is not "PPD", is cancelled or has no total are refused with a
// message before anything is asked of the service.
#include "cfdi/ComplementoPago.h"
#include "core/db/ReadCheck.h"
#include "core/db/SqlScript.h"

#include <QMap>
#include <QString>

class TdmData;

namespace qv::cfdi {

struct CertificadoEmpresa;

struct CuentasPago {
    QString rfcCuentaOrigen, noCuentaOrigen, rfcCuentaDestino, noCuentaDestino;
};

struct PagoTimbrado {
    int idComplemento = 0; // ELECTRONIC_COMPLE row; 0 when nothing was stored
    QString uuid;
    QMap<QString, QString> files; // the stamping result: rutaXML, rutaPDF (template 1008), ...
};

PagoTimbrado timbrar_pago(TdmData &dm, int idPago, const CuentasPago &cuentas = {});

// generate_data_certificado of the terminal's files; false after its message.
bool cargarCertificado(TdmData &dm, CertificadoEmpresa &cert);

// The single concept of a complement in the working copy ("84111506", "ACT",
// "Pago"), replacing whatever the cart held; amounts rounded to the rounding digit.
void stageConceptoPago(TdmData &dm, Currency subtotal, Currency tax, Currency amount);

struct ComplementoPorTimbrar {
    ArgumentosComplemento args; // everything but the folio, which is read here
    int idBill = 0;             // ELECTRONIC_COMPLE.ID_BILL
    int noLetra = 0;
    int idFormaPago = 0;        // CAT_PMTMTD.ID
    int idSustituido = 0;       // the complement replaced, 0 when none
    ReadCheck read;             // what the complement was built from, checked again before the stamp
};

struct ComplementoTimbrado {
    bool stamped = false;
    int id = 0;    // the complement row; 0 when it could not be written after the stamp
    int folio = 0;
    QString uuid;
    QMap<QString, QString> files;
    QString step;  // what could not be stored after the stamp
};

// See above. Throws nothing: failures are shown (the certificate, the XML and the
// service by their own messages).
ComplementoTimbrado timbrarEnTransaccion(TdmData &dm, const CertificadoEmpresa &cert, const ComplementoPorTimbrar &c);

// The complement of stored payment idPago: under the folio lock and in one
// transaction, stamped and written, and the payment then names it (uuid,
// b_facturado 1, id_complemento, id_bill and no_letra of `c`). Before the stamp
// the payment is locked and read again: one cancelled or given a complement by
// another till meanwhile, or anything `c.read` states that changed, is refused
// with its message and nothing is sent; the payment is marked only while it has
// no complement. A failure after the stamp is reported with the UUID and the files.
PagoTimbrado timbrarPagoGuardado(TdmData &dm, int idPago, const CertificadoEmpresa &cert, const ComplementoPorTimbrar &c);

// "Previo": the complement built and sealed from the staging with folio "S/D",
// never stamped, and its printed representation (template 1008) previewed. False
// after the message of a failure.
bool previoComplemento(TdmData &dm, const CertificadoEmpresa &cert, const ArgumentosComplemento &a);

// The substitution marks: the old complement replaced by the new one ("04").
SqlScript marcasSustitucion(int idSustituido, int idNuevo, const QString &uuidSustituido);

} // namespace qv::cfdi

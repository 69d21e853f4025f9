#pragma once
// The billing module's preview, save and cancel: the captured lines become a CFDI
// invoice of kind "I" to the chosen client.
//
// The save holds the company folio lock from reading the folio until the bill's
// rows are written, released on every way out. A stamp moves the invoice counter
// to its folio at once, so a folio that was stamped is never handed out again even
// when its rows could not be stored. In that case the UUID and the stamped files
// are shown, the capture stays, and the next "Guardar" stores the pending bill
// before anything else instead of stamping again. The preview takes no lock, uses
// no folio ("S/D") and writes no row; a failed stamp opens no viewer. Stored bills
// are of voucher kind 1, so the folio search sees them.
#include "billing/BillModulo.h"
#include "records/ElectronicRecords.h"

#include <QDate>
#include <QMap>
#include <QString>
#include <QTime>

class TdmData;

namespace qv::billing {

// The screen's choices.
struct CapturaFactura {
    int cliente = 0;                 // FCID
    QString rfc;                     // FstrRFC
    int metodo = 0;                  // lucbMetodopago value
    QString metodoClave;             // its text (the SAT key)
    QString formaTexto;              // lucbPmtMtd value as text: its id
    bool formaElegida = false;       // lucbPmtMtd shows a form
    int usoCfdi = 0;                 // lucbUsoCfdi value
    QString usoClave;                // its text
    bool precision = false;          // chFacturar
    bool multiImpuesto = false;      // FMultiImpuesto
    QDate fecha;                     // dtDate
    QTime hora;                      // tmTime
    QString notas;                   // memNotas
};

// A stamp whose rows are not stored yet.
struct FacturaPendiente {
    bool valid = false;
    cfdi::FacturaElectronica factura;
    QMap<QString, QString> files;
};

struct ResultadoGuardado {
    bool stamped = false;
    bool stored = false;
    int billId = 0;
    QString folio, uuid;
    QMap<QString, QString> files;    // the stamping result map
};

// "Previo": false after the message of the first check or failure.
bool previo(TdmData &dm, const CapturaFactura &c);
// "Guardar". `pendiente` is the window's pending bill: stored first when valid,
// filled when a stamp could not be stored.
ResultadoGuardado guardar(TdmData &dm, const CapturaFactura &c, FacturaPendiente &pendiente);
// Closing the window: with a stamp still to be stored, true only when the user says so.
bool puedeCerrar(const FacturaPendiente &pendiente);
// "Cancelar" after its Yes: empties the capture and writes the audit row (code 22).
void cancelarCaptura(TdmData &dm, const QString &clientName);

} // namespace qv::billing

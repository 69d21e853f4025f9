#pragma once
// The invoice stage of the editor's finish ("Uso de factura") and the invoice
// preview ("Previo "): the sale in the working copy is sealed, stamped and stored
// as an electronic document by the invoicing unit, which sales cannot link; the
// finish and the editor call it through InvoiceSeams, installed by backend/main.cpp
// (tests install the invoicing unit's own functions).
//
// A stamped CFDI cannot be taken back. Once the service has returned a UUID,
// every later failure (the electronic-document row, the marks on the notes, the
// document transaction) is shown and logged with the UUID and the stamped files,
// the files stay where they are, and nothing is marked with bill id 0.

#include "core/money/Currency.h"
#include "sales/checkout/DocumentTransaction.h"

#include <QDate>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace qv::checkout {

// The editor's invoice fields the finish passes on (FinishForm::invoice).
struct InvoiceFields {
    bool relacionar = false; // chRelacionarfactura
    bool sendMail = false;   // chSendBill
    QString condicionPago;   // edCondicionp
    QStringList notas;       // FstrListnotas
    int idDocumento = 0;     // FID
    Currency subTotalNeto, descuento, sumRetencion;
    ReadCheck notesAsLoaded; // the notes (or the document only stamped) as the editor loaded them
};

// What the stage reads of the editor and of the finish's working values.
struct InvoiceRequest {
    int kind = 0;           // 0 note, 4 invoice of notes
    bool stampOnly = false; // FBOnlyElectronicbill: the existing document idDocumento
    int idDocumento = 0;    // FID
    QStringList notas;      // FstrListnotas: the notes invoiced (kind 4)
    ReadCheck notesAsLoaded; // those notes, or the document idDocumento, as loaded
    int client = 0;
    QString rfc;
    int metodo = 1;   // sat_cat_metodopago id
    int forma = -1;   // cat_pmtmtd id; -1 none
    int usoCfdi = 0;  // sat_cat_usocfdi id
    int retencion = 0; // CAT_TAXES id of the VAT retention, 0 none
    QString account;   // edCuenta
    QString notes;     // edMemo
    QString condicionPago;
    Currency sub, tax, total, subTotalNeto, descuento, sumRetencion;
    // Relation: the UUIDs of stamped balances applied ("02") or the invoice substituted ("04").
    QString claveRelacion;
    QStringList uuidsRelacionados;
    QDate capture;    // valid: the document's date is the capture date
    QDate expiration; // valid while the expiry date is shown
};

// What the stage leaves for the document transaction and what follows the save.
struct InvoiceOutcome {
    bool stamped = false; // the service returned a UUID
    int billId = 0;       // the ELECTRONIC_BILL row; 0 when none could be written
    QString uuid;
    QMap<QString, QString> files; // the stamping result: rutaXML, rutaPDF, rutaFolder, rutaZIP, cadenaQR, ...
    std::vector<TaxTotal> taxTotals; // the document's taxes as the CFDI groups them
    bool stored() const { return stamped && billId > 0; }
};

struct InvoiceSeams {
    // TfrmDocEditor finish, the invoice stage. Unset: invoicing is not active here.
    std::function<InvoiceOutcome(const InvoiceRequest &)> stamp;
    // After the save, whatever it gave: the mail of the stamped files when asked and the PDF in the viewer.
    std::function<void(const InvoiceRequest &, const InvoiceOutcome &, bool mail)> afterSave;
    // TfrmAdduuid: the invoice a new one substitutes; true on OK with its UUID. Unset: cancelled.
    std::function<bool(QString &uuid)> askRelatedUuid;
    // TfrmDocEditor "Previo ": builds and seals the invoice of the working copy, not
    // stamped, and shows its printed representation; false after its message. Unset:
    // invoicing is not active here.
    std::function<bool(const InvoiceRequest &)> preview;
};
InvoiceSeams &invoiceSeams();

// The notes an invoice is made of as they are now, for the editor to state when it
// loads them: what the invoice's lines and totals came from (state, totals, what
// was paid) and that none is stamped yet. Notes that cannot be read are stated
// missing (logged), so the invoice is refused rather than resting on them.
ReadCheck notesAsLoaded(const QSqlDatabase &db, const QList<int> &notes);

// The message and log line of a stamped document whose storing failed at `step`:
// the UUID and the stamped files, never a secret.
QString stampedNotStoredText(const QString &step, const QString &uuid, const QMap<QString, QString> &files);
void reportStampedNotStored(const QString &step, const QString &uuid, const QMap<QString, QString> &files);
inline void reportStampedNotStored(const QString &step, const InvoiceOutcome &outcome)
{
    reportStampedNotStored(step, outcome.uuid, outcome.files);
}

} // namespace qv::checkout

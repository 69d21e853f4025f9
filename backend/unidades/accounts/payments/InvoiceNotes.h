#pragma once
// TfrmAddpaymentFacturaToNotas's rules: an invoice of several notes paid as a
// whole. One amount (by default the sum of the open notes' balances) is spread
// over the notes in list order, one complement is issued for the invoice and one
// payment is stored per note that received money. A payment in part stores what
// the complement carries. No widget header; every value is bound.

#include "accounts/payments/BatchPayments.h"
#include "core/money/Currency.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QTime>
#include <optional>
#include <vector>

class TdmData;

namespace qv::acct::pay {

struct InvoiceOfNotes {
    int id = 0;
    int folio = 0;
    QString uid;
    QString file;      // STR_RUTA + "/" + UUID + ".xml"
    int client = 0;
    Currency total, sub, tax;
    QString metodoPago;  // the XML's MetodoPago
    int letra = 1;
    Currency amount;     // what the boxes start with
    std::vector<OpenDocument> notes;
    QString refusal;     // why the XML could not be read; empty when it was
};
// The invoice, its XML and its open notes. Throws qv::DbError; nullopt when there is no such invoice.
std::optional<InvoiceOfNotes> readInvoiceOfNotes(const QSqlDatabase &main, int idBill);

// recalcular_pagar: the notes in order get their whole balance (flag 1) while the
// amount lasts, then what remains (flag 0), then nothing.
struct NoteShare {
    int idDoc = 0;
    Currency amount, saldo;
    int idBill = 0;
    int settles = 0;
};
std::vector<NoteShare> spreadOverNotes(const std::vector<OpenDocument> &notes, Currency amount);

// "Aplicar": the amount must not exceed the previous balance.
QString applyRefusal(Currency amount, Currency saldoAnterior);

// Stages the complement of `amount` (the concept and the invoice's taxes from its
// XML, relation -1). Throws qv::DbError or cfdi::FacturaError.
void stageInvoiceOfNotes(TdmData &dm, const InvoiceOfNotes &inv, Currency amount);

struct InvoiceNotesInput {
    InvoiceOfNotes invoice;
    Currency amount, saldoAnterior;
    int letra = 1;
    int tender = 0;
    QString tenderKey;
    QDate date;
    QTime time;
    const cfdi::CertificadoEmpresa *cert = nullptr;
};
// The complement's arguments: the invoice as its one related document (relation -1).
cfdi::ArgumentosComplemento invoiceNotesComplement(const InvoiceNotesInput &in);
// Refused with BalanceMoved, before the stamp, when any listed note no longer
// owes what the window listed, whether the amount reaches it or not.
SaveResult saveInvoiceNotes(TdmData &dm, const InvoiceNotesInput &in);

} // namespace qv::acct::pay

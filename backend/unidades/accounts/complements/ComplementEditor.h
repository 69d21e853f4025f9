#pragma once
// Tfrmeditorcomplemento's and Tfrmeditormanualcomplx's rules: one payment
// complement for a payment against one or more stamped invoices, optionally
// replacing an earlier complement. Nothing is written before a good stamp; then
// the payments of the invoices' notes, their balances, the invoices' balances and
// the links commit in one transaction (PaymentSave.h). No widget header; every
// value is bound.

#include "accounts/payments/PaymentSave.h"
#include "cfdi/ComplementoPago.h"
#include "core/money/Currency.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QTime>
#include <vector>

class TdmData;

namespace qv::acct::complements {

// Tfrmeditormanualcomplx after a choice: the invoice and what its inputs take.
struct InvoiceChoice {
    int FIDDoc = 0;        // the invoice's single note, 0 when none
    int FIDBill = 0;
    Currency FTotal;
    int Ftipo = 0;         // ELECTRONIC_BILL.B_TIPOXML
    QString FRuta;
    int FIDTipo = 0;       // 0 invoice, 1 payment complement
    QString FMetodoPago;
    QString uuid;
    int folio = 0;
    int letra = 1;
    Currency saldoAnterior, monto;
    QString refusal;       // the message that cleared the choice; empty when it stands
};

// Picked from the stamped-invoice list. Throws qv::DbError.
InvoiceChoice invoiceFromList(const QSqlDatabase &main, const QString &uuid, int idBill, const QString &ruta);
// Loaded from a CFDI XML file. Throws qv::DbError.
InvoiceChoice invoiceFromXml(const QSqlDatabase &main, const QString &path);
// The dialog's OK: the refusal, empty when accepted.
QString choiceRefusal(const InvoiceChoice &c);

// "&Facturas": the row appended for the choice (id = rows + 1; id_doc the note or
// -id), or the refusal of a UUID already listed.
QString addRefusal(const std::vector<cfdi::DocumentoPagado> &rows, const QString &uuid);
cfdi::DocumentoPagado rowFor(const std::vector<cfdi::DocumentoPagado> &rows, const InvoiceChoice &c, int letra,
                             Currency saldoAnterior, Currency monto);
// The tax lines of a row: the note's tax totals for a CFDI 4.0 invoice of one note,
// otherwise the invoice's XML. Throws qv::DbError or cfdi::FacturaError.
void stageRowTaxes(TdmData &dm, const InvoiceChoice &c, const cfdi::DocumentoPagado &row);

// The checks before stamping: a client, a row, each amount above 0 and within its
// previous balance. Empty when none refuses.
QString stampRefusal(int client, const std::vector<cfdi::DocumentoPagado> &rows);

struct ComplementInput {
    int client = 0;
    QString clientName;
    int tender = 0;
    QString tenderKey;
    QDate date;
    QTime time;
    cfdi::CuentasPago cuentas;
    QString uuidSustituido;    // blank: no replacement
    int idSustituido = 0;
    std::vector<cfdi::DocumentoPagado> rows;
    const cfdi::CertificadoEmpresa *cert = nullptr;
};
// The complement's arguments: the rows, their total, the tender, the accounts and
// the replaced UUID ("04") when there is one.
cfdi::ArgumentosComplemento complementArguments(const ComplementInput &in);
// Stamps and stores the complement. Throws nothing.
pay::SaveResult saveComplement(TdmData &dm, const ComplementInput &in);

} // namespace qv::acct::complements

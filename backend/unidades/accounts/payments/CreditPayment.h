#pragma once
// TfrmCredpayment's rules: one payment on a sales document sold on credit, with
// its receipt or its payment complement (optionally replacing an earlier one).
// No widget header; every value is bound.

#include "accounts/payments/PaymentSave.h"
#include "core/money/Currency.h"
#include "pagos/TimbradoPago.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QTime>
#include <optional>
#include <vector>

class TdmData;

namespace qv::acct::pay {

// sqlDatos: the document with its client and invoice.
struct CreditDocument {
    int id = 0, idClass = 0, bTimbrado = 0, idClient = 0, idStatus = 0;
    QString docNo, clientName, noCuenta, uid, folioBill;
    QDate docDate, docExpired, fechaMain;
    Currency total, payment, saldo, sub, tax;
    int idBill = 0, bTipo = 0, bTipoXml = 0;
};
// Throws qv::DbError; nullopt when there is no such document.
std::optional<CreditDocument> readCreditDocument(const QSqlDatabase &main, int id);

// CAT_PMTMTD rows: the tenders of a payment on credit (ID_METODOPAGO < 2) or of
// a complement (ID_METODOPAGO = 1), by id.
struct Tender {
    int id = 0;
    QString name, clave;
};
std::vector<Tender> creditTenders(const QSqlDatabase &main);
std::vector<Tender> complementTenders(const QSqlDatabase &main);
// The SAT key of a tender; "99" when it has none.
QString tenderKey(const std::vector<Tender> &tenders, int id);

// The balance after paying `amount` of `saldo`; 0 when the amount covers it.
Currency pendingAfter(Currency saldo, Currency amount);
// The account box takes the client's account for tenders 1 to 5; the four
// account fields of the complement are for any tender but cash (0).
bool accountBoxEnabled(int tender);
bool complementAccountsEnabled(int tender);

// The checks of "OK" in their order, each with its message; empty when none refuses.
struct CreditPaymentCheck {
    bool online = false;
    Currency onlineAmount;
    bool dateBlank = false;
    QDate date, start;
    Currency amount, saldo;
};
QString creditPaymentRefusal(const CreditPaymentCheck &c);

struct CreditPaymentInput {
    CreditDocument doc;
    Currency saldo;       // FSaldo: the balance shown and checked (the pay run's debt when set)
    Currency amount;
    int tender = 0;
    QString tenderKey;    // the complement's FormaDePagoP
    QDate date;
    QTime time;
    QString cuenta;
    bool facturar = false;
    // A replacement (Tag 1): the complement replaced, its UUID and instalment.
    bool replaces = false;
    int idComplementoPrevio = 0;
    QString uuidPrevio;
    int noLetraPrevio = 0;
    cfdi::CuentasPago cuentas;
    // memDetalles: lines paid in part (DOCUMENTS_PARTS id, quantity).
    std::vector<std::pair<int, double>> linesPaid;
    // Statements run inside the save with the new payment's id (instalment plans).
    std::function<SqlScript(int paymentId)> extra;
    // The payment made through the cloud that this one applies, 0 none: it is
    // recorded with the payment, and a till that finds it applied by another is
    // refused with OnlinePaymentTaken before any balance is taken.
    qint64 onlinePayment = 0;
    // The part of the amount that lowers the document's balance (a pay run's
    // instalments without their penalties and surcharges); unset: all of it.
    std::optional<Currency> balanceTake;
    // The loaded certificate when the payment is invoiced; nullptr: no complement.
    const cfdi::CertificadoEmpresa *cert = nullptr;
};

inline constexpr char OnlinePaymentTaken[] = "Este abono ya fue aplicado; la lista se actualiza.";
inline constexpr char NothingToInvoice[] =
    "El abono solo cubre penalizaciones o recargos: no hay importe de la factura que facturar.";

// The instalment number of this payment: the replaced one's, else the next of
// the invoice (of the document itself when it has no invoice).
int creditInstalment(const QSqlDatabase &main, const CreditPaymentInput &in);

// Stages the complement's concept and the document's taxes prorated to the amount
// (relation 0) on the terminal. Throws qv::DbError or cfdi::FacturaError.
void stageCreditPayment(TdmData &dm, const CreditDocument &doc, Currency amount);

// The staged tax lines of a relation (tblxmlpagosImpuestos), in their order.
struct StagedTax {
    int relation = 0, seq = 0;
    Currency base, importe;
    QString impuesto, factor, tasa;
    int retencion = 0;
};
std::vector<StagedTax> stagedTaxes(const QSqlDatabase &local, int relation);

// The save: the split in the document's own proportion, the complement when a
// certificate is given, the payment, the document and its lines. A refusal for
// the user is in `error` (BalanceTaken, Failed).
SaveResult saveCreditPayment(TdmData &dm, const CreditPaymentInput &in);

// After a stored payment: the cloud upload of the document at once when the
// gates allow, then the complement mailed (automatic mail on) and its PDF shown,
// or the receipt printed with template `receipt` when there is no complement.
void deliverPayment(TdmData &dm, int document, int client, const SaveResult &r, int receipt = 1010);

} // namespace qv::acct::pay

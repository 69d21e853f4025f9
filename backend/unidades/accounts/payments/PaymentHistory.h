#pragma once
// Tfrmconsultabonos's and TfrmlistBillComplementos's rules: a document's payments
// and returns; cancelling a payment (and its complement), its reversal, the
// complement of a payment stored without one; the documents with their invoices
// for the complement list. No widget header; every value is bound.

#include "core/db/SqlScript.h"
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

struct HistoryHeader {
    QString folio, client, uid;
    QDate date, expiry;
    int idClient = 0, bTimbrado = 0, idStatus = 0;
    Currency total;
};
std::optional<HistoryHeader> historyHeader(const QSqlDatabase &main, int idDoc);

// One payment of the document with its complement.
struct PaymentRow {
    QString FORMA_PAGO, ESTATUS;
    QDate FECHA;
    Currency MONTO, SALDO_ANTERIOR, SALDO_INSOLUTO;
    int B_FACTURADO = 0;
    QString UID, UUIDSUSTITUTO, LETRA, STR_CLAVE_CANCEL, STR_MSG_CANCEL;
    int ST_SUSTITUIDO = 0;
    int ID_PAGO = 0, ID_COMPLEMENTO = 0, ID_DOC = 0, STATUS = 0, ID_COMPLE_SUSTI = 0, NO_LETRA = 0;
    QString EMAIL, RFC, RUTA_PDF, RUTA_GENERAL;
    bool hasComplement() const { return UID != QLatin1String(NoComplement); }
    static constexpr const char *NoComplement = "No Aplica";
};
// "Activo", "Cancelado" or "Esperando confirmación" for a complement's state 0, 1,
// 2; otherwise "Pendiente", "Pagado" or "Cancelado" for the payment's status 0, 1, 2.
QString paymentState(bool complement, int stCancelado, int status);
std::vector<PaymentRow> documentPayments(const QSqlDatabase &main, int idDoc);

struct ReturnRow {
    QString folio;
    QDate date;
    QTime time;
    int line = 0;
    double qty = 0;
    QString desc;
    Currency unit, total;
    int B_DEVSALDOF = 0;
};
std::vector<ReturnRow> documentReturns(const QSqlDatabase &main, int idDoc);

// "Cancelar" and "Estatus" before asking anything: the refusal, empty when allowed.
QString cancelRefusal(const PaymentRow *row, int ticketsInComplement);
QString statusRefusal(const PaymentRow *row);
QString substituteRefusal(const PaymentRow *row);
QString stampRefusal(const PaymentRow *row);

// The reversal of a cancelled payment, or of every payment of its complement, in
// one transaction: each payment whose status is not 2 becomes 2 and its document
// owes the amount again (state 0); a complement's links are cancelled and its
// invoices owe again. A payment already reversed is passed over, so no amount
// returns twice. A document whose returns gave back money it no longer holds as
// paid, or made a balance in favour of it, cannot owe that payment again: nothing
// is reversed and the result is ReversalGivenBack. The number of payments reversed; -1 when the transaction failed.
int reversePayments(TdmData &dm, int idPago, int idComplemento);
inline constexpr int ReversalGivenBack = -2;
inline constexpr char GivenBackRefusal[] =
    "No se puede cancelar el pago: una devolución ya regresó parte de su importe al cliente.";
// A pay run's payment of an instalment that a later payment still standing
// finished: a finished instalment keeps no record of what each payment left it
// owing, so reversing this one first would make it owe the later one's money as
// well. Nothing is reversed.
inline constexpr int ReversalPaidLater = -3;
// A payment of a note returned whole, such as a late charge its plan collected:
// the return left the note nothing to owe, so nothing is reversed.
inline constexpr int ReversalReturnedWhole = -4;
inline constexpr char ReturnedWholeRefusal[] =
    "No se puede cancelar el pago: la venta se devolvió completa y ya no tiene nada que cobrar.";
inline constexpr char PaidLaterRefusal[] =
    "No se puede cancelar el pago: un pago posterior terminó de pagar una de sus parcialidades. Cancele primero ese "
    "pago.";

// What reversing payment `payment` gives back to its instalments (statements
// for the caller's transaction) and to its document's balance: a pay run's
// payment took its instalments' amounts only (previous less unpaid balance,
// `balanceTaken`), any other its whole `amount`. `paidLater`: a later payment
// still standing finished one of its instalments (see ReversalPaidLater).
// Throws qv::DbError.
struct PlanReversal {
    SqlScript statements;
    Currency balanceBack;
    bool paidLater = false;
};
PlanReversal planReversal(const QSqlDatabase &db, int payment, Currency amount, Currency balanceTaken);

// "&Timbrar": the complement of a payment stored without one, dated now, with the
// invoice's next instalment and the payment's balances.
cfdi::PagoTimbrado stampStoredPayment(TdmData &dm, int idPago, const cfdi::CertificadoEmpresa &cert);

// TfrmlistBillComplementos.
struct BillDocument {
    int id = 0;
    QString uid, folio, rfc, client, user, email, tipoXml;
    QDate date, payDate;
    QTime time;
    Currency sub, tax, total, paid, saldo;
    int id_factura = 0, folio_bill = 0, b_tipoxml = 0, b_timbrado = 0, id_class = 0, id_status = 0;
};
std::vector<BillDocument> billDocuments(const QSqlDatabase &main, bool pending, bool byDate, const QDate &from,
                                        const QDate &to);

} // namespace qv::acct::pay

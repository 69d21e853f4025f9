#pragma once
// Payments to the supplier of an entry bought on credit (Tfrmpagosaproveedor)
// and their history with its cancellation (TfrmHitorialpagosProv).
//
// A payment is its DEPOT_IN_PAGOS row and the entry's paid amount, balance and
// state in one transaction. The entry's update holds only while the stored
// balance still covers the amount, and the state comes from that balance, so
// two tills paying the last of one entry store one payment and the balance
// never goes below zero; the other is refused with ChangedMeanwhileMessage, so
// the cashier reopens the dialog on the balance as it is. A cancellation marks a payment not yet cancelled and
// gives its stored amount back to its entry, also in one transaction.
// No widget header.

#include "core/money/Currency.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <vector>

class QSqlDatabase;
class TdmData;

namespace qv::inventory {

inline constexpr char NoPaymentDate[] = "No se ha seleccionado una fecha de operación.";
inline constexpr char NoPaymentAmount[] = "No se ha capturado el valor abonado.";
inline constexpr char PaymentAboveBalance[] = "No se puede capturar una aportación mayor al saldo.";
inline constexpr char PaymentNotSaved[] = "No se pudo registrar el pago, intente de nuevo.";
inline constexpr char NothingToCancel[] = "No se encontró datos para cancelar.";
inline constexpr char PaymentAlreadyCancelled[] = "El registro se encuentra cancelado.";
inline constexpr char ConfirmPaymentCancel[] = "Esta seguro de cancelar este registro.";
inline constexpr char PaymentCancelFailed[] = "No se pudo cancelar el pago, intente de nuevo.";

// "Pendiente" while the amount is typed: what stays owed, 0 when the amount covers more.
Currency pendingAfterPayment(Currency balance, Currency amount);

struct SupplierPayment
{
    int entry = 0;    // FIDIn
    int supplier = 0; // FProvID
    int tender = 0;   // CAT_PMTMTD.ID
    int user = 0;
    QDate date;
    Currency amount;
    Currency balance; // FTotal: the balance the dialog was opened with
};

struct PaymentResult
{
    bool saved = false;
    QString message; // the user's message when not saved
    QString error;   // the database's text, for the log
};

// The checks of "&Ok" and then the transaction on the main connection.
PaymentResult recordSupplierPayment(TdmData &dm, const SupplierPayment &payment);
// The same in a transaction of its own on another till's connection.
PaymentResult recordSupplierPayment(const QSqlDatabase &db, const SupplierPayment &payment);

struct Tender
{
    int id = 0;
    QString name, clave;
};
// The tenders a supplier is paid with (ID_METODOPAGO below 2).
std::vector<Tender> supplierTenders(const QSqlDatabase &main);

struct SupplierPaymentRow
{
    int id = 0;
    QDate date;
    QTime time;
    Currency amount;
    QString tender, user;
    int nTipo = 0; // 1 cancelled
};
std::vector<SupplierPaymentRow> entryPayments(const QSqlDatabase &main, int entry);

enum class CancelOutcome { Cancelled, AlreadyCancelled, Failed };
CancelOutcome cancelSupplierPayment(TdmData &dm, int payment);

} // namespace qv::inventory

#pragma once
// The save of a return (TfrmEditorReturn "&Ok"): one transaction, taken under
// the company folio lock, that writes
// - the sale's lines (returned quantities, or QTY_SFAVOR for a balance in
//   favour), its header (totals, balance, payment, status; B_ONLINE 2) and the
//   removal of the lines returned whole;
// - the return document (class 6, status 3, folio CAT_COMPANY.id_return, key
//   from RETURNING), its lines, one DOCUMENTS_DEVUELTOS row per returned line
//   (B_TIPO 0, against the sale), the advance of the return counter and the
//   SALDOS row of the return's kind;
// - the goods back in stock: a DEPOT_IN flagged B_DEVOLUCION (key from
//   RETURNING) with a line per row going back, the product's stock or, for a
//   kit, its parts of kind 0 (virtual products keep their stock), a lot row for
//   a line with a lot and the stock of a size.
// Everything commits together or nothing does: a failure anywhere leaves the
// sale, the stock, the balances and the folio as they were. Every value is bound.
#include "accounts/returns/ReturnLines.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QTime>
#include <stdexcept>
#include <vector>

class QRecursiveMutex;
class TdmData;

namespace qv::acct {

struct ReturnInput {
    int saleId = 0;    // FID
    int clientId = 0;  // FIDCliente
    int company = 1;
    int user = 0;
    int kind = NothingBack; // ReturnKind
    int tender = 0;    // ID_PMTMTD of "Otro método", 0 otherwise
    Settlement money;  // d, e, f
    // The sale's balance and payment as the editor loaded them: the save
    // writes the sale only while it still holds them.
    Currency heldSaldo, heldPayment;
    QString note;      // "Notas de devolución", stored upper case
    QString uuidOrigen; // the sale's invoice UUID, empty when not stamped
    QDate date = QDate::currentDate();
    QTime time = QTime::currentTime();
    std::vector<SaleLine> lines;
    std::vector<ReturnedRow> returned;
    SaleTotals sale;   // calcular_venta
    ReturnTotals ret;  // calcular_devolucion
};

// The input of a return from the working tables and the sale as loaded:
// lines, returned rows, both totals and what is settled; kind -1 and no
// tender, for the caller to change when money goes back. Throws qv::DbError.
ReturnInput returnInput(const QSqlDatabase &main, const QSqlDatabase &local, const ReturnSale &sale, int company,
                        int user);

struct ReturnResult {
    int id = 0;      // the return document; 0 when nothing was saved
    int folio = 0;   // its doc_no
    int entryId = 0; // the DEPOT_IN of the goods back
    QString error;
    bool taken = false; // another till returned from the sale first: `error` is ReturnTaken
    bool ok() const { return id > 0; }
};

// On the main connection under TdmDatalocal's folio lock (the script lock
// held throughout).
ReturnResult saveReturn(TdmData &dm, const ReturnInput &in);
// On a connection of its own (another till), under the folio lock of that
// attachment; `scriptLock`, when given, is held around each attempt at the lock.
ReturnResult saveReturn(QSqlDatabase db, const ReturnInput &in, QRecursiveMutex *scriptLock = nullptr);

inline constexpr char ReturnFailed[] = "No se finalizo la operación de devolución";
inline constexpr char ReturnTaken[] =
    "Otra terminal registró una devolución, un pago o la cancelación de esta venta mientras se capturaba. "
    "Cierre la devolución y ábrala de nuevo.";

// Thrown inside the save when a line or the header of the sale is no longer
// what the editor loaded, or the sale was cancelled since.
struct ReturnTakenError : std::runtime_error {
    ReturnTakenError() : std::runtime_error(ReturnTaken) {}
};

} // namespace qv::acct

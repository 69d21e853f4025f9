#pragma once
// Rules of Tfrmcobrar, "Módulo de cobros": an open account copied into the
// terminal's working copy under the account's edit lock, its lines removed or
// repriced there, and the copy written back ("Guardar los cambios") or charged.
//
// - Opening takes the edit lock before anything is copied (one conditional
//   update, sales/parking/ParkedRecords.h); while another terminal holds it the
//   opening is refused with EnEdicion and the working copy is left alone.
//   Every close empties the working copy and releases the lock when this
//   terminal still holds it.
// - The working copy keeps each line's kitchen round (NO_COMANDA, DATE_COMANDA,
//   TIME_COMANDA) and each kit row's notes and round, so the write-back keeps
//   them.
// - The write-back is one transaction that first claims the edit lock: an
//   account gone, or taken over by another terminal, is refused (NoExisteCuenta,
//   EnEdicion) and nothing is written. Then the cancelled lines are marked
//   "CANCELAR -> ", the stored lines, kit rows and tax rows replaced by the
//   working copy numbered 1..n. A failure leaves the stored account as it was
//   and the working copy untouched. The kitchen tickets of the cancelled lines
//   are read inside that transaction and printed only after the commit.
//
// Money is four-decimal Currency; "rounded" is TdmData::FNO_DIGITS. Every value
// is bound.

#include "cashier/accounts/PriceEdit.h"
#include "sales/parking/KitchenTickets.h"
#include "sales/parking/ParkedRecords.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>
#include <vector>

namespace qv::accounts {

inline constexpr char EnEdicion[] = "Otra términal/usuario esta trabajando con la mesa seleccionada.";
inline constexpr char SinConceptos[] = "El documento no contiene conceptos.";
inline constexpr char SinProductos[] = "No hay productos en la lista.";
inline constexpr char NoExisteCuenta[] = "No existe el registro en espera.";
inline constexpr char PrefijoCancelado[] = "CANCELAR -> ";

// The window's Tag: who opened it and what it may do.
enum ChargeMode { Charge = 0, ViewProducts = 100, CancelProducts = 200, EditPrices = 300, DeliverOrder = 500 };

struct ChargeControls {
    bool buttonColumn = true, clientBar = true;
    bool editPrice = true, deleteLine = true, saveChanges = true, charge = true, cancel = true;
    bool stockSwitch = false; // "Descontar existencias"; hidden means forced on
};
// `mayEditPrices`: privilege bit 22 (edit prices at sale).
ChargeControls chargeControls(int tag, bool mayEditPrices);

// ---- Opening and closing (main data modules, main thread) -----------------------------

enum class Opening { Opened, Busy, Missing };
// Takes the account's edit lock, then empties the working copy and copies the
// account's lines, kit rows and tax rows into it.
Opening openAccountCopy(int idEspera);
// Empties the working copy and releases the edit lock.
void closeAccountCopy(int idEspera);

struct ChargeClient {
    int id = 0;
    QString name;
};
// The client `id`, or the main client (b_main = 1) when id is 0; nothing when
// neither exists. Throws qv::DbError.
std::optional<ChargeClient> chargeClient(const QSqlDatabase &main, int id);
// The client a window of mode `tag` starts with: an order delivered from the
// waiting list keeps the caller's client, every other opening the main one.
inline int startingClient(int tag, int callerClient) { return tag == DeliverOrder && callerClient > 0 ? callerClient : 0; }

// ---- Working-copy edits ---------------------------------------------------------------

struct RemovedLine {
    bool removed = false;
    QString detail; // "Cantidad : 2  Producto : Tacos"
};
// Deletes working-copy line `seq` with its kit rows and tax rows.
RemovedLine removeWorkingLine(int seq);
// The audit reason of a removed line.
QString removalReason(const QString &detail, const QString &cuenta, const QString &motivo);

// What the line editor answered for "Modificar precio/concepto".
struct LinePriceEdit {
    Currency entered;
    bool taxIncluded = false;
    QString desc, notes;
    bool changeClaveSat = false;
    QString claveSat;
    int objImpIndex = 0; // 0 "01", 1 "02", 2 "03"
    bool areaShown = false;
    QString area;
    bool satAndArea = true; // false: the SAT key, tax object and area are left as they are
};
// The price edit's input for a line of `product` (its single tax: the
// product's, or `lineTax` for a product not in this database) at `qty` with a
// whole-percent discount; money rounded to TdmData::FNO_DIGITS.
PriceEditInput linePricing(int product, int lineTax, bool multiTax, double qty, double percDesc);
// Reprices working-copy line `seq` through editLinePrice and, with several
// taxes, rebuilds its tax rows. False when the line is gone or not written.
bool applyLinePrice(int seq, const LinePriceEdit &edit, bool multiTax);

// ---- Writing back ---------------------------------------------------------------------

struct WriteBack {
    bool ok = false;
    QString error;
    std::vector<parking::AreaTicket> cancelledTickets; // when asked for
};
// The working copy written back to account `idEspera` on `db` in one
// transaction (see the header). With `ticketsOfCancelled` the kitchen tickets
// of the cancelled lines are read after their marking.
WriteBack writeBackAccount(QSqlDatabase db, int idEspera, const QList<int> &cancelled, const parking::WorkingCopy &wc,
                           bool ticketsOfCancelled, bool kitParts);

struct SaveChanges {
    bool ok = false;
    QString error;
};
// "Guardar los cambios" on the main data modules: the change text, the
// write-back, then the audit row (code 5), the cancelled lines to the kitchen
// (unless `tag` is DeliverOrder or the setting is off) and the emptied working
// copy. On failure nothing but the error.
SaveChanges saveAccountChanges(int idEspera, const QString &cuenta, const QList<int> &cancelled, int tag);

} // namespace qv::accounts

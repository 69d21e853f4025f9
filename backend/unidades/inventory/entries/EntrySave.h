#pragma once
// Checking and saving an inventory entry (TfrmInEditor "Guardar").
//
// The save is one ScriptTransaction on the main database: the DEPOT_IN header
// (key from RETURNING), the supplier payment of a paid entry, one
// DEPOT_IN_ITEMS row per staging line, the stock of received lines, of kit
// parts and of size variants, one PRODUCTS_LOTE row per lot line, the new
// costs and the audit row (code 23) commit together or not at all. Previous
// and final stock of a line are sub-selects evaluated as its statement runs,
// so the second line of a product sees the first one's stock. Only received
// lines raise a product's or variant's stock; kit lines raise their non-virtual
// parts of kind 0 whether received or not; a kit or virtual product never has
// its own stock or cost changed. A save that meets another till's update of
// the same rows is tried again from the start, whole. No widget header.

#include "core/money/Currency.h"
#include "inventory/entries/EntryLines.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <vector>

class TdmData;

namespace qv::inventory {

// The editor's controls as the checks read them.
struct EntryForm {
    int provId = 0;
    bool provEnabled = true;
    QDate date;
    QString billNo;
    bool billEnabled = true;
    QDate dueDate;
    bool dueEnabled = false;
    int motiveId = 0;
    bool statusEnabled = true;
    int statusIndex = 0; // 0 "PAGADO", 1 "PENDIENTE"
    bool tenderEnabled = false;
    int tenderId = -1;   // -1: none chosen (EFECTIVO is tender 0)
    int lineCount = 0;
};

// Which control a failed check puts the focus on.
enum class EntryField { None, Supplier, Date, BillNo, DueDate, Reason, Tender, Lines };

struct EntryCheck {
    QString message; // empty: passed
    EntryField field = EntryField::None;
    int status = 0;      // FStatus
    int tender = -1;     // FFormapago
};

// Steps 1 to 7 of the save handler, in order.
EntryCheck checkEntryForm(const EntryForm &form);

// TdmDatalocal::validarkit_lote: the message for the first kit line having a
// lot part, empty when none (the entry may be saved).
QString kitWithLotParts(const QSqlDatabase &main, const QSqlDatabase &local);
// TdmDatalocal::Valite_conceptoEntrada: the reason is a purchase (b_entrada 1).
bool isPurchaseReason(const QSqlDatabase &main, int reasonId);
// Step 10: every line names a product.
bool everyLineHasProduct(const std::vector<InItem> &lines);

struct EntryHeader {
    int provId = 0;
    int motiveId = 0;
    QString billNo;
    QDate date;
    QDate dueDate;       // state 2 only
    int status = 0;      // 0 none, 1 paid, 2 pending
    int tender = -1;
    int compra = 0;      // FBCompra
    int userId = 0;
    bool updateCost = true;       // "Actualizar precios de costo"
    bool costsIncludeTax = false; // TaxIncludedCosto
};

struct SaveResult {
    int id = 0;        // 0: nothing saved
    QString message;   // the user's message on failure
    QString error;     // the database's text, for the log
    int attempts = 0;
};

// save_inventory_entry. `markTransfer`, when set, runs after every statement
// succeeded and just before the commit (a branch transfer finished at the
// cloud); false rolls everything back with "No se pudo finalizar el traspaso
// en línea.". Amounts are the lines' totals; paid and owed follow the state.
SaveResult saveInventoryEntry(TdmData &dm, const EntryHeader &header, const std::vector<InItem> &lines,
                              const std::function<bool()> &markTransfer = {});

// The same save in a transaction of its own on a connection of another
// thread or till (no cloud mark).
SaveResult saveInventoryEntry(const QSqlDatabase &db, const EntryHeader &header, const std::vector<InItem> &lines);

// A line's cost taken from its product (its cost or an average weighed
// against it, with "Actualizar precios de costo") is written only while the
// product's cost is still the one read when the line was added; otherwise
// nothing is saved and the message names the product.
QString costChangedMessage(const QString &product);

// The audit detail: one "qty  description" line per staging line.
QString entryAuditDetail(const std::vector<InItem> &lines);

inline constexpr char SaveFailed[] = "La operación no pudo ser finalizada.";
inline constexpr char TransferNotFinished[] = "No se pudo finalizar el traspaso en línea.";
inline constexpr char EntryAuditReason[] = "SE CAPTURÓ UNA ENTRADA DE PRODUCTOS.";

} // namespace qv::inventory

#pragma once
// Suppliers (CAT_PROVS) and their own price lists (PRICE_FORPROVEEDOR), the
// rules of TfrmProvAdmin, TfrmProvEditor and TfrmEditorpriceprov.
//
// The record editor stages the supplier's lists in the terminal's
// PRICE_FORPROVEEDOR while it is open: rows read from the main database keep
// their id, rows added here get the highest id seen plus one and B_NEW 1, and a
// removed row only gets CAN_DEL 1, so nothing reaches the main database before
// OK. At OK the supplier row and the staged lists are one save: the row first (a
// new one keyed by INSERT ... RETURNING), then TdmData::save_precios_x_proveedor
// with that key, in one transaction; if either fails nothing is kept.
//
// At most one list is main: marking one clears the others, saved ones too.

#include "core/db/ReadCheck.h"

#include <QString>
#include <vector>

class TdmData;

namespace qv::products {

struct SupplierRow {
    int id = 0;
    QString name, rfc, curp, address, addressAdditional, nameContact, nameContactPosition;
    QString phone1, phone2, phone3, email;
    int idCountry = 0, idState = 0, idCity = 0;
};

struct SupplierListRow {
    int id = 0;
    QString name, phone1, phone2, rfc, curp, email, city, state, country;
};
std::vector<SupplierListRow> supplierList(TdmData &dm);
bool loadSupplier(TdmData &dm, int id, SupplierRow &row);

struct StagedPrice {
    int id = 0;
    QString name;
    double percent = 0;
    int isMain = 0;
    int autoCreate = 0;
    int canDel = 0;
    int isNew = 0;
};

// Empties the staging; then, for an existing supplier, copies its lists into it.
// Returns the highest staged id (FMAXID).
int resetStaging(TdmData &dm, int supplierId);
// The staged rows, removed ones only when asked.
std::vector<StagedPrice> stagedPrices(TdmData &dm, bool withRemoved = false);
// Adds a list with id `id` (FMAX) as new; a main one clears the others.
void stageNewPrice(TdmData &dm, const StagedPrice &price);
// Changes the staged list of `price.id`; a main one clears the others.
void stageChangedPrice(TdmData &dm, const StagedPrice &price);
// Marks the staged list as removed.
void stageRemovedPrice(TdmData &dm, int id);
// reasigned_priceventa: every other staged list stops being main.
void reasignedPriceventa(TdmData &dm, int id);

struct SupplierOutcome {
    bool ok = false;
    QString message;
    int id = 0;
};

// The record editor's refusals (RFC, then name); empty when none.
QString supplierRefusal(const SupplierRow &row);
// The price-list editor's refusal; empty when none.
QString priceRefusal(const StagedPrice &price);

// The stored values of the columns an edit writes back, read when the editor
// loads the supplier. Throws DbError.
ReadCheck::Columns supplierAsLoaded(const QSqlDatabase &db, int id);
// Writes the row (new when row.id is 0) and the staged lists in one transaction.
// An edit given what it loaded writes nothing when another till changed those
// columns since (message ChangedMeanwhileMessage).
SupplierOutcome saveSupplier(TdmData &dm, const SupplierRow &row, const ReadCheck::Columns &loaded = {});
// Deletes the supplier and all its lists in one transaction; a supplier whose id
// is 0 or below is refused.
SupplierOutcome deleteSupplier(TdmData &dm, int id);

} // namespace qv::products

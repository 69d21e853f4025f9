#pragma once
// Rules of the seller pickers TfrmSelectSeller and TfrmselectorVendedoreB: the
// sellers catalogue (CAT_SELLER) and what each choice hands back. The caller
// computes the commission itself (amount x percentage / 100).

#include "core/money/Currency.h"

#include <QSqlDatabase>
#include <QString>
#include <vector>

namespace qv::sales {

struct SellerRow {
    int id = 0;
    QString nombre;
    Currency comision; // AMOUNT_COMISION, a percentage
};

// Every seller in id order, read now. A database error throws qv::DbError.
std::vector<SellerRow> sellerList(const QSqlDatabase &db);

// What a picker hands back: FSellerID and Fperc.
struct SellerChoice {
    int sellerId = 0; // 0 counter sale, -1 cancelled
    Currency perc;
};

inline SellerChoice counterSale() { return {0, Currency()}; }
inline SellerChoice cancelledSale() { return {-1, Currency()}; }
inline SellerChoice sellerSale(const SellerRow &s) { return {s.id, s.comision}; }

} // namespace qv::sales

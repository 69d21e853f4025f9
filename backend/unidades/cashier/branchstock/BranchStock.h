#pragma once
// The sale editor's look into other branches (TfrmConsultaS) and its promotions
// (TfrmShowpromocion), said without widgets.
//
// - The branch list (cloud operation 0) is asked only with the cloud module on, a
//   user who may sell between branches and a branch key; the stock of a branch
//   (operation 1) lands in the terminal's tbl_productosonline, one bound insert per
//   product, and a reply that breaks off keeps the products before the break; a
//   product's prices there come from operation 2.
// - A product of another branch goes on the sale as a virtual line that remembers
//   its branch; its price splits into unit price and tax at the product's rate, every
//   amount to four decimals (the branch cost too), the line total to the
//   program's rounding digit. Its id is negative: one below the lowest there.

#include "core/money/Currency.h"

#include <QString>
#include <QVariantMap>
#include <vector>

class TdmData;

namespace qv::cashier {

struct Branch {
    int id = 0;
    QString name;
};
std::vector<Branch> loadBranches(TdmData &dm);

// Empties tbl_productosonline and fills it with the branch's products matching the
// filter (0 none, 1 code, 2 barcode, 3 description); the number of rows stored.
int searchBranchStock(TdmData &dm, int branchId, int filterKind, const QString &text);
// The rows of tbl_productosonline by column name.
std::vector<QVariantMap> branchStockRows(TdmData &dm);

struct BranchPrice {
    int id = 0;
    QString name;
    qv::Currency price;
};
// The prices read before any failure; `complete` says whether the request was
// answered and its whole reply read.
std::vector<BranchPrice> branchPrices(TdmData &dm, int productId, int branchId, bool *complete = nullptr);

// The amounts of a line at price `price` (tax included) and tax percent `percTax`.
struct BranchLine {
    qv::Currency unit, tax, realPrice, importe, taxNeto, total;
};
BranchLine branchLine(qv::Currency price, int percTax, double qty, int roundDigit);

// Appends the virtual line of a stored branch product to the working copy; the
// new line's id (negative).
int addBranchLine(TdmData &dm, const QVariantMap &product, qv::Currency price, double qty);

// TfrmShowpromocion: the product's main price as shown (tax added unless prices
// include it, two decimals) and its related products with theirs.
qv::Currency shownMainPrice(TdmData &dm, int productId);
struct Promotion {
    int id = 0;
    QString desc;
    qv::Currency price;
};
std::vector<Promotion> promotions(TdmData &dm, int productId);

} // namespace qv::cashier

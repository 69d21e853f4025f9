#pragma once
// The rules of the product list's small windows (frm_list_tools.h): the
// out-of-stock list, the bulk editor's check of its SAT key and the look-up lists
// their boxes show. No widget header.

#include "core/db/SqlScript.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <utility>
#include <vector>

namespace qv {
class MemoryTable;
}

namespace qv::products {

// TfrmListnotqty: active stocked products with a minimum above 0 whose stock is
// below it or at 0 or less.
bool loadOutOfStock(const QSqlDatabase &main, qv::MemoryTable &into);

// TfrmEditfull "&Ok": the refusal, empty when the window may close.
QString editFullRefusal(const QSqlDatabase &main, bool anyChecked, bool satChecked, const QString &satKey);

// {id, name} rows of a catalogue table for a box, ordered by name.
enum class LookUp { Suppliers, Categories, Brands, Group1, Group2, Units, Taxes, Currencies };
std::vector<std::pair<int, QString>> lookUpRows(const QSqlDatabase &main, LookUp list);

// The delete of a product, one transaction of six statements: its promotion
// relations, price modifiers, sizes, prices, kit parts and the product. Taxes,
// serials, vehicle models and lots stay.
qv::SqlScript deleteProductScript(int productId);
// b_activate = value for each product.
qv::SqlScript activationScript(const QList<int> &productIds, int value);

} // namespace qv::products

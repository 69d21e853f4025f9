#pragma once
// The counter's price and stock look-up (TfrmConsultaPrecios) and its quick
// editor of one product (Tfrmeditorprecios).
//
// The search binds its pattern. The quick editor writes in one transaction and
// touches the stock only when it was editable and the user changed it, so a
// sale made while the window was open stays counted; a typed stock is a count
// and is written as typed. The cost and every listed price are written back as
// the window shows them, so the save first checks that no other till changed
// them, or the price switches it sets, since the window read them. The
// product's upload mark goes from 1 (sent) to 2 (changed since).

#include "core/db/ReadCheck.h"
#include "core/db/SqlScript.h"
#include "core/money/Currency.h"

#include <QString>
#include <optional>
#include <vector>

class QSqlDatabase;
class TdmData;

namespace qv::products {

// Active products whose short or long description, code, supplier code or
// barcode holds the text in any letter case; every active product for a blank text.
SqlStatement lookupSql(const QString &text);
// One row of the look-up's product grid.
struct PriceLookupRow
{
    int id = 0;
    QString code, barcode, desc, descLong, provider, category;
    bool kit = false;
};
// The rows of lookupSql from `skip` on, at most `count` of them, in the list's order.
std::vector<PriceLookupRow> lookupPage(const QSqlDatabase &main, const QString &text, int skip, int count);
// The stock, cost, service and kit switches of a product.
SqlStatement lookupProductSql(int product);
// Its price rows; precio_final adds the product's tax rounded to 2 unless sale
// prices include tax.
SqlStatement lookupPricesSql(int product);

struct QuickPrice
{
    int pdef = 0;
    Currency price;
};
// The product as the quick editor reads it when it opens.
struct QuickEditRead
{
    bool found = false;
    double stock = 0;
    Currency cost;
    bool service = false, kit = false;
    struct Price
    {
        int row = 0, pdef = 0; // PRODUCTS_PRICES.id and its price definition
        QString name;
        Currency price;
        QVariant stored; // the price as stored, NULL included
    };
    std::vector<Price> prices;
    ReadCheck::Columns product; // the product's columns as stored
};
// Throws DbError.
QuickEditRead readQuickEdit(const QSqlDatabase &main, int product);
struct QuickEdit
{
    int product = 0;
    std::optional<double> stock; // only when editable and changed
    Currency cost;
    std::vector<QuickPrice> prices;
};
// The stock may be edited: the user may edit quantities and the product is no service or kit.
bool stockEditable(bool mayEditQuantities, bool service, bool kit);
// What the save of `edit` rests on: the cost and price switches it overwrites,
// each listed price, and for a typed stock whether the product still keeps one.
ReadCheck quickEditCheck(const QuickEditRead &read, const QuickEdit &edit);
// Writes the edit in one transaction, only when what `read` holds is still stored.
CheckedSave saveQuickEdit(TdmData &dm, const QuickEditRead &read, const QuickEdit &edit);

} // namespace qv::products

#pragma once
// Rules of the product pickers: TfrmSelectProductEx2 (the sale screens' picker)
// and TfrmSelectProductQty (inventory entries and outputs, kits, associations).
//
// A catalogue may hold 100,000 products, so both lists are read a page at a
// time in product-id order. Each page starts after the last id the grid holds
// (a keyset), which the primary key serves without reading the rows before it;
// the grid asks for the next page only as the user scrolls. Search texts are
// bound values, never part of the SQL text.

#include "core/db/SqlScript.h"
#include "core/money/Currency.h"

#include <QSqlDatabase>
#include <QString>
#include <vector>

namespace qv::sales {

// One row of the sale picker's grid.
struct SaleProductRow {
    int id = 0;
    QString code;
    QString codeEx;
    QString barcode;
    QString descShort;
    QString descLong;
    double qtyReal = 0; // stock shown: inv_qty, or net of parked lines with the restaurant tables on
    QString clase;
    QString marca;
    QString categoria;
    QString grupo1;
    QString grupo2;
    QString unidad;
    Currency priceCost;
    int fVirtual = 0;
    int fWeighted = 0;
    int fKit = 0;
    QString iva; // tax name
    QString claveSat;
    QString proveedor;
    QString moneda;
    int bOnline = 0;
    int bSendOnline = 0;
};

struct SaleProductSearch {
    QString text;          // trimmed here; blank lists every product
    bool netStock = false; // TdmData::activate_mesas
};

// Active products whose category is not marked "not for sale", matching the
// search in code, supplier code, barcode, short or long description (any
// case, anywhere), with ids above afterId, at most pageSize of them in id
// order. A database error throws qv::DbError.
std::vector<SaleProductRow> saleProductPage(const QSqlDatabase &db, const SaleProductSearch &search, int afterId,
                                            int pageSize);

// The price shown for a product: its main price rounded to two decimals, with
// its tax added first when prices are kept without tax; 0 without a main price.
Currency saleDisplayPrice(const QSqlDatabase &db, int productId, bool taxIncluded);

// One update per product marking it a service (value 1) or not (0). A product
// already sent online is flagged to be sent again: B_SENDONLINE 0 stays 0 and
// 1 becomes 2 (changed since sent).
SqlScript virtualMarkScript(const std::vector<SaleProductRow> &rows, int value);

// Stock as the grids show it (mask "#.000": no zero before the point).
QString stockText(double qty);

// One row of the inventory picker's grid (views PRODUCTS_BE / PRODUCTS_BE_ALL).
struct StockProductRow {
    int id = 0;
    QString code;
    QString codeEx;
    QString barcode;
    QString desc;
    QString clase;
    QString marca;
    QString categoria;
    QString grupo1;
    QString grupo2;
    Currency priceCost;
    Currency priceAvg;
    double invMin = 0;
    double invMax = 0;
    double invQty = 0;
    int fVirtual = 0;
    int fKit = 0;
    int idUnit = 0;
};

struct StockProductFilter {
    int tag = 0;           // 5 entry, 10 output, 20 pick only, other: no filter
    bool byProvider = false; // with tag 5: only FIDProv's products
    int providerId = 0;
    bool allProducts = false; // inactive ones too (PRODUCTS_BE_ALL)
    QString text;
};

// The inventory picker's rows after afterId, at most pageSize, in id order.
// Entries list stocked products and kits (virtual ones only as kits), outputs
// only products with stock or kits. A database error throws qv::DbError.
std::vector<StockProductRow> stockProductPage(const QSqlDatabase &db, const StockProductFilter &filter, int afterId,
                                              int pageSize);

// FAvg: the mean of cost and average cost, or the cost when there is no average.
Currency averageCost(Currency cost, Currency avg);

// Units of the catalogue for the unit list, in id order.
struct UnitRow {
    int id = 0;
    QString name;
    double factor = 0;
};
std::vector<UnitRow> unitList(const QSqlDatabase &db);

} // namespace qv::sales

#pragma once
// A product becoming a line of the sale's working copy: the product as the sale
// screens read it, the unit price split into net price and tax, the new line's
// row, the growth of an existing line, and the ingredient and kit rows of a line.
//
// Money is four-decimal Currency. A line's discount lives in cDescIndividual as
// the discount on the net unit price, so net amount minus discount is the base
// the line's tax is charged on. Every value is bound, texts included.

#include "core/money/Currency.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>
#include <vector>

namespace qv::sales {

// One product with its main price, currency, unit, single tax and stock.
struct SaleProduct {
    int id = 0;
    QString code, codeEx, barcode, descShort, descLong;
    int idBrand = 0, idTax = 0, idMoneda = 0, idProv = 0;
    double invQty = 0, qtyReal = 0;
    Currency priceCost;
    bool isKit = false, isVirtual = false, isWeighted = false, sizes = false, lot = false, volatilePrice = false;
    int serial = 0, relation = 0, tarifaPrestamo = 0, cuentaPredial = 0;
    QString noCuentaPredial, objImpuesto, claveSat;
    double pesoIndividual = 0;
    QVariant picture;
    // main price
    int idPdef = 0;
    Currency precioVenta; // six decimals in the database, four here
    QString priceName;
    int bConcat = 0;
    Currency valueInc;
    int validateQty = 0;
    double percent = 0;
    int bTarifaRenta = 0;
    // currency, unit, tax
    Currency cambio = Currency::fromDouble(1);
    QString moneda;
    QString claveUnidad, nombreUnidad;
    QString claveTax, valorTasa, factor, name2;
    double taxPerc = 0;
    // what a new line shows beside the product: its brand, whether it has a
    // comparative price, and the main price's time modifier now
    QString brand;
    bool hasComparative = false;
    Currency priceModifier;
};

// The statement readSaleProduct runs: one row of the product with its main
// price, currency, unit, tax, net stock, brand, comparative price and the main
// price's time modifier, bound to the id or the barcode.
QString saleProductSql(bool byBarcode);
// The product by id, or (byBarcode) by its barcode trimmed in any case; nullopt
// when there is none. qtyReal is inv_qty net of open parked records. A database
// error throws qv::DbError.
std::optional<SaleProduct> readSaleProduct(const QSqlDatabase &main, const QString &key, bool byBarcode);

// The tax label of a line: "clave name2 rate", each piece only when there is a rate.
QString taxLabel(const SaleProduct &p);
// The same label as it is built, blanks kept (the client lists store it so).
QString untrimmedTaxLabel(const SaleProduct &p);

// Unit price without tax and unit tax of a price. `taxIncluded`: the price holds
// its taxes. Several taxes go through the product's cascade, one tax through
// `ratePercent`.
struct UnitPrice {
    Currency price; // net
    Currency tax;
};
UnitPrice splitPrice(int productId, Currency price, bool taxIncluded, bool multiTax, double ratePercent);
// The same net and tax after a discount on the gross price of `percent`:
// the discounted gross split again (tax 0 when there was none).
UnitPrice discountedPrice(int productId, UnitPrice unit, double percent, bool multiTax, double ratePercent);

// A line to append. Columns left at their defaults stay empty.
struct NewLine {
    int id = 0, seq = 0;
    const SaleProduct *product = nullptr;
    double qty = 0;
    QString descShort, descLong, marca;
    UnitPrice unit;            // after any discount
    Currency unitarioNeto;     // net unit price before discount
    Currency precioReal;       // gross unit price before discount
    double percDesc = 0;
    Currency descIndividual;   // discount on the net unit price
    Currency comparativo;
    Currency priceEx;
    double ratePercent = 0;    // the product's single tax, for tax_neto
    int idMoneda = 1;
    Currency cambio = Currency::fromDouble(1);
    QString moneda;
    int idTalla = 0, idTypeInv = 0, idProveedor = 0, idPrecio = 0, bTarifaRenta = 0;
    double qtyInv = 0;
    QString strPrecio, obs, impuestos;
    bool lot = false;
    QDate dtCaducidad = QDate::currentDate();
    QString noLote = QStringLiteral("S/D"), strDtCaducidad;
    int idLote = 0;
    QString objImpuesto;       // B_OBJIMP_
    int noDigits = -2;         // the rounding digit of totals and weights
};
// Appends the line. Throws qv::DbError when the insert fails.
void appendLine(QSqlDatabase &local, const NewLine &line);
// The same for a line whose parts may already be written: on a failure the
// line's rows are removed, the error logged and the user told; false then.
bool appendOrReport(QSqlDatabase &local, const NewLine &line);

// Raises line `seq` by qty: total from the stored unit price and tax, net amount,
// discount and weight follow the new quantity. Returns the new quantity and the
// line's id and base (net amount less discount) for its tax rows.
struct GrownLine {
    int id = 0;
    double qty = 0;
    Currency base;
};
GrownLine growLine(QSqlDatabase &local, int seq, double qty, double ratePercent, int noDigits);

// Sets line `seq` to quantity n, with its total, net amount, discount and weight.
GrownLine setLineQuantity(QSqlDatabase &local, int seq, double n, int noDigits);

// ---- Ingredients and kit parts of a line ------------------------------------

// One choice of the ingredient and component picker.
struct PickedItem {
    int id = 0;
    QString name;
};
// Dialogs that choose the rows; each returns false when cancelled. Unset reads
// as cancelled.
struct PartsDialogs {
    // The ingredient catalogue, up to `count` choices ("Lista de ingredientes").
    std::function<bool(int count, std::vector<PickedItem> &chosen)> pickIngredients;
    // Products of a category with stock beyond the working copy's, or services,
    // up to `count` ("Lista de productos").
    std::function<bool(int categoryId, int count, std::vector<PickedItem> &chosen)> pickCategoryProducts;
    // The kit's customised slots, each filled with a text.
    struct Slot {
        int id = 0;
        QString desc;
        int tipo = 1;
        int ing = 0;
    };
    std::function<bool(std::vector<Slot> &slotList)> fillSlots;
};

enum class PartsResult {
    Written,   // rows written (or none needed)
    Cancelled, // a dialog was cancelled or a slot left empty: the line must go
    Failed,    // a batch failed (its message shown): the line must go
};

// Ingredient rows of a price's action `bConcat` (1 or 200: the price's name;
// 2: the user's choice of `validateQty` ingredients; other values: nothing).
PartsResult writeIngredients(int seq, int bConcat, const QString &priceName, int validateQty, const PartsDialogs &dlg);
// Customised slots, then fixed components and choices of kit `kitId`.
PartsResult writeKitParts(int seq, int kitId, const PartsDialogs &dlg);
// True when the rows went in; otherwise line `seq` is removed, with a message
// when a batch failed.
bool keepLineParts(PartsResult result, int seq);

} // namespace qv::sales

#pragma once
// The product editor's prices, time modifiers and tax list.
//
// A product's prices are edited in the terminal's `prices_shadow`, its time
// modifiers in `PRICE_DEFINITIONS_MODS` and, with several taxes per product,
// its taxes in `tmp_impuesto`; the save writes them to the main database.
//
// Amounts are four-decimal Currency, rounded half to even at each step: the
// cost without tax, the cost with tax, and each price. This formula is the
// editor's own; the price-change and look-up screens read the tax settings in
// their own way.

#include "core/db/SqlScript.h"
#include "core/money/Currency.h"

#include <QSqlDatabase>
#include <QString>
#include <QTime>
#include <array>
#include <optional>
#include <vector>

class TdmData;

namespace qv::products {

// Runs a statement list on the terminal's file in its own transaction; false when refused.
bool runLocal(const QSqlDatabase &local, const SqlScript &script);

struct PriceSettings {
    bool multiTax = false;        // several taxes per product
    bool costIncludesTax = false; // TAX_INCLUDED_COMPRA
    bool saleIncludesTax = false; // TAX_INCLUDED
    bool percentOnTyped = false;  // PERCENT_G_WITHTAX: percentages apply to the cost as typed
    // From AppConfig and CONFIG; a CONFIG that cannot be read leaves one tax.
    static PriceSettings current(TdmData &dm);
};

// base + base × percent / 100, rounded to four decimals half to even.
Currency withPercent(Currency base, double percent);
// The amount a price percentage applies to, from the cost box and the tax's percentage.
Currency priceBase(Currency cost, double taxPercent, const PriceSettings &s);

// What "Calcular %" divides: the cost and the final price, with the tax taken
// off both when several taxes apply and percentages are not on the typed cost.
struct PercentBasis {
    Currency cost;
    Currency final;
};
PercentBasis percentBasis(Currency cost, Currency final, double taxPercent, const PriceSettings &s);
// (final - cost) / cost × 100, not rounded; nullopt when the cost is not above 0.
std::optional<double> profitPercent(const PercentBasis &b);

// ---- prices_shadow ---------------------------------------------------------
struct PriceRow {
    int id = 0;
    int idProduct = 0;
    int idPdef = 0;
    QString name;
    double percent = 0;
    Currency price;
    int isMain = 0;
    int idCat = 0;
    int bProveedor = 0;
    int bConcat = 0;
    Currency valueInc;
    int validateQty = 0;
    int bComparativo = 0;
    int bTarifaRenta = 0;
};
std::vector<PriceRow> stagedPrices(const QSqlDatabase &local);
// A new row (its id the next one when 0); false when the product already
// has a price with that id_pdef ("Ya existe una categoría de precio igual.").
bool stagePrice(const QSqlDatabase &local, PriceRow &row);
bool updateStagedPrice(const QSqlDatabase &local, const PriceRow &row);
// The price and its time modifiers.
bool deleteStagedPrice(const QSqlDatabase &local, int idPdef);
// Every row but `id` loses the main mark.
bool keepOnlyMain(const QSqlDatabase &local, int id);
bool set_main_price(const QSqlDatabase &local, int idPdef);
bool has_main_price(const QSqlDatabase &local);
// "Precio fijo": the percentages go to 0, the prices stay.
bool fixStagedPrices(const QSqlDatabase &local);
// "Convertir en precio de venta": one main price "PRECIO PÚBLICO" of the kit total.
bool kitTotalAsOnlyPrice(const QSqlDatabase &local, Currency total);

// What the price list routines look at.
struct PriceInputs {
    Currency cost;
    int taxId = 0;
    int supplierId = 0;
    bool fixed = false;  // "Precio fijo"
    bool custom = false; // "Personalizar"
};
// recalc_prices: every row from the cost and its own percentage; nothing while fixed.
void recalc_prices(TdmData &dm, const PriceInputs &in);
// load_price_lists: rows rebuilt from the offered lists with f_autocreate 1, or
// recomputed while custom; nothing while fixed.
void load_price_lists(TdmData &dm, const PriceInputs &in);
// "Costo : $1,234.50|LISTA : $..." for the price audit.
QString priceSnapshot(const QSqlDatabase &local, Currency cost);
QString moneyText(Currency value);

// ---- Time modifiers (PRICE_DEFINITIONS_MODS) --------------------------------
struct TimeModifier {
    int idM = 0;
    int idPd = 0;
    QTime from;
    QTime to;
    std::array<int, 7> days{}; // Monday first
    Currency amount;
};
std::vector<TimeModifier> modifiersOf(const QSqlDatabase &local, int idPd);
std::optional<TimeModifier> modifier(const QSqlDatabase &local, int idM);
// Why the modifier cannot be stored, empty when it can: no weekday, a start
// after the end, or a window sharing a weekday and a moment with another
// modifier of the same price.
QString modifierRefusal(const QSqlDatabase &local, const TimeModifier &m);
// Adds (idM 0: the next key, ID_P 0) or changes the row; false when refused by the file.
bool storeModifier(const QSqlDatabase &local, TimeModifier &m);
bool deleteModifier(const QSqlDatabase &local, int idM);

// ---- tmp_impuesto -----------------------------------------------------------
struct TaxRow {
    int id = 0;
    int idRelacion = 0;
    int idTax = 0;
    QString desc;
    QString tasa;
    QString factor;
    QString clave;
    double percent = 0;
    int tipo = 0;
};
// CopyImpuestosToLocal: the product's taxes into the list; their number.
int CopyImpuestosToLocal(const QSqlDatabase &main, const QSqlDatabase &local, int product);
std::vector<TaxRow> stagedTaxes(const QSqlDatabase &local);
// Empty when added; "Esta categoría de impuesto ya esta agregado." for a second tax of one SAT key.
QString stageTax(const QSqlDatabase &local, const TaxRow &tax);
bool deleteStagedTax(const QSqlDatabase &local, int id);
bool clearStagedTaxes(const QSqlDatabase &local);
// The tax picker's list: tag 0 all, 1 IVA (002) and 2 IEPS (003) without retentions.
std::vector<TaxRow> taxList(const QSqlDatabase &main, int tag);

} // namespace qv::products

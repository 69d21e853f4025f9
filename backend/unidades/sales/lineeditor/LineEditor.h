#pragma once
// Rules of TfrmProductEditorEx, TfrmListprice, Tfrmlistcuntoming and TfrmeditComunprd,
// the small windows that serve one line of the sale's working copy: the extra
// data and kit parts of a line, the price levels of a product or the prices of
// a lot, the customised slots of a kit and an open-price product.
//
// The kit parts and ingredients of a line are the rows of the embedded
// `parts_parts` with that line's `seq`; every change here touches one row by
// its `id` or the rows of one `seq`, never a product across lines, and every
// text written is a bound value. Part prices keep five decimals.

#include "core/money/Currency.h"
#include "core/money/TypedNumber.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace qv::lineeditor {

// ---- Kit parts of a line (parts_parts) ----------------------------------

struct KitPart {
    int id = 0;
    int seq = 0;
    double qty = 0;
    int tipo = 0;                 // 0 product, -1 ingredient, 100 kit supply
    QString desc;
    int idProducto = 0;
    Currency unitario;
    Currency precio;
    int noFracUnidad = 0;
    QString notas;
};

// The rows of line `seq`, kit supplies (tipo 100) left out when `hideSupplies`.
std::vector<KitPart> kitPartsOfLine(const QSqlDatabase &local, int seq, bool hideSupplies);
// Sum of the parts' `precio`.
Currency kitPartsSum(const std::vector<KitPart> &parts);

// The product's final sale price: its main price rounded to two decimals when
// sale prices include tax, otherwise the price plus its single tax, rounded.
Currency productFinalPrice(const QSqlDatabase &main, int productId);
// The same rule on values already read; `taxPercent` is ignored when taxes are included.
Currency finalPrice(double price, bool taxIncluded, double taxPercent);

enum class AddPartResult { Added, RefusedKit, AlreadyListed };

// Adds `productId` as a part of line `seq` (tipo 0, fraction 1) at its final
// price; a kit, or a product already among the line's rows, is refused.
AddPartResult addProductPart(QSqlDatabase &local, const QSqlDatabase &main, int seq, int productId, double qty,
                             const QString &desc);
// Adds the chosen ingredients to line `seq` (tipo -1): one row of the names
// joined by " + " when `combine`, otherwise one row per name.
void addIngredientParts(QSqlDatabase &local, int seq, const QStringList &names, bool combine);
void deletePart(QSqlDatabase &local, int id);
// New quantity and fraction of one row; its price follows as qty x unitario (5 decimals).
void setPartQuantity(QSqlDatabase &local, int id, double qty, int fraction);
void setPartNotes(QSqlDatabase &local, int id, const QString &notes);

// qty x unitario rounded to five decimals, as a part's price is kept.
Currency partPrice(double qty, Currency unitario);

// ---- Saving the extra data of a line ------------------------------------

struct LineEditorInput {
    bool useDesc = false;
    bool usePrice = false;
    QString desc;
    QString priceText;            // what the price editor holds
    bool partsShown = false;
    Currency partsSum;
    bool pricesAtZeroAllowed = false;
};

enum class LineEditorCheck {
    Ok,
    DescriptionRequired,
    PriceRefused,                // the text is no price: the verdict's refusal says why
    NegativePrice,
    ZeroPriceRefused,
    ConfirmZeroPrice,            // ask; No cancels the save
};

// The price as its editor shows it, "$,0.000000;-$,0.000000", and read back
// as every number box reads (core/money/TypedNumber.h), a sign allowed so that
// the save names a negative price; nullopt when it is not a number.
QString costText(Currency price);
NumberBounds costBounds();
// The same mask with `decimals` decimals ("$,0.00000" of the parts grid).
QString moneyText(Currency amount, int decimals);
std::optional<Currency> costFromText(const QString &text);

// What a save asks or refuses. The price is read from its text (0 when it
// cannot be read, and then refused with `refusal`). `partsMismatch` is asked
// before anything else; `check` applies once that was answered Yes.
struct LineEditorVerdict {
    Currency price;
    QString refusal;
    bool partsMismatch = false;
    LineEditorCheck check = LineEditorCheck::Ok;
};
LineEditorVerdict checkLineEditorSave(const LineEditorInput &in);

// ---- Price levels of a product and prices of a lot ----------------------

struct PriceLevel {
    int idPdef = 0;
    QString priceName;
    double percent = 0;
    Currency precioFinal;
    int bConcat = 0;
    Currency valueInc;
    int validateQty = 0;
    int bTarifaRenta = 0;
    Currency lotPrice;           // lot mode only
};

// The product's prices that are not comparative, in key order, each with its final price.
std::vector<PriceLevel> priceLevels(const QSqlDatabase &main, int productId);
// Lot price of a level: the lot's cost raised by the level's percentage, or,
// without one, the lot's cost plus the level's margin over the product's cost.
Currency lotPrice(const PriceLevel &level, Currency costOriginal, Currency costLote);

// ---- Customised kit slots -----------------------------------------------

struct IngredientSlot {
    int id = 0;
    QString desc;
    int tipo = 1;                // 1 "Individual", 2 "Mitades"
    int ing = 0;                 // how many ingredients make the slot
};

// The text of a slot from the chosen names: each name after " + " when text is
// already there, and after " 1/2 -> " for a slot of halves. Not trimmed.
QString slotText(const QStringList &names, int tipo);

enum class SlotsCheck { Ok, Empty, Incomplete };
SlotsCheck checkSlots(const std::vector<IngredientSlot> &ingredientSlots);

// ---- Open-price product -------------------------------------------------

enum class OpenPriceCheck { Ok, ZeroQuantity, ZeroPrice };
OpenPriceCheck checkOpenPrice(double qty, Currency price);

} // namespace qv::lineeditor

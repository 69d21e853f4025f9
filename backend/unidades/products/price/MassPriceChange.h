#pragma once
// The mass change of costs and sale prices (TfrmMassEditor, "Editor en masa").
//
// The products of a supplier, category, brand and group filter get a new cost
// (a percentage of it or a fixed amount, up or down) and their sale prices are
// derived again from it; products with fixed sale prices are left out unless
// asked, and then their cost and every price move by the same percentage or
// amount. Everything is one transaction: costs and price rows are written with
// bound values, each product gets upload mark 2 (B_SENDONLINE), and a failure
// anywhere leaves every cost and price as it was. Amounts are Currency, every
// intermediate result rounded to four decimals, halves to even.

#include "core/money/Currency.h"
#include "products/editor/PriceRules.h"

#include <QString>
#include <optional>

class TdmData;

namespace qv::products {

struct MassChange
{
    bool byPercent = true;   // "Aumento o decremento por porcentaje"
    double percent = 0;      // spnPerc
    Currency amount;         // cedFixed
    bool increase = true;    // chAction
    // A ticked filter with the id its list shows (0: nothing chosen).
    std::optional<int> prov, cat, brand, group1, group2;
    bool fixedPrices = false; // chPreciosfijos
};

// A zero percentage or amount: the error text (nothing changes, the window closes).
QString zeroChangeError(const MassChange &c);
// A ticked filter whose list gives no id: the refusal (the window stays open).
QString filterRefusal(const MassChange &c);

Currency changedAmount(Currency amount, const MassChange &c);
// A price row's new price: from the cost by its percentage, or, for a fixed
// price, moved like the cost. taxPercent is the product's tax; of the settings
// the cost and sale tax switches and percentOnTyped (percentages on the price
// with tax) count.
Currency derivedPrice(Currency newCost, double rowPercent, Currency oldPrice, bool fixed, double taxPercent,
                      const MassChange &c, const PriceSettings &s);

struct MassChangeOutcome
{
    bool ok = false;
    int products = 0;
    QString message; // "Se modificaron N productos." or why nothing changed
};
// Runs the whole change in one transaction.
MassChangeOutcome massPriceChange(TdmData &dm, const MassChange &c, const PriceSettings &s);

} // namespace qv::products

#pragma once
// Costs of an inventory entry line (TfrmInEditor's line capture).
//
// A line's unit cost is split into cost without tax and tax at the product's
// rate; when purchase costs include tax the entered cost is divided by
// 1 + rate first, after the discount. The weighted average with tax is
// (old cost with tax x stock + unit cost with tax x quantity) / (stock +
// quantity); when stock + quantity is 0 (a negative stock made good) there is
// nothing to weigh and the average is the line's own unit cost with tax.
// Amounts are Currency (four decimals, halves to even); rates are fractions
// (0.16 for 16 %).

#include "core/money/Currency.h"

namespace qv::inventory {

struct CostSplit {
    Currency price;          // unit cost without tax, after discount
    Currency tax;            // unit tax
    Currency priceWithTax;   // unit cost with tax (price_orig)
    double discount = 0;     // the discount as a fraction
    Currency oldCostWithTax; // the product's cost with tax before the entry
};

// `enteredCost` 0 or below takes the product's cost (`costBefore`).
CostSplit splitCost(Currency enteredCost, Currency costBefore, Currency rate, double discountPercent,
                    bool costsIncludeTax);

// The unit cost with tax of a cost the user typed: divided by 1 + rate when it includes tax.
CostSplit splitTypedCost(Currency typed, Currency rate, bool includesTax);

struct AverageCost {
    Currency withTax;    // costo_nuevo
    Currency withoutTax; // price_nuevo
    Currency tax;        // tax_nuevo
};

AverageCost averageCost(Currency oldCostWithTax, double stock, Currency unitCostWithTax, double qty, Currency rate);

// The average of an edited line or of the cost editor: the same weighing, with
// the cost with tax rebuilt as cost without tax plus its tax.
AverageCost averageAtQuantities(Currency cost, double qty, Currency costBefore, double stockBefore, Currency rate);

// The rate of a tax percentage (16 -> 0.16).
Currency rateOfPercent(double percent);

} // namespace qv::inventory

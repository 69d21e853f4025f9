/*
 * Splits a unit cost into net cost, tax and cost with tax, and weighs it against the cost of the
 * stock on hand. The split comes first, because its oldCostWithTax and priceWithTax are the two
 * costs that averageCost weighs. The functions only compute from their arguments and keep no
 * state.
 */
#include "inventory/entries/EntryCosts.h"

namespace qv::inventory {

namespace {
const Currency One = Currency::fromUnits(1);
Currency ofDouble(double v) { return Currency::fromDouble(v); }
} // namespace

Currency rateOfPercent(double percent)
{
    return ofDouble(percent) / Currency::fromUnits(100);
}

CostSplit splitCost(Currency enteredCost, Currency costBefore, Currency rate, double discountPercent,
                    bool costsIncludeTax)
{
    CostSplit s;
    Currency cost = enteredCost > Currency() ? enteredCost : costBefore;
    // The discount comes off before the tax is divided out: 116 with 10 % off at rate 0.16 and tax
    // included gives 104.4, then 90 net plus 14.4 tax.
    if (discountPercent > 0) {
        s.discount = discountPercent / 100.0;
        cost -= cost * ofDouble(s.discount);
    }
    if (costsIncludeTax)
        cost = cost / (One + rate);
    const Currency oldWithoutTax = costsIncludeTax ? costBefore / (One + rate) : costBefore;
    s.oldCostWithTax = oldWithoutTax * (One + rate);
    s.price = cost;
    s.tax = cost * rate;
    s.priceWithTax = s.price + s.tax;
    return s;
}

CostSplit splitTypedCost(Currency typed, Currency rate, bool includesTax)
{
    CostSplit s;
    s.price = includesTax ? typed / (One + rate) : typed;
    s.tax = s.price * rate;
    s.priceWithTax = s.price + s.tax;
    return s;
}

AverageCost averageCost(Currency oldCostWithTax, double stock, Currency unitCostWithTax, double qty, Currency rate)
{
    // For example, 10 in stock at 116 and 5 received at 145 average (1160 + 725) / 15 = 125.6667.
    AverageCost a;
    const Currency total = ofDouble(stock + qty);
    if (total.isZero())
        a.withTax = unitCostWithTax;
    else
        a.withTax = (oldCostWithTax * ofDouble(stock) + unitCostWithTax * ofDouble(qty)) / total;
    a.withoutTax = a.withTax / (One + rate);
    a.tax = a.withoutTax * rate;
    return a;
}

AverageCost averageAtQuantities(Currency cost, double qty, Currency costBefore, double stockBefore, Currency rate)
{
    AverageCost a = averageCost(costBefore, stockBefore, cost, qty, rate);
    a.withTax = a.withoutTax + a.tax;
    return a;
}

} // namespace qv::inventory

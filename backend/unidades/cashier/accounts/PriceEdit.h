#pragma once
// The price and description edit of an account line ("Modificar precio/
// concepto"): from the price typed in the line editor, the line's new unit
// base, tax, real price, discount and total. The charge window and the other
// screens that edit a line's price call this one function. Money to four
// decimals; the total rounded to the program's rounding digit.

#include "core/money/Currency.h"

#include <functional>

namespace qv::accounts {

struct PriceEditInput {
    Currency entered;         // the price typed
    bool taxIncluded = false; // the editor's tax box: the price carries its tax
    double qty = 0;
    double percDesc = 0; // the line's discount, whole percent
    double rate = 0;     // one tax per product: the tax's percentage / 100
    // Several taxes per product: the base of a tax-included price and the unit
    // tax of a base (price_notimpuestos, sum_impuestos); unset: one tax at `rate`.
    std::function<Currency(Currency gross)> baseOf;
    std::function<Currency(Currency base)> taxOf;
    int roundDigit = -2;
};

struct PricedLine {
    Currency precioReal, unitarioNeto, importeNeto; // gross, base and base x qty before the discount
    Currency price, tax, total;                     // after the discount
    Currency descIndividual, montoDesc;             // discount per unit and for the line
};

PricedLine editLinePrice(const PriceEditInput &in);

} // namespace qv::accounts

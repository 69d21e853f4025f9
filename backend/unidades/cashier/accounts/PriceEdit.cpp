/*
 * Splits the price typed for a line into base and tax, takes the discount off the gross and splits
 * what is left by the same rule, returning both the undiscounted and the discounted figures.
 */
#include "cashier/accounts/PriceEdit.h"

namespace qv::accounts {

PricedLine editLinePrice(const PriceEditInput &in)
{
    // Both callbacks are needed; with just one set, the single rate applies.
    const bool several = in.baseOf && in.taxOf;
    const Currency k = Currency::fromDouble(in.rate);
    const Currency one = Currency::fromUnits(1);
    const Currency q = Currency::fromDouble(in.qty);
    const Currency d = Currency::fromDouble(in.percDesc);
    const Currency hundred = Currency::fromUnits(100);

    Currency b, x;
    if (several) {
        b = in.taxIncluded ? in.baseOf(in.entered) : in.entered;
        x = in.taxOf(b);
    } else {
        b = in.taxIncluded ? in.entered / (one + k) : in.entered;
        x = b * k;
    }
    const Currency g = b + x;
    Currency b2 = b, x2 = x;
    if (in.percDesc > 0) {
        const Currency g2 = g - g * d / hundred;
        if (several) {
            // The tax is what the discounted price holds beyond its base, so price + tax is that price.
            b2 = in.baseOf(g2);
            x2 = g2 - b2;
        } else if (in.rate <= 0) {
            b2 = g2;
            x2 = Currency();
        } else {
            b2 = g2 / (one + k);
            x2 = k * b2;
        }
    }
    PricedLine out;
    out.precioReal = g;
    out.unitarioNeto = b;
    out.importeNeto = b * q;
    out.price = b2;
    out.tax = x2;
    out.total = (q * (b2 + x2)).roundTo(in.roundDigit);
    // Measured on the base, not the gross: base 100, tax 16 and 10 percent store 10 here, although
    // the price with tax falls by 11.60.
    out.descIndividual = b * d / hundred;
    out.montoDesc = q * out.descIndividual;
    return out;
}

} // namespace qv::accounts

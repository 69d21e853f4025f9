/*
 * Computes a line's amount and discount as whole millionths, and its tax as Currency, so that
 * totals add up without floating-point drift.
 */
#include "sales/workingcopy/InvoiceFigures.h"

#include "core/money/Currency.h"

#include <algorithm>
#include <cmath>

namespace qv::sales {

namespace {

int64_t micros(double v) { return std::llround(qv::RoundTo(v, -6) * 1e6); }

// Two factors in millionths multiply to a scale of 10^12, hence the 128-bit product and the
// division back to millionths.
int64_t product(double a, double b) { return divideHalfEven(__int128(micros(a)) * micros(b), 1000000); }

} // namespace

SixDecimalConcept sixDecimalConcept(double qty, double unit, double unitDiscount, double discount)
{
    SixDecimalConcept a;
    a.importe = product(qty, unit);
    const int64_t stored = micros(discount), exact = product(qty, unitDiscount);
    // With 0.333 units at 0.1234 off, exact is 41092; at four decimals that is 41100, so a stored
    // 0.0411 matches and 41092 is kept.
    a.descuento = divideHalfEven(exact, 100) * 100 == stored ? exact : stored;
    // std::clamp needs its lower bound not above the upper, so a negative amount skips it.
    if (a.importe >= 0)
        a.descuento = std::clamp<int64_t>(a.descuento, 0, a.importe);
    return a;
}

Currency taxAtCents(Currency net, double rate) { return (net * Currency::fromDouble(rate)).roundTo(-2); }

} // namespace qv::sales

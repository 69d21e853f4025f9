#pragma once
// The figures of a line as its invoice writes them, which the sale's and the billing
// module's totals add up too, so that what is charged is what is stamped.
//
// At six decimals, a line's amount and discount.
// The working copy keeps a line's amount in money of four decimals, which a unit
// value of a few cents times a fraction of a unit rounds away; the SAT's bounds
// take a concept's amount only as its quantity times its unit value. The sale's
// totals and the invoice add up these same figures, so both agree to the cent.

#include "core/money/Currency.h"

#include <cstdint>

namespace qv::sales {

struct SixDecimalConcept {
    int64_t importe = 0;   // millionths
    int64_t descuento = 0; // millionths, never above the amount
};

// `qty` times `unit` at six decimals, half to even; the discount is the quantity
// times `unitDiscount` where that is the stored `discount` of four decimals, the
// stored one otherwise.
SixDecimalConcept sixDecimalConcept(double qty, double unit, double unitDiscount, double discount);

// At two decimals, the tax a sale charges on a line's net: the product in money of
// four decimals, then to cents.
Currency taxAtCents(Currency net, double rate);

} // namespace qv::sales

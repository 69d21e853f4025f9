#pragma once
// A line's amount and discount as an invoice of six decimals writes them.
//
// The working copy keeps a line's amount in money of four decimals, which a unit
// value of a few cents times a fraction of a unit rounds away; the SAT's bounds
// take a concept's amount only as its quantity times its unit value. The sale's
// totals and the invoice add up these same figures, so both agree to the cent.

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

} // namespace qv::sales

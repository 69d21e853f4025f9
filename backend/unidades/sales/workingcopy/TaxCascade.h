#pragma once
// Cascaded taxes of a product.
//
// A product that carries several taxes has them applied one on top of another:
// each tax is computed on the price plus the taxes applied before it, so the
// gross price is the net price times the product of (1 + perc / 100). The
// caller gives the rates already in cascade order (highest kind first to add,
// lowest kind first to remove); the routines here only do the arithmetic.
//
// Arithmetic is binary floating point, as the sale screens expect a Double back:
// the unit tax and the net price are not rounded at all, while the tax rows of a
// line are rounded at every step to six decimals with qv::RoundTo (half to even
// on the shortest decimal text of the double, so 0.0000005 is a decimal half and
// not its binary neighbour). Four-decimal Currency cannot hold those rows.

#include <QString>
#include <vector>

namespace qv {

struct CascadeTax {
    int id = 0;
    QString clave;      // SAT tax key
    double perc = 0;    // percentage
    QString valorTasa;  // rate or quota as text
    QString factor;     // factor type
    int tipo = 0;       // kind: -1 exempt, 0 IVA, 1 IEPS, 2 ISR, 3 other retained tax
};

struct CascadeRow {
    double importe = 0;            // tax of the whole line
    double base = 0;               // base the amount was computed on
    double importeIndividual = 0;  // tax of one unit
};

// Sum of the taxes on a net unit price, each on the price plus the ones before it. Not rounded.
double cascadeTaxSum(double netPrice, const std::vector<double> &percs);
// The net price of a gross price: divides by (1 + perc / 100) for each rate in order. Not rounded.
double cascadeRemove(double grossPrice, const std::vector<double> &percs);
// The tax rows of a line: base rounded to six decimals, then for each rate
// amount = perc / 100 x base rounded to six decimals, the base growing by the
// amount. The unit amount is amount / quantity, 0 for a quantity of 0.
std::vector<CascadeRow> cascadeRows(double base, double quantity, const std::vector<double> &percs);

} // namespace qv

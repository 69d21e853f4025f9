#include "sales/workingcopy/TaxCascade.h"

#include "core/money/Currency.h"

namespace qv {

double cascadeTaxSum(double netPrice, const std::vector<double> &percs)
{
    double b = netPrice;
    double total = 0;
    for (double perc : percs) {
        const double tax = b * perc / 100.0;
        total += tax;
        b += tax;
    }
    return total;
}

double cascadeRemove(double grossPrice, const std::vector<double> &percs)
{
    double p = grossPrice;
    for (double perc : percs)
        p = p / (1.0 + perc / 100.0);
    return p;
}

std::vector<CascadeRow> cascadeRows(double base, double quantity, const std::vector<double> &percs)
{
    std::vector<CascadeRow> rows;
    rows.reserve(percs.size());
    double b = RoundTo(base, -6);
    for (double perc : percs) {
        CascadeRow r;
        r.importe = RoundTo(perc / 100.0 * b, -6);
        r.base = b;
        // A line of quantity 0 has no unit amount to speak of; 0 keeps the row writable.
        r.importeIndividual = quantity != 0 ? r.importe / quantity : 0.0;
        rows.push_back(r);
        // Two six-decimal values add up to six decimals; rounding only drops the binary residue.
        b = RoundTo(b + r.importe, -6);
    }
    return rows;
}

} // namespace qv

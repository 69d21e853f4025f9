#pragma once
// Random sales for the invoicing tests: lines of every tax the catalogues allow,
// prices of up to six decimals, quantities of three, discounts from 0 to 100 %,
// courtesy lines, kits; each put into the working copy the way the sale screens add
// a product, so the documents built from them meet what a shop really stores.
#include "cfdi_fixture.h"

#include "core/money/Currency.h"

#include <gtest/gtest.h>
#include <rapidcheck.h>
#include <rapidcheck/gtest.h>

#include <iostream>
#include <map>
#include <ostream>

namespace cfdigen {

// The taxes of the catalogue the generated products draw from.
enum TaxId {
    Iva16 = 11,
    Iva8 = 12,
    Iva0 = 13,
    IvaExento = 14,
    Ieps8 = 15,
    Ieps265 = 16,
    Ieps30 = 17,
    Ieps53 = 18,
    RetIva = 21,
    RetIsr125 = 22,
    RetIsr10 = 23,
};
inline constexpr int IvaTaxes[] = {Iva16, Iva8, Iva0, IvaExento};
inline constexpr int IepsTaxes[] = {0, Ieps8, Ieps265, Ieps30, Ieps53};

struct DrawnLine {
    int iva = 0;                // index into IvaTaxes
    int ieps = 0;               // index into IepsTaxes, several-taxes mode only
    long long priceMicros = 0;  // 0 is a courtesy line
    int qtyMilli = 1000;
    int discountCenti = 0;      // percent x 100
    int gramsPerUnit = 0;       // the product's weight; 0 when it has none
    int kitParts = 0;           // a kit of that many fixed parts; 0 when not a kit
};

// The products a generated kit is made of, each with its own price and tax.
inline constexpr int KitPartProducts[] = {91, 92, 93};

struct Sale {
    bool multi = false;
    bool taxIncluded = false;
    int retIva = 0;  // 0 none, 1 the IVA retention
    int retIsr = 0;  // 0 none, 1 at 1.25 %, 2 at 10 %
    std::vector<DrawnLine> lines;
};

// An invoice on credit and the share of its total a payment covers.
struct Paid {
    Sale sale;
    int shareCenti = 10000; // percent x 100; 10000 pays it in full
};

inline std::ostream &operator<<(std::ostream &os, const DrawnLine &l)
{
    return os << "{iva " << l.iva << ", ieps " << l.ieps << ", price " << l.priceMicros << "e-6, qty " << l.qtyMilli
              << "e-3, desc " << l.discountCenti << "e-2 %, " << l.gramsPerUnit << " g, kit " << l.kitParts << '}';
}
inline std::ostream &operator<<(std::ostream &os, const Sale &s)
{
    os << "Sale{multi " << s.multi << ", taxIncluded " << s.taxIncluded << ", retIva " << s.retIva << ", retIsr "
       << s.retIsr << ", lines";
    for (const DrawnLine &l : s.lines)
        os << ' ' << l;
    return os << '}';
}

inline std::ostream &operator<<(std::ostream &os, const Paid &p)
{
    return os << "Paid{" << p.sale << ", share " << p.shareCenti << "e-2 %}";
}

// How many documents of each kind went through the checks, printed at the end.
inline std::map<std::string, int> &counts()
{
    static std::map<std::string, int> c;
    return c;
}

} // namespace cfdigen

namespace rc {

template <>
struct Arbitrary<cfdigen::DrawnLine> {
    static Gen<cfdigen::DrawnLine> arbitrary()
    {
        using cfdigen::DrawnLine;
        return gen::build<DrawnLine>(
            gen::set(&DrawnLine::iva, gen::inRange(0, 4)), gen::set(&DrawnLine::ieps, gen::weightedOneOf<int>({{3, gen::just(0)},
                                                                                                    {2, gen::inRange(1, 5)}})),
            gen::set(&DrawnLine::priceMicros,
                     gen::weightedOneOf<long long>({{1, gen::just(0LL)},
                                                    {4, gen::map(gen::inRange(1, 500000), [](int c) { return c * 10000LL; })},
                                                    {4, gen::inRange(1LL, 5000000000LL)}})),
            gen::set(&DrawnLine::qtyMilli, gen::weightedOneOf<int>({{3, gen::map(gen::inRange(1, 20), [](int n) { return n * 1000; })},
                                                               {2, gen::inRange(1, 50000)}})),
            gen::set(&DrawnLine::discountCenti, gen::weightedOneOf<int>({{4, gen::just(0)},
                                                                    {1, gen::just(10000)},
                                                                    {2, gen::map(gen::inRange(1, 100), [](int p) { return p * 100; })},
                                                                    {2, gen::inRange(1, 10000)}})),
            gen::set(&DrawnLine::gramsPerUnit, gen::weightedOneOf<int>({{1, gen::just(0)}, {5, gen::inRange(1, 50000)}})),
            gen::set(&DrawnLine::kitParts, gen::weightedOneOf<int>({{4, gen::just(0)}, {1, gen::inRange(1, 4)}})));
    }
};

template <>
struct Arbitrary<cfdigen::Sale> {
    static Gen<cfdigen::Sale> arbitrary()
    {
        using cfdigen::Sale;
        return gen::build<Sale>(
            gen::set(&Sale::multi), gen::set(&Sale::taxIncluded),
            gen::set(&Sale::retIva, gen::weightedOneOf<int>({{2, gen::just(0)}, {1, gen::just(1)}})),
            gen::set(&Sale::retIsr, gen::weightedOneOf<int>({{2, gen::just(0)}, {1, gen::inRange(1, 3)}})),
            gen::set(&Sale::lines, gen::mapcat(gen::inRange(1, 8), [](int n) {
                         return gen::container<std::vector<cfdigen::DrawnLine>>(n, gen::arbitrary<cfdigen::DrawnLine>());
                     })));
    }
};

template <>
struct Arbitrary<cfdigen::Paid> {
    static Gen<cfdigen::Paid> arbitrary()
    {
        using cfdigen::Paid;
        return gen::build<Paid>(gen::set(&Paid::sale),
                                gen::set(&Paid::shareCenti, gen::weightedOneOf<int>({{1, gen::just(10000)},
                                                                                     {1, gen::inRange(1, 10000)}})));
    }
};

} // namespace rc

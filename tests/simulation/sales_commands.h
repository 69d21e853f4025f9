// Sales written as the till's charge writes them.
#pragma once

#include "shop_model.h"

namespace qvsim {

// The goods a sale's line sells as the till's charge hands them over: a size is the line's own.
inline auto saleGoods()
{
    // Loose and Offered stay out: they are added the way the sale screen adds a product, and
    // input() has no step for a typed weight or a discount.
    return rc::gen::element(Goods::Plain, Goods::Lot, Goods::Kit, Goods::SmallSize, Goods::LargeSize);
}

struct Sell : Command {
    bool credit = *rc::gen::arbitrary<bool>();
    // The upper bounds are exclusive: one to three lines of one to three units each, at 25 to
    // 49975 cents.
    std::vector<SoldLine> lines = *rc::gen::container<std::vector<SoldLine>>(
        std::size_t(*rc::gen::inRange(1, 4)), rc::gen::build<SoldLine>(
                                    rc::gen::set(&SoldLine::goods, saleGoods()),
                                    rc::gen::set(&SoldLine::qty, rc::gen::inRange(1, 4)),
                                    rc::gen::set(&SoldLine::cents, rc::gen::map(rc::gen::inRange(1, 2000),
                                                                                [](int n) { return 25 * n; }))));

    Sell() = default;
    // For a fixed sale: these initialisers replace the members' random draws.
    Sell(bool onCredit, std::vector<SoldLine> sold) : credit(onCredit), lines(std::move(sold)) {}
    // Tax is added per unit before multiplying: 1025 cents is 10.25, plus 1.64 makes 11.89, and
    // three units come to 35.67.
    Currency lineTotal(const SoldLine &l) const
    {
        const Currency price = Currency::fromUnits(l.cents) / Currency::fromUnits(100);
        return (price + price * Currency::fromDouble(0.16)) * Currency::fromDouble(l.qty);
    }
    // Touches nothing but the model, so run() can also use it on a copy to get the state it
    // expects.
    void apply(Model &m) const override
    {
        MDoc d;
        d.credit = credit;
        for (const SoldLine &l : lines) {
            d.total += lineTotal(l);
            d.qty.push_back(l.qty);
            d.paid.push_back(credit ? 0 : l.qty);
            d.goods.push_back(l.goods);
            // Whole cents only because the price is a multiple of 25: 1025 + 164 = 1189. Another
            // price would be cut short here, and a return, valued from this figure, would drift
            // from the sale's total.
            d.unitCents.push_back(l.cents + l.cents * 16 / 100);
            d.returned.push_back(0);
            d.inFavour.push_back(0);
            // For a kit this is its part's stock, one part per kit.
            m.stockOf(l.goods) -= l.qty;
        }
        d.saldo = credit ? d.total : Currency();
        // Feeds Model::cash(); a credit sale brings in cash only through later payments.
        d.paidAtSale = credit ? Currency() : d.total;
        m.docs.push_back(d);
    }
    // The charge's input, as the sale screen hands it over.
    qv::checkout::DocumentInput input() const
    {
        qv::checkout::DocumentInput in = qvtest::mixedNote();
        in.lines.clear();
        in.taxTotals.clear();
        in.tenders = {};
        Currency sub, tax;
        int seq = 0;
        for (const SoldLine &l : lines) {
            const Currency price = Currency::fromUnits(l.cents) / Currency::fromUnits(100);
            const Currency unitTax = price * Currency::fromDouble(0.16);
            const int product = productOf(l.goods);
            qv::checkout::DocumentLine line =
                qvtest::saleLine(++seq, product, QStringLiteral("P%1").arg(product), l.qty, "0", "0");
            line.price = price;
            line.tax = unitTax;
            line.unitarioNeto = price;
            line.importeNeto = price * Currency::fromDouble(l.qty);
            line.precioReal = price + unitTax;
            line.total = lineTotal(l);
            // The lot must be named because checkLedger compares the lots' sum, as well as the
            // product's stock, with the model.
            if (l.goods == Goods::Lot) {
                line.lote = true;
                line.idLote = Lot;
            }
            if (sized(l.goods)) {
                line.talla = true;
                line.idTalla = sizeRowOf(l.goods);
            }
            if (l.goods == Goods::Kit)
                line.kit = {{KitPart, 1, QStringLiteral("PARTE"), 0}};
            sub += line.importeNeto;
            // Built from the unit tax as in lineTotal(), so sub + tax agrees with the sum of the
            // lines.
            tax += unitTax * Currency::fromDouble(l.qty);
            in.lines.push_back(line);
        }
        in.sub = sub;
        in.tax = tax;
        in.total = sub + tax;
        in.status = credit ? 0 : 1;
        in.paymentMethod = credit ? 2 : 1;
        if (!credit) {
            in.tenders[qv::checkout::Efectivo] = in.total;
            in.received = in.total;
            in.change = Currency();
        }
        return in;
    }
    // The ids a saved sale got.
    static void record(Shop &s, int id)
    {
        s.docs.push_back(id);
        std::vector<int> parts;
        // Ordered by seq, which input() numbers from 1, so s.parts[doc][line] matches the model's
        // line of the same index.
        QSqlQuery q = qv::run(dmData->dbQXV2(), QStringLiteral("select id from documents_parts where id_doc = ? order by seq"),
                              {id});
        while (q.next())
            parts.push_back(q.value(0).toInt());
        s.parts.push_back(parts);
    }
    void run(const Model &m, Shop &s) const override
    {
        const qv::checkout::DocumentResult r = qv::checkout::writeDocument(*dmData, input());
        RC_ASSERT(r.ok());
        // Must come before checkLedger, which looks up each model document's ids by its index.
        record(s, r.id);
        // m is still the state before this sale, so the expected state is worked out on a copy.
        Model after = m;
        apply(after);
        RC_ASSERT(amount("select amount_total from documents where id = ?", {r.id}).toString().toStdString() ==
                  after.docs.back().total.toString().toStdString());
        checkLedger(after, s);
    }
    void show(std::ostream &os) const override
    {
        os << "Sell(" << (credit ? "credit" : "cash");
        for (const SoldLine &l : lines)
            os << ", " << goodsName(l.goods) << " x" << l.qty
               << " at " << l.cents << "c";
        os << ")";
    }
};

} // namespace qvsim

// Sales made as the sale screen makes them: each product added to the working
// copy by the screen's own call (a typed weight or measure, a discount on the
// net price; a size chosen in the size picker), the sale read back from it, and
// paid in cash, by card, with both at once or on credit.
#pragma once

#include "sales_commands.h"
#include "core/modules/dm_datalocal.h"
#include "sales/checkout/WorkingCopyDocument.h"
#include "sales/editor/DocEditor.h"
#include "sales/selection/Selection.h"
#include "sales/workingcopy/LineDialogs.h"

namespace qvsim {

// One product added at the counter.
struct CounterLine {
    bool loose = true;
    int quarters = 4;  // loose goods: the typed measure in quarters (1.25 = 5)
    int units = 1;     // offered goods
    int discount = 0;  // offered goods: percent off the net price
    int size = -1;     // a size of the product with sizes, units of it; -1 none
    Goods goods() const
    {
        return size >= 0 ? (size == 0 ? Goods::SmallSize : Goods::LargeSize) : loose ? Goods::Loose : Goods::Offered;
    }
    double qty() const { return size < 0 && loose ? quarters / 4.0 : units; }
    // A unit's price with tax: net 25.00 less the discount, and its 16 %; a size's own price.
    int unitCents() const
    {
        return size >= 0 ? sizeUnitCents(goods()) : 2900 * (100 - (loose ? 0 : discount)) / 100;
    }
};

struct SellAtCounter : Command {
    enum Tender { Cash, Card, Both, Credit };
    Tender tender = *rc::gen::element(Cash, Card, Both, Credit);
    int cardShare = *rc::gen::inRange(1, 100); // with both: the card's percent of the total
    std::vector<CounterLine> lines = *rc::gen::container<std::vector<CounterLine>>(
        std::size_t(*rc::gen::inRange(1, 4)),
        rc::gen::build<CounterLine>(rc::gen::set(&CounterLine::loose), rc::gen::set(&CounterLine::quarters, rc::gen::inRange(1, 16)),
                                    rc::gen::set(&CounterLine::units, rc::gen::inRange(1, 4)),
                                    rc::gen::set(&CounterLine::discount, rc::gen::element(0, 10, 25, 50, 100)),
                                    rc::gen::set(&CounterLine::size, rc::gen::element(-1, -1, 0, 1))));
    SellAtCounter() = default;
    SellAtCounter(Tender t, int share, std::vector<CounterLine> sold) : tender(t), cardShare(share), lines(std::move(sold)) {}

    // Lines of one product grow into one, as the screen adds a product again:
    // the line keeps the price and discount it was added with.
    std::vector<CounterLine> merged() const
    {
        std::vector<CounterLine> out;
        for (const CounterLine &l : lines) {
            auto same = std::find_if(out.begin(), out.end(),
                                     [&l](const CounterLine &o) { return o.goods() == l.goods(); });
            if (same == out.end())
                out.push_back(l);
            else if (l.goods() == Goods::Loose)
                same->quarters += l.quarters;
            else
                same->units += l.units;
        }
        return out;
    }
    Currency total() const
    {
        Currency t;
        for (const CounterLine &l : merged())
            t += Currency::fromUnits(l.unitCents()) / Currency::fromUnits(100) * Currency::fromDouble(l.qty());
        return t;
    }
    Currency byCard() const
    {
        if (tender == Card)
            return total();
        if (tender != Both)
            return Currency();
        return Currency::fromDouble(std::floor(total().toDouble() * cardShare) / 100.0);
    }
    void apply(Model &m) const override
    {
        MDoc d;
        d.credit = tender == Credit;
        d.total = total();
        for (const CounterLine &l : merged()) {
            const Goods g = l.goods();
            d.qty.push_back(l.qty());
            d.paid.push_back(d.credit && total() > Currency() ? 0 : l.qty());
            d.goods.push_back(g);
            d.unitCents.push_back(l.unitCents());
            d.returned.push_back(0);
            d.inFavour.push_back(0);
            m.stockOf(g) -= l.qty();
        }
        d.saldo = d.credit ? d.total : Currency();
        d.paidAtSale = d.credit ? Currency() : d.total;
        m.docs.push_back(d);
    }
    // A size is sold only while it has the units.
    void checkPreconditions(const Model &m) const override
    {
        for (const CounterLine &l : merged())
            if (l.size >= 0)
                RC_PRE(m.stockOf(l.goods()) >= l.qty());
    }
    // A product with sizes is added as the editor adds it, its size taken in the
    // size picker from the rows the picker lists.
    static void addSize(const CounterLine &l)
    {
        qv::sales::lineDialogs().pickSize = [&l](qv::sales::SizeChoice &sc) {
            for (const qv::selection::SizeRow &row : qv::selection::sizeRows(dmData->dbQXV2(), sc.productId))
                if (row.id == sizeRowOf(l.goods())) {
                    const auto c = qv::selection::chooseSize(row, false, sc.isVirtual, sc.anyStock);
                    if (!c.refusal.isEmpty())
                        return false;
                    sc.qty = c.FQty;
                    sc.idTalla = c.FIDT;
                    sc.desc = c.FDesc;
                    sc.price = c.Fprice;
                    return true;
                }
            return false;
        };
        qv::editor::AddContext ctx;
        ctx.qty = l.units;
        const qv::editor::AddResult added = qv::editor::agregarProducto(ctx, true, QString::number(TwoSizeProduct));
        qv::sales::lineDialogs().pickSize = {};
        RC_ASSERT(added == qv::editor::AddResult::Added);
    }
    // The working copy as the sale screen leaves it.
    void add() const
    {
        dmData->ClearTempParts();
        for (const CounterLine &l : lines) {
            if (l.size >= 0) {
                addSize(l);
                continue;
            }
            const int product = l.loose ? LooseProduct : OfferedProduct;
            RC_ASSERT(dmDatalocal->Insertlocal(1, QString::number(product),
                                               Currency::fromDouble(l.loose ? 0 : l.discount), l.qty(), false, true));
        }
    }
    void run(const Model &m, Shop &s) const override
    {
        std::optional<OtherTerminal> screen;
        if (m.windowOpen())
            screen.emplace(); // another till's sale screen
        add();
        qv::checkout::DocumentInput in = Sell(tender == Credit, {}).input();
        in.lines = qv::checkout::readWorkingCopy(dmData->dbLocal(), false);
        Currency sub, tax;
        for (const qv::checkout::DocumentLine &l : in.lines) {
            sub += l.importeNeto - l.montoDesc;
            tax += l.tax * Currency::fromDouble(l.qty);
        }
        in.sub = sub;
        in.tax = tax;
        in.total = sub + tax;
        RC_ASSERT(in.lines.size() == merged().size());
        RC_ASSERT(in.total == total());
        in.tenders = {};
        if (tender != Credit) {
            in.tenders[qv::checkout::TarjetaCredito] = byCard();
            in.tenders[qv::checkout::Efectivo] = in.total - byCard();
            in.received = in.total;
        }
        const auto cutBefore = tenderTotals();
        const qv::checkout::DocumentResult r = qv::checkout::writeDocument(*dmData, in);
        RC_ASSERT(r.ok());
        Sell::record(s, r.id);
        dmData->ClearTempParts();
        Model after = m;
        apply(after);
        RC_ASSERT(amount("select amount_total from documents where id = ?", {r.id}) == total());
        // The cut takes each tender's part of the sale, to the cent.
        const auto cutAfter = tenderTotals();
        const Currency cash = tender == Credit ? Currency() : total() - byCard();
        RC_ASSERT(cutAfter[qv::checkout::Efectivo] - cutBefore[qv::checkout::Efectivo] == cash);
        RC_ASSERT(cutAfter[qv::checkout::TarjetaCredito] - cutBefore[qv::checkout::TarjetaCredito] == byCard());
        checkLedger(after, s);
    }
    // The day's cut by tender.
    static std::array<Currency, qv::checkout::TenderCount> tenderTotals()
    {
        std::array<Currency, qv::checkout::TenderCount> out{};
        qv::cashcut::Filter day;
        day.start = QDateTime(QDate::currentDate(), QTime(0, 0));
        day.end = QDateTime(QDate::currentDate(), QTime(23, 59, 59));
        for (const qv::cashcut::ResumenRow &r : qv::cashcut::resumenRows(dmData->dbQXV2(), day, false))
            if (r.idTipo >= 0 && r.idTipo < qv::checkout::TenderCount)
                out[r.idTipo] += r.resultado();
        return out;
    }
    void show(std::ostream &os) const override
    {
        constexpr const char *tenders[] = {"cash", "card", "cash and card", "credit"};
        os << "SellAtCounter(" << tenders[tender];
        if (tender == Both)
            os << " " << cardShare << " % by card";
        for (const CounterLine &l : lines) {
            if (l.size >= 0)
                os << ", " << goodsName(l.goods()) << " x" << l.units;
            else if (l.loose)
                os << ", loose " << l.qty();
            else
                os << ", offered x" << l.units << " at " << l.discount << " % off";
        }
        os << ")";
    }
};

} // namespace qvsim

// Layaways and their deliveries: goods put aside for a client, handed over in
// portions into a note and an exit, each portion checked against what the
// layaway line still owes when another till handed some over meanwhile.
#pragma once

#include "sales_commands.h"
#include "accounts/layaway/Deliveries.h"

namespace qvsim {

namespace lay = qv::acct::layaway;

// A layaway written as the sale screen's finish writes one, of plain, lot or
// kit goods: the goods leave stock with it, nothing is paid.
struct PutAside : Command {
    std::vector<SoldLine> lines = *rc::gen::container<std::vector<SoldLine>>(
        std::size_t(*rc::gen::inRange(1, 3)),
        rc::gen::build<SoldLine>(rc::gen::set(&SoldLine::goods, saleGoods()),
                                 rc::gen::set(&SoldLine::qty, rc::gen::inRange(1, 5)),
                                 rc::gen::set(&SoldLine::cents,
                                              rc::gen::map(rc::gen::inRange(1, 800), [](int n) { return 25 * n; }))));
    PutAside() = default;
    explicit PutAside(std::vector<SoldLine> sold) : lines(std::move(sold)) {}
    void apply(Model &m) const override
    {
        MLayaway l;
        for (const SoldLine &s : lines) {
            l.qty.push_back(s.qty);
            l.delivered.push_back(0);
            l.unitCents.push_back(s.cents + s.cents * 16 / 100);
            l.goods.push_back(s.goods);
            m.stockOf(s.goods) -= s.qty;
        }
        m.layaways.push_back(l);
    }
    void run(const Model &m, Shop &s) const override
    {
        qv::checkout::DocumentInput in = Sell(true, lines).input();
        in.kind = ed::Layaway;
        in.status = 0;
        in.pmtForm = 7;
        const qv::checkout::DocumentResult r = qv::checkout::writeDocument(*dmData, in);
        RC_ASSERT(r.ok());
        s.layaways.push_back(r.id);
        std::vector<int> parts;
        QSqlQuery q = qv::run(dmData->dbQXV2(),
                              QStringLiteral("select id from documents_parts where id_doc = ? order by seq"), {r.id});
        while (q.next())
            parts.push_back(q.value(0).toInt());
        s.layawayParts.push_back(parts);
        Model after = m;
        apply(after);
        checkLedger(after, s);
    }
    void show(std::ostream &os) const override
    {
        os << "PutAside(";
        for (const SoldLine &l : lines)
            os << (&l == &lines.front() ? "" : ", ") << goodsName(l.goods)
               << " x" << l.qty << " at " << l.cents << "c";
        os << ")";
    }
};

// "Entregar" on a layaway line: units handed over into a note paid at once or
// owed, while another till hands over some of the same line meanwhile, or none.
struct Deliver : Command {
    int layaway = -1, line = 0, units = 1;
    int meanwhile = 0; // units another till hands over between this window's open and its save
    bool paid = *rc::gen::arbitrary<bool>();
    Deliver(int l, int ln, int n, int other, bool pay) : layaway(l), line(ln), units(n), meanwhile(other), paid(pay) {}
    explicit Deliver(const Model &m)
    {
        std::vector<std::pair<int, int>> owed;
        for (size_t i = 0; i < m.layaways.size(); ++i)
            for (size_t l = 0; l < m.layaways[i].qty.size(); ++l)
                if (m.layaways[i].pending(int(l)) > 0)
                    owed.emplace_back(int(i), int(l));
        if (owed.empty())
            return;
        std::tie(layaway, line) = *rc::gen::elementOf(owed);
        const int pending = int(m.layaways[layaway].pending(line));
        units = *rc::gen::inRange(1, pending + 1);
        meanwhile = *rc::gen::weightedOneOf<int>({{3, rc::gen::just(0)}, {1, rc::gen::inRange(1, pending + 1)}});
    }
    void checkPreconditions(const Model &m) const override
    {
        const bool valid = layaway >= 0 && layaway < int(m.layaways.size()) && line >= 0 &&
                           line < int(m.layaways[layaway].qty.size()) && units >= 1 && meanwhile >= 0 &&
                           units <= m.layaways[layaway].pending(line) && meanwhile <= m.layaways[layaway].pending(line);
        RC_PRE(valid);
    }
    // This till's save goes through only while the line still owes its units.
    bool saved(const Model &m) const { return units + meanwhile <= m.layaways[layaway].pending(line); }
    static void deliveredInModel(Model &m, int layaway, int line, int units, bool paid)
    {
        MLayaway &l = m.layaways[layaway];
        l.delivered[line] += units;
        l.exits.push_back({line, double(units), paid, false});
        MDoc d = paidNote(l.goods[line], units, l.unitCents[line]);
        if (!paid) {
            d.credit = true;
            d.saldo = d.total;
            d.paidAtSale = Currency();
            d.paid = {0};
        }
        m.docs.push_back(d);
    }
    void apply(Model &m) const override
    {
        const bool mine = saved(m);
        if (meanwhile > 0)
            deliveredInModel(m, layaway, line, meanwhile, false);
        if (mine)
            deliveredInModel(m, layaway, line, units, paid);
    }
    static lay::NoteInput note(int layaway, bool paid)
    {
        lay::NoteInput in;
        in.layaway = layaway;
        in.client = 1;
        in.state = paid ? lay::Pagado : lay::Pendiente;
        in.pmtForm = paid ? qv::checkout::Efectivo : 7;
        in.user = 1;
        in.paymentDate = in.delivery = QDate::currentDate();
        in.expires = QDate::currentDate().addDays(15);
        in.lines = ed::workLines(dmData->dbLocal());
        return in;
    }
    // The delivery window's work: the layaway's lines read, units of one handed over.
    static bool prepare(int layaway, int part, int units)
    {
        dmData->ClearTempParts();
        std::vector<lay::LayawayLine> lines = lay::layawayLines(dmData->dbQXV2(), layaway);
        for (lay::LayawayLine &l : lines)
            if (l.id == part)
                return lay::addDelivery(*dmData, l, l.price + l.tax, units);
        return false;
    }
    static void recordNote(Shop &s, const lay::NoteResult &r)
    {
        Sell::record(s, r.note);
    }
    void run(const Model &m, Shop &s) const override
    {
        const int id = s.layaways[layaway], part = s.layawayParts[layaway][line];
        std::optional<OtherTerminal> screen;
        if (m.windowOpen())
            screen.emplace();
        RC_ASSERT(prepare(id, part, units));
        const lay::NoteInput mine = note(id, paid);
        if (meanwhile > 0) {
            // The other till's delivery window, on the same line, saved first.
            RC_ASSERT(prepare(id, part, meanwhile));
            const lay::NoteResult r = lay::saveDelivery(*dmData, note(id, false));
            RC_ASSERT(r.ok());
            recordNote(s, r);
        }
        const QString before = value("select count(*) || '/' || coalesce(sum(qty_entregado), 0) from documents_parts "
                                     "where id_doc = ?",
                                     {id})
                                   .toString();
        const lay::NoteResult r = lay::saveDelivery(*dmData, mine);
        RC_ASSERT(r.ok() == saved(m));
        if (r.ok())
            recordNote(s, r);
        else
            RC_ASSERT(value("select count(*) || '/' || coalesce(sum(qty_entregado), 0) from documents_parts where "
                            "id_doc = ?",
                            {id})
                          .toString() == before);
        Model after = m;
        apply(after);
        checkLedger(after, s);
    }
    void show(std::ostream &os) const override
    {
        os << "Deliver(layaway " << layaway << ", line " << line << ", " << units << " units, "
           << (paid ? "paid" : "owed");
        if (meanwhile > 0)
            os << ", another till hands over " << meanwhile << " meanwhile";
        os << ")";
    }
};

} // namespace qvsim

// Returns at the till: units of a line back, for money, as a balance in favour,
// or off what is still owed, the goods back in stock.
#pragma once

#include "shop_model.h"
#include "accounts/returns/ReturnLines.h"
#include "accounts/returns/ReturnSave.h"

namespace qvsim {

struct Return : Command {
    int doc = -1, line = 0, units = 1;
    bool asBalance = *rc::gen::arbitrary<bool>(); // when money is due: a balance in favour, not cash
    Return(int sale, int saleLine, int n, bool balance) : doc(sale), line(saleLine), units(n), asBalance(balance) {}
    explicit Return(const Model &m)
    {
        std::vector<std::pair<int, int>> lines;
        for (size_t i = 0; i < m.docs.size(); ++i)
            for (size_t l = 0; l < m.docs[i].qty.size(); ++l)
                if (m.docs[i].qty[l] >= 1 && !m.docs[i].hasBalanceReturn())
                    lines.emplace_back(int(i), int(l));
        if (lines.empty())
            return;
        std::tie(doc, line) = *rc::gen::elementOf(lines);
        units = *rc::gen::inRange(1, int(m.docs[doc].qty[line]) + 1);
    }
    Currency value(const Model &m) const { return Currency::fromUnits(m.docs[doc].unitCents[line] * units) / Currency::fromUnits(100); }
    // A balance in favour only for a sale that owes nothing: what the return is worth then is all due.
    // A line given away is worth nothing back, so it makes no balance.
    // The return's options take a balance only on a paid note; one whose plan still
    // owes a late charge is pending, however little its balance says.
    bool inFavour(const Model &m) const
    {
        return asBalance && m.docs[doc].saldo == Currency() && !m.docs[doc].owesLateCharges() && value(m) > Currency();
    }
    void checkPreconditions(const Model &m) const override
    {
        const bool valid = doc >= 0 && doc < int(m.docs.size()) && m.docs[doc].hasLine(line) &&
                           units <= m.docs[doc].qty[line] && !m.docs[doc].hasBalanceReturn();
        RC_PRE(valid);
    }
    void apply(Model &m) const override
    {
        const bool favour = inFavour(m);
        MDoc &d = m.docs[doc];
        const Currency r = value(m);
        d.qty[line] -= units;
        d.paid[line] = std::min(d.paid[line], d.qty[line]);
        (favour ? d.inFavour : d.returned)[line] += units;
        ++d.returns;
        m.stockOf(d.goods[line]) += units;
        if (favour) {
            m.balances.push_back({r, false}); // the sale keeps its total; the balance is the return's
        } else {
            d.total -= r;
            const Currency off = std::min(r, d.saldo);
            d.givenBack += r - off;
            d.saldo -= off;
            lowerPlanInModel(d, off, nullptr);
        }
        // Returned whole: nothing is left for its plan to collect.
        if (std::none_of(d.qty.begin(), d.qty.end(), [](double n) { return n > 0; }))
            for (MInstalment &i : d.plan)
                i.cancelled = i.cancelled || !i.paid;
    }
    // The return window as it opens on the sale, these units moved to the
    // returned list and "&Ok" pressed: what its save is given.
    qv::acct::ReturnInput input(const Model &m, const Shop &s) const
    {
        namespace acct = qv::acct;
        const auto sale = acct::returnSale(dmData->dbQXV2(), s.docs[doc]);
        RC_ASSERT(sale.has_value());
        dmData->Load_parts(s.docs[doc]);
        acct::clearReturned(dmData->dbLocal());
        // The line as it stands: an editor's write-back numbers the lines again.
        const int seq = qvtest::mainValue("select seq from documents_parts where id = ?", {s.parts[doc][line]}).toInt();
        bool moved = false;
        for (const acct::SaleLine &l : acct::saleLines(dmData->dbLocal()))
            if (l.seq == seq) {
                acct::moveToReturn(dmData->dbLocal(), l, units, true);
                moved = true;
            }
        RC_ASSERT(moved);
        acct::ReturnInput in = acct::returnInput(dmData->dbQXV2(), dmData->dbLocal(), *sale, 1, 1);
        RC_ASSERT(in.ret.total == value(m));
        if (in.money.d > Currency())
            in.kind = inFavour(m) ? acct::BalanceInFavour : acct::MoneyBack;
        in.note = QStringLiteral("devolución");
        return in;
    }
    // The ids a saved return gave: its document, and its balance when in favour.
    static void keep(Shop &s, int id, bool inFavour)
    {
        s.returns.push_back(id);
        if (inFavour)
            s.balances.push_back(qvtest::mainValue("select id from saldos where id_doc_generate = ?", {id}).toInt());
    }
    static void keep(Shop &s, const qv::acct::ReturnInput &in, const qv::acct::ReturnResult &r)
    {
        keep(s, r.id, in.kind == qv::acct::BalanceInFavour);
    }
    void run(const Model &m, Shop &s) const override
    {
        namespace acct = qv::acct;
        std::optional<OtherTerminal> other;
        if (m.windowOpen())
            other.emplace(); // a window stays open on this till: the return is another's
        const acct::ReturnInput in = input(m, s);
        const acct::ReturnResult r = acct::saveReturn(*dmData, in);
        RC_ASSERT(r.ok());
        keep(s, in, r);
        Model after = m;
        apply(after);
        checkLedger(after, s);
    }
    void show(std::ostream &os) const override
    {
        os << "Return(document " << doc << ", line " << line << ", " << units << " units"
           << (asBalance ? ", as a balance when due" : "") << ")";
    }
};

} // namespace qvsim

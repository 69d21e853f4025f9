// A balance in favour, made by a return, used to pay part of a sale.
#pragma once

#include "sales_commands.h"

namespace qvsim {

struct SellOnBalance : Command {
    int balance = -1;
    int extra = 25 * *rc::gen::inRange(0, 400); // the sale's price beyond the balance, before tax
    SellOnBalance(int used, int moreCents) : balance(used), extra(moreCents) {}
    explicit SellOnBalance(const Model &m)
    {
        if (!m.balances.empty())
            balance = *rc::gen::inRange(0, int(m.balances.size()));
    }
    // One plain unit priced to cover the balance: its price before tax, a multiple of 25 cents.
    Sell sale(const Model &m) const
    {
        const long long owed = std::llround(m.balances[balance].amount.toDouble() * 100);
        const long long cents = (owed * 100 + 115) / 116;
        return Sell(false, {SoldLine{Goods::Plain, 1, int((cents + 24) / 25 * 25) + extra}});
    }
    void checkPreconditions(const Model &m) const override
    {
        const bool valid = balance >= 0 && balance < int(m.balances.size());
        RC_PRE(valid);
    }
    void apply(Model &m) const override
    {
        // A balance already used elsewhere is refused and the sale writes nothing.
        if (m.balances[balance].applied)
            return;
        sale(m).apply(m);
        m.docs.back().paidAtSale -= m.balances[balance].amount;
        m.balances[balance].applied = true;
    }
    void run(const Model &m, Shop &s) const override
    {
        qv::checkout::DocumentInput in = sale(m).input();
        const Currency b = m.balances[balance].amount;
        in.tenders[qv::checkout::Efectivo] = in.total - b;
        in.received = in.total - b;
        in.balanceAmount = b;
        in.balances = {{s.balances[balance],
                        qvtest::mainValue("select id_doc_generate from saldos where id = ?", {s.balances[balance]}).toInt(),
                        b}};
        const qv::checkout::DocumentResult r = qv::checkout::writeDocument(*dmData, in);
        RC_ASSERT(r.ok() != m.balances[balance].applied);
        if (r.ok())
            Sell::record(s, r.id);
        Model after = m;
        apply(after);
        checkLedger(after, s);
    }
    void show(std::ostream &os) const override { os << "SellOnBalance(" << balance << ", " << extra << "c more)"; }
};

} // namespace qvsim

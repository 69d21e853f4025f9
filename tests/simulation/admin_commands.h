// The system reset.
#pragma once

#include "shop_model.h"
#include "core/admin/SystemReset.h"

namespace qvsim {

// "Reconfigurar sistema" with "Eliminar todo registro de ventas": the sales and
// their payments and the cash moves go, the counters start again, stock stays as it is.
struct ResetSales : Command {
    void checkPreconditions(const Model &m) const override { RC_PRE(!m.windowOpen()); }
    void apply(Model &m) const override
    {
        m.docs.clear();
        m.payments.clear();
        m.balances.clear();
        m.layaways.clear();
        m.accounts.clear();
        m.online.clear();
        m.cashIn = m.cashOut = m.otherMoney = Currency(); // the till's cash moves go with the sales
        for (const Goods g : AllGoods)
            m.kardexFrom[int(g)] = m.stockOf(g) - m.entryNet[int(g)];
    }
    void run(const Model &m, Shop &s) const override
    {
        qv::reset::Plan plan;
        qv::reset::addOption(plan, qv::reset::Option::Sales);
        QString error;
        RC_ASSERT(runResetPlan(plan, &error));
        s.docs.clear();
        s.parts.clear();
        s.payments.clear();
        s.returns.clear();
        s.balances.clear();
        s.layaways.clear();
        s.layawayParts.clear();
        s.accounts.clear();
        s.online.clear();
        Model after = m;
        apply(after);
        checkLedger(after, s);
    }
    void show(std::ostream &os) const override { os << "ResetSales"; }
};

} // namespace qvsim

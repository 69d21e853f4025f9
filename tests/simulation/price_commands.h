// Cost changes and price runs.
#pragma once

#include "shop_model.h"

namespace qvsim {

// A cost typed on a till: the product is marked for the next price run.
struct ChangeCost : Command {
    // The upper bound is exclusive, so costs run from 25 to 49975 cents in steps of 25; a draw of
    // 3 gives 75, written to the product as 0.75.
    int cents = 25 * *rc::gen::inRange(1, 2000);
    void apply(Model &m) const override { m.costCents = cents; }
    void run(const Model &m, Shop &s) const override
    {
        qvtest::exec(dmData->dbQXV2(), "update products set price_cost = ?, f_update_prices = 1 where id = ?",
                     {(Currency::fromUnits(cents) / Currency::fromUnits(100)).toSql(), PricedProduct});
        // The incoming model is const, so the expected state is built on a copy for the ledger
        // check.
        Model after = m;
        apply(after);
        checkLedger(after, s);
    }
    void show(std::ostream &os) const override { os << "ChangeCost(" << cents << "c)"; }
};

// A partial price run; another till may change the cost after the run read it.
struct RecalcPrices : Command {
    // Zero means no other till interferes, and it is drawn as often as a cost of 25 to 49975
    // cents.
    int concurrentCents = *rc::gen::weightedOneOf<int>(
        {{1, rc::gen::just(0)}, {1, rc::gen::map(rc::gen::inRange(1, 2000), [](int n) { return 25 * n; })}});
    // A run alone leaves the model's cost as it was; only a competing change moves it.
    void apply(Model &m) const override
    {
        if (concurrentCents > 0)
            m.costCents = concurrentCents;
    }
    void run(const Model &m, Shop &s) const override
    {
        qv::prices::RecalcProgress progress;
        const int cents = concurrentCents;
        progress.start = [cents](int) {
            if (cents <= 0)
                return;
            // A connection of its own keeps this write apart from the one the price run is using.
            QSqlDatabase other = QSqlDatabase::cloneDatabase(dmData->dbQXV2(), "qv_simulated_till");
            if (other.open())
                qvtest::exec(other, "update products set price_cost = ?, f_update_prices = 1 where id = ?",
                             {(Currency::fromUnits(cents) / Currency::fromUnits(100)).toSql(), PricedProduct});
            other.close();
        };
        QSqlDatabase db = dmData->dbQXV2();
        const qv::prices::RecalcResult r = qv::prices::recalculatePrices(db, true, Pricing, progress);
        // Qt wants no handle left on a connection being removed; the callback's has gone out of
        // scope by now, and an unknown name is ignored.
        QSqlDatabase::removeDatabase("qv_simulated_till");
        RC_ASSERT(!r.failed);
        Model after = m;
        apply(after);
        checkLedger(after, s);
    }
    void show(std::ostream &os) const override
    {
        os << "RecalcPrices(" << (concurrentCents > 0 ? "another till sets the cost to " : "alone");
        if (concurrentCents > 0)
            os << concurrentCents << "c";
        os << ")";
    }
};

} // namespace qvsim

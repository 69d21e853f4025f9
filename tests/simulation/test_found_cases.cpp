// Days the simulator found breaking the ledger, played again step by step.

#include "payment_commands.h"
#include "returns_commands.h"
#include "sales_commands.h"
#include "shop_model.h"

#include <gtest/gtest.h>

namespace {

using namespace qvsim;
using Steps = std::vector<std::shared_ptr<const Command>>;

class FoundCases : public ShopFixture {};

TEST_F(FoundCases, ReturnsLeaveTheLedgerWhole)
{
    const SoldLine kit{Goods::Kit, 2, 25}, lot{Goods::Lot, 2, 25}, plain{Goods::Plain, 1, 25};
    const struct {
        const char *name;
        Steps steps;
    } cases[] = {
        // The kit's parts went back as the catalogue's kit says (none here), not as
        // the sale took them, and a part kept by lot got no lot back.
        {"a kit returned gives back the parts its sale took",
         {std::make_shared<const Sell>(false, std::vector{kit}), std::make_shared<const Return>(0, 0, 1, false)}},
        // The line kept its paid quantity of 2 while holding 1.
        {"a paid line returned in part stays paid only for what it holds",
         {std::make_shared<const Sell>(false, std::vector{lot}), std::make_shared<const Return>(0, 0, 1, false)}},
        // The payment's record of what it paid on the line outlived the line.
        {"a line returned whole takes its payments' records with it",
         {std::make_shared<const Sell>(true, std::vector{plain}), std::make_shared<const Pay>(0, 1, 0),
          std::make_shared<const Return>(0, 0, 1, false)}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        EXPECT_EQ(replay(c.steps), "");
    }
}

} // namespace

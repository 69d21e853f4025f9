// An entry line whose cost came from the product as the editor read it, saved
// after another till changed that product: its cost is not put back over the
// other till's change.

#include "OtherTill.h"
#include "inventory/entries/EntrySave.h"
#include "inventory_fixture.h"

using namespace qv::inventory;

namespace {

// Checks whether saving an entry goes through when its line was built before another till changed
// product 10. The line is first built in the local database from the product as it stood, then the
// other till's statement runs, and last the save meets the changed row; that order is what makes
// the line's cost stale. A save that would put a cost drawn from the old one over a new one is
// refused with nothing written, while typed costs and sold stock do not stop it.
class EntryStaleCost : public qvtest::EntryFixture {
protected:
    // Product keeps the cost the product gave and Typed enters 80 while adding. The other two
    // enter 80 in the cost editor and keep either that figure or its average with the stock.
    enum class Cost { Product, Typed, EditedTyped, EditedAverage };

    // The line as the editor builds it on this till: added, then maybe edited in the cost editor.
    void addLine(Cost how, double qty)
    {
        const EntryProduct p = entryProduct(10);
        AddRequest add;
        add.qty = qty;
        if (how == Cost::Typed)
            add.enteredCost = money("80");
        ASSERT_EQ(addProductLine(dmData->dbQXV2(), dmData->dbLocal(), p, add, [] { return true; }), AddOutcome::Added);
        if (how == Cost::EditedTyped || how == Cost::EditedAverage) {
            InItem l = readLines(dmData->dbLocal()).front();
            const qv::Currency typed = money("80");
            // 10 new units at 80 against 10 in stock at 100 average 90. The old cost and quantity
            // come from the line, so the average is as old as the line.
            const AverageCost a =
                averageAtQuantities(typed, l.qty, qv::Currency::fromDouble(l.costo_anteriorNeto), l.qty_previo, p.rate);
            applyCostEdit(l, {typed, false, l.desc_short, true, how == Cost::EditedAverage, a.withoutTax, a.tax, a.withTax},
                          p.rate);
            updateLine(dmData->dbLocal(), l);
        }
    }
    EntryHeader header(bool updateCost = true)
    {
        EntryHeader h;
        h.motiveId = 1;
        h.date = QDate(2026, 3, 2);
        h.userId = 1;
        h.updateCost = updateCost;
        return h;
    }
    int entries() { return mainValue(QStringLiteral("select count(*) from depot_in")).toInt(); }
};

TEST_F(EntryStaleCost, OtherTillsCostChangeIsNotOverwritten)
{
    struct Case {
        const char *name;
        Cost how;
        const char *meanwhile; // the other till's statement on product 10
        bool updateCost;
        bool refused;
        const char *costAfter;
    };
    // A refusal takes three things together: a cost drawn from the product, a change of price_cost
    // by the other till, and a header that updates costs.
    const Case cases[] = {
        {"product's cost, re-costed", Cost::Product, "update products set price_cost = 130 where id = 10", true, true, "130"},
        {"average, re-costed", Cost::EditedAverage, "update products set price_cost = 130 where id = 10", true, true, "130"},
        {"typed cost, re-costed", Cost::Typed, "update products set price_cost = 130 where id = 10", true, false, "80"},
        {"typed in the editor, re-costed", Cost::EditedTyped, "update products set price_cost = 130 where id = 10", true,
         false, "80"},
        {"product's cost, costs not updated", Cost::Product, "update products set price_cost = 130 where id = 10", false,
         false, "130"},
        {"product's cost, stock sold", Cost::Product, "update products set inv_qty = inv_qty - 3 where id = 10", true,
         false, "100"},
        {"average, stock sold", Cost::EditedAverage, "update products set inv_qty = inv_qty - 3 where id = 10", true,
         false, "90"},
    };
    for (const Case &c : cases) {
        // The fixture is set up once per test, not per case, so the previous case's rows are
        // deleted by hand; the count of entries below relies on it.
        SCOPED_TRACE(c.name);
        main(QStringLiteral("delete from depot_in_items"));
        main(QStringLiteral("delete from depot_in"));
        main(QStringLiteral("delete from products"));
        clearLines(dmData->dbLocal());
        product(10, 10, "100", 0);
        addLine(c.how, 10);
        qvtest::otherTill(QString::fromLatin1(c.meanwhile));
        // Read after the other till's statement: 7 if it sold 3, otherwise 10, so an accepted save
        // must end at 17 or 20.
        const double stockMet = product(10, "inv_qty").toDouble();

        const SaveResult r = saveInventoryEntry(*dmData, header(c.updateCost), readLines(dmData->dbLocal()));
        // With 3 units sold the average stays at 90; it is not weighed again with the 7 left.
        EXPECT_EQ(qv::Currency::fromVariant(product(10, "price_cost")), money(c.costAfter));
        if (c.refused) {
            EXPECT_EQ(r.id, 0);
            EXPECT_EQ(r.message, costChangedMessage(QStringLiteral("P10")));
            EXPECT_EQ(entries(), 0);
            EXPECT_DOUBLE_EQ(product(10, "inv_qty").toDouble(), stockMet);
        } else {
            EXPECT_GT(r.id, 0) << qPrintable(r.message + r.error);
            EXPECT_DOUBLE_EQ(product(10, "inv_qty").toDouble(), stockMet + 10);
        }
    }
}

// The refusal's advice holds: the line added again weighs the other till's cost and saves.
TEST_F(EntryStaleCost, LineAddedAgainSaves)
{
    product(10, 10, "100", 0);
    addLine(Cost::EditedAverage, 10);
    qvtest::otherTill(QStringLiteral("update products set price_cost = 120 where id = 10"));
    ASSERT_EQ(saveInventoryEntry(*dmData, header(), readLines(dmData->dbLocal())).id, 0);

    // The refused line has to go first, because addLine edits the front line of the table.
    clearLines(dmData->dbLocal());
    addLine(Cost::EditedAverage, 10);
    const SaveResult r = saveInventoryEntry(*dmData, header(), readLines(dmData->dbLocal()));
    EXPECT_GT(r.id, 0);
    // 10 units at 80 with 10 at 120 give 100, and the previous cost of 120 is the other till's.
    EXPECT_EQ(qv::Currency::fromVariant(product(10, "price_cost")), money("100"));
    EXPECT_EQ(qv::Currency::fromVariant(product(10, "price_costo_previo")), money("120"));
    EXPECT_EQ(entries(), 1);
}

} // namespace

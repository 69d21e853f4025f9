// Cost split and weighted average of entry lines, and how adding a product
// groups or makes lines in the staging table.

#include "inventory/entries/EntryCosts.h"
#include "inventory_fixture.h"

using namespace qv::inventory;
using qv::Currency;

namespace {
// Checks the arithmetic of an entry line and the rules by which lines enter the staging table. The
// first test calls the split and average functions on plain values, with no database. The others
// go through addProductLine with products set up in the main database, then read the staging table
// back with readLines. Amounts are written as text and turned into Currency, so they are compared
// exactly; the text must be a valid amount, because the parse result is dereferenced unchecked.
Currency money(const char *text) { return *Currency::fromString(QString::fromLatin1(text)); }
} // namespace

// The split and the average on the cases the capture screen meets.
TEST(EntryCosts, SplitAndAverageTable)
{
    // One row is one call of splitCost: the typed cost, the product's own cost, the discount in
    // percent and whether the typed cost includes tax, then the three expected amounts. At 16
    // percent, 116 with tax gives 116 / 1.16 = 100 and a tax of 16; 10 percent off that makes 90 +
    // 14.4 = 104.4.
    struct Case {
        const char *name;
        const char *entered, *before;
        double discount;
        bool incl;
        const char *price, *tax, *withTax;
    } cases[] = {
        {"tax included", "116", "0", 0, true, "100", "16", "116"},
        {"tax added", "100", "0", 0, false, "100", "16", "116"},
        {"ten percent off, included", "116", "0", 10, true, "90", "14.4", "104.4"},
        {"no cost typed takes the product's", "0", "232", 0, true, "200", "32", "232"},
    };
    const Currency rate = rateOfPercent(16);
    for (const Case &c : cases) {
        const CostSplit s = splitCost(money(c.entered), money(c.before), rate, c.discount, c.incl);
        EXPECT_EQ(s.price, money(c.price)) << c.name;
        EXPECT_EQ(s.tax, money(c.tax)) << c.name;
        EXPECT_EQ(s.priceWithTax, money(c.withTax)) << c.name;
        // The discount goes in as a percentage and comes out as a fraction: 10 becomes 0.1.
        EXPECT_DOUBLE_EQ(s.discount, c.discount / 100) << c.name;
    }

    // Stock comes first, the new line second: (10 x 116 + 10 x 232) / 20 = 174 with tax, and 174 /
    // 1.16 = 150 without.
    const AverageCost a = averageCost(money("116"), 10, money("232"), 10, rate);
    EXPECT_EQ(a.withTax, money("174"));
    EXPECT_EQ(a.withoutTax, money("150"));
    EXPECT_EQ(a.tax, money("24"));
    // Stock -5 made good by 5: nothing to weigh, the line's own cost.
    const AverageCost zero = averageCost(money("116"), -5, money("58"), 5, rate);
    EXPECT_EQ(zero.withTax, money("58"));
    EXPECT_EQ(zero.withoutTax, money("50"));
}

// Adds lines the way the capture does, with the answer to the maximum question held in confirm.
class EntryLinesTest : public qvtest::EntryFixture {
protected:
    AddOutcome add(int id, double qty, const char *cost, bool noGroup = false, std::optional<LotData> lot = {},
                   int size = 0)
    {
        AddRequest r;
        r.enteredCost = money(cost);
        r.qty = qty;
        r.costsIncludeTax = true;
        r.noGroup = noGroup;
        r.lot = lot;
        r.sizeId = size;
        // The lambda reads confirm when it is called, so a test can change the answer between two
        // calls of add().
        return addProductLine(dmData->dbQXV2(), dmData->dbLocal(), entryProduct(id), r, [this] { return confirm; });
    }
    bool confirm = true;
};

// Scanning twice groups at the first cost; no grouping, lots and other sizes make new lines.
TEST_F(EntryLinesTest, GroupingRules)
{
    addTax16();
    product(10, 10, "116");
    product(11, 0, "116", 1, QStringLiteral("b_lote = 1"));
    product(12, 0, "116", 1, QStringLiteral("b_tallas_colores = 1"));
    EXPECT_EQ(add(10, 2, "116"), AddOutcome::Added);
    // The second cost of 232 is dropped: the line keeps price 100 and becomes 5 x 116 = 580.
    EXPECT_EQ(add(10, 3, "232"), AddOutcome::Grouped);
    auto lines = readLines(dmData->dbLocal());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_DOUBLE_EQ(lines[0].qty, 5);
    EXPECT_EQ(lines[0].price, money("100"));
    EXPECT_EQ(lines[0].total, money("580"));

    EXPECT_EQ(add(10, 1, "116", true), AddOutcome::Added);
    LotData lot;
    lot.number = QStringLiteral("L1");
    EXPECT_EQ(add(11, 1, "116", false, lot), AddOutcome::Added);
    // The same lot number twice still makes two lines, whereas a repeated size is grouped.
    EXPECT_EQ(add(11, 1, "116", false, lot), AddOutcome::Added);
    EXPECT_EQ(add(12, 1, "116", false, {}, 7), AddOutcome::Added);
    EXPECT_EQ(add(12, 1, "116", false, {}, 8), AddOutcome::Added);
    EXPECT_EQ(add(12, 1, "116", false, {}, 7), AddOutcome::Grouped);
    lines = readLines(dmData->dbLocal());
    // Order of the lines: product 10 grouped, product 10 ungrouped, two lots, size 7 with 2
    // pieces, size 8. That is 11 pieces at 116, hence the total of 1276.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[1].id, 2);
    EXPECT_EQ(lines[2].b_caducidad, 1);
    // The lot was given no expiry date, and S/D is the text that stands in its place.
    EXPECT_EQ(lines[2].strdt_caducidad, QStringLiteral("S/D"));
    EXPECT_DOUBLE_EQ(lines[4].qty, 2);
    EXPECT_EQ(entryTotal(dmData->dbLocal()), money("1276"));
}

// A refused maximum adds nothing, a maximum of 0 is none set; a line's average
// follows stock and cost.
TEST_F(EntryLinesTest, MaximumAndAverage)
{
    addTax16();
    product(10, 10, "116");
    product(11, 10, "116");
    main(QStringLiteral("update products set inv_max = 0 where id = 11"));
    // With confirm false, any question about the maximum would refuse the line, so Added shows
    // that a maximum of 0 raises none.
    confirm = false;
    EXPECT_EQ(add(11, 500, "116"), AddOutcome::Added);
    // Emptied so that the check for no lines below speaks of product 10 alone.
    local(QStringLiteral("delete from in_items"));
    main(QStringLiteral("update products set inv_max = 15 where id = 10"));
    // Stock 10 plus 10 is 20, above the maximum of 15, and the answer is no.
    EXPECT_EQ(add(10, 10, "232"), AddOutcome::RefusedMaximum);
    EXPECT_TRUE(readLines(dmData->dbLocal()).empty());
    confirm = true;
    EXPECT_EQ(add(10, 10, "232"), AddOutcome::Added);
    const InItem l = readLines(dmData->dbLocal()).front();
    EXPECT_DOUBLE_EQ(l.costo_nuevo, 174);
    EXPECT_DOUBLE_EQ(l.price_nuevo, 150);
    EXPECT_DOUBLE_EQ(l.tax_nuevo, 24);
    EXPECT_DOUBLE_EQ(l.qty_last, 20);

    // The edit works on a copy in memory and is given no database, so the staged line keeps its
    // quantity of 10.
    InItem edited = l;
    applyQuantityEdit(edited, 30, QStringLiteral("nota"), rateOfPercent(16));
    EXPECT_EQ(edited.total, money("6960"));
    EXPECT_DOUBLE_EQ(edited.qty_last, 40);
    EXPECT_DOUBLE_EQ(edited.costo_nuevo, 203); // (10 x 116 + 30 x 232) / 40
}

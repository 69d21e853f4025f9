// The mass change of costs and sale prices on a real Firebird file: the
// derivation as a table, the filters and fixed prices, and one transaction that
// leaves everything as it was when a row is refused.

#include "TestDb.h"
#include "TestEnv.h"
#include "core/modules/dm_data.h"
#include "products/price/MassPriceChange.h"

using namespace qv::products;
using qv::Currency;

namespace {

// Checks the arithmetic of a mass price change on plain values first, then the change itself on a
// database. The fixture connects the main database, and its product helper stores rows whose two
// sale prices already fit a cost of 100. massPriceChange then works on dmData, and the cost and
// price helpers read the stored result back. These helpers share the global dmData, so they work
// only after SetUp has connected it. The rules test needs no database and uses no fixture.
void execMain(const QString &sql, const QVariantList &values = {}) { qvtest::exec(dmData->dbQXV2(), sql, values); }

// The result of fromString is dereferenced unchecked, so the text must be a valid amount.
Currency money(const char *text) { return *Currency::fromString(QString::fromLatin1(text)); }

class MassPriceChangeTest : public qvtest::CoreTest {
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        // The base set-up runs first; the helpers below reach the main database through dmData and
        // need this connection.
        connectMain();
    }
    void product(int id, const char *cost, int prov = 0, int fixed = 0)
    {
        // B_SENDONLINE starts at 1, so a test can tell a changed product from an untouched one.
        execMain(QStringLiteral("insert into products (id, code, desc_short, price_cost, id_prov, "
                                        "B_PRICE_VENTA_FIJO, B_SENDONLINE) values (?, ?, 'P', ?, ?, ?, 1)"),
                         {id, QString::number(id), QString::fromLatin1(cost), prov, fixed});
        // 130 and 150 are what 30 % and 50 % on a cost of 100 give. With another cost the product
        // would start with prices that do not follow from it.
        for (auto [pdef, percent, price] : {std::tuple{1, 30, "130"}, std::tuple{2, 50, "150"}})
            execMain(QStringLiteral("insert into products_prices (id_product, id_pdef, percent, price) "
                                            "values (?, ?, ?, ?)"),
                             {id, pdef, percent, QString::fromLatin1(price)});
    }
    static Currency cost(int id)
    {
        return Currency::fromVariant(qvtest::mainValue(QStringLiteral("select price_cost from products where id = ?"), {id}));
    }
    static Currency price(int id, int pdef)
    {
        return Currency::fromVariant(qvtest::mainValue(
            QStringLiteral("select price from products_prices where id_product = ? and id_pdef = ?"), {id, pdef}));
    }
};

} // namespace

// The derivation step by step: percentage and amount, both directions, and the
// tax settings on a cost that includes a 16 % tax.
TEST(MassPriceRules, DerivedCostsAndPrices)
{
    // A negative percentage turns the direction round: -10 with increase off gives 110. In the
    // last row 33.3333 % of 0.015 is 0.0049999995, and the sum comes out as 0.02 at four decimals.
    const struct
    {
        bool byPercent;
        double percent;
        const char *amount;
        bool increase;
        const char *cost, *newCost;
    } costs[] = {{true, 10, "0", true, "100", "110"},  {true, 10, "0", false, "100", "90"},
                 {true, -10, "0", false, "100", "110"}, {true, 12.5, "0", true, "100", "112.5"},
                 {false, 0, "7.25", true, "100", "107.25"}, {true, 33.3333, "0", true, "0.015", "0.02"}};
    for (const auto &c : costs) {
        MassChange m;
        m.byPercent = c.byPercent;
        m.percent = c.percent;
        m.amount = money(c.amount);
        m.increase = c.increase;
        EXPECT_EQ(changedAmount(money(c.cost), m), money(c.newCost)) << c.percent << " " << c.cost;
    }
    MassChange up10;
    up10.percent = 10;
    // Arguments are the new cost, the profit percentage, the old price, the fixed-price flag, the
    // tax, the change and the tax settings. A price that is not fixed is rebuilt from the cost:
    // 110 plus 30 % is 143.
    EXPECT_EQ(derivedPrice(money("110"), 30, money("130"), false, 0, up10, {}), money("143"));
    EXPECT_EQ(derivedPrice(money("110"), 50, money("150"), false, 0, up10, {}), money("165"));
    EXPECT_EQ(derivedPrice(money("110"), 50, money("150"), true, 0, up10, {}), money("165")); // fixed: moved like the cost
    PriceSettings costWithTax, bothWithTax;
    costWithTax.costIncludesTax = bothWithTax.costIncludesTax = true;
    bothWithTax.saleIncludesTax = true;
    // 116 less its 16 % tax is 100, and 50 % on top gives 150. With tax in the sale price too, 150
    // becomes 174.
    EXPECT_EQ(derivedPrice(money("116"), 50, {}, false, 16, up10, costWithTax), money("150"));
    EXPECT_EQ(derivedPrice(money("116"), 50, {}, false, 16, up10, bothWithTax), money("174"));

    // A change that would move nothing gets an error text in both modes, by percentage and by
    // amount.
    MassChange zero;
    EXPECT_FALSE(zeroChangeError(zero).isEmpty());
    zero.byPercent = false;
    EXPECT_FALSE(zeroChangeError(zero).isEmpty());
    MassChange ticked = up10;
    // A filter that holds 0 counts as ticked with no value chosen; an unset filter does not count
    // as ticked.
    ticked.cat = 0;
    EXPECT_EQ(filterRefusal(ticked), QStringLiteral("Seleccione un valor para cada filtro marcado."));
    ticked.cat = 4;
    EXPECT_TRUE(filterRefusal(ticked).isEmpty());
}

// The filter and the fixed-price switch choose the products; every changed
// product gets upload mark 2.
TEST_F(MassPriceChangeTest, FiltersAndFixedPrices)
{
    product(1, "100", 5);
    product(2, "100", 6);
    product(3, "100", 5, 1);
    MassChange c;
    c.percent = 10;
    c.prov = 5;
    MassChangeOutcome out = massPriceChange(*dmData, c, {});
    ASSERT_TRUE(out.ok) << qPrintable(out.message);
    EXPECT_EQ(out.message, QStringLiteral("Se modificaron 1 productos."));
    EXPECT_EQ(cost(1), money("110"));
    EXPECT_EQ(price(1, 1), money("143"));
    EXPECT_EQ(cost(2), money("100"));
    EXPECT_EQ(cost(3), money("100")); // a fixed price stays without "Aplicar en precios fijos"
    EXPECT_EQ(qvtest::mainValue(QStringLiteral("select b_sendonline from products where id = 1")).toInt(), 2);
    EXPECT_EQ(qvtest::mainValue(QStringLiteral("select b_sendonline from products where id = 2")).toInt(), 1);

    // With the filter reset and fixed prices allowed, the three products match. Product 1 is
    // raised a second time, from 110; the checks below read products 2 and 3, which start from
    // 100.
    c.fixedPrices = true;
    c.prov.reset();
    out = massPriceChange(*dmData, c, {});
    ASSERT_TRUE(out.ok);
    EXPECT_EQ(out.products, 3);
    EXPECT_EQ(cost(3), money("110"));
    EXPECT_EQ(price(3, 1), money("143")); // 130 moved by 10 %
    EXPECT_EQ(price(3, 2), money("165"));
    EXPECT_EQ(price(2, 2), money("165")); // derived from the new cost 110
}

// A row the database refuses undoes every cost and price already written.
TEST_F(MassPriceChangeTest, ARefusedRowChangesNothing)
{
    product(1, "100");
    product(2, "100");
    execMain(QStringLiteral("create exception e_precio 'precio bloqueado'"));
    // The trigger refuses one single row, the second price of product 2, so other costs and prices
    // can already be written when the error comes.
    execMain(QStringLiteral("create trigger tr_precio for products_prices before update as begin "
                                    "if (new.id_product = 2 and new.id_pdef = 2) then exception e_precio; end"));
    MassChange c;
    c.percent = 10;
    const MassChangeOutcome out = massPriceChange(*dmData, c, {});
    EXPECT_FALSE(out.ok);
    EXPECT_TRUE(out.message.startsWith(QStringLiteral("No se modificaron los precios: "))) << qPrintable(out.message);
    for (int id : {1, 2}) {
        EXPECT_EQ(cost(id), money("100"));
        EXPECT_EQ(price(id, 1), money("130"));
        EXPECT_EQ(price(id, 2), money("150"));
    }
}

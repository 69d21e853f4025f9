// Sale prices rebuilt from costs: the price of a percentage under the tax
// settings, custom and automatic price rows, fixed and open-price products, and
// a run over a thousand products with a batch that fails.

#include "TestDb.h"
#include "TestEnv.h"
#include "core/modules/PriceRecalc.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datapermisos.h"

#include <QSqlQuery>

using qv::Currency;
namespace pr = qv::prices;

namespace {

class PriceRecalc : public qvtest::CoreTest {
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        connectMain();
        main("insert into cat_taxes (id, name, clave, perc, tipo) values (1, 'IVA', '002', 16, 0)");
    }
    void main(const QString &sql, const QVariantList &values = {}) { qvtest::exec(dmData->dbQXV2(), sql, values); }
    QVariant value(const QString &sql, const QVariantList &values = {}) { return qvtest::mainValue(sql, values); }
    void product(int id, double cost, int custom = 0, int fixed = 0, int volatilePrice = 0, int prov = 0)
    {
        main("insert into products (id, code, desc_short, price_cost, id_tax, f_custom_prices, b_price_venta_fijo, "
             "f_price_volatile, id_prov, b_sendonline) values (?, ?, 'p', ?, 1, ?, ?, ?, ?, 0)",
             {id, QStringLiteral("C%1").arg(id), cost, custom, fixed, volatilePrice, prov});
    }
    void definition(int id, double percent, int autocreate, int isMain = 0)
    {
        main("insert into price_definitions (id, name, percent, is_main, f_autocreate) values (?, ?, ?, ?, ?)",
             {id, QStringLiteral("L%1").arg(id), percent, isMain, autocreate});
    }
    pr::RecalcResult run(bool onlyChanged = false, int batch = 300)
    {
        QSqlDatabase db = dmData->dbQXV2();
        return pr::recalculatePrices(db, onlyChanged, {true, true, false}, {}, batch);
    }
};

// The price of 30 % on a cost of 116 with 16 %, under each way of the settings.
TEST_F(PriceRecalc, PriceOfAPercentage)
{
    struct Case {
        pr::RecalcSettings s;
        double cost, expected;
    } cases[] = {
        {{true, true, false}, 116, 150.8}, // tax out of the cost, then into the price
        {{true, true, true}, 116, 150.8},  // percentage on the price with tax
        {{true, true, true}, 100, 130},
        {{false, false, false}, 100, 130},
    };
    for (const Case &c : cases) {
        const Currency base = pr::recalcBase(Currency::fromDouble(c.cost), 16, c.s);
        EXPECT_EQ(pr::recalcPrice(base, 16, 30, c.s), Currency::fromDouble(c.expected)) << c.cost;
    }
}

// Custom rows keep their percentages (a single one becomes main); automatic
// rows are regenerated from the definitions; fixed products are left alone;
// open-price products keep their rows but are marked for upload.
TEST_F(PriceRecalc, RowsByKindOfProduct)
{
    definition(1, 30, 1, 1);
    definition(2, 10, 1);
    definition(3, 50, 0);
    product(1, 100);
    main("insert into products_prices (id_product, id_pdef, price, is_main) values (1, 9, 1, 1)");
    product(2, 100, 1);
    main("insert into products_prices (id_product, id_pdef, percent, price, is_main) values (2, 1, 20, 1, 0)");
    product(3, 100, 0, 1);
    main("insert into products_prices (id_product, id_pdef, price, is_main) values (3, 1, 5, 1)");
    product(4, 100, 0, 0, 1);
    main("insert into products_prices (id_product, id_pdef, price, is_main) values (4, 1, 7, 1)");
    main("insert into products_prices (id_product, id_pdef, price, is_main) values (99, 1, 7, 1)"); // no product

    const pr::RecalcResult r = run();
    EXPECT_FALSE(r.failed);
    EXPECT_EQ(r.processed, 3);
    EXPECT_EQ(value("select count(*) from products_prices where id_product = 1").toInt(), 2);
    EXPECT_DOUBLE_EQ(value("select price from products_prices where id_product = 1 and id_pdef = 1").toDouble(), 130);
    EXPECT_DOUBLE_EQ(value("select price from products_prices where id_product = 2").toDouble(), 120);
    EXPECT_EQ(value("select is_main from products_prices where id_product = 2").toInt(), 1);
    EXPECT_DOUBLE_EQ(value("select price from products_prices where id_product = 3").toDouble(), 5);
    EXPECT_DOUBLE_EQ(value("select price from products_prices where id_product = 4").toDouble(), 7);
    EXPECT_EQ(value("select b_sendonline from products where id = 4").toInt(), 2);
    EXPECT_EQ(value("select b_sendonline from products where id = 3").toInt(), 0);
    EXPECT_EQ(value("select count(*) from products_prices where id_product = 99").toInt(), 0);
}

// A partial run touches only changed products and clears their mark.
TEST_F(PriceRecalc, PartialRunTakesChangedProducts)
{
    definition(1, 30, 1, 1);
    product(1, 100);
    product(2, 200);
    main("update products set f_update_prices = 1, b_sendonline = 1 where id = 2");
    EXPECT_EQ(run(true).processed, 1);
    EXPECT_EQ(value("select count(*) from products_prices where id_product = 1").toInt(), 0);
    EXPECT_EQ(value("select f_update_prices from products where id = 2").toInt(), 0);
    EXPECT_EQ(value("select b_sendonline from products where id = 2").toInt(), 2);
}

// A cost another till changes while a partial run goes keeps the product marked,
// so the next run prices it from the new cost.
TEST_F(PriceRecalc, CostChangedByAnotherTillDuringAPartialRunKeepsItsMark)
{
    definition(1, 30, 1, 1);
    product(1, 100);
    product(2, 200);
    main("update products set f_update_prices = 1 where id in (1, 2)");
    QSqlDatabase db = dmData->dbQXV2();
    pr::RecalcProgress progress;
    progress.start = [](int) {
        QSqlDatabase other = QSqlDatabase::cloneDatabase(dmData->dbQXV2(), "qv_other_till");
        ASSERT_TRUE(other.open());
        qvtest::exec(other, "update products set price_cost = 250, f_update_prices = 1 where id = 2");
        other.close();
    };
    EXPECT_EQ(pr::recalculatePrices(db, true, {true, true, false}, progress).processed, 2);
    QSqlDatabase::removeDatabase("qv_other_till");
    EXPECT_EQ(value("select f_update_prices from products where id = 1").toInt(), 0);
    EXPECT_EQ(value("select f_update_prices from products where id = 2").toInt(), 1);
    EXPECT_EQ(run(true).processed, 1);
    EXPECT_EQ(value("select f_update_prices from products where id = 2").toInt(), 0);
    const pr::RecalcSettings s{true, true, false};
    EXPECT_EQ(Currency::fromVariant(value("select price from products_prices where id_product = 2")),
              pr::recalcPrice(pr::recalcBase(Currency::fromDouble(250), 16, s), 16, 30, s));
}

// A partial run that fails keeps the "cost changed" mark of every product whose
// prices it did not write, and clears it with the prices of those it wrote.
TEST_F(PriceRecalc, FailedPartialRunKeepsTheMarksOfProductsNotReached)
{
    definition(1, 30, 1, 1);
    for (int id = 1; id <= 10; ++id)
        product(id, 100);
    product(11, 100, 0, 1); // a fixed sale price
    main("update products set f_update_prices = 1, b_sendonline = 1");
    QSqlQuery ddl(dmData->dbQXV2());
    ASSERT_TRUE(ddl.exec("CREATE EXCEPTION E_REFUSED 'refused'"));
    ASSERT_TRUE(ddl.exec("CREATE TRIGGER PP_REFUSE FOR PRODUCTS_PRICES BEFORE INSERT AS "
                         "BEGIN IF (NEW.ID_PRODUCT = 7) THEN EXCEPTION E_REFUSED; END"));
    // Three statements a product (old rows, new row, mark): batches of two products.
    const pr::RecalcResult r = run(true, 6);
    ASSERT_TRUE(r.failed);
    EXPECT_EQ(r.failedProduct, 7);
    for (int id = 1; id <= 10; ++id) {
        const bool written = id <= 6;
        EXPECT_EQ(value("select f_update_prices from products where id = ?", {id}).toInt(), written ? 0 : 1) << id;
        EXPECT_EQ(value("select count(*) from products_prices where id_product = ?", {id}).toInt(), written ? 1 : 0)
            << id;
    }
    EXPECT_EQ(value("select f_update_prices from products where id = 11").toInt(), 0);

    ASSERT_TRUE(ddl.exec("DROP TRIGGER PP_REFUSE"));
    EXPECT_FALSE(run(true, 6).failed);
    EXPECT_EQ(value("select count(*) from products where f_update_prices = 1").toInt(), 0);
    EXPECT_EQ(value("select count(*) from products_prices where id_product between 7 and 10").toInt(), 4);
}

// 1,000 products in batches of 300 statements; a statement of product 700
// fails: the batches before it stay, the run stops and names the product.
TEST_F(PriceRecalc, FailedBatchStopsAndKeepsTheOnesBefore)
{
    definition(1, 30, 1, 1);
    QSqlDatabase db = dmData->dbQXV2();
    db.transaction();
    for (int id = 1; id <= 1000; ++id)
        product(id, 100);
    db.commit();
    QSqlQuery ddl(db);
    ASSERT_TRUE(ddl.exec("CREATE EXCEPTION E_REFUSED 'refused'"));
    ASSERT_TRUE(ddl.exec("CREATE TRIGGER PP_REFUSE FOR PRODUCTS_PRICES BEFORE INSERT AS "
                         "BEGIN IF (NEW.ID_PRODUCT = 700) THEN EXCEPTION E_REFUSED; END"));
    const pr::RecalcResult r = run();
    EXPECT_TRUE(r.failed);
    EXPECT_EQ(r.failedProduct, 700);
    EXPECT_TRUE(r.error.contains("refused")) << qPrintable(r.error);
    // Two statements a product: batches of 150 products; the fifth (601-750) failed.
    EXPECT_EQ(value("select count(*) from products_prices").toInt(), 600);
    EXPECT_EQ(value("select max(id_product) from products_prices").toInt(), 600);
    EXPECT_LT(r.processed, 1000);

    // Through the data module: the failure is told with its product.
    dmData->FViewDataCosto = true;
    main("delete from products_prices");
    EXPECT_GT(dmdataPermisos->recalcular_precios(false, false), 0);
    const auto told = std::find_if(messages->asked.begin(), messages->asked.end(), [](const TMessageRequest &m) {
        return m.msg.startsWith("No se pudieron recalcular los precios del producto con id 700. Los precios anteriores "
                                "a él quedaron guardados.");
    });
    EXPECT_NE(told, messages->asked.end());
    EXPECT_TRUE(messages->last().startsWith("Se recalcularon un total de "));
}

// Cost data hidden: nothing runs and nothing is asked.
TEST_F(PriceRecalc, NothingWithoutCostData)
{
    dmData->FViewDataCosto = false;
    product(1, 100);
    EXPECT_EQ(dmdataPermisos->recalcular_precios(false, false), 0);
    EXPECT_TRUE(messages->asked.empty());
}

} // namespace

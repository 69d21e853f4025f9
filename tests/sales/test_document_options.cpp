// Rules of the document editor's options menu: the ad-hoc product's price, tax
// and cost, the heading of a conversion, a line's new unit price, and a cash
// movement's key.

#include "sale_products.h"
#include "sales/parking/DocumentOptions.h"

using qv::Currency;
namespace pk = qv::parking;

namespace {

class DocumentOptions : public qvtest::PricedSale {};

Currency money(double v) { return Currency::fromDouble(v); }

// 116.00 at 16 %: with tax included 100 + 16; without, 116 + 18.56, and the cost
// then carries the tax at the percentage over 100.
TEST_F(DocumentOptions, SpeedProductPriceTaxAndCost)
{
    const struct {
        bool included;
        double price, tax, cost, total;
    } cases[] = {
        {true, 100, 16, 50, 232},
        {false, 116, 18.56, 58, 269.12},
    };
    for (const auto &c : cases) {
        qv::SpeedProduct p;
        p.venta = money(116);
        p.cost = money(50);
        p.perc = 16;
        p.qty = 2;
        p.taxIncluded = c.included;
        const pk::SpeedLine l = pk::speedLine(p, -2);
        EXPECT_EQ(l.price, money(c.price)) << c.included;
        EXPECT_EQ(l.tax, money(c.tax)) << c.included;
        EXPECT_EQ(l.cost, money(c.cost)) << c.included;
        EXPECT_EQ(l.total, money(c.total)) << c.included;
    }
    qv::SpeedProduct p;
    p.venta = money(116);
    p.perc = 16;
    p.taxIncluded = true;
    p.desc = "Servicio";
    const int seq = pk::agregarProductoRapido(p);
    EXPECT_LT(line("id_prod", seq), 0);
    EXPECT_EQ(line("f_virtual", seq), 1);
    EXPECT_DOUBLE_EQ(line("precio_real", seq), 116);
    EXPECT_EQ(localValue("select code from parts where seq = ?", {seq}).toString(), "S/D");
}

TEST_F(DocumentOptions, ConversionHeadings)
{
    EXPECT_EQ(pk::conversionHeading(0), "CONVERTIR NOTA A FACTURA");
    EXPECT_EQ(pk::conversionHeading(3), "CONVERTIR COTIZACIÓN A NOTA");
    EXPECT_EQ(pk::conversionHeading(5), "CONVERTIR ");
}

// A discounted line at a new unit price loses its discount; the quantity stays.
TEST_F(DocumentOptions, NewUnitPriceRemovesTheDiscount)
{
    priced(10, "Caja", 100);
    addLine({1, 10, 3});
    local("update parts set price = 90, tax = 14.4, precio_real = 116, perc_desc = 10, cDescIndividual = 10, "
          "monto_desc = 30, total = 313.2, id_tax = 1 where seq = 1");
    const int id = localValue("select id from parts where seq = 1").toInt();
    ASSERT_TRUE(pk::modificarPrecio(id, money(58), false));
    EXPECT_DOUBLE_EQ(line("price", 1), 50);
    EXPECT_DOUBLE_EQ(line("tax", 1), 8);
    EXPECT_DOUBLE_EQ(line("total", 1), 174);
    EXPECT_DOUBLE_EQ(line("monto_desc", 1), 0);
    EXPECT_DOUBLE_EQ(line("qty", 1), 3);
    EXPECT_FALSE(pk::modificarPrecio(id + 40, money(58), false));
}

// A movement's ticket is looked up by the key its insert returned.
TEST_F(DocumentOptions, CashMovementKeyFromItsInsert)
{
    const int first = pk::insertCashMovement(dmData->dbQXV2(), 1, money(250.5), false);
    const int second = pk::insertCashMovement(dmData->dbQXV2(), 1, money(20), true);
    ASSERT_GT(first, 0);
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(mainValue("select b_tipo from tbl_fondocaja where id = ?", {second}).toInt(), 1);
    EXPECT_DOUBLE_EQ(mainValue("select amount from tbl_fondocaja where id = ?", {first}).toDouble(), 250.5);
}

// The dollar's rate is read and written as four exact decimals; without the
// dollar there is no rate.
TEST_F(DocumentOptions, DollarRate)
{
    main("update cat_stmoneda set cambio = 19 where id = 2");
    EXPECT_EQ(pk::dollarRate(dmData->dbQXV2()), money(19));
    ASSERT_TRUE(dmData->executeScript(pk::dollarRateScript(money(17.2534))));
    EXPECT_EQ(pk::dollarRate(dmData->dbQXV2()), money(17.2534));
    main("delete from cat_stmoneda where id = 2");
    EXPECT_EQ(pk::dollarRate(dmData->dbQXV2()), Currency());
}

} // namespace

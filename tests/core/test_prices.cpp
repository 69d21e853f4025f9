// Selling prices with their time modifiers, comparative prices and the supplier price lists.

#include "test_working_copy_fixture.h"

#include <QDateTime>

namespace {

using qv::Currency;

class Prices : public qvtest::SaleFixture {
protected:
    void SetUp() override
    {
        SaleFixture::SetUp();
        addProduct({1, QStringLiteral("Cafe")});
        main("insert into products_prices (id, id_product, id_pdef, price, is_main, b_comparativo) "
             "values (1, 1, 3, 20.005, 1, 0)");
        // Mondays only, 13:00 to 15:00, plus 2.5.
        main("insert into products_prices_mods (id_m, id_p, id_pd, time_from, time_to, f_mon, price_mod) "
             "values (1, 1, 3, '13:00:00', '15:00:00', 1, 2.5)");
    }
    static QDateTime at(const char *day, const char *time)
    {
        return QDateTime(QDate::fromString(QString::fromLatin1(day), Qt::ISODate),
                         QTime::fromString(QString::fromLatin1(time), Qt::ISODate));
    }
};

// The modifier counts on its weekday and inside its hours, both edges included.
TEST_F(Prices, TimeModifierByWeekdayAndHour)
{
    struct Case {
        const char *day, *time;
        const char16_t *price;
    } cases[] = {
        {"2024-06-03", "14:00:00", u"22.51"}, // Monday: 20.01 (halves away from zero) + 2.5
        {"2024-06-04", "14:00:00", u"20.01"}, // Tuesday
        {"2024-06-03", "13:00:00", u"22.51"},
        {"2024-06-03", "15:00:00", u"22.51"},
        {"2024-06-03", "15:00:01", u"20.01"},
        {"2024-06-03", "12:59:59", u"20.01"},
        {"2024-06-09", "14:00:00", u"20.01"}, // Sunday
    };
    for (const Case &c : cases)
        EXPECT_EQ(dmData->noPreciounicoproducto(1, at(c.day, c.time)), *Currency::fromString(c.price))
            << c.day << " " << c.time;
    EXPECT_EQ(dmData->selectAmountIncremento(1, 4, at("2024-06-03", "14:00:00")), Currency());
}

// Another weekday's modifier covering the same time never hides today's; an end of 10:00:00 counts.
TEST_F(Prices, TodaysModifierIsNotHiddenByAnotherWeekday)
{
    main("delete from products_prices_mods");
    main("insert into products_prices_mods (id_m, id_p, id_pd, time_from, time_to, f_mon, price_mod) "
         "values (1, 1, 3, '08:00:00', '10:00:00', 1, 2.5)");
    main("insert into products_prices_mods (id_m, id_p, id_pd, time_from, time_to, f_tue, price_mod) "
         "values (2, 1, 3, '09:00:00', '10:00:00', 1, 9)");
    EXPECT_EQ(dmData->selectAmountIncremento(1, 3, at("2024-06-04", "09:00:00")), Currency::fromUnits(9));
    EXPECT_EQ(dmData->selectAmountIncremento(1, 3, at("2024-06-03", "09:00:00")), *Currency::fromString(u"2.5"));
    EXPECT_EQ(dmData->selectAmountIncremento(1, 3, at("2024-06-04", "10:00:00")), Currency::fromUnits(9));
    EXPECT_EQ(dmData->selectAmountIncremento(1, 3, at("2024-06-05", "09:00:00")), Currency());
    // The server clock answers when no time is given.
    EXPECT_NO_THROW(dmData->selectAmountIncremento(1, 3));
}

// Only comparative prices: no single price and no selling prices.
TEST_F(Prices, ComparativePricesAreNotSellingPrices)
{
    addProduct({2, QStringLiteral("Antes")});
    main("insert into products_prices (id, id_product, id_pdef, price, b_comparativo) values (2, 2, 3, 50, 1)");
    EXPECT_EQ(dmData->noPreciounicoproducto(2, at("2024-06-03", "14:00:00")), Currency());
    EXPECT_EQ(dmData->noPreciosporproducto(2), 0);
    EXPECT_EQ(dmData->noPreciosporproducto(1), 1);
    EXPECT_EQ(dmData->noPreciocomparativoproducto(1), Currency());

    // Without tax included the comparative price gets the product's tax.
    setConfig("tax_included", 0);
    addTax(105, QStringLiteral("002"), 16, 0);
    main("update products set id_tax = 105 where id = 2");
    main("update products_prices set price = 43.1 where id = 2");
    EXPECT_EQ(dmData->noPreciocomparativoproducto(2), *Currency::fromString(u"50.00")); // 49.996
    setConfig("tax_included", 1);
    EXPECT_EQ(dmData->noPreciocomparativoproducto(2), *Currency::fromString(u"43.10"));
}

// The supplier's edited lists are stored in one transaction: deletions, updates and inserts.
TEST_F(Prices, SupplierPriceListsAreSavedTogether)
{
    main("insert into price_forproveedor (id, id_provedor, name, percent) values (101, 8, 'Viejo', 10)");
    main("insert into price_forproveedor (id, id_provedor, name, percent) values (102, 8, 'Borrar', 5)");
    EXPECT_TRUE(dmData->validate_priceasignadoProv(8));
    EXPECT_FALSE(dmData->validate_priceasignadoProv(9));
    local("insert into PRICE_FORPROVEEDOR (ID, NAME, PERCENT, IS_MAIN, CAN_DEL, B_NEW) values (101, ' Menudeo ', 12.5, 1, 0, 0)");
    local("insert into PRICE_FORPROVEEDOR (ID, NAME, PERCENT, CAN_DEL, B_NEW) values (102, 'Borrar', 5, 1, 0)");
    local("insert into PRICE_FORPROVEEDOR (ID, NAME, PERCENT, CAN_DEL, B_NEW) values (3, 'Nunca', 5, 1, 1)");
    local("insert into PRICE_FORPROVEEDOR (ID, NAME, PERCENT, CAN_DEL, B_NEW) values (4, 'Mayoreo d''Ana', 7, 0, 1)");
    ASSERT_TRUE(dmData->save_precios_x_proveedor(8)) << qPrintable(dmData->lastScriptError());
    EXPECT_EQ(mainValue("select count(*) from price_forproveedor where id_provedor = 8").toInt(), 2);
    EXPECT_EQ(mainValue("select name from price_forproveedor where id = 101").toString(), "Menudeo");
    EXPECT_EQ(mainValue("select is_main from price_forproveedor where id = 101").toInt(), 1);
    EXPECT_EQ(mainValue("select count(*) from price_forproveedor where name = 'Mayoreo d''Ana'").toInt(), 1);
}

// A failing change keeps none of the others and is reported to the caller.
TEST_F(Prices, FailedSupplierSaveKeepsNothing)
{
    main("insert into price_forproveedor (id, id_provedor, name, percent) values (1, 8, 'Viejo', 10)");
    local("insert into PRICE_FORPROVEEDOR (ID, NAME, PERCENT, CAN_DEL, B_NEW) values (1, 'Viejo', 10, 1, 0)");
    local("insert into PRICE_FORPROVEEDOR (ID, NAME, PERCENT, CAN_DEL, B_NEW) values (2, ?, 1, 0, 1)",
          {QString(60, QLatin1Char('x'))}); // wider than NAME
    EXPECT_FALSE(dmData->save_precios_x_proveedor(8));
    EXPECT_EQ(mainValue("select count(*) from price_forproveedor").toInt(), 1);
    local("delete from PRICE_FORPROVEEDOR");
    EXPECT_TRUE(dmData->save_precios_x_proveedor(8)); // nothing edited, nothing to fail
}

} // namespace

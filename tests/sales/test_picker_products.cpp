// The product pickers' lists: a page at a time over a large catalogue, the sale
// picker's conditions and bound search, net stock, the shown price, the service
// marks, and the inventory picker's filters.

#include "sales/pickers/ProductPicker.h"
#include "test_working_copy_fixture.h"

#include <gtest/gtest.h>

using qv::Currency;
using qv::sales::SaleProductRow;

namespace {

class PickerProducts : public qvtest::SaleFixture {
protected:
    QSqlDatabase db() { return dmData->dbQXV2(); }

    // Records this attachment has read so far, sequentially or through an index.
    qint64 recordsRead()
    {
        return mainValue(QStringLiteral(
                             "select r.mon$record_seq_reads + r.mon$record_idx_reads from mon$attachments a "
                             "join mon$record_stats r on r.mon$stat_id = a.mon$stat_id "
                             "where a.mon$attachment_id = current_connection"))
            .toLongLong();
    }

    std::vector<int> ids(const std::vector<SaleProductRow> &rows)
    {
        std::vector<int> v;
        for (const SaleProductRow &r : rows)
            v.push_back(r.id);
        return v;
    }

    std::vector<int> saleIds(const QString &text, bool netStock = false)
    {
        return ids(qv::sales::saleProductPage(db(), {text, netStock}, 0, 100));
    }
};

// Opening the picker over 100,000 products reads one page, not the table, and
// the next page starts right after the last id held.
TEST_F(PickerProducts, FirstPageOfAHundredThousandProductsReadsOnlyThatPage)
{
    unprepared(QStringLiteral("execute block as declare i integer = 1; begin "
                        "while (i <= 100000) do begin "
                        "insert into products (id, code, barcode, desc_short, inv_qty, b_activate, id_unit) "
                        "values (:i, 'C' || :i, 'B' || :i, 'Producto ' || :i, 5, 1, 1); i = i + 1; end end"));
    dmData->dbQXV2().commit();

    // The statement's first prepare reads the system tables; count only the page.
    qv::sales::saleProductPage(db(), {QString(), true}, 100000, 1);
    const qint64 before = recordsRead();
    const std::vector<SaleProductRow> first = qv::sales::saleProductPage(db(), {QString(), true}, 0, 200);
    const qint64 read = recordsRead() - before;
    ASSERT_EQ(first.size(), 200u);
    EXPECT_EQ(first.front().id, 1);
    EXPECT_EQ(first.back().id, 200);
    EXPECT_LT(read, 100000 / 50) << "the first page read " << read << " records";

    const std::vector<SaleProductRow> second = qv::sales::saleProductPage(db(), {QString(), true}, 200, 200);
    ASSERT_EQ(second.size(), 200u);
    EXPECT_EQ(second.front().id, 201);

    const std::vector<SaleProductRow> tail = qv::sales::saleProductPage(db(), {QString(), false}, 99950, 200);
    EXPECT_EQ(tail.size(), 50u);
}

// Inactive products and products of a not-for-sale category are never listed;
// the search matches code, supplier code, barcode and both descriptions in any
// case, and is a bound value: quotes and SQL in it are only text.
TEST_F(PickerProducts, ListsSaleableProductsMatchingTheBoundSearch)
{
    main(QStringLiteral("insert into cat_cats (id, name, b_notventa) values (1, 'Insumos', 1)"));
    main(QStringLiteral("insert into cat_cats (id, name, b_notventa) values (2, 'Bebidas', 0)"));
    addProduct({1, QStringLiteral("Refresco de cola"), 5, 0, 0, QStringLiteral("7501"), 2});
    addProduct({2, QStringLiteral("Harina"), 5, 0, 0, QStringLiteral("7502"), 1});
    addProduct({3, QStringLiteral("Galletas O'Neil"), 5});
    addProduct({4, QStringLiteral("Agua"), 5});
    main(QStringLiteral("update products set b_activate = 0 where id = 4"));
    main(QStringLiteral("update products set code_ex = 'prv-77', desc_long = 'Sabor limón' where id = 1"));

    EXPECT_EQ(saleIds(QString()), (std::vector<int>{1, 3}));
    struct Case {
        const char *text;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"  cola ", {1}},        // short description, trimmed, any case
        {"c3", {3}},             // code
        {"PRV-7", {1}},          // supplier code
        {"750", {1}},            // barcode; the not-for-sale product stays out
        {"LIMÓN", {1}},          // long description
        {"o'neil", {3}},         // an apostrophe is text
        {"x' or 1=1 --", {}},    // so is SQL
        {"agua", {}},            // inactive
    };
    for (const Case &c : cases)
        EXPECT_EQ(saleIds(QString::fromUtf8(c.text)), c.expected) << c.text;
}

// With the restaurant tables on, the stock shown is less what open parked
// records hold (lines and kit rows); parked records of kind 4 hold nothing.
TEST_F(PickerProducts, StockShownIsNetOfParkedRecordsWithTablesOn)
{
    addProduct({1, QStringLiteral("Cerveza"), 10});
    addProduct({2, QStringLiteral("Cubeta"), 0, 1});
    park(1, 0, 1, 1, 3);
    park(2, 4, 1, 1, 2);
    park(1, 0, 2, 2, 1);
    parkKitRow(1, 2, 1, 0.5);

    const auto net = qv::sales::saleProductPage(db(), {QString(), true}, 0, 10);
    ASSERT_EQ(net.size(), 2u);
    EXPECT_DOUBLE_EQ(net[0].qtyReal, 6.5);
    EXPECT_EQ(qv::sales::stockText(net[0].qtyReal), "6.500");
    const auto plain = qv::sales::saleProductPage(db(), {QString(), false}, 0, 10);
    EXPECT_DOUBLE_EQ(plain[0].qtyReal, 10);
    EXPECT_EQ(qv::sales::stockText(0.25), ".250");
}

// The price shown is the main price, with its tax added when prices are kept
// without tax, in two decimals; 0 without a main price.
TEST_F(PickerProducts, ShownPriceIsTheMainPriceWithItsTax)
{
    addTax(1, QStringLiteral("002"), 16, 0);
    addProduct({1, QStringLiteral("Martillo"), 1, 0, 0, {}, 0, 1});
    addProduct({2, QStringLiteral("Clavo"), 1});
    main(QStringLiteral("insert into products_prices (id_product, price, is_main) values (1, 50, 0)"));
    main(QStringLiteral("insert into products_prices (id_product, price, is_main) values (1, 100.126, 1)"));

    EXPECT_EQ(qv::sales::saleDisplayPrice(db(), 1, true), Currency::fromRaw(1001300));
    EXPECT_EQ(qv::sales::saleDisplayPrice(db(), 1, false), Currency::fromRaw(1161500)); // 116.14616
    EXPECT_EQ(qv::sales::saleDisplayPrice(db(), 2, false), Currency());
}

// Marking services: a product already sent online is flagged to be sent again
// (sent 1 becomes 2, unsent stays 0); an offline product only changes F_VIRTUAL.
TEST_F(PickerProducts, ServiceMarksFlagOnlineProductsForSending)
{
    struct Case {
        int id, bOnline, bSendOnline, expectedSend;
    };
    const Case cases[] = {{1, 1, 1, 2}, {2, 1, 0, 0}, {3, 0, 1, 1}, {4, 0, 0, 0}};
    for (const Case &c : cases) {
        addProduct({c.id, QStringLiteral("P%1").arg(c.id), 1});
        main(QStringLiteral("update products set b_online = ?, b_sendonline = ? where id = ?"),
             {c.bOnline, c.bSendOnline, c.id});
    }
    const auto rows = qv::sales::saleProductPage(db(), {}, 0, 10);
    ASSERT_TRUE(dmData->executeScript(qv::sales::virtualMarkScript(rows, 1)));
    for (const Case &c : cases) {
        EXPECT_EQ(mainValue(QStringLiteral("select f_virtual from products where id = ?"), {c.id}).toInt(), 1) << c.id;
        EXPECT_EQ(mainValue(QStringLiteral("select b_sendonline from products where id = ?"), {c.id}).toInt(),
                  c.expectedSend)
            << c.id;
    }
    ASSERT_TRUE(dmData->executeScript(qv::sales::virtualMarkScript({rows[3]}, 0)));
    EXPECT_EQ(mainValue(QStringLiteral("select f_virtual from products where id = 4")).toInt(), 0);
}

// The inventory picker: outputs never list a product without stock unless it is
// a kit, nor a virtual one; entries leave virtual products out unless kits and
// may keep to one supplier; inactive products only when all are asked for.
TEST_F(PickerProducts, InventoryPickerFiltersByKind)
{
    addProduct({1, QStringLiteral("Con existencia"), 4});
    addProduct({2, QStringLiteral("Sin existencia"), 0});
    addProduct({3, QStringLiteral("Kit sin existencia"), 0, 1});
    addProduct({4, QStringLiteral("Servicio"), 3, 0, 1});
    addProduct({5, QStringLiteral("Inactivo"), 2});
    main(QStringLiteral("update products set b_activate = 0 where id = 5"));
    main(QStringLiteral("update products set id_prov = 7 where id in (2, 3)"));

    auto list = [this](qv::sales::StockProductFilter f) {
        std::vector<int> v;
        for (const auto &r : qv::sales::stockProductPage(db(), f, 0, 100))
            v.push_back(r.id);
        return v;
    };
    EXPECT_EQ(list({10}), (std::vector<int>{1, 3}));
    EXPECT_EQ(list({5}), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(list({5, true, 7}), (std::vector<int>{2, 3}));
    EXPECT_EQ(list({5, false, 0, true}), (std::vector<int>{1, 2, 3, 5}));
    EXPECT_EQ(list({0}), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(list({0, false, 0, false, QStringLiteral(" kit ")}), (std::vector<int>{3}));
    EXPECT_EQ(list({20, false, 0, false, QStringLiteral("' or ''='")}), (std::vector<int>{}));
}

// FAvg is the mean of cost and average cost, or the cost without an average.
TEST(PickerAverageCost, MeanOfCostAndAverageOrTheCost)
{
    EXPECT_EQ(qv::sales::averageCost(Currency::fromUnits(10), Currency::fromUnits(0)), Currency::fromUnits(10));
    EXPECT_EQ(qv::sales::averageCost(Currency::fromUnits(10), Currency::fromUnits(13)), Currency::fromRaw(115000));
    EXPECT_EQ(qv::sales::averageCost(Currency::fromRaw(1), Currency::fromRaw(2)), Currency::fromRaw(2)); // half to even
}

} // namespace

// The counter's price look-up and its quick editor on a real Firebird file.

#include "TestDb.h"
#include "TestEnv.h"
#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "products/lookup/PriceLookup.h"

#include <QSqlQuery>

using namespace qv::products;

namespace {

// Exercises the search, the price query and the quick editor's save against the main database.
// lookupSql and lookupPricesSql build a statement with its values; the tests run it through
// qv::run and read the columns by position. The quick editor works in two steps: readQuickEdit
// takes the state at opening, and saveQuickEdit needs that state together with the edited values.
// The tests insert their own products, then compare what the queries or tables give back.
void execMain(const QString &sql, const QVariantList &values = {}) { qvtest::exec(dmData->dbQXV2(), sql, values); }

class PriceLookupTest : public qvtest::CoreTest {
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        // Needed before a test touches dbQXV2, and placed after the base set-up.
        connectMain();
    }
    static QList<int> found(const QString &text)
    {
        const qv::SqlStatement st = lookupSql(text);
        QSqlQuery q = qv::run(dmData->dbQXV2(), st.sql, st.values);
        QList<int> ids;
        // Column 0 of the search statement has to stay the product id.
        while (q.next())
            ids << q.value(0).toInt();
        // Sorted so the comparison does not depend on the order in which the search returns its
        // rows.
        std::sort(ids.begin(), ids.end());
        return ids;
    }
};

} // namespace

// The text is found in any of five columns whatever its case, as a value (an
// apostrophe included); inactive products never show.
TEST_F(PriceLookupTest, SearchCoversFiveColumns)
{
    // Products 1 to 5 hold the text in one column each, in mixed case, and product 5 has it after
    // a line break. Product 6 matches by code but is inactive; product 7 carries the apostrophe.
    const struct
    {
        int id;
        const char *code, *codeEx, *barcode, *desc, *descLong;
        int active;
    } rows[] = {{1, "ABC1", "", "", "Uno", "", 1},        {2, "", "xabcx", "", "Dos", "", 1},
                {3, "", "", "77ABC", "Tres", "", 1},      {4, "", "", "", "Cuatro aBc", "", 1},
                {5, "", "", "", "Cinco", "linea\nabc", 1}, {6, "ABC6", "", "", "Inactivo", "", 0},
                {7, "", "", "", "Pan d'Oro", "", 1}};
    for (const auto &r : rows)
        execMain(QStringLiteral("insert into products (id, code, code_ex, barcode, desc_short, desc_long, "
                                        "b_activate) values (?, ?, ?, ?, ?, ?, ?)"),
                         {r.id, QLatin1String(r.code), QLatin1String(r.codeEx), QLatin1String(r.barcode),
                          QString::fromUtf8(r.desc), QString::fromUtf8(r.descLong), r.active});
    EXPECT_EQ(found(QStringLiteral("abc")), (QList<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(found(QStringLiteral("d'Oro")), QList<int>{7});
    // An empty text does not restrict the search: seven rows less the inactive one.
    EXPECT_EQ(found(QString()).size(), 6);
}

// Prices with tax are rounded to two decimals unless sale prices include tax.
TEST_F(PriceLookupTest, PricesWithTaxRoundedToCents)
{
    execMain(QStringLiteral("insert into cat_taxes (id, name, perc) values (90, 'IVA', 16)"));
    execMain(QStringLiteral("insert into products (id, desc_short, id_tax, b_activate) values (1, 'P', 90, 1)"));
    execMain(QStringLiteral("insert into products_prices (id_product, id_pdef, price) values (1, 1, 10.3333)"));
    // Column 8 holds the final price. Without a row the lambda gives a default Currency, which
    // matches neither expected price.
    const auto finalPrice = [] {
        const qv::SqlStatement st = lookupPricesSql(1);
        QSqlQuery q = qv::run(dmData->dbQXV2(), st.sql, st.values);
        return q.next() ? qv::Currency::fromVariant(q.value(8)) : qv::Currency();
    };
    // An update changes nothing in an empty table, so the config row must already exist. 10.3333
    // plus 16 % is 11.986628, rounded to 11.99.
    execMain(QStringLiteral("update config set tax_included = 0"));
    EXPECT_EQ(finalPrice(), *qv::Currency::fromString(u"11.99"));
    // The stored price now counts as including the tax, so nothing is added and 10.3333 is just
    // rounded to 10.33.
    execMain(QStringLiteral("update config set tax_included = 1"));
    EXPECT_EQ(finalPrice(), *qv::Currency::fromString(u"10.33"));
}

// An untouched stock keeps a sale made while the editor was open; a typed one
// is written; the upload mark goes from 1 to 2 and leaves 0 alone.
TEST_F(PriceLookupTest, QuickEditKeepsSalesMadeMeanwhile)
{
    for (auto [id, mark] : {std::pair{1, 1}, std::pair{2, 0}})
        execMain(QStringLiteral("insert into products (id, desc_short, inv_qty, price_cost, b_sendonline) "
                                        "values (?, 'P', 10, 5, ?)"),
                         {id, mark});
    execMain(QStringLiteral("insert into products_prices (id_product, id_pdef, price) values (1, 1, 9)"));
    // Read before the sale below, so this state still holds a stock of 10 while the table goes to
    // 8.
    const QuickEditRead opened = readQuickEdit(dmData->dbQXV2(), 1);
    execMain(QStringLiteral("update products set inv_qty = 8 where id = 1")); // a sale meanwhile
    // edit.stock is left unset, which means the stock was not touched. Writing back the 10 from
    // the opened state would undo the sale.
    QuickEdit edit;
    edit.product = 1;
    edit.cost = *qv::Currency::fromString(u"6.5");
    // Each pair is an id_pdef and its new price.
    edit.prices = {{1, *qv::Currency::fromString(u"12.25")}};
    ASSERT_TRUE(saveQuickEdit(*dmData, opened, edit).saved());
    EXPECT_EQ(qvtest::mainValue(QStringLiteral("select inv_qty from products where id = 1")).toDouble(), 8);
    EXPECT_EQ(qv::Currency::fromVariant(qvtest::mainValue(QStringLiteral("select price_cost from products where id = 1"))),
              *qv::Currency::fromString(u"6.5"));
    EXPECT_EQ(qv::Currency::fromVariant(
                  qvtest::mainValue(QStringLiteral("select price from products_prices where id_product = 1"))),
              *qv::Currency::fromString(u"12.25"));
    EXPECT_EQ(qvtest::mainValue(QStringLiteral("select b_sendonline from products where id = 1")).toInt(), 2);
    // The same edit is reused: the cost of 6.5 stays in it, while the prices are cleared because
    // product 2 has no products_prices row.
    edit.product = 2;
    edit.stock = 2.5;
    edit.prices.clear();
    // The opened state has to belong to the product being saved, so product 2 is read afresh.
    ASSERT_TRUE(saveQuickEdit(*dmData, readQuickEdit(dmData->dbQXV2(), 2), edit).saved());
    EXPECT_EQ(qvtest::mainValue(QStringLiteral("select inv_qty from products where id = 2")).toDouble(), 2.5);
    EXPECT_EQ(qvtest::mainValue(QStringLiteral("select b_sendonline from products where id = 2")).toInt(), 0);
    // Of these three combinations, the stock can be edited only with the first flag on and the
    // second off.
    EXPECT_TRUE(stockEditable(true, false, false));
    EXPECT_FALSE(stockEditable(true, true, false));
    EXPECT_FALSE(stockEditable(false, false, false));
}

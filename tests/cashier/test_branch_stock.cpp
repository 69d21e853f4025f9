// The branch stock query and the promotions list, against the loopback fake of the
// cloud service and the real databases.

#include "cloud_fixture.h"

#include "cashier/branchstock/BranchStock.h"
#include "core/modules/dm_datalocal.h"

using namespace qv::cashier;
using namespace cloudtest;

namespace {

// Each test starts with a logged-in employee who has the between-branches right, the module flag
// on and an empty local parts table. The tests queue the service's answer with cloud->reply, call
// the code, then check what was sent, what was stored or both. The branch list and the stock
// search are both answered under "s9".
class BranchStock : public CloudTest {
protected:
    void SetUp() override
    {
        CloudTest::SetUp();
        dmData->FBNubeOrvalisTools = true;
        // The generated id comes back from the insert because the login below needs it, and a test
        // later revokes the right through that same id.
        const int seller = qv::insertReturning(dmData->dbQXV2(),
                                               QStringLiteral("insert into cat_employees (name, username, "
                                                              "b_ventaintra_suc) values ('VENDEDOR', 'vend', 1)"),
                                               {}, QStringLiteral("ID"))
                               .toInt();
        dmData->SetLoginData(seller, 0);
        // Lines left in parts would disturb the ids -1 and -2 and the count of two that the line
        // test expects.
        qvtest::exec(dmData->dbLocal(), "delete from parts");
    }
    // One product object of the service: 28 values by position.
    static std::string product(int id, const char *desc, const char *cost, int perc)
    {
        // The cost goes in without quotes, so "10.60" arrives as a JSON number. The description is
        // not escaped: an apostrophe is fine, but a double quote or backslash would break the
        // object. Only "i" follows perc; "o" stays at 0.160000 even for a product with 0.
        return "{\"a\":" + std::to_string(id) + ",\"b\":3,\"c\":\"C" + std::to_string(id) +
               "\",\"d\":\"B\",\"e\":\"X\",\"f\":\"" + desc + "\",\"g\":7,\"h\":" + cost + ",\"i\":" + std::to_string(perc) +
               ",\"j\":\"002\",\"k\":\"H87\",\"l\":\"01010101\",\"m\":\"PZA\",\"n\":\"2026-12-01\",\"o\":\"0.160000\","
               "\"p\":\"Tasa\",\"q\":1,\"r\":\"PESOS\",\"s\":\"M\",\"t\":\"C\",\"u\":\"G1\",\"v\":\"G2\",\"w\":\"nota\","
               "\"x\":\"\",\"y\":\"\",\"z\":\"\",\"aa\":\"\",\"ab\":\"\"}";
    }
};

} // namespace

// The branch list asks only a user who may sell between branches; names upper-cased.
TEST_F(BranchStock, BranchesNeedTheRightAndTheModule)
{
    // The first name carries escaped quotes inside the JSON, and the expected CENTRO 1 shows that
    // they are dropped as well as the letters raised.
    cloud->reply("s9", R"([{"id":3,"n":"Centro \"1\""},{"id":5,"n":"norte"}])");
    const auto branches = loadBranches(*dmData);
    ASSERT_EQ(branches.size(), 2u);
    EXPECT_EQ(branches[0].id, 3);
    EXPECT_EQ(branches[0].name, QStringLiteral("CENTRO 1"));
    EXPECT_EQ(cloud->requests("s9").at(0)["tipoLista"], "0");
    // The user is not logged in again, so the change must take effect from the database on the
    // next call.
    execMain("update cat_employees set b_ventaintra_suc = 0 where id = ?", {dmData->FIdUser});
    // Without this the request of the first call would still be recorded and the last check would
    // fail.
    cloud->clear();
    EXPECT_TRUE(loadBranches(*dmData).empty());
    EXPECT_TRUE(cloud->requests().empty());
}

// The stock of a branch fills the terminal's table by position, values bound (a
// quote is a character); "null" and a reply that breaks off keep what was read.
TEST_F(BranchStock, SearchStoresProductsByPosition)
{
    cloud->reply("s9", "[" + product(41, "Llave D'Alba", "10.60", 16) + "," + product(42, "Tubo", "5", 0) + "]");
    EXPECT_EQ(searchBranchStock(*dmData, 3, 3, QStringLiteral("d'al")), 2);
    const Request r = cloud->requests("s9").at(0);
    EXPECT_EQ(r.order, (std::vector<std::string>{"dataCadena", "datatm", "clave", "tipoLista", "id_sucursal",
                                                 "tipoFiltro", "paramFiltro"}));
    // The apostrophe travels to the service as typed, neither doubled nor removed.
    EXPECT_EQ(r["paramFiltro"], "d'al");
    const auto rows = branchStockRows(*dmData);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].value("desc_short").toString(), QStringLiteral("Llave D'Alba"));
    EXPECT_EQ(rows[0].value("perc_tax").toInt(), 16);
    EXPECT_EQ(rows[0].value("strunidad").toString(), QStringLiteral("PZA"));
    EXPECT_EQ(rows[0].value("notas").toString(), QStringLiteral("nota"));

    cloud->reply("s9", "null");
    EXPECT_EQ(searchBranchStock(*dmData, 3, 0, {}), 0);
    // The two rows of the previous search are gone too: a new search replaces the table's content
    // even when it brings nothing.
    EXPECT_TRUE(branchStockRows(*dmData).empty());
    const std::string two = "[" + product(41, "A", "1", 16) + "," + product(42, "B", "1", 16) + "]";
    // Dropping the last 20 characters ends the text right after the second object's "z": key, so
    // product 41 is whole and product 42 is not; only the first is counted.
    cloud->reply("s9", two.substr(0, two.size() - 20));
    EXPECT_EQ(searchBranchStock(*dmData, 3, 0, {}), 1);
}

// 116.00 at 16 % is 100.0000 plus 16.0000; two of them total 232.00. The lines of
// other branches are virtual with ids -1 and -2 and keep the cost to four decimals.
TEST_F(BranchStock, BranchLineSplitsThePriceAndTakesNegativeIds)
{
    const BranchLine l = branchLine(qv::Currency::fromUnits(116), 16, 2, -2);
    EXPECT_EQ(l.unit.toString(4), QStringLiteral("100.0000"));
    EXPECT_EQ(l.tax.toString(4), QStringLiteral("16.0000"));
    EXPECT_EQ(l.realPrice.toString(4), QStringLiteral("116.0000"));
    // From here the amounts are for the whole line: 2 x 100 = 200 and 2 x 16 = 32, which add up to
    // the total of 232.
    EXPECT_EQ(l.importe.toString(4), QStringLiteral("200.0000"));
    EXPECT_EQ(l.taxNeto.toString(4), QStringLiteral("32.0000"));
    EXPECT_EQ(l.total.toString(2), QStringLiteral("232.00"));

    cloud->reply("s9", "[" + product(41, "Llave", "10.60", 16) + "]");
    // The row passed to addBranchLine is read back from the terminal's table, so the search has to
    // run first.
    searchBranchStock(*dmData, 3, 0, {});
    const QVariantMap row = branchStockRows(*dmData).at(0);
    EXPECT_EQ(addBranchLine(*dmData, row, qv::Currency::fromUnits(116), 2), -1);
    // Adding the same product again makes a second line with the next lower id instead of raising
    // the quantity of the first.
    EXPECT_EQ(addBranchLine(*dmData, row, qv::Currency::fromUnits(116), 1), -2);
    EXPECT_EQ(qvtest::localValue("select count(*) from parts where f_virtual = 1 and id_sucursal = 3 and "
                                 "id_prodonline = 41").toInt(),
              2);
    // price_ex holds the service's cost of 10.60, not the sale price of 116 passed in.
    EXPECT_EQ(qv::Currency::fromVariant(qvtest::localValue("select price_ex from parts where id_prod = -1")).toString(4),
              QStringLiteral("10.6000"));
    EXPECT_EQ(qv::Currency::fromVariant(qvtest::localValue("select total from parts where id_prod = -1")).toString(2),
              QStringLiteral("232.00"));
}

// Promotions: the related products with their shown prices; none for a product
// without relations.
TEST_F(BranchStock, PromotionsListRelatedProducts)
{
    execMain("insert into cat_taxes (id, name, perc) values (9901, 'IVA16', 16)");
    for (int id : {9911, 9912})
        execMain("insert into products (id, desc_short, id_tax) values (?, ?, 9901)", {id, QStringLiteral("P%1").arg(id)});
    execMain("insert into products_prices (id_product, price_name, price, is_main) values (9911, 'P', 100, 1)");
    execMain("insert into products_prices (id_product, price_name, price, is_main) values (9912, 'P', 10, 1)");
    // The relation is stored in one direction only, from 9911 to 9912, which is why the last check
    // finds nothing for 9912.
    execMain("insert into product_ids_relation (id_p_m, id_p_d) values (9911, 9912)");
    // With this switch at 0 the stored prices are net and the 16 % is added when shown: 100
    // becomes 116.00 and 10 becomes 11.60.
    execMain("update config set tax_included = 0");
    EXPECT_EQ(shownMainPrice(*dmData, 9911).toString(2), QStringLiteral("116.00"));
    const auto list = promotions(*dmData, 9911);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].id, 9912);
    EXPECT_EQ(list[0].price.toString(2), QStringLiteral("11.60"));
    EXPECT_TRUE(promotions(*dmData, 9912).empty());
}

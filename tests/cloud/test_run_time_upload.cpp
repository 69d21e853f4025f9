// The upload at once of a finished sale: every gate closed in turn sends
// nothing; all open, the sale goes first, then each product whose stock moved.

#include "cloud_fixture.h"

#include "cloud/upload/RunTimeUpload.h"

#include <nlohmann/json.hpp>

using namespace qv::cloud;
using namespace cloudtest;

namespace {

// Prepares a sale, 803, and two products, 501 and 502, that are ready to go up, with every gate
// open. The test closes one gate at a time, pushes the sale, checks that nothing left, and calls
// openGates to restore the settings and the company row before the next case. Only then does it
// push with all gates open.
class RunTimeUpload : public CloudTest {
protected:
    void SetUp() override
    {
        CloudTest::SetUp();
        openGates();
        execMain("insert into cat_taxes (id, name, clave, perc, valor_tasa, factor) values (71, 'IVA', '002', 16, "
                 "'0.160000', 'Tasa')");
        for (int id : {501, 502})
            execMain("insert into products (id, code, desc_short, id_tax, inv_qty, b_online, b_sendonline, "
                     "b_activate) values (?, ?, 'Café', 71, 3, 1, 2, 1)",
                     {id, QStringLiteral("P%1").arg(id)});
        execMain("insert into documents (id, id_class, id_client, id_status, doc_no, doc_date, amount_total, b_online) "
                 "values (803, 0, 1, 1, 4, current_date, 116, 0)");
    }
    void openGates()
    {
        settings.serviceAddress = cloud->url("s1");
        ASSERT_TRUE(settings.save());
        execMain("update cat_company set b_send_online_runtime = 1, clv_sucursal = 'SUC-1' where id = 1");
    }
};

TEST_F(RunTimeUpload, SaleGoesOnlyThroughEveryGate)
{
    struct Case {
        const char *name;
        // Passed straight to the calls, so the first case needs no close function: false is itself
        // the closed gate.
        bool module;
        std::function<void()> close; // empty: every gate open
    };
    const Case cases[] = {
        {"cloud module off", false, {}},
        {"run-time switch off", true,
         [] { execMain("update cat_company set b_send_online_runtime = 0 where id = 1"); }},
        {"blank branch key", true,
         [] { execMain("update cat_company set clv_sucursal = '  ' where id = 1"); }},
        {"service unreachable", true,
         [this] {
             settings.serviceAddress = QStringLiteral("http://127.0.0.1:1/");
             ASSERT_TRUE(settings.save());
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.close)
            c.close();
        EXPECT_FALSE(runTimeGates(*dmData, c.module).open());
        pushSale(*dmData, c.module, 803, {502, 501});
        // The list is not cleared between cases, which works because none of them may add to it.
        EXPECT_TRUE(cloud->requests().empty());
        EXPECT_EQ(count("select b_online from documents where id = 803"), 0);
        // Without this the next case would run with two gates closed and prove nothing about its
        // own.
        openGates();
    }

    ASSERT_TRUE(runTimeGates(*dmData, true).open());
    // The products are given as 502, 501 so that the expected order shows the caller's order being
    // kept, not a sort by id.
    pushSale(*dmData, true, 803, {502, 501});
    std::vector<std::string> sent;
    // Path s9 also serves other kinds of request, so only those with tipoLista 7 are kept from it.
    // Each entry becomes path and id, the id coming from idDoc on s9 and from the first dataMain
    // element elsewhere: "s9:803", then "s2:502".
    for (const Request &r : cloud->requests())
        if (r.path != "s9" || r["tipoLista"] == "7")
            sent.push_back(r.path + ":" +
                           (r.path == "s9" ? r["idDoc"]
                                           : nlohmann::json::parse(r["dataMain"])[0]["ID"].get<std::string>()));
    EXPECT_EQ(sent, (std::vector<std::string>{"s9:803", "s2:502", "s2:501"}));
    // A sale that went up is marked 1, and no product is left at the b_sendonline value of 2 it
    // was inserted with.
    EXPECT_EQ(count("select b_online from documents where id = 803"), 1);
    EXPECT_EQ(count("select count(*) from products where b_sendonline = 2"), 0);
}

} // namespace

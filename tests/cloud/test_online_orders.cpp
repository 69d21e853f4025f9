// Online orders downloaded into waiting records from the loopback cloud fake.

#include "cloud_fixture.h"

#include "cloud/orders/OnlineOrders.h"
#include "cloud/sync/SyncContext.h"
#include "core/db/DbValues.h"
#include "core/db/Query.h"

#include <QSqlQuery>
#include <QSqlRecord>

using namespace qv::cloud;
using namespace cloudtest;

namespace {

// Runs the order download against a loopback fake of the cloud and checks the waiting records it
// leaves in the database. The fake answers by request name: s1 lists the orders, s8 gives an
// order's lines, s7 confirms it and s6 feeds the list screen. loadinfopedidos reads the list,
// fetches the lines, writes them to tbl_espera and its item, kit and tax tables, and then
// confirms; a refused confirmation undoes the writing. The fixture prepares one product and a set
// of good replies, and a test changes a setting or a reply before it starts the run.
class OnlineOrders : public CloudTest {
protected:
    void SetUp() override
    {
        CloudTest::SetUp();
        // These are the starting switches: restaurant mode off and several taxes on.
        // RestaurantAccountLinesReplaced turns on the first and EmptyRecordIsRebuiltWithoutTaxes
        // turns off the second.
        execMain("update config set b_mesas = 0, b_mutiimpuestos = 1, tax_included_compra = 0");
        // The 16 percent rate is what splits the order's price of 116 into 100 net and 16 tax.
        execMain("insert into cat_taxes (id, name, clave, perc, valor_tasa, factor, tipo) values (71, 'IVA', '002', "
                 "16, '0.160000', 'Tasa', 1)");
        execMain("insert into cat_units (id, name, clave) values (81, 'Pieza', 'H87')");
        execMain("insert into products (id, code, desc_short, id_tax, id_unit, price_cost, inv_qty, f_is_kit, "
                 "clv_productosat) values (501, 'P501', 'Café molido', 71, 81, 50, 7, 1, '50201700')");
        // Product 501 is a kit of two components that differ in b_custom: 0 for this one, 1 for
        // the next. A downloaded line is expected to write one kit row, not two.
        execMain("insert into products_kits (id_prodmain, id_prod, qty, name_desc, b_custom) values (501, 502, 2, "
                 "'Filtro', 0)");
        execMain("insert into products_kits (id_prodmain, id_prod, qty, name_desc, b_custom) values (501, 503, 1, "
                 "'A elegir', 1)");
        execMain("insert into products_impuestos (id_producto, id_tax) values (501, 71)");
        cloud->reply("s1", R"([{"id":4401,"cliente":12,"nombre":"Pedido de José","fecha":"2026-12-16",
            "tipodoc":1,"forma":3,"notas":"Sin azúcar","iduser":77,"usuario":"Mesero Ñ"}])");
        // The first line sends its amounts as text and the second as numbers. Product 999 is not
        // in the catalogue, so the second line can never be stored.
        cloud->reply("s8", R"([{"seq":1,"code":"P501","qty":"2","desc":"Café","unit":"116","total":"232",
            "obs":"molido fino","x":0,"prod":501,"cli":12},
            {"seq":2,"code":"X","qty":1,"desc":"?","unit":10,"total":10,"obs":"","x":0,"prod":999,"cli":12}])");
        // The accepted answer is a JSON string, quotes included. The tests for a refusal reply
        // with a bare NO instead.
        cloud->reply("s7", "\"SAVE\"");
        ctx = mainThreadContext(*dmData);
    }
    void TearDown() override
    {
        // The context was built from dmData, so it is dropped before the base class tears down.
        ctx = {};
        CloudTest::TearDown();
    }
    // Counts waiting records. The condition is pasted into the SQL as it stands, and the default 1
    // = 1 counts the whole table.
    int waiting(const QString &where = QStringLiteral("1 = 1"))
    {
        return count(QStringLiteral("select count(*) from tbl_espera where ") + where);
    }
    SyncContext ctx;
};

// A new order becomes a waiting record with its known lines priced from the
// catalogue, kit and tax rows, and the download is confirmed; an unknown product's
// line is skipped and logged.
TEST_F(OnlineOrders, DownloadedIntoAWaitingRecord)
{
    ASSERT_TRUE(loadinfopedidos(ctx));
    ASSERT_EQ(waiting("id_online = 4401"), 1);
    // The record gets its own local id. The service's folio stays in id_online, and the item, kit
    // and tax rows refer to the local id.
    const int key = qvtest::mainValue("select id from tbl_espera where id_online = 4401").toInt();
    EXPECT_EQ(qvtest::mainValue("select name from tbl_espera where id = ?", {key}).toString(), "Pedido de José");
    EXPECT_EQ(qv::dbText(qvtest::mainValue("select notas_ from tbl_espera where id = ?", {key})), "Sin azúcar");
    EXPECT_EQ(qvtest::mainValue("select date_ from tbl_espera where id = ?", {key}).toDate(), QDate(2026, 12, 16));
    EXPECT_EQ(count("select id_formapago from tbl_espera where id = ?", {key}), 3);
    EXPECT_EQ(count("select b_online from tbl_espera where id = ?", {key}), 1);
    EXPECT_GT(count("select id_user from tbl_espera where id = ?", {key}), 0);

    // Two lines were offered, and only the one with a known product is stored.
    EXPECT_EQ(count("select count(*) from tbl_espera_items where id_espera = ?", {key}), 1);
    // 116 with tax at 16 percent is 100 net plus 16 tax. Two units at 116 make the total of 232.
    EXPECT_DOUBLE_EQ(qvtest::mainValue("select price from tbl_espera_items where id_espera = ?", {key}).toDouble(), 100);
    EXPECT_DOUBLE_EQ(qvtest::mainValue("select tax from tbl_espera_items where id_espera = ?", {key}).toDouble(), 16);
    EXPECT_DOUBLE_EQ(qvtest::mainValue("select total from tbl_espera_items where id_espera = ?", {key}).toDouble(), 232);
    // 58 matches the catalogue cost of 50 plus 16 percent, so it does not derive from the order's
    // price.
    EXPECT_DOUBLE_EQ(qvtest::mainValue("select price_ex from tbl_espera_items where id_espera = ?", {key}).toDouble(), 58);
    EXPECT_EQ(qvtest::mainValue("select obs_ from tbl_espera_items where id_espera = ?", {key}).toString(), "molido fino");
    EXPECT_EQ(qvtest::mainValue("select clv_unidad from tbl_espera_items where id_espera = ?", {key}).toString(), "H87");
    EXPECT_EQ(count("select count(*) from tbl_espera_items_kit where id_espera = ?", {key}), 1);
    // In this table id_parts holds the waiting record's id. The amount covers the whole line, 16
    // for each of 2 units, whereas the item's own tax column above holds the 16 of one unit.
    EXPECT_DOUBLE_EQ(qvtest::mainValue("select importe from tbl_espera_items_imp where id_parts = ?", {key}).toDouble(),
                     32);
    EXPECT_TRUE(logText().contains(QStringLiteral("El producto no se encontro con ID : 999")));

    const auto confirm = cloud->requests("s7");
    ASSERT_EQ(confirm.size(), 1u);
    // Looking fields up by name would not reveal their sequence, so the order in which the form
    // sends them is compared on its own.
    EXPECT_EQ(confirm[0].order, (std::vector<std::string>{"dataCadena", "datatm", "clave", "id", "valor"}));
    // A valor of 1 confirms the download. ListScreens expects 0 when an order is offered again.
    EXPECT_EQ(confirm[0]["valor"], "1");
    EXPECT_EQ(confirm[0]["id"], "4401");

    // Offered again, it is repeated: nothing is downloaded and nothing confirmed.
    cloud->clear();
    ASSERT_TRUE(loadinfopedidos(ctx));
    EXPECT_EQ(waiting("id_online = 4401"), 1);
    // clear() dropped the requests of the first run but kept the replies, so the same order was
    // listed again and the empty lists belong to this second run.
    EXPECT_TRUE(cloud->requests("s8").empty());
    EXPECT_TRUE(cloud->requests("s7").empty());
    EXPECT_TRUE(logText().contains(QStringLiteral("El Folio de pedido online 4401 Estareptido")));
}

// With several taxes off no tax rows are written; a record left without lines is
// deleted and downloaded again.
TEST_F(OnlineOrders, EmptyRecordIsRebuiltWithoutTaxes)
{
    execMain("update config set b_mutiimpuestos = 0");
    // This record carries the order's folio but has no lines. With lines it would count as
    // repeated, as in the test above; without them it must not block the order.
    execMain("insert into tbl_espera (id, name, b_online, id_online) values (50, 'vacío', 1, 4401)");
    ASSERT_TRUE(loadinfopedidos(ctx));
    EXPECT_EQ(waiting("id = 50"), 0);
    EXPECT_EQ(waiting("id_online = 4401"), 1);
    // Product 501 still has its row in products_impuestos, so the setting alone keeps the tax rows
    // out.
    EXPECT_EQ(count("select count(*) from tbl_espera_items_imp"), 0);
}

// A refused confirmation removes what the download wrote, and nothing else.
TEST_F(OnlineOrders, FailedConfirmationRemovesOnlyTheDownload)
{
    // A record with no online folio and one line of its own, there to show that the clean-up
    // reaches no further than the order just downloaded.
    execMain("insert into tbl_espera (id, name) values (60, 'En mostrador')");
    execMain("insert into tbl_espera_items (id_espera, seq, qty) values (60, 1, 1)");
    cloud->reply("s7", "NO");
    // A refused confirmation is not a failure of the run: the result is still true, and the log
    // carries the news.
    ASSERT_TRUE(loadinfopedidos(ctx));
    EXPECT_EQ(waiting(), 1);
    EXPECT_EQ(waiting("id = 60"), 1);
    // The one line left belongs to record 60.
    EXPECT_EQ(count("select count(*) from tbl_espera_items"), 1);
    EXPECT_EQ(count("select count(*) from tbl_espera_items_kit"), 0);
    EXPECT_EQ(count("select count(*) from tbl_espera_items_imp"), 0);
    EXPECT_TRUE(logText().contains(QStringLiteral("Se elimino el Folio 4401 despues de descargado.")));
}

// Restaurant mode: an order for an open account replaces its lines, kit and tax
// rows once confirmed; a refused confirmation leaves the account as it was before
// that download, also when its own line shares the downloaded line's number.
TEST_F(OnlineOrders, RestaurantAccountLinesReplaced)
{
    execMain("update config set b_mesas = 1");
    execMain("insert into tbl_espera (id, name, id_mesa) values (70, 'Mesa 4', 4)");
    // The line has number 1, the same as the downloaded line. An undo that went by line number
    // alone would mix the two up.
    execMain("insert into tbl_espera_items (id_espera, seq, qty, desc_short, price) values (70, 1, 1, 'Agua', 13.7931)");
    execMain("insert into tbl_espera_items_imp (id_master, id_parts, importe) values (1, 70, 1.6)");
    // cuenta carries the id of the open account, 70, which ties the order to that record. Its own
    // folio is 4402.
    cloud->reply("s1", R"([{"id":4402,"cliente":1,"nombre":"Mesa 4","fecha":"2026-12-16","tipodoc":1,"forma":1,
        "notas":"","iduser":77,"usuario":"Mesero","x":0,"cuenta":70,"mesa":4}])");
    // Turns the account's lines, kit rows and tax rows into a list of texts, so that two states
    // can be compared in one step. A "--" closes each table's part, which keeps a row of one table
    // from passing for a row of the next.
    const auto account = [this] {
        QStringList rows;
        for (const char *sql : {"select seq, desc_short, qty, price, total from tbl_espera_items where id_espera = 70",
                                "select seq, desc_, qty from tbl_espera_items_kit where id_espera = 70",
                                "select id_master, importe from tbl_espera_items_imp where id_parts = 70"}) {
            QSqlQuery q = qv::run(dmData->dbQXV2(), QString::fromLatin1(sql));
            while (q.next()) {
                QStringList row;
                for (int i = 0; i < q.record().count(); ++i)
                    row << q.value(i).toString();
                rows << row.join(QLatin1Char('|'));
            }
            rows << QStringLiteral("--");
        }
        return rows;
    };

    const QStringList asCaptured = account();
    cloud->reply("s7", "NO");
    ASSERT_TRUE(loadinfopedidos(ctx));
    // Equal lists mean that the old line and its tax row are back with their values and that no
    // kit row of the download is left.
    EXPECT_EQ(account(), asCaptured);
    EXPECT_TRUE(logText().contains(QStringLiteral("Se elimino el Folio 4402 despues de descargado.")));

    cloud->reply("s7", "\"SAVE\"");
    ASSERT_TRUE(loadinfopedidos(ctx));
    // Still a single record: the confirmed order went into account 70 and created none of its own.
    EXPECT_EQ(waiting(), 1);
    EXPECT_EQ(qvtest::mainValue("select desc_short from tbl_espera_items where id_espera = 70").toString(),
              "Café molido");
    EXPECT_EQ(count("select count(*) from tbl_espera_items where id_espera = 70"), 1);
    EXPECT_EQ(count("select count(*) from tbl_espera_items_kit where id_espera = 70"), 1);
    EXPECT_EQ(count("select count(*) from tbl_espera_items_imp where id_parts = 70"), 1);
    // 32 is the new line's tax, 2 units at 16. The 1.6 of the replaced line is gone.
    EXPECT_DOUBLE_EQ(qvtest::mainValue("select importe from tbl_espera_items_imp where id_parts = 70").toDouble(), 32);

    // Confirmed once, a later refused download gives back the confirmed lines.
    const QStringList confirmed = account();
    cloud->reply("s7", "NO");
    ASSERT_TRUE(loadinfopedidos(ctx));
    EXPECT_EQ(waiting("id = 70"), 1);
    // The state to go back to is the last confirmed one, with the downloaded product, and not the
    // line the account began with.
    EXPECT_EQ(account(), confirmed);

    // Lines that do not arrive leave the account as it is.
    cloud->reply("s8", "<html>caído</html>");
    // An unreadable s8 reply costs this order its download, yet the run still returns true. In
    // UnreadableReplies an unreadable s1 returns false, because then there is no list to work
    // through.
    ASSERT_TRUE(loadinfopedidos(ctx));
    EXPECT_EQ(account(), confirmed);
}

// An order with a line whose quantity or price is no amount a till holds is
// refused, logged and left unconfirmed in the service; the round goes on with
// the next order.
TEST_F(OnlineOrders, BadLineRefusesItsOrderOnly)
{
    cloud->reply("s1", R"([{"id":4401,"cliente":12,"nombre":"Malo","fecha":"2026-12-16","tipodoc":1,"forma":3,)"
                       R"("notas":"","iduser":77,"usuario":"Mesero"},)"
                       R"({"id":4402,"cliente":12,"nombre":"Bueno","fecha":"2026-12-16","tipodoc":1,"forma":3,)"
                       R"("notas":"","iduser":77,"usuario":"Mesero"}])");
    // qty and price are pasted into the JSON as they stand, so inner quotes decide whether the
    // service sends a text or a number. The value 1e300 is tried both ways. In the quantity case
    // for the total, 10000000000000 units at 116 give 1.16e15.
    const struct { const char *name, *qty, *price; } cases[] = {
        {"quantity nan", R"("nan")", "116"},
        {"quantity inf", R"("inf")", "116"},
        {"quantity with an exponent", R"("1e3")", "116"},
        {"price 1e300 as a number", "1", "1e300"},
        {"price 1e300 as a text", "1", R"("1e300")"},
        {"total beyond any till", R"("10000000000000")", "116"},
        {"price beyond any till", "1", R"("10000000000000000")"},
    };
    for (const auto &c : cases) {
        // The cases share one database. Without emptying the tables, order 4402 from the case
        // before would count as already downloaded.
        for (const char *table : {"tbl_espera", "tbl_espera_items", "tbl_espera_items_kit", "tbl_espera_items_imp"})
            execMain(QStringLiteral("delete from %1").arg(QLatin1String(table)));
        cloud->clear();
        // The log is removed as well, or the message of an earlier case would satisfy the check at
        // the end of this one.
        QFile::remove(TdmData::programFolder() + QStringLiteral("LogEntradas.txt"));
        const std::string bad = std::string(R"([{"seq":1,"code":"P501","qty":)") + c.qty + R"(,"desc":"Café","unit":)" +
                                c.price + R"(,"total":0,"obs":"","x":0,"prod":501,"cli":12}])";
        // The reply depends on the order asked for: 4401 gets the bad line and any other id a good
        // one. The text is captured by copy because it belongs to this pass of the loop.
        cloud->on("s8", [bad](const Request &r) {
            if (r["id"] == "4401")
                return Reply{200, bad};
            return Reply{200, R"([{"seq":1,"code":"P501","qty":1,"desc":"Café","unit":116,"total":116,"obs":"",)"
                              R"("x":0,"prod":501,"cli":12}])"};
        });
        ASSERT_TRUE(loadinfopedidos(ctx)) << c.name;
        EXPECT_EQ(waiting("id_online = 4401"), 0) << c.name;
        EXPECT_EQ(waiting("id_online = 4402"), 1) << c.name;
        // The single item is the line of 4402, so nothing of the refused order stays behind in the
        // item table.
        EXPECT_EQ(count("select count(*) from tbl_espera_items"), 1) << c.name;
        std::vector<std::string> confirmed;
        for (const Request &r : cloud->requests("s7"))
            confirmed.push_back(r["id"]);
        // Comparing the whole list shows that 4402 was confirmed once and that 4401 was not
        // confirmed at all.
        EXPECT_EQ(confirmed, std::vector<std::string>{"4402"}) << c.name;
        EXPECT_TRUE(logText().contains(QStringLiteral("El pedido online 4401 trae una cantidad o un precio no válido")))
            << c.name;
    }
}

// An order list that does not parse ends the run; one with a bad folio is passed over.
TEST_F(OnlineOrders, UnreadableReplies)
{
    cloud->reply("s1", "Fatal error");
    EXPECT_FALSE(loadinfopedidos(ctx));
    // This list parses, so the run succeeds, but no entry has a usable folio: a word, 1e30, "nan"
    // and 99999999999, which is beyond a 32-bit integer. None of them leads to a request for
    // lines.
    cloud->reply("s1", R"([{"id":"abc","cliente":"1; drop table tbl_espera"},{"id":1e30},{"id":"nan"},)"
                       R"({"id":99999999999}])");
    EXPECT_TRUE(loadinfopedidos(ctx));
    EXPECT_EQ(waiting(), 0);
    EXPECT_TRUE(cloud->requests("s8").empty());
    // A clv_sucursal of blanks counts as empty: the run returns true without sending a single
    // request.
    execMain("update cat_company set clv_sucursal = '  ' where id = 1");
    cloud->clear();
    EXPECT_TRUE(loadinfopedidos(ctx));
    EXPECT_TRUE(cloud->requests().empty());
}

// The list screens read the service's view: rows by position with the local folio
// and payment name, "Activar" offers an order again, and a dead service lists nothing.
TEST_F(OnlineOrders, ListScreens)
{
    // The document's id_online ties it to order 4401, which is how the list can show the local
    // number 321.
    execMain("insert into documents (id, id_class, doc_no, id_online) values (990, 1, 321, 4401)");
    // Id 93 matches the "p" field of the reply below, so the screen can show the name instead of
    // the number.
    execMain("insert into cat_pmtmtd (id, name) values (93, 'Tarjeta')");
    cloud->reply("s6", R"([{"id":4401,"f":"2026-12-16","h":"10:00","c":"José","u":"Ana","t":"Pedido","p":93,"e":"Descargado"}])");
    const auto rows = onlineOrders(*dmData, QDate(2026, 12, 1), QDate(2026, 12, 16));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].id, 4401);
    EXPECT_EQ(rows[0].folioNota, 321);
    EXPECT_EQ(rows[0].cliente, QStringLiteral("José"));
    EXPECT_EQ(rows[0].formaPago, QStringLiteral("Tarjeta"));
    // The dates go out as year-month-day text.
    EXPECT_EQ(cloud->requests("s6")[0]["fecha1"], "2026-12-01");
    EXPECT_TRUE(reofferOrder(*dmData, 4401));
    EXPECT_EQ(cloud->requests("s7")[0]["valor"], "0");
    const auto lines = onlineOrderLines(*dmData, 4401);
    // Both lines are listed, also the one with the unknown product 999, which the download would
    // have skipped.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_DOUBLE_EQ(lines[0].total, 232);
    EXPECT_EQ(lines[0].notes, QStringLiteral("molido fino"));
    // null is valid JSON but not a list, and the screen must treat it as having no orders.
    cloud->reply("s6", "null");
    EXPECT_TRUE(onlineOrders(*dmData, QDate(2026, 12, 1), QDate(2026, 12, 16)).empty());
}

} // namespace

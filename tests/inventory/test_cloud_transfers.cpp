// Branch transfers from the cloud against a loopback fake of the service: the
// waiting list, a transfer's lines into the staging table (products matched or
// created), and the finish mark sent only by an entry that commits.

#include "FakeCloud.h"
#include "inventory_fixture.h"

#include "cloud/CloudSettings.h"
#include "core/session/Config.h"
#include "inventory/entries/EntrySave.h"
#include "inventory/transfer/CloudTransfers.h"

using namespace qv::inventory;
using cloudtest::FakeCloud;

namespace {

// Runs the branch transfer code against a fake service on the local machine that replies with
// prepared text and records the requests it gets. Requests are checked for field order, operation
// number and digest, which depends on the text held here being the same on both sides. The flow
// under test goes from the waiting list to a transfer's lines, then to the staging table, and ends
// in a saved entry that reports the transfer as finished. Failures are as important as successes:
// a bad value or a refused finish mark must leave products, entries and stock as they were.
const char *Shared = "Qv7sharedTEXT16c";

class CloudTransfers : public qvtest::EntryFixture {
protected:
    // The base fixture comes first because the tax and the settings are written through its
    // connections. The fake must exist before useCloud, which stores its address.
    void SetUp() override
    {
        EntryFixture::SetUp();
        addTax16();
        cloud = std::make_unique<FakeCloud>(Shared);
        useCloud(cloud->url("s9"), Shared);
        local(QStringLiteral("delete from in_items"));
        // Costs are kept without tax and sale prices with it. That is why a cost of 116 at 16 % is
        // expected as 100 below, while a public price of 232 stays 232.
        AppConfig.FTaxIncludedCosto = 0;
        AppConfig.FTaxIncluded = 1;
    }
    void TearDown() override
    {
        // Stops the fake before the base fixture takes down the databases.
        cloud.reset();
        EntryFixture::TearDown();
    }
    // One line of operation 15: 23 members read by position.
    static std::string line(const char *code, const char *barcode, const char *desc, const char *qty, const char *cost,
                            int lot = 0, int expires = 0)
    {
        // Quantity and cost are pasted in as raw JSON, so a caller can pass a number, a quoted
        // text such as "1,5", or a value that should be rejected. Order matters more than the
        // member names, since the reader goes by position.
        return std::string("{\"a\":1,\"b\":\"") + code + "\",\"c\":\"" + barcode + "\",\"d\":\"" + desc + "\",\"e\":" + qty +
               ",\"f\":" + cost + ",\"g\":0,\"h\":\"MARCA\",\"i\":\"CAT\",\"j\":\"G1\",\"k\":\"G2\",\"l\":\"H87\","
               "\"m\":\"31161500\",\"n\":232,\"o\":16,\"p\":\"002\",\"q\":" + std::to_string(lot) +
               ",\"r\":\"2027-02-01\",\"s\":\"LT-5\",\"t\":" + std::to_string(expires) +
               ",\"u\":0,\"v\":\"40.5\",\"w\":80}";
    }
    // Owned by the fixture and created anew for each test, so prepared replies and recorded
    // requests do not carry over.
    std::unique_ptr<FakeCloud> cloud;
};

} // namespace

// Operation 14's envelope and fields; members by position, quotes gone.
TEST_F(CloudTransfers, WaitingListByPosition)
{
    cloud->reply("s9", R"([{"id":12,"suc":3,"fecha":"2026-12-15","folio":44,"tipo":"TRASPASO","notas":"urge \"ya\"","o":"CENTRO","d":"NORTE"}])");
    const CloudList<WaitingTransfer> list = waitingTransfers(*dmData);
    ASSERT_TRUE(list.failure.isEmpty());
    ASSERT_EQ(list.rows.size(), 1u);
    EXPECT_EQ(list.rows[0].id, 12);
    EXPECT_EQ(list.rows[0].branch, 3);
    EXPECT_EQ(list.rows[0].folio, 44);
    // The quotes inside the note are removed, not escaped: urge "ya" becomes urge ya.
    EXPECT_EQ(list.rows[0].notes, QStringLiteral("urge ya"));
    EXPECT_EQ(list.rows[0].destination, QStringLiteral("NORTE"));
    const cloudtest::Request r = cloud->requests("s9").at(0);
    // The order of the form fields is compared as well as their values, so adding or moving a
    // field in the request fails here.
    EXPECT_EQ(r.order, (std::vector<std::string>{"dataCadena", "datatm", "clave", "tipoLista"}));
    EXPECT_EQ(r["tipoLista"], "14");
    EXPECT_EQ(r["clave"], "SUC-7");
    EXPECT_TRUE(r.digestOk);

    // A bare null from the service means an empty list and must not be read as a row.
    cloud->reply("s9", "null");
    EXPECT_TRUE(waitingTransfers(*dmData).rows.empty());
    // A blank key asks nothing.
    main(QStringLiteral("update cat_company set clv_sucursal = ' ' where id = 1"));
    // Forgets the earlier requests, so the last check proves that a blank branch key stops the
    // call before anything is sent.
    cloud->clear();
    EXPECT_TRUE(waitingTransfers(*dmData).rows.empty());
    EXPECT_TRUE(cloud->requests().empty());
}

// A line whose product exists here only by barcode takes it; an unknown one is
// created with the service's defaults and its public price; lot data follow.
TEST_F(CloudTransfers, LinesMatchOrCreateProducts)
{
    product(150, 4, "10");
    // The local code is changed to differ from the one in the line, which leaves the barcode as
    // the one way to match product 150.
    main(QStringLiteral("update products set code = 'LOCAL-150', barcode = '750150' where id = 150"));
    // The second line is unknown here, sends its quantity as text with a decimal comma, and has
    // the lot flag set but the expiry flag off.
    cloud->reply("s9", "[" + line("OTRO-CODIGO", "750150", "Existente", "2", "116") + "," +
                           line("NUEVO-1", "999", "Nuevo producto", "\"1,5\"", "116", 1, 0) + "]");
    const CloudList<TransferLine> got = transferLines(*dmData, 12, 3);
    ASSERT_EQ(got.rows.size(), 2u);
    const cloudtest::Request r = cloud->requests("s9").at(0);
    EXPECT_EQ(r.order, (std::vector<std::string>{"dataCadena", "datatm", "clave", "tipoLista", "id_out", "id_sucursal_o"}));
    EXPECT_EQ(r["tipoLista"], "15");
    EXPECT_EQ(r["id_out"], "12");
    EXPECT_EQ(r["id_sucursal_o"], "3");

    std::vector<QString> notes;
    // Messages raised while loading are collected through the callback; the list is expected to
    // stay empty to the end.
    const TransferDownload d =
        downloadTransferLines(*dmData, got.rows, {}, [&notes](const QString &m) { notes.push_back(m); });
    EXPECT_EQ(d.added, 2);
    EXPECT_EQ(d.missing, 0);
    const std::vector<InItem> lines = readLines(dmData->dbLocal());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].id_prod, 150);
    // The cost of 116 is split into 100 net and 16 tax, because costs are kept without tax.
    EXPECT_EQ(lines[0].price.toString(), QStringLiteral("100.0000"));
    EXPECT_EQ(lines[0].tax.toString(), QStringLiteral("16.0000"));
    // The stock of 4 plus the 2 that arrive.
    EXPECT_DOUBLE_EQ(lines[0].qty_last, 6);

    const int created = lines[1].id_prod;
    ASSERT_GT(created, 0);
    // Reads the new product straight from its table, since most of these defaults do not come from
    // the line itself.
    QSqlQuery p = qv::run(dmData->dbQXV2(),
                          QStringLiteral("select inv_min, inv_max, f_custom_prices, b_online, b_price_venta_fijo, "
                                         "b_sendonline, id_moneda, code_ex, price_cost from products where id = ?"),
                          {created});
    ASSERT_TRUE(p.next());
    EXPECT_EQ(p.value(0).toDouble(), 1);
    EXPECT_EQ(p.value(1).toDouble(), 500);
    EXPECT_EQ(p.value(2).toInt(), 1);
    EXPECT_EQ(p.value(3).toInt(), 1);
    EXPECT_EQ(p.value(4).toInt(), 1);
    EXPECT_EQ(p.value(5).toInt(), 0);
    EXPECT_EQ(p.value(6).toInt(), 1);
    EXPECT_EQ(qv::dbText(p.value(7)), QStringLiteral("NUEVO-1"));
    EXPECT_EQ(qv::Currency::fromVariant(p.value(8)).toString(2), QStringLiteral("100.00")) << "costs exclude tax";
    // A new product gets a single price, the main one, taken from the line; the second next()
    // below proves that there is no other.
    QSqlQuery price = qv::run(dmData->dbQXV2(),
                              QStringLiteral("select id_pdef, price_name, price, is_main from products_prices where "
                                             "id_product = ?"),
                              {created});
    ASSERT_TRUE(price.next());
    EXPECT_EQ(price.value(0).toInt(), 1);
    EXPECT_EQ(qv::dbText(price.value(1)), QStringLiteral("PRECIO PÚBLICO"));
    EXPECT_EQ(qv::Currency::fromVariant(price.value(2)).toString(2), QStringLiteral("232.00"));
    EXPECT_EQ(price.value(3).toInt(), 1);
    EXPECT_FALSE(price.next());
    EXPECT_DOUBLE_EQ(lines[1].qty, 1.5);
    // The two flags are separate. The lot flag brings in the lot number, while the date 2027-02-01
    // sent with the line is dropped because its own flag is 0.
    EXPECT_EQ(lines[1].b_caducidad, 1);
    EXPECT_EQ(lines[1].b_fechacad, 0);
    EXPECT_EQ(lines[1].NO_LOTE, QStringLiteral("LT-5"));
    EXPECT_TRUE(lines[1].strdt_caducidad.isEmpty()) << "no expiry date without its flag";
    // The two lot prices arrive in different forms, 40.5 as text and 80 as a number, and both are
    // read.
    EXPECT_EQ(lines[1].precio_costo.toString(2), QStringLiteral("40.50"));
    EXPECT_EQ(lines[1].precio_venta.toString(2), QStringLiteral("80.00"));
    EXPECT_TRUE(notes.empty());

    // A refused connection says so and loads nothing.
    local(QStringLiteral("update tbl_urlservices set url_name = 'http://127.0.0.1:1/s9' where id = 9"));
    // Nothing listens at the new address, so the connection is refused at once. The caller gets
    // the failure text and no rows.
    const CloudList<TransferLine> down = transferLines(*dmData, 12, 3);
    EXPECT_EQ(down.failure, QString::fromUtf8(CloudUnreachable));
    EXPECT_TRUE(down.rows.empty());
}

// A blank code or barcode of a line matches nothing: products kept here
// without a barcode (or code) are not taken for every such line.
TEST_F(CloudTransfers, BlankCodeOrBarcodeMatchesNothing)
{
    // The three products cover both codes filled, an empty barcode and a blank code. The last two
    // are the rows that a careless comparison of blanks would match.
    product(150, 0, "10");
    main(QStringLiteral("update products set code = 'LOCAL-150', barcode = '750150' where id = 150"));
    product(151, 0, "10");
    main(QStringLiteral("update products set code = 'SINCB', barcode = '' where id = 151"));
    product(152, 0, "10");
    main(QStringLiteral("update products set code = ' ', barcode = '750152' where id = 152"));
    // The first three cases have nothing to match and must give 0, even though products 151 and
    // 152 hold blanks. The rest show that one filled key is enough, that case and outer blanks are
    // ignored, and that a wrong barcode does not spoil a matching code.
    const struct { const char *code, *barcode; int found; } cases[] = {
        {"NUEVO", "", 0},       {"NUEVO", "   ", 0},      {"", "", 0},
        {"", "750150", 150},    {" ", "750152", 152},     {"sincb", "", 151},
        {"local-150 ", "x", 150}, {"NUEVO", "750150", 150},
    };
    for (const auto &c : cases)
        EXPECT_EQ(buscar_producto_codigo(dmData->dbQXV2(), QString::fromLatin1(c.code), QString::fromLatin1(c.barcode)),
                  c.found)
            << "'" << c.code << "' / '" << c.barcode << "'";
}

// A line with a value no till holds refuses the whole transfer before anything of
// it is created; its message names the product and the value.
TEST_F(CloudTransfers, BadLineRefusesTheTransfer)
{
    // Replaces the six characters "o":16 of a finished line with another rate. Changing how line()
    // writes that member would make find() fail here.
    const auto withTax = [](std::string l, const char *percent) {
        return l.replace(l.find("\"o\":16"), 6, std::string("\"o\":") + percent);
    };
    // The cases cover values that are not numbers, values too large, and a product of two values:
    // 100000000000 x 100000 is 10^16. A rate of -100 makes 1 + rate/100 zero, the divisor used to
    // take the tax out of a cost.
    const struct { const char *name; std::string bad; } cases[] = {
        {"quantity nan", line("MALO", "1", "Malo", "\"nan\"", "116")},
        {"quantity 1e300", line("MALO", "1", "Malo", "1e300", "116")},
        {"cost 1e300", line("MALO", "1", "Malo", "2", "1e300")},
        {"cost abc", line("MALO", "1", "Malo", "2", "\"abc\"")},
        {"total beyond any till", line("MALO", "1", "Malo", "100000000000", "100000")},
        {"tax -100", withTax(line("MALO", "1", "Malo", "2", "116"), "-100")},
        {"tax 1e9", withTax(line("MALO", "1", "Malo", "2", "116"), "1000000000")},
    };
    const int products = mainValue(QStringLiteral("select count(*) from products")).toInt();
    for (const auto &c : cases) {
        // The valid line goes first on purpose: if lines were handled one by one, BUENO-1 would
        // already exist when the bad one was reached.
        cloud->reply("s9", "[" + line("BUENO-1", "888", "Bueno", "1", "116") + "," + c.bad + "]");
        const CloudList<TransferLine> got = transferLines(*dmData, 12, 3);
        EXPECT_TRUE(got.rows.empty()) << c.name;
        EXPECT_TRUE(got.failure.contains(QStringLiteral("El traspaso 12 trae un valor no válido en el producto MALO")))
            << c.name << " " << qPrintable(got.failure);
        // The refusal comes while the reply is read, so the rows are empty and loading them adds
        // nothing. The product count then confirms that no product was created.
        EXPECT_EQ(downloadTransferLines(*dmData, got.rows, {}, {}).added, 0) << c.name;
        EXPECT_EQ(mainValue(QStringLiteral("select count(*) from products")).toInt(), products) << c.name;
    }
}

// The finish mark goes only from a save that reached its commit; a refused
// mark leaves no entry and no stock.
TEST_F(CloudTransfers, FinishMarkOnlyWithTheCommit)
{
    product(160, 1, "10");
    main(QStringLiteral("insert into cat_in_desc (id, name, b_entrada) values (1, 'TRASPASO', 0)"));
    // One received line of 3 pieces for a product with 1 in stock. The same header and line serve
    // both the refused and the accepted save.
    std::vector<InItem> lines(1);
    lines[0].id = 1;
    lines[0].id_prod = 160;
    lines[0].qty = 3;
    lines[0].B_RECIBIDO = 1;
    EntryHeader h;
    h.motiveId = 1;
    h.date = QDate::currentDate();
    h.userId = 1;
    const int entries = mainValue(QStringLiteral("select count(*) from depot_in")).toInt();

    cloud->reply("s9", "ERROR");
    // The finish mark is passed in as a step that the save runs itself. When the service does not
    // accept it, the save gives id 0 and the mark's message, and the new entry and stock change
    // are undone.
    SaveResult refused = saveInventoryEntry(*dmData, h, lines, transferFinishMark(*dmData, 12, 3));
    EXPECT_EQ(refused.id, 0);
    EXPECT_EQ(refused.message, QString::fromUtf8(TransferNotFinished));
    EXPECT_EQ(mainValue(QStringLiteral("select count(*) from depot_in")).toInt(), entries);
    EXPECT_DOUBLE_EQ(product(160, "inv_qty").toDouble(), 1);
    // The request did go out this time, which shows that the refusal came from the service's
    // answer and not from an earlier failure.
    ASSERT_EQ(cloud->requests("s9").size(), 1u);
    const cloudtest::Request r = cloud->requests("s9").at(0);
    EXPECT_EQ(r["tipoLista"], "16");
    EXPECT_EQ(r["id_out"], "12");
    EXPECT_EQ(r["id_sucursal"], "3");

    // A save that fails before its commit sends nothing.
    cloud->clear();
    cloud->reply("s9", "SAVE");
    std::vector<InItem> broken = lines;
    // The description is far too long to be stored, so the save fails before it reaches the mark.
    // The service would have answered SAVE, but it is not asked.
    broken[0].desc_short = QString(5000, QLatin1Char('x'));
    EXPECT_EQ(saveInventoryEntry(*dmData, h, broken, transferFinishMark(*dmData, 12, 3)).id, 0);
    EXPECT_TRUE(cloud->requests().empty());

    // Repeating the save with the unchanged data works, so the refused attempt left nothing in its
    // way. Stock goes from 1 to 1 + 3 = 4 and one mark is sent.
    const SaveResult saved = saveInventoryEntry(*dmData, h, lines, transferFinishMark(*dmData, 12, 3));
    EXPECT_GT(saved.id, 0) << qPrintable(saved.error);
    EXPECT_EQ(cloud->requests("s9").size(), 1u);
    EXPECT_DOUBLE_EQ(product(160, "inv_qty").toDouble(), 4);
    // A transfer id of 0 gives an empty function, so an ordinary entry can be saved without
    // calling the service.
    EXPECT_FALSE(transferFinishMark(*dmData, 0, 3)) << "no transfer, no mark";
}

// An online sale's lines (operation 5): its own field before tipoLista,
// quantities as numbers or texts with either separator; "null" is no answer,
// so the output keeps its lines.
TEST_F(CloudTransfers, OnlineSaleLinesOfAnotherBranch)
{
    // Two of the four items are dropped, one for a product that is not a number and one for a
    // quantity that is not. The rest are kept, so a bad item here does not refuse the whole list
    // as it does for a transfer.
    cloud->reply("s9", R"([{"p":41,"q":2.5},{"p":42,"q":"1,25"},{"p":"x","q":1},{"p":43,"q":"abc"}])");
    const CloudList<OnlineSaleLine> got = onlineSaleLines(*dmData, 77);
    EXPECT_TRUE(got.answered);
    ASSERT_EQ(got.rows.size(), 2u);
    EXPECT_DOUBLE_EQ(got.rows[0].qty, 2.5);
    EXPECT_EQ(got.rows[1].product, 42);
    EXPECT_DOUBLE_EQ(got.rows[1].qty, 1.25);
    const cloudtest::Request r = cloud->requests("s9").at(0);
    EXPECT_EQ(r.order, (std::vector<std::string>{"dataCadena", "datatm", "clave", "id_ventas", "tipoLista"}));
    EXPECT_EQ(r["id_ventas"], "77");
    EXPECT_EQ(r["tipoLista"], "5");
    cloud->reply("s9", "null");
    // The answered flag separates null from an empty list: both have no rows, but [] is a real
    // answer saying that the sale has no lines.
    EXPECT_FALSE(onlineSaleLines(*dmData, 77).answered);
    cloud->reply("s9", "[]");
    EXPECT_TRUE(onlineSaleLines(*dmData, 77).answered);
}

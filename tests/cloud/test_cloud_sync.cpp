// The synchronisation thread and its uploads against the loopback cloud fake: what
// each upload sends, which rows get their mark, and the run guard.

#include "cloud_fixture.h"

#include "cloud/dm_dataremote.h"
#include "cloud/sync/SyncWorker.h"
#include "cloud/upload/Uploads.h"

#include "core/db/Query.h"

#include <QCoreApplication>
#include <QSqlDatabase>

#include <algorithm>
#include <mutex>
#include <QEventLoop>
#include <QTimer>
#include <nlohmann/json.hpp>

using namespace qv::cloud;
using namespace cloudtest;
using nlohmann::ordered_json;

namespace {

// Seeds pending records of the kinds the worker sends, so each test starts with work to do. In the
// marks, 0 is not sent yet, 1 is sent and 2 is changed since it was sent. For products the mark is
// b_sendonline, while b_online says whether the product is published.
class CloudSync : public CloudTest {
protected:
    void SetUp() override
    {
        CloudTest::SetUp();
        // Path s1 serves the order list, and "null" reads as an empty list. The fake's default
        // "SAVE" is no list at all.
        cloud->reply("s1", "null");
        // Sale prices are stored without tax and purchase prices with it. With the 16 percent tax
        // below, the price of 100 goes out as 116, while the cost of 50 stays 50.
        execMain("update config set b_mesas = 1, tax_included = 0, tax_included_compra = 1");
        execMain("update cat_company set b_sendingresos = 1, b_sendengresos = 1, b_sendentradas = 1, "
                 "b_sendsalidas = 1 where id = 1");
        // Already marked as sent, yet expected in the uploads: tables go with each run whatever
        // their mark.
        execMain("insert into cat_mesas (id, no_mesa, name, capacidad, estatus, b_online) values (31, 3, 'Terraza', 4, 0, 1)");
        execMain("insert into cat_taxes (id, name, clave, perc, valor_tasa, factor) values (71, 'IVA', '002', 16, "
                 "'0.160000', 'Tasa')");
        execMain("insert into products (id, code, desc_short, id_tax, price_cost, inv_qty, b_online, b_sendonline, "
                 "b_activate) values (501, 'P501', 'Café molido', 71, 50, 3, 1, 0, 1)");
        execMain("insert into products_prices (id_product, price_name, price, is_main) values (501, 'Público', 100, 1)");
        execMain("insert into products (id, code, desc_short, b_online, b_sendonline, b_activate) values "
                 "(502, 'P502', 'No publicado', 0, 0, 1)");
        execMain("insert into cat_clients (id, name, b_send, b_online, id_class) values (601, 'Ana Núñez', 1, 0, 0)");
        execMain("insert into cat_client_class (id, name, b_online) values (611, 'Mayoreo', 0)");
        execMain("insert into tbl_fondocaja (id, id_payment, date_, amount, comment_, b_tipo, b_online) values "
                 "(701, 1, current_date, 250.5, 'Fondo', 0, 0)");
        execMain("insert into documents (id, id_class, id_client, id_status, doc_no, doc_date, doc_time, amount_sub, "
                 "amount_tax, amount_total, b_online) values (801, 1, 601, 1, 15, current_date, '10:20:30', 100, 16, 116, 0)");
        execMain("insert into documents_parts (id, id_doc, seq, id_prod, code, qty, price, tax, total, price_ex) values "
                 "(8011, 801, 1, 501, 'P501', 1.5, 100, 16, 174, 40)");
        execMain("insert into documents_cred_payment (id, id_doc, monto, fecha, hora, id_formapago, b_online) values "
                 "(8012, 801, 116, current_date, '10:21:00', 1, 0)");
        execMain("insert into saldos (id, id_doc_generate, monto, fecha, id_tipo, b_online) values "
                 "(8013, 801, 5, current_date, 1, 0)");
        // Sent before, changed since, dated long ago: it goes with every run.
        execMain("insert into documents (id, id_class, id_client, id_status, doc_no, doc_date, amount_total, b_online) "
                 "values (802, 1, 601, 1, 9, '2020-01-02', 50, 2)");
        execMain("insert into documents_out (id, doc_date, amnt_total, b_online) values (901, current_date, 30, 0)");
        // The bill number is not numeric on purpose, to show how the upload splits it into a
        // number and a text.
        execMain("insert into depot_in (id, bill_no, date_movement, b_online) values (911, 'A-17', current_date, 0)");
        execMain("insert into depot_in_items (id, id_in, id_product, qty, price_orig) values (9111, 911, 501, 2, 40.25)");
        execMain("insert into depot_out (id, date_movement, b_online, b_transaction, id_suc_destino) values "
                 "(921, current_date, 0, 1, 4)");
        // Expenses are refused by the service.
        cloud->on("s9", [](const Request &r) { return Reply{200, r["tipoLista"] == "10" ? "\"ERROR\"" : "'SAVE'"}; });
    }

    // Starts a worker and waits for its end; whether it went through every step.
    bool runWorker(QTimer *timer = nullptr)
    {
        auto *worker = new TSincronizarHand(*dmData, *dmdataremote);
        // May be null. When given, the tests expect the worker to switch it on, even if the start
        // is refused.
        worker->tmTimer = timer;
        bool completed = false;
        QEventLoop loop;
        // Connected before start(), so the end cannot be missed. With the loop as context object
        // the lambda runs on this thread, and the connection dies with the loop, so completed is
        // not written after the return.
        QObject::connect(worker, &TSincronizarHand::runEnded, &loop, [&](bool done) {
            completed = done;
            loop.quit();
        });
        // A worker that never reports its end stops the wait after a minute; completed is still
        // false then, and the caller's assertion fails instead of the test hanging.
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        worker->start();
        loop.exec();
        // Handles what the end of the run left queued for this thread before the caller checks the
        // state.
        QCoreApplication::processEvents();
        return completed;
    }
    // Service 9 takes several kinds of upload on one path, told apart by tipoLista: 7 sales, 8
    // entries, 9 outputs, 10 expenses, 17 cash fund, 18 client classes and 19 tables. The requests
    // come back in order of arrival.
    std::vector<Request> general(const char *tipo)
    {
        std::vector<Request> out;
        for (const Request &r : cloud->requests("s9"))
            if (r["tipoLista"] == tipo)
                out.push_back(r);
        return out;
    }
};

// A full run uploads each kind once, marks only what got "SAVE" and sends the
// expected payloads.
TEST_F(CloudSync, FullRunUploadsEachKindOnce)
{
    // The test does not start this timer, so finding it active proves that the worker did.
    QTimer timer;
    ASSERT_TRUE(runWorker(&timer));
    EXPECT_TRUE(timer.isActive());
    EXPECT_FALSE(dmdataremote->FBExecuteHilo);
    for (const Request &r : cloud->requests())
        EXPECT_TRUE(r.digestOk) << r.path;

    ASSERT_EQ(cloud->requests("s2").size(), 1u); // the unpublished product is never sent
    const Request product = cloud->requests("s2")[0];
    EXPECT_EQ(product["id_producto"], "501");
    // ordered_json keeps the members as they were written, which is what makes the check on the
    // first key possible; plain nlohmann::json would sort them.
    const auto main = ordered_json::parse(product["dataMain"]);
    ASSERT_EQ(main.size(), 1u);
    EXPECT_EQ(main[0].begin().key(), "ID");
    EXPECT_EQ(main[0]["DESC_SHORT"], "Café molido");
    EXPECT_EQ(main[0]["PRECIO_VENTA"], "116");  // prices without tax get it added
    EXPECT_EQ(main[0]["PRECIO_COSTO"], "50");   // purchase prices already include it
    EXPECT_EQ(main[0]["B_LOTE"], "0");
    // The price list carries the amount as text with two decimals, unlike PRECIO_VENTA, which is
    // "116".
    EXPECT_EQ(ordered_json::parse(product["dataItems"])[0]["PRICE"], "116.00");
    EXPECT_EQ(count("select b_sendonline from products where id = 501"), 1);

    EXPECT_EQ(general("19").size(), 1u);
    EXPECT_EQ(cloud->requests("s3").size(), 1u);
    EXPECT_EQ(general("18").size(), 1u);
    ASSERT_EQ(general("17").size(), 1u);
    const auto cash = ordered_json::parse(general("17")[0]["dataMain"])[0];
    EXPECT_EQ(cash["amount"], 250.5);
    EXPECT_EQ(cash["date_"], QDate::currentDate().toString("yyyy-MM-dd").toStdString());

    // Sale 801 is pending and 802 was changed after being sent, so both go, in that order,
    // although 802 is dated 2020. It has no lines or payments, and those fields still travel, as
    // empty arrays.
    const auto sales = general("7");
    ASSERT_EQ(sales.size(), 2u);
    EXPECT_EQ(sales[0].order, (std::vector<std::string>{"dataCadena", "datatm", "clave", "tipoLista", "idDoc",
                                                        "dataMain", "dataDetail", "dataPayment", "dataSaldos"}));
    // The line sells 1.5 units at 100 plus 16 tax, for a total of 174, with a unit cost of 40. So
    // the unit price is 100 + 16 = 116, the cost 1.5 x 40 = 60 and the profit 174 - 60 = 114.
    const auto line = ordered_json::parse(sales[0]["dataDetail"])[0];
    EXPECT_EQ(line["qty"], 1.5);
    EXPECT_EQ(line["precio_unitario"], 116.0);
    EXPECT_EQ(line["costo_adquisicion"], 60.0);
    EXPECT_EQ(line["ganancia"], 114.0);
    EXPECT_EQ(ordered_json::parse(sales[0]["dataMain"])[0]["cliente"], "Ana Núñez");
    EXPECT_EQ(sales[1]["idDoc"], "802");
    EXPECT_EQ(sales[1]["dataDetail"], "[]");
    EXPECT_EQ(sales[1]["dataPayment"], "[]");

    EXPECT_EQ(general("10").size(), 1u);
    const auto entry = general("8");
    ASSERT_EQ(entry.size(), 1u);
    // "A-17" is no number, so bill_no goes as 0 and the text travels in bill_no_str. The sum is 2
    // units x 40.25 = 80.5.
    const auto entryMain = ordered_json::parse(entry[0]["dataMain"])[0];
    EXPECT_EQ(entryMain["bill_no"], 0);
    EXPECT_EQ(entryMain["bill_no_str"], "A-17");
    EXPECT_EQ(entryMain["suma"], 80.5);
    EXPECT_EQ(ordered_json::parse(general("9")[0]["dataMain"])[0]["id_sucursal_d"], "4");

    // Accepted rows end at 1, whether they started at 0 or, like sale 802, at 2.
    for (const char *sql : {"select b_online from cat_clients where id = 601",
                            "select b_online from cat_client_class where id = 611",
                            "select b_online from tbl_fondocaja where id = 701",
                            "select b_online from documents where id = 801", "select b_online from documents where id = 802",
                            "select b_online from documents_cred_payment where id = 8012",
                            "select b_online from saldos where id = 8013", "select b_online from depot_in where id = 911",
                            "select b_online from depot_out where id = 921"})
        EXPECT_EQ(count(sql), 1) << sql;
    // The fixture's handler answers expenses with "ERROR", so this row stays pending and is tried
    // again in the run below.
    EXPECT_EQ(count("select b_online from documents_out where id = 901"), 0);

    // A second run sends only the tables again (they go on every run) and the refused expense.
    cloud->clear();
    ASSERT_TRUE(runWorker());
    EXPECT_EQ(general("19").size(), 1u);
    EXPECT_EQ(general("10").size(), 1u);
    EXPECT_EQ(cloud->requests().size(), 3u); // tables, expense and the order list
}

// With every company switch off, a run sends no sales, expenses, entries or outputs;
// with company row 1 gone nothing is sent at all, and the run still ends cleanly.
TEST_F(CloudSync, SwitchesAndMissingCompany)
{
    execMain("update cat_company set b_sendingresos = 0, b_sendengresos = 0, b_sendentradas = 0, b_sendsalidas = 0");
    ASSERT_TRUE(runWorker());
    for (const char *tipo : {"7", "8", "9", "10"})
        EXPECT_TRUE(general(tipo).empty()) << tipo;
    // The cash fund still goes, as none of the four switches covers it.
    EXPECT_EQ(general("17").size(), 1u);

    cloud->clear();
    // Gives the next run a changed sale as well. Tables would go with any normal run, so an empty
    // record below shows that the missing company row stops them too.
    execMain("update documents set b_online = 2 where id = 801");
    execMain("delete from cat_company where id = 1");
    QTimer timer;
    ASSERT_TRUE(runWorker(&timer));
    EXPECT_TRUE(cloud->requests().empty());
    EXPECT_TRUE(timer.isActive());
    EXPECT_FALSE(dmdataremote->FBExecuteHilo);
}

// A start while a run is going on does nothing but switch the timer on.
TEST_F(CloudSync, SecondStartDoesNothing)
{
    // Setting the flag by hand stands in for a run in progress.
    dmdataremote->FBExecuteHilo = true;
    QTimer timer;
    EXPECT_FALSE(runWorker(&timer));
    EXPECT_TRUE(timer.isActive());
    // The flag belongs to the run that set it. A refused start that cleared it would let another
    // run begin beside the first.
    EXPECT_TRUE(dmdataremote->FBExecuteHilo);
    EXPECT_TRUE(cloud->requests().empty());
    dmdataremote->FBExecuteHilo = false;
}

// A request that times out or is refused leaves its row pending; a record saved
// again while its upload was under way keeps the new mark and goes next time.
TEST_F(CloudSync, PendingAfterTimeoutRefusalOrChange)
{
    // The client now gives up after 500 ms, while the cash fund's reply below is held for 1500 ms;
    // the fixture's 3000 ms would have let it through.
    settings.timeoutMs = 500;
    ASSERT_TRUE(settings.save());
    // Replaces the fixture's handler for this path, so the other kinds are accepted, expenses
    // included.
    cloud->on("s9", [](const Request &r) {
        return r["tipoLista"] == "17" ? Reply{200, "SAVE", "", 1500} : Reply{200, "SAVE"};
    });
    // The uploads are called directly on the test's thread here, without a worker.
    SyncContext ctx = mainThreadContext(*dmData);
    EXPECT_EQ(insertfondocaja(ctx), 0);
    EXPECT_EQ(count("select b_online from tbl_fondocaja where id = 701"), 0);
    EXPECT_TRUE(logText().contains(QStringLiteral("Error al subir fondo de caja : \n\rTimeoutError")));

    const QString peerConnection = QStringLiteral("peer-save");
    // Runs on a server thread after the upload has read the sale and before it gets its answer,
    // which is just the window under test. A Qt database connection may be used only in the thread
    // that opened it, hence one with its own name.
    cloud->on("s9", [&](const Request &r) {
        if (r["tipoLista"] == "7" && r["idDoc"] == "801") {
            QSqlDatabase db = dmData->openThreadConnection(peerConnection);
            qv::run(db, QStringLiteral("update documents set b_online = 2 where id = 801"));
            db.close();
        }
        return Reply{200, "SAVE"};
    });
    // Both uploads were accepted, so the result is 2 even though only one of the rows gets marked
    // below.
    EXPECT_EQ(insertIngresos(ctx), 2);
    // Done only now, when the handler's QSqlDatabase copy is gone; Qt warns when a connection is
    // removed while still in use.
    QSqlDatabase::removeDatabase(peerConnection);
    // Sale 801 was read with mark 0 and found at 2, so the 2 stays and it is the one sale still
    // counted as pending. Sale 802 was left alone and goes from 2 to 1.
    EXPECT_EQ(count("select b_online from documents where id = 801"), 2);
    EXPECT_EQ(count("select b_online from documents where id = 802"), 1);
    EXPECT_EQ(count_ingresossubir(dmData->dbQXV2()), 1);
}

// A row changed again while its upload is under way is not marked sent, whatever
// its mark was when read (0 stays 0, 2 stays 2): for every kind the worker sends,
// and for the payments and balances that go with a sale.
TEST_F(CloudSync, ChangedDuringItsUploadStaysPending)
{
    // These rows start at 2 and the edits below write 2 again, so the mark itself does not show
    // the change. The same holds for rows that start at 0 and whose edit leaves the mark out. An
    // upload that compared only the mark would wrongly set them to 1.
    for (const char *sql : {"update products set b_sendonline = 2 where id = 501",
                            "update cat_clients set b_online = 2 where id = 601",
                            "update cat_client_class set b_online = 2 where id = 611",
                            "update cat_mesas set b_online = 2 where id = 31"})
        execMain(QString::fromLatin1(sql));
    // path, tipo and idDoc pick the request, edits are run while it waits for its reply, and marks
    // gives queries with the values expected after the run. An empty tipo matches requests without
    // tipoLista, since a missing field reads as empty; an empty idDoc accepts any document.
    struct Case {
        const char *path, *tipo, *idDoc;
        std::vector<const char *> edits;
        std::vector<std::pair<const char *, int>> marks;
    };
    const std::vector<Case> cases = {
        {"s2", "", "", {"update products set price_cost = 60, b_sendonline = 2 where id = 501"},
         {{"select b_sendonline from products where id = 501", 2}}},
        {"s3", "", "", {"update cat_clients set name = 'Ana N.', b_online = 2 where id = 601"},
         {{"select b_online from cat_clients where id = 601", 2}}},
        {"s9", "18", "", {"update cat_client_class set name = 'Medio mayoreo', b_online = 2 where id = 611"},
         {{"select b_online from cat_client_class where id = 611", 2}}},
        {"s9", "19", "", {"update cat_mesas set capacidad = 6, b_online = 2 where id = 31"},
         {{"select b_online from cat_mesas where id = 31", 2}}},
        {"s9", "17", "", {"update tbl_fondocaja set amount = 300 where id = 701"},
         {{"select b_online from tbl_fondocaja where id = 701", 0}}},
        {"s9", "7", "801",
         {"update documents set amount_payment = 116 where id = 801",
          "update documents_cred_payment set monto = 120, b_online = 2 where id = 8012",
          "update saldos set monto = 6, b_online = 2 where id = 8013"},
         {{"select b_online from documents where id = 801", 0},
          {"select b_online from documents_cred_payment where id = 8012", 2},
          {"select b_online from saldos where id = 8013", 2}}},
        {"s9", "7", "802", {"update documents set amount_total = 60, b_online = 2 where id = 802"},
         {{"select b_online from documents where id = 802", 2}}},
        {"s9", "10", "", {"update documents_out set notes = 'Otra' where id = 901"},
         {{"select b_online from documents_out where id = 901", 0}}},
        {"s9", "8", "", {"update depot_in set bill_no = 'A-18' where id = 911"},
         {{"select b_online from depot_in where id = 911", 0}}},
        {"s9", "9", "", {"update depot_out set notes = 'Otra' where id = 921"},
         {{"select b_online from depot_out where id = 921", 0}}},
    };
    // Guards peers, since the server may handle requests on more than one thread.
    std::mutex lock;
    QStringList peers;
    // Builds the handler for one path. The path is captured by value because the parameter is gone
    // when the handler runs; cases, lock and peers are captured by reference and live until the
    // test ends.
    const auto handler = [&](const std::string &path) {
        return [&, path](const Request &r) {
            for (const Case &c : cases) {
                if (path != c.path || r["tipoLista"] != c.tipo || (*c.idDoc && r["idDoc"] != c.idDoc))
                    continue;
                std::lock_guard guard(lock);
                // Each edit gets a connection name of its own, peer-0, peer-1 and so on, kept in
                // peers so that the connections can be removed after the run.
                const QString name = QStringLiteral("peer-%1").arg(peers.size());
                peers << name;
                QSqlDatabase db = dmData->openThreadConnection(name);
                for (const char *sql : c.edits)
                    qv::run(db, QString::fromLatin1(sql));
                db.close();
            }
            return Reply{200, "SAVE"};
        };
    };
    // This also replaces the handler that refuses expenses. With a refusal, row 901 would stay at
    // 0 for that reason and prove nothing about the edit.
    for (const char *path : {"s2", "s3", "s9"})
        cloud->on(path, handler(path));
    ASSERT_TRUE(runWorker());
    for (const QString &name : std::as_const(peers))
        QSqlDatabase::removeDatabase(name);
    for (const Case &c : cases) {
        const std::vector<Request> sent = cloud->requests(c.path);
        // Exactly one matching request shows that the edit really met an upload and that the
        // changed row was not sent again within the same run.
        EXPECT_EQ(std::count_if(sent.begin(), sent.end(),
                                [&](const Request &r) {
                                    return r["tipoLista"] == c.tipo && (!*c.idDoc || r["idDoc"] == c.idDoc);
                                }),
                  1)
            << c.path << " " << c.tipo;
        for (const auto &[sql, mark] : c.marks)
            EXPECT_EQ(count(QString::fromLatin1(sql)), mark) << sql;
    }
}

// The single-record upload of a sale sends it with every sale marked changed; a
// product is sent by itself, without the lot column.
TEST_F(CloudSync, SingleRecordVariants)
{
    // Sale 803 is new and dated 2021, so it goes because it is asked for by id.
    execMain("insert into documents (id, id_class, doc_date, amount_total, b_online) values (803, 1, '2021-05-05', 9, 0)");
    EXPECT_TRUE(insertIngresos(*dmData, 803));
    std::vector<std::string> sent;
    for (const Request &r : general("7"))
        sent.push_back(r["idDoc"]);
    // Sale 802 comes along because its mark is 2. Sale 801 is pending with mark 0 and was not
    // asked for, so it stays behind.
    EXPECT_EQ(sent, (std::vector<std::string>{"802", "803"}));
    EXPECT_TRUE(insertProductos_online(*dmData, 501));
    EXPECT_FALSE(ordered_json::parse(cloud->requests("s2")[0]["dataMain"])[0].contains("B_LOTE"));
    // Product 502 is not published, so asking for it by id does not get it sent.
    EXPECT_FALSE(insertProductos_online(*dmData, 502));
    EXPECT_TRUE(insertfondocaja(*dmData, 701));
    // The call before marked row 701 as sent, so nothing is left to upload and the result is
    // false.
    EXPECT_FALSE(insertfondocaja(*dmData, 701));
}

} // namespace

// The small cloud calls: the branch key check, sales served from other branches,
// status notices and the backup upload, against the loopback cloud fake.

#include "cloud_fixture.h"

#include "cloud/BackupUpload.h"
#include "cloud/calls/OtherCalls.h"

#include <nlohmann/json.hpp>

using namespace qv::cloud;
using namespace cloudtest;

namespace {

using OtherCalls = CloudTest;

// Each test scripts the fake's answer for a path such as s9, makes the call and then reads back
// the fields the fake recorded for that path. Here the steps run from a blank key through a grant
// and a refusal to an address that cannot be reached. The last step rewrites the service row in
// the local database, so it has to stay last.
TEST_F(OtherCalls, BranchKeyCheck)
{
    // Three spaces count as no key: the answer is false before any request leaves, as the empty
    // request list shows.
    EXPECT_FALSE(validate_claveSucursal(*dmData, QStringLiteral("   ")));
    EXPECT_TRUE(cloud->requests().empty());
    // The spaces and quotes around SAVE must not spoil the grant, so the reply has to be stripped
    // of both before it is compared.
    cloud->reply("s9", " \"SAVE\" ");
    EXPECT_TRUE(validate_claveSucursal(*dmData, QStringLiteral(" SUC-7 ")));
    const Request r = cloud->requests("s9").at(0);
    EXPECT_EQ(r.order, (std::vector<std::string>{"dataCadena", "datatm", "clave", "tipoLista", "strPassnube"}));
    EXPECT_EQ(r["clave"], "SUC-7");
    EXPECT_EQ(r["tipoLista"], "12");
    // The field clave travels trimmed, but both digests are taken over the key as it was passed
    // in, spaces included: " SUC-7 " followed by QVRX here, and by Shared and the request's own
    // datatm below. Trimming before hashing would change both values.
    EXPECT_EQ(QString::fromStdString(r["strPassnube"]), encryptMD5(QStringLiteral(" SUC-7 QVRX")));
    EXPECT_EQ(QString::fromStdString(r["dataCadena"]),
              encryptMD5(QStringLiteral(" SUC-7 ") + QString::fromLatin1(Shared) + QString::fromStdString(r["datatm"])));
    cloud->reply("s9", "NO");
    EXPECT_FALSE(validate_claveSucursal(*dmData, QStringLiteral("SUC-7")));
    // A blank key, a grant and a refusal are all silent; only the transport failure below brings
    // up a message.
    EXPECT_TRUE(messages->asked.empty());
    qvtest::exec(dmData->dbLocal(), "update tbl_urlservices set url_name = 'http://127.0.0.1:1/x' where id = 9");
    EXPECT_FALSE(validate_claveSucursal(*dmData, QStringLiteral("SUC-7")));
    EXPECT_TRUE(messages->saw(QStringLiteral("No se pudo verificar clave de sucursal :TransportError\n\r")));
}

// The cancellation service check: the company's RFC and key password must be on
// file before the service is asked; only "SAVE" grants it, and the key password
// never travels.
TEST_F(OtherCalls, CancellationServiceCheck)
{
    struct Case {
        // A null reply stands for a service that cannot be reached.
        const char *what, *rfc, *keyPassword, *reply;
        // What the fake must have received, not what was tried: the unreachable case has false
        // here because its request goes to another address.
        bool asked, granted;
        // Null means that no message at all may appear, as when the service is granted.
        const char *said;
    } cases[] = {
        {"no RFC", "", "clave-key", "SAVE", false, false, "Es necesario capturar su RFC"},
        {"no key password", "EKU9003173C9", " ", "SAVE", false, false, "Es necesario capturar la clave del archivo .key"},
        {"granted", "EKU9003173C9", "clave-key", " \"SAVE\" ", true, true, nullptr},
        {"refused", "EKU9003173C9", "clave-key", "NO", true, false, "No cuenta con el servicio de cancelación."},
        {"unreachable", "EKU9003173C9", "clave-key", nullptr, false, false, "No cuenta con el servicio de cancelación."},
    };
    // The unreachable case must stay last, because it overwrites the address in the service row
    // and no later round puts it back.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        execMain("update cat_company set rfc = ?, clave_key = ? where id = ?",
                 {QString::fromLatin1(c.rfc), QString::fromLatin1(c.keyPassword), dmData->FIDCompany});
        // Requests and messages of the round before would otherwise be counted in this one.
        cloud->clear();
        messages->asked.clear();
        if (c.reply)
            cloud->reply("s9", c.reply);
        else
            qvtest::exec(dmData->dbLocal(), "update tbl_urlservices set url_name = 'http://127.0.0.1:1/x' where id = 9");
        EXPECT_EQ(validate_cancel(*dmData), c.granted);
        const auto sent = cloud->requests("s9");
        // Stops the test on a mismatch, since sent[0] is read below.
        ASSERT_EQ(sent.size(), c.asked ? 1u : 0u);
        if (c.asked) {
            // Comparing the whole list of names, rather than looking up single ones, is what shows
            // that the key password is left out.
            EXPECT_EQ(sent[0].order, (std::vector<std::string>{"dataCadena", "datatm", "clave", "tipoLista", "rfc"}));
            EXPECT_EQ(sent[0]["tipoLista"], "11");
            EXPECT_EQ(sent[0]["rfc"], c.rfc);
        }
        if (c.said)
            EXPECT_TRUE(messages->saw(QString::fromUtf8(c.said))) << qPrintable(messages->last());
        else
            EXPECT_TRUE(messages->asked.empty()) << qPrintable(messages->last());
    }
}

// A note with lines of two other branches stages one master row per branch; each
// goes with its own lines, and a refused one keeps its rows while the other's go.
TEST_F(OtherCalls, RemoteBranchSales)
{
    QSqlDatabase local = dmData->dbLocal();
    qvtest::exec(local, "delete from parts");
    qvtest::exec(local, "insert into parts (seq, code, desc_short, qty, id_sucursal, id_prodonline) values "
                        "(1, 'A', 'Aceite', 2, 3, 301)");
    qvtest::exec(local, "insert into parts (seq, code, desc_short, qty, id_sucursal, id_prodonline) values "
                        "(2, 'B', 'Broca', 1, 5, 305)");
    // A line with id_sucursal 0 belongs to this branch, so the count below is 2, for branches 3
    // and 5, and not 3.
    qvtest::exec(local, "insert into parts (seq, code, desc_short, qty, id_sucursal) values (3, 'C', 'Local', 1, 0)");
    EXPECT_EQ(count_ventasremota(*dmData), 2);
    // The apostrophe checks that the customer's name reaches the table unchanged and does not
    // break the statement that stores it.
    ASSERT_TRUE(insert_tmpventaremota(*dmData, QStringLiteral("O'Brien"), 77));
    EXPECT_EQ(count("select count(*) from tbl_ventaremotamaster where folio = 77"), 2);
    EXPECT_EQ(count("select count(*) from tbl_ventaremotadetail where folio = 77 and id_sucursal = 3"), 1);
    EXPECT_EQ(qvtest::mainValue("select cliente from tbl_ventaremotamaster where id_sucursal = 5").toString(), "O'Brien");

    // Branch 3 is accepted and any other refused, so a single call meets both outcomes.
    cloud->on("s9", [](const Request &r) { return Reply{200, r["id_sucursal"] == "3" ? "SAVE" : "NO"}; });
    // One refused branch makes the whole result false, although the sale of branch 3 did go
    // through.
    EXPECT_FALSE(send_ventaremota(*dmData));
    const auto sent = cloud->requests("s9");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].order, (std::vector<std::string>{"dataCadena", "datatm", "clave", "tipoLista", "cliente", "Folio",
                                                       "id_sucursal", "dataItems"}));
    const auto items = nlohmann::ordered_json::parse(sent[0]["dataItems"]);
    ASSERT_EQ(items.size(), 1u);
    // The product is named by the line's id_prodonline, 301, sent as text, and not by its local
    // code A or its seq.
    EXPECT_EQ(items[0]["id_producto"], "301");
    EXPECT_EQ(items[0]["desc_"], "Aceite");
    EXPECT_EQ(count("select count(*) from tbl_ventaremotamaster where id_sucursal = 3"), 0);
    EXPECT_EQ(count("select count(*) from tbl_ventaremotadetail where id_sucursal = 3"), 0);
    EXPECT_EQ(count("select count(*) from tbl_ventaremotamaster where id_sucursal = 5"), 1);
    EXPECT_EQ(count("select count(*) from tbl_ventaremotadetail where id_sucursal = 5"), 1);

    // With only the local line left, staging still succeeds but writes no master row for folio 78.
    qvtest::exec(local, "delete from parts where id_sucursal > 0");
    ASSERT_TRUE(insert_tmpventaremota(*dmData, QStringLiteral("Otro"), 78));
    EXPECT_EQ(count("select count(*) from tbl_ventaremotamaster where folio = 78"), 0);
}

// The backup upload names its key clave32, sends the archive as a file part
// without the browser's User-Agent, and counts only a positive number as success.
TEST_F(OtherCalls, BackupUpload)
{
    QTemporaryDir dir;
    const QString zip = dir.path() + QStringLiteral("/261216120000.zip");
    {
        // The inner block closes the file, so its bytes are on disk before the upload reads it.
        QFile f(zip);
        f.open(QIODevice::WriteOnly);
        f.write("PK\x03\x04 respaldo");
    }
    const QString key = encryptMD5(QStringLiteral("SUC-Ñ1"));
    struct Case {
        const char *reply;
        bool ok;
    } cases[] = {{"15", true}, {"0", false}, {"respaldo", false}, {"-3", false}};
    for (const Case &c : cases) {
        cloud->reply("s5", c.reply);
        EXPECT_EQ(send_httpfile(key, zip, cloud->url("s5")), c.ok) << c.reply;
    }
    // The four rounds send the same key and file, so looking at the first request is enough.
    const Request r = cloud->requests("s5").at(0);
    EXPECT_EQ(r.order, (std::vector<std::string>{"dataCadena", "datatm", "clave32", "fileImg"}));
    EXPECT_TRUE(r.digestOk);
    // Only the file's own name is sent, without the temporary folder's path.
    EXPECT_EQ(r.fileNames.at("fileImg"), "261216120000.zip");
    EXPECT_EQ(r.contentTypes.at("fileImg"), "application/zip");
    EXPECT_EQ(r["fileImg"], std::string("PK\x03\x04 respaldo"));
    // The browser's User-Agent of every other cloud request is not sent with the backup.
    EXPECT_EQ(r.userAgent.find("Mozilla"), std::string::npos) << r.userAgent;
    EXPECT_FALSE(send_httpfile(key, zip, QStringLiteral("http://127.0.0.1:1/x")));
}

// Notices send the key unchecked; the small look-ups.
TEST_F(OtherCalls, NoticesAndLookUps)
{
    EXPECT_TRUE(updateestatusonline(*dmData, 41, 3));
    EXPECT_TRUE(updateestatusonlineNotif(*dmData, 9, 2, QStringLiteral("Pago aplicado")));
    const auto sent = cloud->requests("s9");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].order, (std::vector<std::string>{"dataCadena", "datatm", "clave", "tipoLista", "id_out",
                                                       "id_sucursal"}));
    EXPECT_EQ(sent[1]["strTitle"], "Pago aplicado");
    execMain("insert into cat_stmoneda (id, desc_, cambio) values (44, 'Dólar', 17.5)");
    // The currency is found despite the outer spaces and the small d; an unknown name gives 0.
    EXPECT_EQ(id_moneda(*dmData, QStringLiteral("  dólar ")), 44);
    EXPECT_EQ(id_moneda(*dmData, QStringLiteral("euro")), 0);
}

} // namespace

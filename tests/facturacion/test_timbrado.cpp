// The stamping service, faked on loopback over HTTPS with a certificate the client
// trusts through its setting: the request it gets, the files and rows of a stamped
// document, and the replies that must end as failures.
#include "cfdi_fixture.h"

#include "cfdi/CfdiXml.h"
#include "records/ElectronicRecords.h"
#include "stamping/Timbrado.h"
#include "loopback_peers.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <mutex>
#include <netinet/in.h>
#include <nlohmann/json.hpp>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace cfditest;
using namespace qv::cfdi;

namespace {

// A recognisable value, so that the tests can search the log and the access file for it and prove
// that it was not written in clear.
const char *Token = "token-secreto-42";
// It must have the form of a UUID, because the reply's uuid is checked before it is used as a
// folder and file name.
const char *StampUuid = "AB12CD34-5678-4EF0-9ABC-DEF012345678";

// The base fixture provides the database and folders; this one adds a server on its own thread and
// one sealed invoice to send. The handler records what it received, and a test reads it after
// stampIt() has returned, when no request is running.
class Timbrado : public InvoiceFixture {
protected:
    void SetUp() override
    {
        InvoiceFixture::SetUp();
        cert = certs.path() + QStringLiteral("/cert.pem");
        key = certs.path() + QStringLiteral("/key.pem");
        ASSERT_EQ(runTool(QStringLiteral("openssl"),
                          {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert, "-days", "1",
                           "-subj", "/CN=localhost", "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost"})
                      .exitCode,
                  0);
        server = std::make_unique<httplib::SSLServer>(cert.toLocal8Bit().constData(), key.toLocal8Bit().constData());
        ASSERT_TRUE(server->is_valid());
        // The handler runs on a server thread, so it takes the lock and just records; the checks
        // are made in the test's own thread.
        server->Post("/timbrar", [this](const httplib::Request &req, httplib::Response &res) {
            std::lock_guard<std::mutex> lock(m);
            ++requests;
            authorization = req.get_header_value("Authorization");
            contentType = req.get_header_value("Content-Type");
            accept = req.get_header_value("Accept");
            agent = req.get_header_value("User-Agent");
            body = req.body;
            // With exceptions turned off, an invalid body gives a discarded value instead of
            // throwing inside the handler. The ordered type keeps the members as they were sent,
            // which the test of the first key below relies on.
            const nlohmann::ordered_json j = nlohmann::ordered_json::parse(req.body, nullptr, false);
            // A body of any other shape leaves account and xml unset, and the test notices it when
            // it compares them.
            if (!j.is_discarded() && j.is_object() && j.size() == 2 && j.begin().key() == "system_client_user_id") {
                account = j["system_client_user_id"].get<std::string>();
                xml = j["xml"].get<std::string>();
            }
            res.status = status;
            // Without a reply function the answer is a good stamp built from the XML just
            // received. dump() turns that XML into a quoted JSON string, so its own quotes and
            // line breaks do not break the reply.
            res.set_content(reply ? reply(xml) : R"({"data":{"uuid":")" + std::string(StampUuid) + R"(","xml_stamped":)" +
                                                     nlohmann::json(stampedDocument(xml, StampUuid)).dump() +
                                                     R"(,"qr_string":"https://verifica/?id=)" + StampUuid + R"("}})",
                            "application/json");
        });
        // The system picks a free port, and it is bound before the thread starts, so the number is
        // known for building the URL.
        port = server->bind_to_any_port("127.0.0.1");
        listener = std::thread([this] { server->listen_after_bind(); });
        // Waiting here makes sure that the first request, and stop() in TearDown, find the server
        // running.
        while (!server->is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        AjustesTimbrado a;
        // The certificate is self-signed, so it is its own authority. The settings are saved
        // because timbrar_factura is not handed them and has to read them itself.
        a.caFile = cert;
        a.connectTimeoutMs = 3000;
        a.timeoutMs = 10000;
        ASSERT_TRUE(a.save());
        url = QStringLiteral("https://127.0.0.1:%1/timbrar").arg(port);
        // The final slash matters: paths are formed by putting the UUID directly after this text.
        responseFolder = folder->path() + QStringLiteral("respuestas/");
        QDir().mkpath(responseFolder);
        dmData->FRutaFolderResponse = responseFolder;

        ASSERT_TRUE(generate_data_certificado(dmData->dbQXV2(), dmData->FIDCompany, satCer(), satKey(), certificado));
        // The quotes and the slash in the description have to survive the trip through JSON. Two
        // units at 50 make the 100 the invoice is created with.
        addCfdiLine({1, 2, 50, QStringLiteral("Cable \"USB\" 1/2 m")});
        sealed = create_xml(*dmData, certificado, invoice(qv::Currency::fromUnits(100)));
    }
    void TearDown() override
    {
        // The order matters: the listener's call returns after stop(), so joining first would wait
        // forever, and destroying a thread that was not joined ends the program. The base fixture
        // is taken down last, as it was set up first.
        server->stop();
        listener.join();
        InvoiceFixture::TearDown();
    }
    // The body is built from the sealed file on disk, and the service's raw reply comes back in
    // the response member. Only the address varies between tests.
    QMap<QString, QString> stampIt(const QString &address)
    {
        const QByteArray json = stampingRequestBody(sealed.path, uuidBill(dmData->dbQXV2(), dmData->FIDCompany));
        return timbrar_factura(*dmData, address, json, response, QString::fromLatin1(Token), 0, 0, QDate(2025, 5, 1),
                               QStringLiteral("Notas de la venta"));
    }
    QByteArray readFile(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Nothing stamped: no map, no folder of a UUID, no row, and the reply kept.
    void expectFailure(const QMap<QString, QString> &map)
    {
        EXPECT_TRUE(map.isEmpty());
        // The listing leaves out "." and "..", so an empty result means that no folder was made
        // for a UUID, not even an empty one.
        EXPECT_TRUE(QDir(responseFolder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
        EXPECT_EQ(mainValue("select count(*) from electronic_bill").toInt(), 0);
        EXPECT_FALSE(readFile(work + QStringLiteral("Request.txt")).contains(Token));
        EXPECT_TRUE(QFile::exists(work + QStringLiteral("Response.txt")));
    }

    QTemporaryDir certs;
    QString cert, key, url, responseFolder;
    std::unique_ptr<httplib::SSLServer> server;
    std::thread listener;
    int port = 0;
    std::mutex m;
    int requests = 0;
    int status = 200;
    // Left empty, the server sends the good stamp; a test that needs another answer sets this
    // before calling stampIt().
    std::function<std::string(const std::string &)> reply;
    std::string authorization, contentType, accept, agent, body, account, xml;
    CertificadoEmpresa certificado;
    ResultadoCfdi sealed;
    QStringList response;
};

} // namespace

// A stamped invoice: the request the service expects, the stamped XML and its PDF in
// the folder of the UUID, the result map, and the rows stored from it.
TEST_F(Timbrado, StampedInvoiceIsKeptAndStored)
{
    const QMap<QString, QString> map = stampIt(url);
    ASSERT_EQ(map.value(QStringLiteral("uuid")), QLatin1String(StampUuid)) << qPrintable(messages->last());
    EXPECT_EQ(authorization, std::string("Bearer ") + Token);
    EXPECT_EQ(contentType, "application/json; charset=utf-8");
    EXPECT_EQ(accept, "application/json");
    EXPECT_EQ(account, "cuenta-7");
    // The document arrives byte for byte as it was sealed; a change on the way could make the seal
    // invalid.
    EXPECT_EQ(QByteArray::fromStdString(xml), sealed.xml);
    EXPECT_EQ(agent, "Mozilla/5.0");

    const QString folderPath = responseFolder + QLatin1String(StampUuid);
    const QString xmlPath = folderPath + QLatin1Char('/') + QLatin1String(StampUuid) + QStringLiteral(".xml");
    EXPECT_EQ(map.value(QStringLiteral("rutaFolder")), folderPath);
    EXPECT_EQ(map.value(QStringLiteral("rutaXML")), xmlPath);
    EXPECT_EQ(map.value(QStringLiteral("rutaPDF")), folderPath + QLatin1Char('/') + QLatin1String(StampUuid) + QStringLiteral(".pdf"));
    // Unlike the XML and the PDF, the ZIP path lies in the working folder and not in the UUID's
    // folder.
    EXPECT_EQ(map.value(QStringLiteral("rutaZIP")), work + QLatin1String(StampUuid) + QStringLiteral(".zip"));
    EXPECT_EQ(map.value(QStringLiteral("cadenaQR")), QStringLiteral("https://verifica/?id=") + QLatin1String(StampUuid));
    // The key is present with an empty value, and contains() is what tells that from a missing
    // key.
    EXPECT_TRUE(map.contains(QStringLiteral("clvPeriodo")) && map.value(QStringLiteral("clvPeriodo")).isEmpty());
    // Counting the whole map catches an entry added or dropped that the checks above do not name.
    EXPECT_EQ(map.size(), 9);
    const QByteArray stamped = readFile(xmlPath);
    // The kept file begins with the UTF-8 byte order mark and has CRLF line ends, though the
    // request carried LF.
    EXPECT_TRUE(stamped.startsWith("\xEF\xBB\xBF<?xml"));
    EXPECT_TRUE(stamped.contains("\r\n"));
    EXPECT_EQ(schemaErrors(xmlPath, certs.path()), QString());
    EXPECT_TRUE(QFile::exists(map.value(QStringLiteral("rutaPDF"))));
    const Tool pdf = runTool(QStringLiteral("pdftotext"), {map.value(QStringLiteral("rutaPDF")), QStringLiteral("-")});
    EXPECT_TRUE(QString::fromUtf8(pdf.out).contains(QLatin1String(StampUuid)));
    const QByteArray log = readFile(work + QStringLiteral("Request.txt"));
    EXPECT_TRUE(log.startsWith("POST " + url.toUtf8()));
    // The log keeps the header but puts eight asterisks in the token's place.
    EXPECT_TRUE(log.contains("Authorization: Bearer ********"));
    EXPECT_FALSE(log.contains(Token));

    // The bill is filled from the result map, so this part checks that the map holds what the
    // record needs.
    FacturaElectronica f;
    f.cSubtotal = qv::Currency::fromUnits(100);
    f.cTax = qv::Currency::fromUnits(16);
    f.cTotal = qv::Currency::fromUnits(116);
    f.strRutapdf = map.value(QStringLiteral("rutaPDF"));
    f.strFolderMain = map.value(QStringLiteral("rutaFolder"));
    f.uuid = map.value(QStringLiteral("uuid"));
    f.strFolio = QStringLiteral("15");
    f.nIDCliente = 50;
    f.cadenaQR = map.value(QStringLiteral("cadenaQR"));
    const int id = insertBillEctronic(*dmData, f);
    ASSERT_GT(id, 0);
    EXPECT_EQ(mainValue("select uid from electronic_bill where id = ?", {id}).toString(), QLatin1String(StampUuid));
    // The single concept is the line added in SetUp.
    EXPECT_EQ(mainValue("select count(*) from electronic_bill_parts where id_bill = ?", {id}).toInt(), 1);
}

// Replies that are not a stamped document end as failures, with the reply kept.
TEST_F(Timbrado, RepliesThatAreNotAStampFail)
{
    // The first case carries a well-formed UUID but fails because its status is 201 and not 200.
    // The others lack a UUID, have null data or a blank UUID, or are not JSON at all. In the one
    // with "../" the UUID would lead out of the response folder if it were used as a path.
    struct Case {
        int status;
        std::string body;
    } cases[] = {
        {201, std::string(R"({"data":{"uuid":")") + StampUuid + R"(","xml_stamped":"<x/>"}})"},
        {200, R"({"data":{"xml_stamped":"<x/>"}})"},
        {200, R"({"data":null})"},
        {200, R"({"data":{"uuid":"   "}})"},
        {200, R"({"data":{"uuid":"../../../etc/AB12CD34-5678-4EF0-9ABC-DEF012345678","xml_stamped":"<x/>"}})"},
        {500, "Error interno"},
    };
    for (const Case &c : cases) {
        // Status and reply can be changed without the lock because the previous stampIt() has
        // finished and no request is being served.
        status = c.status;
        const std::string b = c.body;
        // The body is captured by value, since reply stays set after this pass of the loop has
        // ended.
        reply = [b](const std::string &) { return b; };
        messages->asked.clear();
        const QMap<QString, QString> map = stampIt(url);
        expectFailure(map);
        ASSERT_EQ(messages->asked.size(), 1u) << c.body;
        EXPECT_TRUE(messages->last().startsWith(QStringLiteral("No se puedo general la factura.\r\n")));
        // The list holds this case's reply alone although the same member is reused, so
        // timbrar_factura replaces its contents and does not append.
        EXPECT_EQ(response, QStringList{QString::fromStdString(c.body)});
        EXPECT_EQ(readFile(work + QStringLiteral("Response.txt")), QByteArray::fromStdString(c.body));
    }
}

// A connection that drops or a peer the client does not trust: no answer, nothing stored.
TEST_F(Timbrado, DroppedConnectionAndUntrustedPeerFail)
{
    // A plain socket plays a peer that hangs up. The port is left at zero, so bind() chooses one
    // and getsockname() tells which; ntohs() puts it back into host byte order for the URL.
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
    ::listen(s, 1);
    socklen_t len = sizeof addr;
    ::getsockname(s, reinterpret_cast<sockaddr *>(&addr), &len);
    // It accepts one connection and closes it at once, so the client fails before TLS is
    // established.
    std::thread dropper([s] {
        const int c = ::accept(s, nullptr, nullptr);
        if (c >= 0)
            ::close(c);
    });
    expectFailure(stampIt(QStringLiteral("https://127.0.0.1:%1/timbrar").arg(ntohs(addr.sin_port))));
    dropper.join();
    ::close(s);
    // With no HTTP reply to show, the message gives the socket error instead.
    EXPECT_TRUE(messages->last().startsWith(QStringLiteral("HTTPMethod devolvió FALSE\r\nSock.LastError=")));

    AjustesTimbrado untrusted = AjustesTimbrado::load();
    // Clearing just the authority file keeps the short timeouts, and the self-signed server is no
    // longer trusted.
    untrusted.caFile.clear();
    ASSERT_TRUE(untrusted.save());
    expectFailure(stampIt(url));
    // The refusal comes during the TLS handshake, so the handler never ran and the token was not
    // sent.
    EXPECT_EQ(requests, 0);
}

// A response folder that cannot be made: the files go to the program folder under the UUID.
TEST_F(Timbrado, UnusableResponseFolderFallsBackToTheProgramFolder)
{
    // Directories cannot be created under /proc, not even by root, so the failure does not depend
    // on who runs the test.
    dmData->FRutaFolderResponse = QStringLiteral("/proc/no-se-puede/");
    const QMap<QString, QString> map = stampIt(url);
    const QString folderPath = TdmData::programFolder() + QLatin1String(StampUuid);
    EXPECT_EQ(map.value(QStringLiteral("rutaFolder")), folderPath);
    EXPECT_TRUE(QFile::exists(folderPath + QLatin1Char('/') + QLatin1String(StampUuid) + QStringLiteral(".xml")));
}

// The request body: two members, the document decoded back exactly with LF line ends.
TEST(TimbradoBody, BodyCarriesTheDocumentWithLfLineEnds)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/f.xml");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The text mixes all three line ends, CRLF, a lone CR and LF, with characters that JSON must
    // escape: quotes and a backslash.
    f.write("<?xml version=\"1.0\"?>\r\n<a b=\"c/d &quot;e&quot;\">\\ñ\r</a>\n");
    f.close();
    const QByteArray body = stampingRequestBody(path, QStringLiteral("cuenta \"1\""));
    // The body is compact JSON. Neither test string holds a colon or comma followed by a space, so
    // a hit could only come from the formatting.
    EXPECT_FALSE(body.contains(": ") || body.contains(", "));
    const nlohmann::ordered_json j = nlohmann::ordered_json::parse(body.toStdString());
    ASSERT_EQ(j.size(), 2u);
    EXPECT_EQ(j.begin().key(), "system_client_user_id");
    EXPECT_EQ(j["system_client_user_id"], "cuenta \"1\"");
    // Each of the three line ends became a single LF, and everything else came back unchanged.
    EXPECT_EQ(j["xml"], "<?xml version=\"1.0\"?>\n<a b=\"c/d &quot;e&quot;\">\\ñ\n</a>\n");
    // A dotted path leads into nested objects and the value is returned untrimmed; null on the way
    // or text that is not JSON gives an empty string and no exception.
    EXPECT_EQ(GetJSONValue(QStringLiteral(R"({"data":{"uuid":" x ","n":3}})"), QStringLiteral("data.uuid")), QStringLiteral(" x "));
    EXPECT_EQ(GetJSONValue(QStringLiteral(R"({"data":null})"), QStringLiteral("data.uuid")), QString());
    EXPECT_EQ(GetJSONValue(QStringLiteral("no json"), QStringLiteral("data.uuid")), QString());
    EXPECT_TRUE(isUuid(QLatin1String(StampUuid)));
    // The whole string has to be a UUID; one that merely ends in a valid UUID is refused.
    EXPECT_FALSE(isUuid(QStringLiteral("../AB12CD34-5678-4EF0-9ABC-DEF012345678")));
}

// The stamping-access file keeps the format the login reads, readable by its owner only.
TEST_F(Timbrado, AccessFileRoundTripsOwnerOnly)
{
    const QString file = TdmData::programFolder() + QStringLiteral("configdatabill.bill");
    ASSERT_TRUE(write_dataBillsconexion(file, QStringLiteral("usuario"), QString::fromLatin1(Token), url));
    // Reading through the login's own routine proves that writer and reader agree on the format.
    dmData->read_dataBillsconexion();
    EXPECT_TRUE(dmData->FBElectronicBills);
    EXPECT_EQ(dmData->FBillPw, QLatin1String(Token));
    EXPECT_EQ(dmData->FBillUrl, url);
    EXPECT_EQ(QFile::permissions(file) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
    // The token is not stored in clear, yet the reader above gets it back exactly.
    EXPECT_FALSE(readFile(file).contains(Token));
}

// A stamped XML that can be written nowhere: the UUID is named and the reply kept.
TEST_F(Timbrado, UnwritableStampKeepsTheReplyAndNamesTheUuid)
{
    const QString uuid = QLatin1String(StampUuid);
    // A directory already bears the XML's name in both the response folder and the fallback
    // folder, so neither place lets the file be opened for writing.
    for (const QString &base : {responseFolder, TdmData::programFolder()})
        ASSERT_TRUE(QDir().mkpath(base + uuid + QLatin1Char('/') + uuid + QStringLiteral(".xml")));
    const QMap<QString, QString> map = stampIt(url);
    // The map is not empty as it is after a failure: the service did stamp the document, so the
    // caller still gets its UUID, and the empty rutaXML tells that no file exists. The reply in
    // Response.txt is then the copy that holds the stamped XML.
    EXPECT_EQ(map.value(QStringLiteral("uuid")), uuid);
    EXPECT_TRUE(map.value(QStringLiteral("rutaXML")).isEmpty());
    ASSERT_FALSE(messages->asked.empty());
    EXPECT_TRUE(messages->last().contains(uuid));
    EXPECT_TRUE(readFile(work + QStringLiteral("Response.txt")).contains(StampUuid));
    EXPECT_EQ(response.size(), 1);
}

// The request envelope, its transport and the reply rules, against the loopback fake
// of the cloud service.

#include "cloud_fixture.h"

#include "cloud/CloudRequest.h"
#include "cloud/calls/ListObjects.h"

#include <QCryptographicHash>
#include <climits>
#include <QRegularExpression>
#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

using namespace qv::cloud;
using namespace cloudtest;

namespace {

using CloudRequest = CloudTest;

QString md5Hex(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toUpper());
}

// The digest is taken over the Windows-1252 bytes, not UTF-8 nor Latin-1 alone.
TEST(CloudDigest, OverWindows1252Bytes)
{
    EXPECT_EQ(encryptMD5(QString()), QString());
    EXPECT_EQ(encryptMD5(QStringLiteral("abc")), md5Hex("abc"));
    EXPECT_EQ(encryptMD5(QStringLiteral("SUC-Ñ1")), md5Hex("SUC-\xD1" "1"));
    EXPECT_EQ(encryptMD5(QStringLiteral("€–“”")), md5Hex("\x80\x96\x93\x94"));
    EXPECT_EQ(toCp1252(QStringLiteral("a\u4e2db")), QByteArray("a?b"));
    EXPECT_TRUE(encryptMD5(QStringLiteral("x")).contains(QRegularExpression(QStringLiteral("^[0-9A-F]{32}$"))));
}

TEST(CloudReplies, SaveRules)
{
    struct Case {
        const char *reply;
        bool save;
        bool confirmed;
    } cases[] = {
        {"SAVE", true, true},       {"\"SAVE\"", true, true},   {"'SAVE'", true, false},
        {" SAVE\r\n", true, false}, {"save", false, false},     {"SAVED", false, false},
        {"", false, false},         {"\"SA\"VE", true, true},   {"NO SAVE", false, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(isSaveReply(c.reply), c.save) << c.reply;
        EXPECT_EQ(isConfirmedReply(c.reply), c.confirmed) << c.reply;
    }
}

// Members are read by position in the order the service wrote them, values as texts.
TEST(CloudReplies, ListsByPosition)
{
    EXPECT_EQ(readListReply("null")->size(), 0u);
    EXPECT_EQ(readListReply("[]")->size(), 0u);
    EXPECT_FALSE(readListReply("").has_value());
    EXPECT_FALSE(readListReply("<html>error</html>").has_value());
    EXPECT_FALSE(readListReply("{\"a\":1}").has_value());
    EXPECT_FALSE(readListReply("[1,2]").has_value());
    const auto rows = readListReply(R"([{"z":12,"a":"Café \"n\"","m":2.5,"k":null}])");
    ASSERT_TRUE(rows.has_value());
    ASSERT_EQ(rows->size(), 1u);
    EXPECT_EQ((*rows)[0], (QStringList{"12", "Café n", "2.5", "null"}));
    EXPECT_EQ(memberInt((*rows)[0], 0), 12);
    EXPECT_DOUBLE_EQ(memberNumber((*rows)[0], 2), 2.5);
    EXPECT_EQ(member((*rows)[0], 9), QString());
    EXPECT_EQ(memberInt((*rows)[0], 1), 0);
}

// A whole number that an int cannot hold reads as 0, as any other text that is no number.
TEST(CloudReplies, WholeNumbersOutOfRange)
{
    const auto rows = readListReply(
        R"([{"a":99999999999,"b":1e30,"c":-1e30,"d":"nan","e":2147483647,"f":-2147483648,"g":12.7,"h":"inf",)"
        R"("i":-9223372036854775808,"j":2147483648.5}])");
    ASSERT_TRUE(rows.has_value());
    const std::vector<int> expected = {0, 0, 0, 0, 2147483647, INT_MIN, 12, 0, 0, 0};
    for (int i = 0; i < int(expected.size()); ++i)
        EXPECT_EQ(memberInt((*rows)[0], i), expected[size_t(i)]) << qPrintable((*rows)[0][i]);
}

// A reply nested deeper than a list needs is refused before it is parsed: 50,000
// arrays, alone or inside a member, would exhaust the stack of whoever walks them.
TEST(CloudReplies, DeeplyNestedRepliesAreRefused)
{
    const QByteArray deep = QByteArray(50000, '[') + QByteArray(50000, ']');
    const QByteArray cases[] = {
        deep,
        "[{\"a\":" + deep + "}]",
        // Brackets after a string ending in an escaped backslash do nest.
        R"([{"a":"\\","b":[[[[1]]]]}])",
    };
    for (const QByteArray &reply : cases) {
        EXPECT_FALSE(readListReply(reply).has_value()) << reply.left(40).constData();
        int taken = 0;
        EXPECT_FALSE(readListObjects(reply, [&taken](const ListValues &) { return ++taken, true; }))
            << reply.left(40).constData();
        EXPECT_EQ(taken, 0);
    }
    // Brackets inside texts are no nesting, and a member may hold a small array.
    const QByteArray shallow = R"([{"a":"[[[[[[\"{{{{{{","b":[1,[2]]}])";
    const auto rows = readListReply(shallow);
    ASSERT_TRUE(rows.has_value());
    EXPECT_EQ((*rows)[0], (QStringList{"[[[[[[{{{{{{", "[1,[2]]"}));
    int taken = 0;
    EXPECT_TRUE(readListObjects(shallow, [&taken](const ListValues &) { return ++taken, true; }));
    EXPECT_EQ(taken, 1);
}

// A whole number of a list object: a number an integer cannot hold is no whole number.
TEST(CloudReplies, ListIntegersInRange)
{
    const struct { const char *json; qint64 value; } rows[] = {
        {"1e300", 0}, {"-1e300", 0}, {"9.3e18", 0}, {"-9.2e18", -9200000000000000000LL}, {"12.7", 12},
        {"-12.7", -12}, {"\"15\"", 15}, {"9223372036854775807", INT64_MAX}, {"\"x\"", 0},
    };
    for (const auto &r : rows)
        EXPECT_EQ(listInt(nlohmann::ordered_json::parse(r.json)), r.value) << r.json;
}

// Fields travel in the order given, with the browser-like agent, the Accept header
// and a digest the service can check; one envelope serves a whole group.
TEST_F(CloudRequest, EnvelopeAndFieldOrder)
{
    const QString key = branchKey(*dmData);
    EXPECT_EQ(key, QStringLiteral("SUC-Ñ1"));
    const Envelope e = envelope(key, QTime(7, 5, 9));
    EXPECT_EQ(e.time, QStringLiteral("07:05:09"));
    for (int i = 0; i < 2; ++i) {
        CloudForm form = envelopeForm(e);
        form.field("tipoLista", 17).field("dataMain", QStringLiteral("[{\"comment_\":\"añejo\"}]"));
        QByteArray reply;
        Failure why;
        ASSERT_TRUE(httpRemote().post(serviceUrl(*dmData, GeneralService), form, reply, &why)) << qPrintable(why.message);
        EXPECT_TRUE(isSaveReply(reply));
    }
    const auto got = cloud->requests("s9");
    ASSERT_EQ(got.size(), 2u);
    for (const Request &r : got) {
        EXPECT_EQ(r.order, (std::vector<std::string>{"dataCadena", "datatm", "clave", "tipoLista", "dataMain"}));
        EXPECT_TRUE(r.digestOk);
        EXPECT_EQ(r["datatm"], "07:05:09");
        EXPECT_EQ(r["clave"], "SUC-Ñ1");
        EXPECT_EQ(r["dataMain"], "[{\"comment_\":\"añejo\"}]");
        EXPECT_NE(r.userAgent.find("Chrome/60.0.3112.113"), std::string::npos);
        EXPECT_EQ(r.accept, "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8");
    }
    EXPECT_EQ(got[0]["dataCadena"], got[1]["dataCadena"]);
}

// Cookies the service sets come back on the next request of the same client until
// they are deleted; the other client has its own.
TEST_F(CloudRequest, CookiesPerClient)
{
    int n = 0;
    cloud->on("s2", [&n](const Request &) { return Reply{200, "SAVE", n++ == 0 ? "sesion=abc; Path=/" : ""}; });
    const QString url = serviceUrl(*dmData, ProductsService);
    QByteArray reply;
    const CloudForm form = envelopeForm(envelope(QStringLiteral("K")));
    ASSERT_TRUE(httpRemote().post(url, form, reply));
    ASSERT_TRUE(httpRemote().post(url, form, reply));
    ASSERT_TRUE(httpExt().post(url, form, reply));
    httpRemote().deleteCookies();
    ASSERT_TRUE(httpRemote().post(url, form, reply));
    const auto got = cloud->requests("s2");
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].cookie, "");
    EXPECT_EQ(got[1].cookie, "sesion=abc");
    EXPECT_EQ(got[2].cookie, "");
    EXPECT_EQ(got[3].cookie, "");
}

// Every way a request can fail is a transport failure with its class for the log,
// and the body of a failed request is never taken as a reply.
TEST_F(CloudRequest, TransportFailures)
{
    cloud->on("s5", [](const Request &) { return Reply{500, "SAVE"}; });
    cloud->on("s6", [](const Request &) { return Reply{200, "SAVE", "", 4500}; });
    const CloudForm form = envelopeForm(envelope(QStringLiteral("K")));
    struct Case {
        QString url;
        const char *className;
    } cases[] = {
        {QString(), "ConfigurationError"},
        {cloud->url("s5"), "HttpError"},
        {cloud->url("s6"), "TimeoutError"},
        {QStringLiteral("http://127.0.0.1:1/s1"), "TransportError"},
        {QStringLiteral("ftp://127.0.0.1/s1"), "TransportError"},
    };
    for (const Case &c : cases) {
        QByteArray reply = "stale";
        Failure why;
        EXPECT_FALSE(httpExt().post(c.url, form, reply, &why)) << qPrintable(c.url);
        EXPECT_EQ(why.className, QString::fromLatin1(c.className)) << qPrintable(c.url);
        EXPECT_TRUE(reply.isEmpty());
    }
    logFailure(QStringLiteral("Error al subir mesas : "), {QStringLiteral("HttpError"), QStringLiteral("HTTP 500")});
    EXPECT_TRUE(logText().contains(QStringLiteral("Error al subir mesas : \n\rHttpError\n\rHTTP 500")));
}

// Without the shared text nothing leaves the terminal.
TEST_F(CloudRequest, NoSharedTextSendsNothing)
{
    settings.sharedText.clear();
    ASSERT_TRUE(settings.save());
    const Envelope e = envelope(QStringLiteral("K"));
    EXPECT_TRUE(e.digest.isEmpty());
    QByteArray reply;
    Failure why;
    EXPECT_FALSE(httpRemote().post(cloud->url("s9"), envelopeForm(e), reply, &why));
    EXPECT_EQ(why.className, QStringLiteral("ConfigurationError"));
    EXPECT_TRUE(cloud->requests().empty());
}

// An https service is spoken to only when its certificate is trusted.
TEST_F(CloudRequest, HttpsPeerIsVerified)
{
    TestCertificate cert;
    ASSERT_TRUE(cert.make());
    FakeCloud secure(Shared, &cert);
    const CloudForm form = envelopeForm(envelope(QStringLiteral("K")));
    QByteArray reply;
    Failure why;
    EXPECT_FALSE(httpRemote().post(secure.url("s9"), form, reply, &why));
    EXPECT_EQ(why.className, QStringLiteral("TransportError"));
    settings.caFile = cert.cert();
    ASSERT_TRUE(settings.save());
    EXPECT_TRUE(httpRemote().post(secure.url("s9"), form, reply, &why)) << qPrintable(why.message);
    EXPECT_TRUE(isSaveReply(reply));
    ASSERT_EQ(secure.requests().size(), 1u);
}

// The probe connects to the port of the address, or of its scheme.
TEST(CloudProbe, ConnectsToTheServicePort)
{
    const int listening = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listening, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
    ASSERT_EQ(listen(listening, 4), 0);
    socklen_t len = sizeof addr;
    getsockname(listening, reinterpret_cast<sockaddr *>(&addr), &len);
    const int port = ntohs(addr.sin_port);
    EXPECT_TRUE(verificarconexion(QStringLiteral("https://127.0.0.1:%1").arg(port), 2000));
    EXPECT_TRUE(verificarconexion(QStringLiteral("http://127.0.0.1:%1/ruta").arg(port), 2000));
    close(listening);
    EXPECT_FALSE(verificarconexion(QStringLiteral("http://127.0.0.1:%1").arg(port), 2000));
    EXPECT_FALSE(verificarconexion(QString(), 2000));
    EXPECT_FALSE(verificarconexion(QStringLiteral("http://127.0.0.1:1"), 2000));
}

} // namespace

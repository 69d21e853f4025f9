// Mail: the MIME we build, SMTP through a loopback peer with STARTTLS, the provider's
// send API with its token refresh against a loopback fake of the provider, and the
// authorisation listener.

#include "SmtpPeer.h"
#include "cloud_fixture.h"

#include "cloud/mail/MailSender.h"
#include "cloud/mail/MailSettings.h"
#include "cloud/mail/Mime.h"
#include "cloud/mail/OAuthHelper.h"

#include <QFile>
#include <QUrl>
#include <QUrlQuery>
#include <httplib.h>
#include <nlohmann/json.hpp>

using namespace qv::cloud::mail;
using namespace cloudtest;

namespace {

// Checks outgoing mail from the bytes of a built message up to a whole send. The first test calls
// the MIME functions directly on files it has just written; the sending tests go through
// send_document_mail and then read what a loopback server received, the messages shown and the
// account row. That row in config_databills picks the route: tipo 0 goes by SMTP, tipo 1 by the
// provider's API. Certificate and settings come from the Mail fixture, and both the row and the
// saved settings must be in place before a send. The last test drives the authorisation listener
// with its own HTTP requests.
QString writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(content);
    return path;
}

// The parts of the raw message by the files that exist, with the Part's layout.
TEST(MailMime, RawMessageLayout)
{
    QTemporaryDir dir;
    const QString pdf = writeFile(dir.path() + QStringLiteral("/Factura ñ.pdf"), "%PDF-1.4 x");
    const QString xml = writeFile(dir.path() + QStringLiteral("/F1.xml"), "<a/>");
    // This path is never created. The second case passes it as the PDF and still expects a message
    // holding just the XML part, so build_raw_mime skips an absent file instead of failing.
    // send_document_mail is stricter: SmtpRefusals expects an error for an attachment that does
    // not exist.
    const QString missing = dir.path() + QStringLiteral("/no.pdf");
    struct Case {
        QString pdf, xml;
        bool hasPdf, hasXml;
    } cases[] = {{pdf, QString(), true, false}, {missing, xml, false, true}, {pdf, xml, true, true}};
    for (const Case &c : cases) {
        // The XML path comes before the PDF path in the arguments, while the message carries the
        // PDF part first, as the order check at the end of the loop requires.
        const auto raw = build_raw_mime("yo@ejemplo.mx", "tu@ejemplo.mx", "Factura adjunta", c.xml, c.pdf, "Hola");
        ASSERT_TRUE(raw.has_value());
        const QByteArray m = *raw;
        // The boundary is a fixed text, so the headers and the text part can be compared byte for
        // byte up to the first attachment.
        EXPECT_TRUE(m.startsWith("From: yo@ejemplo.mx\r\nTo: tu@ejemplo.mx\r\nSubject: Factura adjunta\r\n"
                                 "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"limite_qv\"\r\n\r\n"
                                 "--limite_qv\r\nContent-Type: text/plain; charset=\"UTF-8\"\r\n"
                                 "Content-Transfer-Encoding: 7bit\r\n\r\nHola\r\n\r\n"));
        // The closing boundary ends the message, with no line break after it.
        EXPECT_TRUE(m.endsWith("\r\n\r\n--limite_qv--"));
        EXPECT_EQ(m.contains("Content-Type: application/pdf"), c.hasPdf);
        EXPECT_EQ(m.contains("Content-Type: application/xml"), c.hasXml);
        if (c.hasPdf) {
            // The ñ forces the file name into a Base64 encoded word. A plain ASCII name stays
            // readable, as filename="N-8.pdf" does in the API test.
            EXPECT_TRUE(m.contains("filename=\"=?UTF-8?B?" + QStringLiteral("Factura ñ.pdf").toUtf8().toBase64() + "?=\""));
            // Ten bytes of content give 16 Base64 characters, well below the line limit, so the
            // whole text stands on one line before the line break.
            EXPECT_TRUE(m.contains(QByteArray("%PDF-1.4 x").toBase64() + "\r\n"));
        }
        if (c.hasPdf && c.hasXml) {
            EXPECT_LT(m.indexOf("application/pdf"), m.indexOf("application/xml"));
        }
    }
    EXPECT_TRUE(build_raw_mime("a@b.mx", "c@d.mx", "Año", "", "", "x")->contains("Subject: =?UTF-8?B?"));
    // A line break inside a header value would end that header and turn the rest into a new one,
    // here an extra Bcc. CRLF, a lone LF and a lone CR must each give an empty result, and the
    // sender address below is held to the same rule.
    for (const char *subject : {"Hola\r\nBcc: otro@x.mx", "Hola\nX", "Hola\rX"})
        EXPECT_FALSE(build_raw_mime("a@b.mx", "c@d.mx", subject, "", "", "x").has_value()) << subject;
    EXPECT_FALSE(build_raw_mime("a@b.mx\r\nBcc: z@x.mx", "c@d.mx", "s", "", "", "x").has_value());
    // These three bytes are "+//+" in standard Base64, so they exercise both characters that the
    // URL alphabet replaces: + becomes - and / becomes _.
    EXPECT_EQ(base64url_text("\xfb\xff\xfe"), QByteArray("-__-"));
    // 100 bytes encode to 136 characters, so the text has to wrap: the first break comes after 76
    // characters and 60 are left for the second line.
    const QByteArray lines = file_base64(writeFile(dir.path() + QStringLiteral("/big"), QByteArray(100, 'a')));
    EXPECT_EQ(lines.indexOf("\r\n"), 76);
}

class Mail : public CloudTest {
protected:
    void SetUp() override
    {
        CloudTest::SetUp();
        ASSERT_TRUE(cert.make());
        // The loopback servers present this same certificate, so naming it as the CA file lets
        // verification succeed. SmtpRefusals clears the field to make it fail.
        mailSettings.caFile = cert.cert();
        mailSettings.timeoutMs = 5000;
        mailSettings.clientId = QStringLiteral("cliente-qv");
        mailSettings.clientSecret = QStringLiteral("secreto-qv");
        // send_document_mail is not handed mailSettings, so a changed field counts only once it is
        // saved. Tests that alter a field save again before sending.
        ASSERT_TRUE(mailSettings.save());
        dmData->FKey = 17;
    }
    // Leaves exactly one account, row 1 of tipo 0, pointing at the given loopback port. The copy
    // flag follows from the list: an empty copies text stores 0, any other stores 1. The password
    // goes in through storeSecret, so a send has to recover it before logging in.
    void smtpAccount(int port, const QString &copies = QString())
    {
        execMain("delete from config_databills");
        execMain("insert into config_databills (id, tipo, str_server, no_puerto, str_usuario, str_password, "
                 "b_send_copia, email_copy) values (1, 0, '127.0.0.1', ?, 'ventas@ejemplo.mx', ?, ?, ?)",
                 {port, storeSecret(*dmData, QStringLiteral("clave-ñ")), copies.isEmpty() ? 0 : 1, copies});
    }
    TestCertificate cert;
    MailSettings mailSettings;
};

// SMTP goes over STARTTLS with the peer verified: the first address is the
// addressee, the others and the account's copy list are copies; a kind's subject and
// attachments travel; a test send carries the test texts and no attachment.
TEST_F(Mail, SmtpOverStartTls)
{
    SmtpPeer peer(cert.cert().toStdString(), cert.key().toStdString());
    smtpAccount(peer.port(), QStringLiteral("copia@ejemplo.mx"));
    QTemporaryDir dir;
    const QString pdf = writeFile(dir.path() + QStringLiteral("/F-15.pdf"), "%PDF");
    const QString xml = writeFile(dir.path() + QStringLiteral("/F-15.xml"), "<cfdi/>");
    // The PDF is passed twice for different uses: the first path is the attachment, the last
    // supplies the file name shown in the subject. The cancellation below leaves the first empty
    // and still gets F-15.pdf in its subject. The address list mixes "; " and ";" to show that
    // blanks around an address are dropped.
    ASSERT_TRUE(send_document_mail(*dmData, pdf, QStringLiteral("a@x.mx; b@x.mx;c@x.mx"), QString(), 1, false, xml, pdf,
                                   {QStringLiteral("<p>Gracias por su compra</p>")}))
        << qPrintable(messages->last());
    EXPECT_TRUE(messages->saw(QStringLiteral("El correo ha sido enviado.")));
    auto sessions = peer.sessions(1);
    ASSERT_EQ(sessions.size(), 1u);
    const auto &s = sessions[0];
    EXPECT_TRUE(s.tls);
    EXPECT_EQ(s.from, "<ventas@ejemplo.mx>");
    // The envelope names the four recipients one by one, addressee first and the account's own
    // copy last. The headers checked next split the same four into To and Cc.
    EXPECT_EQ(s.rcpt, (std::vector<std::string>{"<a@x.mx>", "<b@x.mx>", "<c@x.mx>", "<copia@ejemplo.mx>"}));
    EXPECT_NE(s.data.find("To: a@x.mx\r\n"), std::string::npos);
    EXPECT_NE(s.data.find("Cc: b@x.mx, c@x.mx, copia@ejemplo.mx\r\n"), std::string::npos);
    EXPECT_NE(s.data.find("Subject: Factura adjunta : F-15.pdf\r\n"), std::string::npos);
    EXPECT_NE(s.data.find("Content-ID: <ArchivoXML>"), std::string::npos);
    // "AUTH PLAIN " is 11 characters long, and the Base64 text after it decodes to an empty field,
    // the user and the password, separated by NUL bytes. Index 2 is therefore the password, and
    // its ñ shows that it travels as UTF-8.
    EXPECT_EQ(QByteArray::fromBase64(QByteArray::fromStdString(s.auth.substr(11))).split('\0').value(2),
              QStringLiteral("clave-ñ").toUtf8());

    // A cancellation notice passes no attachment: nothing is attached even with a PDF.
    ASSERT_TRUE(send_document_mail(*dmData, QString(), QStringLiteral("a@x.mx"), QString(), 2, false, QString(), pdf));
    // The peer keeps earlier sessions, so the newest one is the last entry: index 1 here and index
    // 2 for the test send.
    sessions = peer.sessions(2);
    ASSERT_EQ(sessions.size(), 2u);
    EXPECT_EQ(sessions[1].data.find("Content-ID"), std::string::npos);
    EXPECT_NE(sessions[1].data.find("Subject: Factura cancelada : F-15.pdf"), std::string::npos);

    ASSERT_TRUE(send_document_mail(*dmData, QString(), QStringLiteral("a@x.mx"), QString(), 0, true, QString(), QString()));
    const std::string test = peer.sessions(3).at(2).data;
    EXPECT_NE(test.find("Subject: COMPROBACION_DE_CORREO"), std::string::npos);
    // Twenty Base64 characters stand for exactly the first 15 bytes, "CORREO DE PRUEB". Cutting at
    // a multiple of four keeps padding and whatever follows in the body out of the comparison.
    EXPECT_NE(test.find(QByteArray("CORREO DE PRUEBA DESDE ORVALISTOOLS").toBase64().toStdString().substr(0, 20)),
              std::string::npos);
}

// Refusals before anything is sent, and a server whose certificate is not trusted.
TEST_F(Mail, SmtpRefusals)
{
    execMain("delete from config_databills");
    EXPECT_FALSE(send_document_mail(*dmData, QString(), "a@x.mx", QString(), 4, false, QString(), QString()));
    EXPECT_TRUE(messages->saw(NotConfigured));

    SmtpPeer peer(cert.cert().toStdString(), cert.key().toStdString());
    smtpAccount(peer.port());
    // The subject can also come from the account row, so a line break stored there must stop the
    // send as well. The empty session list shows that the peer recorded no mail.
    execMain("update config_databills set str_asunto = ? where id = 1", {QStringLiteral("Hola\r\nBcc: todos@x.mx")});
    EXPECT_FALSE(send_document_mail(*dmData, QString(), "a@x.mx", QString(), 4, false, QString(), QString()));
    EXPECT_TRUE(peer.sessions().empty());

    EXPECT_FALSE(send_document_mail(*dmData, "/no/existe.pdf", "a@x.mx", QString(), 6, false, QString(), QString()));
    EXPECT_TRUE(messages->saw(QStringLiteral("No se encontró el archivo adjunto.\n\r/no/existe.pdf")));

    // The peer still runs and the account still points to it. What changed is that its certificate
    // is no longer named as a CA, so the connection itself is refused.
    mailSettings.caFile.clear();
    ASSERT_TRUE(mailSettings.save());
    EXPECT_FALSE(send_document_mail(*dmData, QString(), "a@x.mx", QString(), 6, false, QString(), QString()));
    EXPECT_TRUE(messages->last().startsWith(QStringLiteral("Error al conectar con el servidor: ")));

    // A tipo other than 0 or 1 reports success. The CA file is still cleared, so an SMTP attempt
    // would have failed as it did just above; true means that no such attempt was made.
    execMain("update config_databills set tipo = 7");
    EXPECT_TRUE(send_document_mail(*dmData, QString(), "a@x.mx", QString(), 6, false, QString(), QString()));
}

// The provider's API: an expired token is refreshed exactly once and stored, then the
// message goes with the new token; without an end time nothing is refreshed.
TEST_F(Mail, ApiSendRefreshesAnExpiredToken)
{
    httplib::SSLServer provider(cert.cert().toLocal8Bit().constData(), cert.key().toLocal8Bit().constData());
    // The handlers run on the server's threads while the test reads the same vectors, so both
    // sides take this mutex.
    std::mutex m;
    std::vector<std::string> tokenForms, authorizations, bodies;
    provider.Post("/token", [&](const httplib::Request &req, httplib::Response &res) {
        std::lock_guard<std::mutex> lock(m);
        tokenForms.push_back(req.body);
        // The lifetime of 3599 seconds puts the new end time almost an hour ahead, which the query
        // on time_end_token confirms after the send.
        res.set_content(R"({"access_token":"nuevo-token","expires_in":3599})", "application/json");
    });
    provider.Post("/gmail/v1/users/me/messages/send", [&](const httplib::Request &req, httplib::Response &res) {
        std::lock_guard<std::mutex> lock(m);
        authorizations.push_back(req.get_header_value("Authorization"));
        bodies.push_back(req.body);
        res.set_content("{}", "application/json");
    });
    // Binding first gives the port number before the server starts listening, so the settings can
    // name it. The loop then waits until the server runs, because the send connects straight away.
    const int port = provider.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { provider.listen_after_bind(); });
    while (!provider.is_running())
        std::this_thread::yield();
    mailSettings.tokenHost = mailSettings.apiHost = QStringLiteral("https://127.0.0.1:%1").arg(port);
    ASSERT_TRUE(mailSettings.save());

    execMain("delete from config_databills");
    // For an API account str_password holds the access token rather than a password. The end time
    // lies five minutes in the past, so this token counts as expired on the first send.
    execMain("insert into config_databills (id, tipo, str_usuario, str_password, refresh_token_gmail, time_end_token) "
             "values (1, 1, 'yo@ejemplo.mx', ?, ?, dateadd(-5 minute to current_timestamp))",
             {storeSecret(*dmData, "viejo-token"), storeSecret(*dmData, "refresco-1")});
    QTemporaryDir dir;
    const QString pdf = writeFile(dir.path() + QStringLiteral("/N-8.pdf"), "%PDF");
    EXPECT_TRUE(send_document_mail(*dmData, pdf, "tu@ejemplo.mx", QString(), 8, false, QString(), QString()));
    {
        std::lock_guard<std::mutex> lock(m);
        ASSERT_EQ(tokenForms.size(), 1u);
        EXPECT_NE(tokenForms[0].find("refresh_token=refresco-1"), std::string::npos);
        EXPECT_NE(tokenForms[0].find("grant_type=refresh_token"), std::string::npos);
        ASSERT_EQ(authorizations.size(), 1u);
        EXPECT_EQ(authorizations[0], "Bearer nuevo-token");
        const auto json = nlohmann::json::parse(bodies[0]);
        // rfind with position 0 works as a starts-with test. The raw text is compared because
        // parsing would hide the exact spacing after the colon.
        EXPECT_EQ(bodies[0].rfind("{\"raw\": \"", 0), 0u);
        const QByteArray raw = QByteArray::fromBase64(QByteArray::fromStdString(json["raw"].get<std::string>()),
                                                      QByteArray::Base64UrlEncoding);
        EXPECT_TRUE(raw.contains("Subject: Nota de venta adjunto"));
        EXPECT_TRUE(raw.contains("filename=\"N-8.pdf\""));
    }
    EXPECT_EQ(readSecret(*dmData, qvtest::mainValue("select str_password from config_databills").toString()),
              "nuevo-token");
    EXPECT_EQ(count("select vencido from (select iif(current_timestamp > time_end_token, 1, 0) vencido from "
                    "config_databills)"),
              0);

    // With no end time the stored token is used as it is: the count of token requests stays at 1
    // while the count of sends rises to 2.
    execMain("update config_databills set time_end_token = null");
    EXPECT_TRUE(send_document_mail(*dmData, QString(), "tu@ejemplo.mx", QString(), 8, false, QString(), QString()));
    {
        std::lock_guard<std::mutex> lock(m);
        EXPECT_EQ(tokenForms.size(), 1u);
        EXPECT_EQ(authorizations.size(), 2u);
    }
    // listen_after_bind returns only after stop, so joining first would wait for ever.
    provider.stop();
    serving.join();
}

// The listener answers only a GET of the root path with the request's state and a
// code; anything else is refused and the wait goes on.
TEST_F(Mail, AuthorisationListener)
{
    int port = 0;
    {
        const int probe = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // addr was zeroed, so its port is 0 and the system picks a free one. getsockname then
        // reads the choice back, and closing the probe frees the port for the helper, whose
        // constructor needs the number.
        bind(probe, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        getsockname(probe, reinterpret_cast<sockaddr *>(&addr), &len);
        port = ntohs(addr.sin_port);
        close(probe);
    }
    TGoogleOAuthHelper helper(mailSettings.clientId, mailSettings.clientSecret, port);
    helper.waitMs = 15000;
    std::vector<std::pair<int, std::string>> answers;
    std::thread browser;
    // Takes the place of the browser: it receives the authorisation URL, checks it and picks out
    // the state that a valid answer has to repeat.
    helper.openBrowser = [&](const QString &url) {
        const QUrlQuery query(QUrl(url).query());
        const std::string state = query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded).toStdString();
        EXPECT_FALSE(state.empty());
        EXPECT_EQ(query.queryItemValue(QStringLiteral("code_challenge_method")), QStringLiteral("S256"));
        EXPECT_EQ(query.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded), helper.redirectUri());
        // The requests block until they are answered, so they run on their own thread and the
        // callback can return. state is captured by copy because it is local to the callback,
        // which ends before the thread does.
        browser = std::thread([&, state] {
            httplib::Client c("127.0.0.1", port);
            // In order: no code, a foreign state, a wrong path, and the valid answer. The valid
            // one has to come last because it ends the wait.
            for (const std::string &path : {std::string("/?state=") + state, std::string("/?code=abc&state=otro"),
                                            std::string("/otra?code=abc&state=") + state,
                                            std::string("/?code=c0d3&state=") + state}) {
                auto res = c.Get(path);
                // A request without a response is recorded as -1 with an empty body, so the
                // answers keep the same positions as the paths.
                answers.emplace_back(res ? res->status : -1, res ? res->body : std::string());
            }
        });
        return true;
    };
    EXPECT_TRUE(helper.RequestAuthorization());
    // The thread writes to answers without a lock, so it must have finished before they are read.
    browser.join();
    EXPECT_EQ(helper.authCode(), "c0d3");
    ASSERT_EQ(answers.size(), 4u);
    EXPECT_EQ(answers[0].second, "No se recibió el código de autorización.");
    EXPECT_EQ(answers[1].second, "No se recibió el código de autorización.");
    EXPECT_EQ(answers[2].first, 404);
    EXPECT_EQ(answers[3].second, "Autenticación completada. Ya puedes cerrar esta ventana.");

    // Nobody answers: the wait ends by itself with no code.
    helper.waitMs = 300;
    helper.openBrowser = {};
    EXPECT_FALSE(helper.RequestAuthorization());
}

} // namespace

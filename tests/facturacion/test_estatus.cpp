// The status service on a loopback SOAP peer: what the envelope carries and how it
// is authenticated, the reply values of each operation, and what the exchange
// files keep.
#include "loopback_peers.h"

#include "status/ServicioEstatus.h"

#include <QDomDocument>

using namespace cfditest;
using namespace qv::cfdi;

namespace {

// Drives the status client against a local HTTPS peer and checks both directions of the exchange.
// A test puts the answer it wants into reply and calls an operation with the peer's address; the
// peer's handler stores the body and headers it got and sends reply back. The assertions then read
// the stored request through value and children, the parsed result or the last message shown, and
// the exchange files through file. The reply has to be set before the call, because the handler
// sends whatever it holds at that moment.
const char *Token = "token-\"secreto\"&<42>";

// The body is inserted as it stands, without escaping, so callers pass ready markup. The
// conversion to UTF-8 matches the declared encoding and keeps accented values such as "aceptación"
// intact.
QByteArray envelope(const QString &body)
{
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><SOAP-ENV:Envelope "
                           "xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\"><SOAP-ENV:Body>") +
            body + QStringLiteral("</SOAP-ENV:Body></SOAP-ENV:Envelope>"))
        .toUtf8();
}

// The text lands in faultstring unescaped and is read as Latin-1, so pass plain words without
// markup characters. The handler sets no HTTP status, so the client has to recognise a fault from
// the body alone.
QByteArray fault(const char *text)
{
    return envelope(QStringLiteral("<SOAP-ENV:Fault><faultcode>SOAP-ENV:Server</faultcode><faultstring>%1</faultstring>"
                                   "</SOAP-ENV:Fault>")
                        .arg(QLatin1String(text)));
}

// Members are destroyed in reverse order of declaration, so the temporary folder, declared first,
// outlives the certificate and the peer built from it.
class Estatus : public InvoiceFixture {
protected:
    void SetUp() override
    {
        InvoiceFixture::SetUp();
        cert = std::make_unique<LoopbackCertificate>(certs.path());
        peer = std::make_unique<HttpsPeer>(*cert);
        // httplib runs handlers on its own worker threads, hence the lock around the captured
        // fields. The test body uses them before and after a call, not while one is running.
        peer->server.Post("/soap", [this](const httplib::Request &req, httplib::Response &res) {
            std::lock_guard<std::mutex> lock(m);
            request = QByteArray::fromStdString(req.body);
            authorization = QString::fromStdString(req.get_header_value("Authorization"));
            soapAction = QString::fromStdString(req.get_header_value("SOAPAction"));
            contentType = QString::fromStdString(req.get_header_value("Content-Type"));
            res.set_content(reply.toStdString(), "text/xml");
        });
        peer->start();
        url = peer->url("/soap");
    }
    // Gives the text of the first element with this name in the captured request, with entities
    // already decoded, so "A&amp;B" reads "A&B". A name that is absent gives an empty string.
    QString value(const char *element)
    {
        QDomDocument d;
        // This is also the check on escaping: a raw "&" or "<" in a value would make the envelope
        // malformed and fail here, with the request printed.
        EXPECT_TRUE(d.setContent(request)) << request.constData();
        return d.elementsByTagName(QLatin1String(element)).at(0).toElement().text();
    }
    // Lists the tags directly under the first "request" element in document order, which lets a
    // test pin the order of the parameters. A request that does not parse gives an empty list, so
    // the comparison fails.
    QStringList children()
    {
        QDomDocument d;
        d.setContent(request);
        QStringList names;
        QDomElement r = d.elementsByTagName(QStringLiteral("request")).at(0).firstChildElement();
        for (; !r.isNull(); r = r.nextSiblingElement())
            names << r.tagName();
        return names;
    }
    // A missing file reads as empty bytes. A check that a secret is absent would then pass by
    // itself, so the tests pair it with a check that some expected text is present.
    QByteArray file(const QString &name)
    {
        QFile f(work + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir certs;
    std::unique_ptr<LoopbackCertificate> cert;
    std::unique_ptr<HttpsPeer> peer;
    std::mutex m;
    QByteArray request, reply;
    QString authorization, soapAction, contentType, url;
};

// A tax id with "&" and a token with quotes and angle brackets still make a
// well-formed envelope, in the service's order, authenticated with user and token.
TEST_F(Estatus, StatusQueryCarriesItsValuesEscapedAndAuthenticated)
{
    reply = envelope(QStringLiteral("<ns1:r><http_code>200</http_code><estado>Vigente</estado><estatusCancelacion/>"
                                    "<esCancelable>Cancelable con aceptación</esCancelable>"
                                    "<EstatusFM>FMDB05 - En proceso</EstatusFM></ns1:r>"));
    const QMap<QString, QString> r = consultarEstatusCFDI(*dmData, QStringLiteral("AB12CD34-5678-4EF0-9ABC-DEF012345678"),
                                                          url, QStringLiteral("usuario"), QString::fromLatin1(Token),
                                                          QStringLiteral("116.00"), QStringLiteral("A&B010101AAA"),
                                                          QStringLiteral("EKU9003173C9"));
    EXPECT_EQ(children(), (QStringList{"UserPass", "UserID", "emisorRFC", "receptorRFC", "total", "UUID"}));
    EXPECT_EQ(value("receptorRFC"), QStringLiteral("A&B010101AAA"));
    EXPECT_EQ(value("UserPass"), QString::fromLatin1(Token));
    EXPECT_TRUE(request.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_TRUE(request.contains("<ns1:consultarEstatusCFDI>"));
    EXPECT_EQ(soapAction, url);
    EXPECT_EQ(contentType, QStringLiteral("text/xml; charset=utf-8"));
    // Basic credentials are the Base64 of "usuario:" followed by the raw token, quotes and "&"
    // included; XML escaping applies to the envelope, not to the header.
    EXPECT_EQ(authorization, QStringLiteral("Basic ") +
                                 QString::fromLatin1((QByteArray("usuario:") + Token).toBase64()));
    EXPECT_EQ(r.value("estado"), QStringLiteral("Vigente"));
    // QString() equals any empty string, and value() gives one for an unknown key, so this holds
    // for an empty element and for a missing entry alike.
    EXPECT_EQ(r.value("estatusCancelacion"), QString());
    EXPECT_EQ(r.value("esCancelable"), QStringLiteral("Cancelable con aceptación"));
    EXPECT_EQ(r.value("EstatusFM"), QStringLiteral("FMDB05 - En proceso"));
    // The exchange files stay in the work folder without the token.
    const QByteArray kept = file(QStringLiteral("request_estatuscancel.xml"));
    // The escaped tax id proves the file was written with the real request, which gives the next
    // check its meaning: "secreto" is the readable middle of Token.
    EXPECT_TRUE(kept.contains("A&amp;B010101AAA"));
    EXPECT_FALSE(kept.contains("secreto"));
    EXPECT_EQ(file(QStringLiteral("response_statuscancel.xml")), reply);
    EXPECT_FALSE(QFile::exists(dmData->PATH_APPLICATION + QStringLiteral("request_estatuscancel.xml")));
}

// Replies that are not a status: a fault, garbage, a refused connection.
TEST_F(Estatus, StatusFaultsAndGarbageEndInTheirValues)
{
    const auto query = [this](const QString &address) {
        return consultarEstatusCFDI(*dmData, QStringLiteral("U"), address, QStringLiteral("u"), QStringLiteral("t"),
                                    QStringLiteral("1.00"), QStringLiteral("XAXX010101000"), QStringLiteral("EKU9003173C9"));
    };
    // The status element sits directly in the Body here, with no operation element around it, and
    // is still found.
    reply = envelope(QStringLiteral("<estado>Vigente</estado>"));
    QMap<QString, QString> r = query(url);
    EXPECT_EQ(r.value("estado"), QStringLiteral("Vigente"));
    EXPECT_EQ(r.value("EstatusFM"), QString()) << "a missing EstatusFM reads empty";

    reply = fault("Usuario no valido");
    r = query(url);
    // The fault's text fills all three keys, so a caller that shows any one of them shows the
    // service's own reason.
    for (const char *k : {"http_code", "estado", "estatusCancelacion"})
        EXPECT_EQ(r.value(k), QStringLiteral("Usuario no valido")) << k;

    // The unclosed tags make this malformed XML. The "502" is just body text, and the "400"
    // expected below is a value the client supplies itself.
    reply = "<html><body>502 Bad Gateway";
    r = query(url);
    EXPECT_EQ(r.value("http_code"), QStringLiteral("400"));
    EXPECT_EQ(r.value("estado"), QStringLiteral("ERROR"));
    EXPECT_EQ(r.value("estatusCancelacion"), QStringLiteral("ERRORCONSULTA"));

    // Nothing is expected to listen on port 1, so the connection fails before any reply, yet the
    // caller gets the same ERRORCONSULTA as for garbage.
    r = query(QStringLiteral("https://127.0.0.1:1/soap"));
    EXPECT_EQ(r.value("estatusCancelacion"), QStringLiteral("ERRORCONSULTA"));
}

// "Number" 3 gives E3, E2, E1 in that order; a code 1101 with none says so; a
// "Number" that is not a number is an error of the call.
TEST_F(Estatus, PendingRequestsAreReadFromTheLastDown)
{
    reply = envelope(QStringLiteral("<r><CodEstatus>1100</CodEstatus><Number>3</Number><E1>UNO</E1><E2>DOS</E2>"
                                    "<E3>TRES</E3></r>"));
    EXPECT_EQ(receptorPeticionesPendientes(url, QStringLiteral("t"), QStringLiteral("CER"), QStringLiteral("KEY"),
                                           QStringLiteral("EKU9003173C9"), QStringLiteral("u")),
              QStringLiteral("TRES\nDOS\nUNO"));
    // The user comes before the password here, the reverse of the status query, so the two
    // operations cannot share one fixed parameter order.
    EXPECT_EQ(children(), (QStringList{"UserID", "UserPass", "receptorRFC", "keyPem", "cerPem"}));
    EXPECT_FALSE(QFile::exists(work + QStringLiteral("Request_Aceptacion_rechazo.xml")));

    // The blank after 1101 is deliberate: the code must still be recognised and lead to the
    // message.
    reply = envelope(QStringLiteral("<r><CodEstatus>1101 </CodEstatus><Number>0</Number></r>"));
    EXPECT_TRUE(receptorPeticionesPendientes(url, "t", "C", "K", "R", "u").isEmpty());
    EXPECT_EQ(messages->last(), QStringLiteral("No existen peticiones pendientes para el receptor."));

    // E1 is present, but the unreadable count discards the whole reply: no uuids, an error in
    // CodEstatus in place of the 1100 received, and "0" as Number.
    reply = envelope(QStringLiteral("<r><CodEstatus>1100</CodEstatus><Number>tres</Number><E1>UNO</E1></r>"));
    const PeticionesPendientes p = leerPeticionesPendientes(url, "t", "C", "K", "R", "u");
    EXPECT_TRUE(p.uuids.isEmpty());
    EXPECT_EQ(p.CodEstatus, QStringLiteral("0000 - Error de respuesta del servidor verifique solicitud."));
    EXPECT_EQ(p.Number, QStringLiteral("0"));

    reply = "no es xml";
    // The text matches the one for a bad Number except for its final period, so the two failures
    // remain distinguishable.
    EXPECT_EQ(leerPeticionesPendientes(url, "t", "C", "K", "R", "u").CodEstatus,
              QStringLiteral("0000 - Error de respuesta del servidor verifique solicitud"));
}

// The count a reply states is no bound: a huge or short "Number" still gives the
// elements the reply holds, at once.
TEST_F(Estatus, PendingRequestsAreTheElementsTheReplyHolds)
{
    // The counts are the largest 32-bit signed value, one far beyond 32 bits, and one smaller than
    // the two elements held. All must give DOS, UNO, so neither the loop nor an allocation may
    // follow Number.
    const struct {
        const char *number;
        QStringList uuids;
    } cases[] = {{"2147483647", {"DOS", "UNO"}}, {"99999999999999", {"DOS", "UNO"}}, {"1", {"DOS", "UNO"}}};
    for (const auto &c : cases) {
        reply = envelope(QStringLiteral("<r><CodEstatus>1100</CodEstatus><Number>%1</Number><E1>UNO</E1><E2>DOS</E2></r>")
                             .arg(QLatin1String(c.number)));
        const PeticionesPendientes p = leerPeticionesPendientes(url, "t", "C", "K", "R", "u");
        EXPECT_EQ(p.uuids, c.uuids) << c.number;
        // Number is reported as the reply wrote it, not corrected to the two elements found.
        EXPECT_EQ(p.Number, QLatin1String(c.number));
    }
}

// The answer to a request: its values shown, and its exchange files in the work
// folder without the token or the private key.
TEST_F(Estatus, AnswerIsShownAndItsFilesHoldNoSecret)
{
    reply = envelope(QStringLiteral("<r><CodEstatus>1000</CodEstatus><UUID>AAA</UUID><Respuesta>Aceptacion</Respuesta></r>"));
    receptorAceptacionRechazo(*dmData, url, QStringLiteral("u"), QStringLiteral("CERTPEM"), QStringLiteral("LLAVESECRETA"),
                              QStringLiteral("Aceptacion"), QStringLiteral("AAA"), QStringLiteral("EKU9003173C9"),
                              QString::fromLatin1(Token));
    EXPECT_EQ(messages->last(), QStringLiteral("Estatus : 1000\n\rUUID : AAA\n\rRespuesta : Aceptacion"));
    // The key did travel in the request, so its absence from the kept file below shows it was
    // removed from the copy and not merely left unsent.
    EXPECT_EQ(value("keyPem"), QStringLiteral("LLAVESECRETA"));
    EXPECT_EQ(children(), (QStringList{"UserID", "UserPass", "receptorRFC", "UUID", "respuesta", "keyPem", "cerPem"}));
    const QByteArray kept = file(QStringLiteral("Request_Aceptacion_rechazo.xml"));
    EXPECT_TRUE(kept.contains("CERTPEM"));
    EXPECT_FALSE(kept.contains("LLAVESECRETA"));
    EXPECT_FALSE(kept.contains("secreto"));
    EXPECT_EQ(file(QStringLiteral("Response_Aceptacion_rechazo.xml")), reply);

    reply = fault("Sin permiso");
    const QMap<QString, QString> f = enviarAceptacionRechazo(*dmData, url, "u", "C", "K", "Aceptacion", "AAA", "R", "t");
    // A fault's text arrives under Respuesta, the key that otherwise holds the answer.
    EXPECT_EQ(f.value("Respuesta"), QStringLiteral("Sin permiso"));
    const QMap<QString, QString> e =
        enviarAceptacionRechazo(*dmData, QStringLiteral("https://127.0.0.1:1/"), "u", "C", "K", "A", "AAA", "R", "t");
    EXPECT_EQ(e.value("CodEstatus"), QStringLiteral("0000 - Error de respuesta del servidor."));
    // Without a reply the UUID reads "S/D", not the "AAA" that was asked about.
    EXPECT_EQ(e.value("UUID"), QStringLiteral("S/D"));
}

} // namespace

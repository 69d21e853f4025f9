// Cancellation and status queries against a loopback peer standing for the
// cancellation service (JSON) and the status service (SOAP): the request it gets,
// the state a bill ends in, the waiting rule and the release of an invoice's notes.
#include "loopback_peers.h"

#include "cancel/Cancelacion.h"
#include "core/db/Query.h"

#include <nlohmann/json.hpp>

using namespace cfditest;
using namespace qv::cfdi;

namespace {

// Checks the cancellation flow from the pure decision rules up to complete requests over HTTPS.
// The two table tests call decidirEstatus and reglaEspera directly, without database or network.
// The others share a fixture that starts a local server, points the program's settings at it and
// inserts one invoice with a linked note and payment record. A test chooses the server's answers
// through statusReply and cancelStatus, calls cancel() or ConsultarEstatusFactura, and then reads
// the stored row back with state(), text() and docBill(). The settings must be in place before the
// first call.
const char *Uuid = "AB12CD34-5678-4EF0-9ABC-DEF012345678";
// Given to the program as its service password; the tests expect it in the Authorization header
// and nowhere in the request log.
const char *Token = "token-secreto-42";

// Builds the status service's reply. The three values are replaced in a single pass, so a percent
// sign inside one of them is not taken for a placeholder, and fromUtf8 keeps the accents that the
// decision compares.
QByteArray status(const char *estado, const char *cancelacion, const char *fm = "")
{
    return QStringLiteral("<?xml version=\"1.0\"?><SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/"
                          "envelope/\"><SOAP-ENV:Body><r><http_code>200</http_code><estado>%1</estado>"
                          "<estatusCancelacion>%2</estatusCancelacion><EstatusFM>%3</EstatusFM></r></SOAP-ENV:Body>"
                          "</SOAP-ENV:Envelope>")
        .arg(QString::fromUtf8(estado), QString::fromUtf8(cancelacion), QString::fromUtf8(fm))
        .toUtf8();
}

// The status table, first matching row.
TEST(EstatusTabla, DecidesTheNewState)
{
    // The rows show which field wins. A cancelled estado decides even beside a rejected request,
    // and it is trimmed and compared without regard to case. With "Vigente", the cancellation text
    // decides next. EstatusFM matters when that text is blank: FMDB01 and FMDB05 leave the state
    // alone, while FMDB02 or nothing means in force.
    struct Case {
        const char *estado, *cancelacion, *fm;
        EstatusDecision expected;
    } cases[] = {
        {"Cancelado", "", "", EstatusDecision::Cancelado},
        {" cancelado ", "Solicitud rechazada", "", EstatusDecision::Cancelado},
        {"Vigente", "Cancelado sin aceptación", "", EstatusDecision::Cancelado},
        {"Vigente", "Cancelado con aceptación", "", EstatusDecision::Cancelado},
        {"Vigente", "", "", EstatusDecision::Vigente},
        {"Vigente", "", "FMDB02 - Otra", EstatusDecision::Vigente},
        {"Vigente", "", "FMDB05 - En espera", EstatusDecision::SinCambio},
        {"Vigente", " ", "FMDB01-x", EstatusDecision::SinCambio},
        {"Vigente", "En proceso", "", EstatusDecision::EnProceso},
        {"Vigente", "Solicitud rechazada", "", EstatusDecision::Vigente},
        {"ERROR", "ERRORCONSULTA", "", EstatusDecision::SinCambio},
    };
    for (const Case &c : cases)
        EXPECT_EQ(decidirEstatus(QString::fromUtf8(c.estado), QString::fromUtf8(c.cancelacion), QString::fromUtf8(c.fm)),
                  c.expected)
            << c.estado << " / " << c.cancelacion << " / " << c.fm;
}

// Bills may be queried after 20 minutes, complements after more than 20; a request
// of another day at once.
TEST(EstatusTabla, WaitingRule)
{
    // Day and time are passed in as fixed values, so the result does not depend on when the test
    // runs.
    const QDate today(2026, 12, 16);
    const QTime now(12, 0);
    // flag 0 means wait, 1 means the query may go, and 2 is the answer for a bill that is not
    // waiting. The waiting state is 3 for tipo 0 and 2 for tipo 1. A bill asked 19 minutes ago has
    // 20 - 19 = 1 minute left; at exactly 20 a bill may go but a complement still waits, with 0
    // left. A request without date or time may go at once.
    struct Case {
        int tipo, estado;
        QDate fecha;
        QTime hora;
        int flag, falta;
    } cases[] = {
        {0, 3, today, now.addSecs(-19 * 60), 0, 1},
        {0, 3, today, now.addSecs(-20 * 60), 1, 0},
        {1, 2, today, now.addSecs(-20 * 60), 0, 0},
        {1, 2, today, now.addSecs(-21 * 60), 1, -1},
        {0, 3, today.addDays(-1), now.addSecs(-60), 1, 19},
        {0, 1, today, now, 2, 0},
        {0, 3, QDate(), QTime(), 1, 0},
    };
    for (const Case &c : cases) {
        const Espera e = reglaEspera(c.tipo, c.estado, c.fecha, c.hora, today, now);
        EXPECT_EQ(e.flag, c.flag) << c.tipo << " " << c.hora.toString().toStdString();
        // The minutes left are compared just for rows that must wait; in the other rows the falta
        // column is not checked.
        if (c.flag == 0) {
            EXPECT_EQ(e.falta, c.falta);
        }
    }
}

class Cancelacion : public InvoiceFixture {
protected:
    // The order matters: the certificate comes before the server that uses it, the routes before
    // start(), and the port is read afterwards to build the addresses given to the program.
    void SetUp() override
    {
        InvoiceFixture::SetUp();
        cert = std::make_unique<LoopbackCertificate>(certs.path());
        peer = std::make_unique<HttpsPeer>(*cert);
        // Handlers run on the server's own threads, so they take the mutex before touching the
        // members. The tests read those members once the call under test has returned.
        peer->server.Post("/api/v1/invoice/cancel-xml", [this](const httplib::Request &req, httplib::Response &res) {
            std::lock_guard<std::mutex> lock(m);
            cancelBody = req.body;
            cancelAuth = req.get_header_value("Authorization");
            res.status = cancelStatus;
            res.set_content(R"({"message":"ok"})", "application/json");
        });
        // Counts the calls, so a test can tell whether a cancellation was followed by a status
        // query.
        peer->server.Post("/soap", [this](const httplib::Request &, httplib::Response &res) {
            std::lock_guard<std::mutex> lock(m);
            ++statusCalls;
            res.set_content(statusReply.toStdString(), "text/xml");
        });
        peer->start();
        AjustesCancelacion a;
        a.host = QStringLiteral("https://127.0.0.1:%1/").arg(peer->port);
        // cancelarFactura takes no host argument, so the address has to be saved beforehand. A
        // failure here ends SetUp, and the test body does not run.
        ASSERT_TRUE(a.save());
        dmData->FBillUrl = peer->url("/soap");
        dmData->FBillUser = QStringLiteral("usuario");
        dmData->FBillPw = QString::fromLatin1(Token);
        main(QStringLiteral("update cat_company set clave_key = ? where id = ?"),
             {QStringLiteral("12345678a"), dmData->FIDCompany});
        // The invoice starts in force (status_factura 1), and its id links the rows that follow.
        bill = qv::insertReturning(dmData->dbQXV2(),
                                   QStringLiteral("insert into electronic_bill (uid, status_factura, id_cliente, "
                                                  "amount_total, date_, id_tipocomprobante) values (?, 1, 50, 116, "
                                                  "current_date, 1)"),
                                   {QString::fromLatin1(Uuid)}, QStringLiteral("id"))
                   .toInt();
        // Stock starts at 10 and the note below takes 3 pieces, so a cancelled note must bring the
        // product to 13.
        addProduct({70, QStringLiteral("Martillo"), 10});
        main(QStringLiteral("insert into documents (id, id_bill, b_timbrado, id_status, b_online) values (900, ?, 1, 1, 0)"),
             {bill});
        main(QStringLiteral("insert into documents_parts (id, id_doc, id_prod, qty, b_talla) values (1, 900, 70, 3, 0)"));
        // The payment record refers to the invoice both by id and by UUID, so releasing the notes
        // has to clear the UUID here as well.
        main(QStringLiteral("insert into documents_cred_payment (id, id_doc, b_facturado, id_bill, uuid) "
                            "values (1, 900, 1, ?, ?)"),
             {bill, QString::fromLatin1(Uuid)});
    }
    // The lambda replaces the dialog that asks for the reason; cancelarFactura calls it itself.
    // False does not simply mean refused: a request that was accepted but still waits for the
    // receiver returns it too.
    bool cancel(const char *clave = "02", const char *sust = "")
    {
        return cancelarFactura(*dmData, QString::fromLatin1(Uuid), bill, QStringLiteral("cliente@ejemplo.mx"), 0,
                               QStringLiteral("XIQB891116QE4"), QStringLiteral("116.00"), [&] {
                                   return std::optional<MotivoCancelacion>(
                                       MotivoCancelacion{QString::fromLatin1(clave), QString::fromLatin1(sust)});
                               });
    }
    // The states used here are 1 in force, 2 cancelled and 3 waiting for the receiver.
    int state() { return qv::scalarInt(dmData->dbQXV2(), "select status_factura from electronic_bill where id = ?", {bill}); }
    // A column name cannot be bound as a parameter, so it is pasted into the statement; pass
    // nothing but fixed column names.
    QString text(const char *column)
    {
        return qv::dbText(qv::scalar(dmData->dbQXV2(),
                                     QStringLiteral("select %1 from electronic_bill where id = ?").arg(QLatin1String(column)),
                                     {bill}));
    }
    // Gives the invoice the note is linked to, or 0 once it has been released.
    int docBill() { return qv::scalarInt(dmData->dbQXV2(), "select id_bill from documents where id = 900"); }
    // Declared before the certificate and the server, so the folder is removed after both are
    // gone.
    QTemporaryDir certs;
    std::unique_ptr<LoopbackCertificate> cert;
    std::unique_ptr<HttpsPeer> peer;
    std::mutex m;
    std::string cancelBody, cancelAuth;
    int cancelStatus = 200;
    // By default the request is still in process, which leaves an accepted cancellation waiting.
    QByteArray statusReply = status("Vigente", "En proceso");
    int statusCalls = 0;
    int bill = 0;
};

// The request in the service's order, with a key password holding a quote; its
// log masks token, key and password. Accepted but still needing the receiver, the
// bill waits (3), was queried at once, and the answer is not "cancelled".
TEST_F(Cancelacion, AcceptedRequestWaitsForTheReceiver)
{
    // The quote would break a JSON text put together without escaping, and the parse below would
    // fail.
    main(QStringLiteral("update cat_company set clave_key = ? where id = ?"),
         {QStringLiteral("12345678a\"x"), dmData->FIDCompany});
    // Reason 02 takes no substitute, so the text given here must be dropped: the entry sent ends
    // in "|02|".
    EXPECT_FALSE(cancel("02", "IGNORADO"));
    // ordered_json keeps the keys as they were sent, where plain json would sort them and hide a
    // wrong order. With exceptions off, a bad body gives a discarded value, and the next line can
    // print it.
    const nlohmann::ordered_json j = nlohmann::ordered_json::parse(cancelBody, nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << cancelBody;
    std::vector<std::string> keys;
    for (auto it = j.begin(); it != j.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"system_client_user_id", "arreglo_uuid", "cert", "key", "keyPass", "opciones",
                                              "rfc_emisor", "rfc_receptor", "total"}));
    EXPECT_EQ(j["arreglo_uuid"][0], std::string(Uuid) + "|02|");
    EXPECT_EQ(j["keyPass"], "12345678a\"x");
    EXPECT_EQ(j["system_client_user_id"], "cuenta-7");
    EXPECT_EQ(j["rfc_emisor"], "EKU9003173C9");
    EXPECT_EQ(j["total"], "116.00");
    // The field holds the certificate file's raw bytes in base64, so decoding it must give back
    // the same file.
    EXPECT_EQ(QByteArray::fromBase64(QByteArray::fromStdString(j["cert"].get<std::string>())), [] {
        QFile f(satCer());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }());
    // The body ends in a line break after the JSON, which the parser skips as white space.
    EXPECT_TRUE(cancelBody.size() > 2 && cancelBody.substr(cancelBody.size() - 2) == "\r\n");
    EXPECT_EQ(cancelAuth, std::string("Bearer ") + Token);

    QFile log(work + QStringLiteral("Requestc.txt"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray logged = log.readAll();
    EXPECT_FALSE(logged.contains(Token));
    // Searches for the part before the quote, so the check holds whether or not the log escapes
    // that character.
    EXPECT_FALSE(logged.contains("12345678a"));
    EXPECT_FALSE(logged.contains(QByteArray::fromStdString(j["key"].get<std::string>()).left(40)));
    // The certificate is expected in the log. This also shows that the request was written there,
    // without which the three checks above would pass on an empty file.
    EXPECT_TRUE(logged.contains(QByteArray::fromStdString(j["cert"].get<std::string>()).left(40)));

    EXPECT_EQ(statusCalls, 1);
    EXPECT_EQ(state(), 3);
    EXPECT_EQ(text("str_clave_cancel"), QStringLiteral("Vigente"));
    EXPECT_EQ(text("str_msg_cancel"), QStringLiteral("En proceso"));
    EXPECT_FALSE(text("date_solicitud_cancel").isEmpty());
    EXPECT_FALSE(messages->saw(QStringLiteral("Cancelado.")));
}

// Accepted, then rejected by the receiver: the bill never turns cancelled and its
// notes stay linked; a later "Cancelado sin aceptación" with "Vigente" confirms it.
TEST_F(Cancelacion, RejectedCancellationReleasesNothing)
{
    // The default reply is still in process, so the bill waits in state 3 before the receiver's
    // answer arrives.
    EXPECT_FALSE(cancel());
    // An explicit rejection ends the wait and takes the bill from 3 back to 1.
    statusReply = status("Vigente", "Solicitud rechazada");
    EXPECT_FALSE(ConsultarEstatusFactura(*dmData, QString::fromLatin1(Uuid), QString(), QStringLiteral("XIQB891116QE4"),
                                         QStringLiteral("116.00"), 0, bill));
    EXPECT_EQ(state(), 1);
    EXPECT_EQ(docBill(), bill);
    EXPECT_EQ(text("str_msg_cancel"), QStringLiteral("Solicitud rechazada"));

    // The estado still says in force, so the cancellation text alone must bring the bill to 2.
    statusReply = status("Vigente", "Cancelado sin aceptación");
    EXPECT_TRUE(ConsultarEstatusFactura(*dmData, QString::fromLatin1(Uuid), QString(), "XIQB891116QE4", "116.00", 0, bill));
    EXPECT_EQ(state(), 2);
}

// The status service has no word on an accepted request yet ("Vigente" with no
// cancellation status): the bill keeps waiting, at once and on later queries, until
// the answer says cancelled; a bill in force stays in force.
TEST_F(Cancelacion, AcceptedRequestKeepsWaitingWithoutAnAnswer)
{
    // Taken alone, the decision table reads this reply as in force. For a bill in state 3 that
    // would drop the pending request, so the stored state has to be considered too.
    statusReply = status("Vigente", "");
    EXPECT_FALSE(cancel());
    EXPECT_EQ(statusCalls, 1);
    EXPECT_EQ(state(), 3);
    EXPECT_FALSE(ConsultarEstatusFactura(*dmData, QString::fromLatin1(Uuid), QString(), "XIQB891116QE4", "116.00", 0, bill));
    EXPECT_EQ(state(), 3);
    statusReply = status("Cancelado", "Cancelado con aceptación");
    EXPECT_TRUE(ConsultarEstatusFactura(*dmData, QString::fromLatin1(Uuid), QString(), "XIQB891116QE4", "116.00", 0, bill));
    EXPECT_EQ(state(), 2);

    // The same empty reply now meets a bill in state 1 and changes nothing, so what an empty reply
    // does depends on the state the bill is in.
    main(QStringLiteral("update electronic_bill set status_factura = 1 where id = ?"), {bill});
    statusReply = status("Vigente", "");
    EXPECT_FALSE(ConsultarEstatusFactura(*dmData, QString::fromLatin1(Uuid), QString(), "XIQB891116QE4", "116.00", 0, bill));
    EXPECT_EQ(state(), 1);
}

// A request the service takes at once as cancelled ends cancelled and says so.
TEST_F(Cancelacion, ConfirmedCancellation)
{
    // The cancellation is accepted first, and the status query made right after it already answers
    // cancelled; that is why cancel() returns true here.
    statusReply = status("Cancelado", "Cancelado sin aceptación");
    EXPECT_TRUE(cancel("01", "11111111-2222-4333-8444-555555555555"));
    EXPECT_EQ(state(), 2);
    EXPECT_TRUE(messages->saw(QStringLiteral("Cancelado.")));
    const nlohmann::json j = nlohmann::json::parse(cancelBody);
    // With reason 01 the substitute's UUID stays as the third part, where reason 02 leaves it
    // empty.
    EXPECT_EQ(j["arreglo_uuid"][0], std::string(Uuid) + "|01|11111111-2222-4333-8444-555555555555");
}

// Refusals: another HTTP status shows the code and the reply and leaves the row;
// missing files and a cancelled reason send nothing; garbage from the status
// service keeps the state and stores its error texts.
TEST_F(Cancelacion, RefusalsLeaveTheRow)
{
    // An HTTP error ends the operation before any status query, so the call count stays at 0.
    cancelStatus = 500;
    EXPECT_FALSE(cancel());
    EXPECT_TRUE(messages->last().startsWith(QStringLiteral("HTTP: 500\n\r"))) << messages->last().toStdString();
    EXPECT_EQ(state(), 1);
    EXPECT_EQ(statusCalls, 0);

    // Forgets the body recorded by the request above; otherwise the checks that nothing was sent
    // would see the old one.
    cancelBody.clear();
    // An empty optional means that the user closed the reason dialog.
    EXPECT_FALSE(cancelarFactura(*dmData, Uuid, bill, {}, 0, "R", "1", [] { return std::nullopt; }));
    EXPECT_TRUE(cancelBody.empty());
    dmData->FRutaFileKey = work + QStringLiteral("no-existe.key");
    EXPECT_FALSE(cancel());
    EXPECT_EQ(messages->last(), QStringLiteral("El archivo Key no se encontró en : \n\r") + dmData->FRutaFileKey);
    EXPECT_TRUE(cancelBody.empty());

    // The reply is not XML, so the fixed error texts are stored in place of the service's words;
    // the decision table maps that pair to no change, and the bill stays in force.
    statusReply = "basura";
    EXPECT_FALSE(ConsultarEstatusFactura(*dmData, Uuid, {}, "R", "1", 0, bill));
    EXPECT_EQ(state(), 1);
    EXPECT_EQ(text("str_clave_cancel"), QStringLiteral("ERROR"));
    EXPECT_EQ(text("str_msg_cancel"), QStringLiteral("ERRORCONSULTA"));
    EXPECT_TRUE(messages->saw(QStringLiteral("ERRORCONSULTA\n\r")));
}

// The waiting rule on the server's clock, and a cancelled bill.
TEST_F(Cancelacion, StatusQueryWaitsTwentyMinutes)
{
    main(QStringLiteral("update electronic_bill set status_factura = 3, date_solicitud_cancel = current_date, "
                        "time_solicitud_cancel = current_time where id = ?"),
         {bill});
    // The request time is written by the database server, so its clock, not this machine's, tells
    // whether the test can run.
    const QTime serverNow = qv::scalar(dmData->dbQXV2(), QStringLiteral("select current_time from rdb$database")).toTime();
    // Taking 19 minutes off a time just after midnight would wrap round to late evening while the
    // date stayed today.
    if (serverNow < QTime(0, 25))
        GTEST_SKIP() << "the request time would fall on the day before";
    // 1140 seconds are 19 minutes, so of the 20 to wait exactly 1 remains, as the message says.
    main(QStringLiteral("update electronic_bill set time_solicitud_cancel = dateadd(-1140 second to current_time) "
                        "where id = ?"),
         {bill});
    EXPECT_FALSE(validateconsulta_estatuscancel(*dmData, bill, 0));
    EXPECT_EQ(messages->last(), QStringLiteral("Puede consultar el estatus de la factura en 1 minutos."));
    // With the date moved back one day the query is allowed, whatever the time of day.
    main(QStringLiteral("update electronic_bill set date_solicitud_cancel = current_date - 1 where id = ?"), {bill});
    EXPECT_TRUE(validateconsulta_estatuscancel(*dmData, bill, 0));
    main(QStringLiteral("update electronic_bill set status_factura = 2 where id = ?"), {bill});
    EXPECT_FALSE(validateconsulta_estatuscancel(*dmData, bill, 0));
    EXPECT_EQ(messages->last(), QStringLiteral("La factura se encuentra cancelada."));
    // A bill that does not exist is not held back by the waiting rule.
    EXPECT_TRUE(validateconsulta_estatuscancel(*dmData, 99999, 0));
}

// Releasing the notes: with the dialog cancelled they are only unlinked; with both
// options they are cancelled and their stock comes back, in one transaction.
TEST_F(Cancelacion, ReleasingNotes)
{
    // Closing the options dialog does not stop the release: the link and the payment's UUID are
    // cleared, while the note and the payment keep status 1.
    EXPECT_TRUE(cancelar_notas_to_Bill(*dmData, bill, [] { return std::nullopt; }));
    EXPECT_EQ(docBill(), 0);
    EXPECT_EQ(qv::scalarInt(dmData->dbQXV2(), "select id_status from documents where id = 900"), 1);
    EXPECT_EQ(qv::dbText(qv::scalar(dmData->dbQXV2(), "select uuid from documents_cred_payment where id = 1")), QString());
    EXPECT_EQ(qv::scalarInt(dmData->dbQXV2(), "select status from documents_cred_payment where id = 1"), 1);
    // The first call left no document linked to the invoice, so there is nothing to release and
    // the result is false.
    EXPECT_FALSE(cancelar_notas_to_Bill(*dmData, bill, [] { return std::nullopt; })) << "no documents left";

    // Only the document is linked again. The payment record keeps its cleared UUID and must still
    // end at status 2 along with its note.
    main(QStringLiteral("update documents set id_bill = ? where id = 900"), {bill});
    EXPECT_TRUE(cancelar_notas_to_Bill(*dmData, bill, [] { return std::optional(OpcionesCancelarNotas{true, true}); }));
    EXPECT_EQ(qv::scalarInt(dmData->dbQXV2(), "select id_status from documents where id = 900"), 2);
    EXPECT_EQ(qv::scalarInt(dmData->dbQXV2(), "select b_online from documents where id = 900"), 2);
    EXPECT_EQ(qv::scalarInt(dmData->dbQXV2(), "select status from documents_cred_payment where id = 1"), 2);
    // The 10 in stock plus the 3 pieces of the cancelled note.
    EXPECT_EQ(qv::scalarInt(dmData->dbQXV2(), "select inv_qty from products where id = 70"), 13);
}

// Credit notes in force or waiting block the cancellation of their invoice.
TEST_F(Cancelacion, RelatedCreditNotes)
{
    // A credit note is a bill of kind 2; state 3 means that its own cancellation still waits, so
    // it counts as standing.
    const int note = qv::insertReturning(dmData->dbQXV2(),
                                         "insert into electronic_bill (uid, status_factura, id_tipocomprobante) "
                                         "values ('NC', 3, 2)",
                                         {}, "id")
                         .toInt();
    // id_rel is the credit note and id_detail the invoice it refers to; swapped, the query would
    // not find the relation.
    main(QStringLiteral("insert into electronic_relational (id_rel, id_detail, tipo_, tipo_master) values (?, ?, 0, 2)"),
         {note, bill});
    EXPECT_TRUE(consultar_doc_egresos_relacionados(dmData->dbQXV2(), bill, 0));
    // The same id asked as kind 1 finds nothing, since the relation was stored for an invoice.
    EXPECT_FALSE(consultar_doc_egresos_relacionados(dmData->dbQXV2(), bill, 1));
    // Once the note is cancelled it no longer holds the invoice back.
    main(QStringLiteral("update electronic_bill set status_factura = 2 where id = ?"), {note});
    EXPECT_FALSE(consultar_doc_egresos_relacionados(dmData->dbQXV2(), bill, 0));
}

} // namespace

// What allowed the request is read again once the reason is given: another till
// may meanwhile have cancelled the invoice or issued a payment complement of it,
// or cancelled the complement. Nothing is sent then, and the refusal says why.
TEST_F(Cancelacion, ADocumentChangedWhileTheReasonWasAskedIsNotSent)
{
    // Each statement has one placeholder, which takes the id of the document being cancelled: the
    // invoice for kind 0, the complement for kind 1.
    const struct {
        const char *meanwhile;
        int kind;
        const char *refusal;
    } cases[] = {
        {"insert into electronic_comple (id_bill, uid_complemento, st_cancelado) values (?, 'C-1', 0)", 0,
         "No se puede cancelar una factura con uno o mas complementos de pago."},
        {"update electronic_bill set status_factura = 2 where id = ?", 0, "La factura se encuentra cancelada."},
        {"update electronic_comple set st_cancelado = 1 where id = ?", 1, "El pago se encuentra cancelado."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.meanwhile);
        // Inserted anew in each round because the cleanup deletes all complements. Its id_bill is
        // 0, so it does not belong to the invoice and cannot cause the first refusal by itself.
        const int complement =
            qv::insertReturning(dmData->dbQXV2(),
                                QStringLiteral("insert into electronic_comple (id_bill, uid_complemento, st_cancelado) "
                                               "values (0, 'C-0', 0)"),
                                {}, QStringLiteral("id"))
                .toInt();
        const int id = c.kind == 0 ? bill : complement;
        // Empties the record for this round, so a body found afterwards can only come from this
        // call.
        cancelBody.clear();
        const bool done = cancelarFactura(*dmData, QString::fromLatin1(Uuid), id, QString(), c.kind,
                                          QStringLiteral("XIQB891116QE4"), QStringLiteral("116.00"), [&] {
                                              // The row changes inside the reason callback, after
                                              // the first checks have passed and before anything
                                              // is sent. Without a second reading of the row the
                                              // request would go out.
                                              main(QString::fromLatin1(c.meanwhile), {id});
                                              return std::optional<MotivoCancelacion>(MotivoCancelacion{QStringLiteral("02"), QString()});
                                          });
        EXPECT_FALSE(done);
        EXPECT_TRUE(cancelBody.empty()) << "a request was sent";
        EXPECT_EQ(messages->last().toStdString(), c.refusal);
        // Puts the tables back for the next case, and leaves the invoice in force with no
        // complements for the final request.
        main(QStringLiteral("delete from electronic_comple"));
        main(QStringLiteral("update electronic_bill set status_factura = 1"));
    }
    // As it stands, the request goes.
    cancel();
    // Only the sending is checked: with the default reply the bill is left waiting, so the result
    // of cancel() would be false here anyway.
    EXPECT_FALSE(cancelBody.empty());
}

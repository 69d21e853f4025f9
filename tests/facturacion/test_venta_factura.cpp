// A sale finished with "Uso de factura" through the invoicing unit, against a
// loopback stamping service: the stamped XML, the rows that point to the bill, the
// folio lock on every way out, and a failure after the stamp that must keep the
// stamped files and name the UUID.
#include "loopback_peers.h"
#include "OtherTill.h"

#include "core/seams/UiPort.h"
#include "core/session/FolioLock.h"
#include "mail/CorreoCfdi.h"
#include "sales/checkout/Finish.h"
#include "sales/checkout/InvoiceChecks.h"
#include "pagos/TimbradoPago.h"
#include "venta/EtapaFactura.h"

#include <QDomDocument>
#include <algorithm>
#include <mutex>
#include <nlohmann/json.hpp>

using namespace cfditest;
using namespace qv::checkout;

namespace {

const char *Token = "token-de-timbrado-9";
const char *Uuid = "5F0C2A1B-7D3E-4C5A-9B8F-0123456789AB";

class VentaFactura : public InvoiceFixture {
protected:
    void SetUp() override
    {
        InvoiceFixture::SetUp();
        cert = std::make_unique<LoopbackCertificate>(certs.path());
        peer = std::make_unique<HttpsPeer>(*cert);
        peer->server.Post("/timbrar", [this](const httplib::Request &req, httplib::Response &res) {
            const nlohmann::json j = nlohmann::json::parse(req.body, nullptr, false);
            const std::string xml = j.is_object() ? j.value("xml", std::string()) : std::string();
            {
                // Recorded as it arrives: a slow answer is still a request that was sent.
                QDomDocument d;
                d.setContent(QString::fromStdString(xml));
                std::lock_guard<std::mutex> lock(sentMutex);
                sent << d.documentElement().attribute(QStringLiteral("Folio")) + QLatin1Char('/') +
                            d.documentElement().attribute(QStringLiteral("Sello"));
            }
            if (delayMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
            // Each stamp its own UUID: the first the sale's, the next ones ending in 1, 2, ...
            std::string uuid = Uuid;
            if (const int n = stamps++; n > 0)
                uuid.back() = char('0' + n);
            res.status = status;
            res.set_content(status != 200 ? std::string(R"({"message":"RFC no registrado"})")
                                          : R"({"data":{"uuid":")" + uuid + R"(","xml_stamped":)" +
                                                nlohmann::json(stampedDocument(xml, uuid)).dump() +
                                                R"(,"qr_string":"https://verifica/?id=)" + uuid + R"("}})",
                            "application/json");
        });
        peer->start();
        dmData->FBElectronicBills = true;
        dmData->FBillUrl = peer->url("/timbrar");
        dmData->FBillPw = QString::fromLatin1(Token);
        dmData->FIdUser = 1;
        dmData->FRutaFolderResponse = folder->path() + QStringLiteral("respuestas/");
        QDir().mkpath(dmData->FRutaFolderResponse);
        dmDatalocal->FolioLockMaxWaitMs = 2000;
        qv::cfdi::installInvoiceStage();
        // The PDF shown after the save goes to a viewer that does nothing.
        qv::cfdi::AjustesCorreo viewer;
        viewer.visorPdf = QStringLiteral("true");
        ASSERT_TRUE(viewer.save());
        addProduct({1, QStringLiteral("Cable USB"), 100});
        addCfdiLine({1, 2, 50, QStringLiteral("Cable USB")});
    }
    void TearDown() override
    {
        invoiceSeams() = {};
        peer.reset();
        InvoiceFixture::TearDown();
    }
    // A paid note of 100 + 16 % to the fixture's client, invoiced.
    static FinishForm invoicedNote()
    {
        FinishForm f;
        f.kind = 0;
        f.metodo = 1;
        f.forma = 0;
        f.client = 50;
        f.clientLabel = QStringLiteral("CLIENTE DE PRUEBA");
        f.rfc = QStringLiteral("XIQB891116QE4");
        f.billVisible = f.billChecked = true;
        f.usoCfdi = 3;
        f.sub = qv::Currency::fromUnits(100);
        f.tax = qv::Currency::fromUnits(16);
        f.total = qv::Currency::fromUnits(116);
        f.invoice.subTotalNeto = f.sub;
        f.invoice.condicionPago = QStringLiteral("CONTADO");
        return f;
    }
    static FinishDialogs cash()
    {
        FinishDialogs d;
        d.charge = [](const ChargeRequest &r, ChargeResult &c) {
            c.tenders[Efectivo] = r.total;
            c.received = r.total;
            c.print = false;
            return true;
        };
        return d;
    }
    bool lockHeld() { return qv::folio::state(dmData->dbQXV2(), dmData->FIDCompany).locked; }
    int count(const char *sql) { return mainValue(QLatin1String(sql)).toInt(); }
    QString stampFolder() const { return dmData->FRutaFolderResponse + QLatin1String(Uuid); }

    QTemporaryDir certs;
    std::unique_ptr<LoopbackCertificate> cert;
    std::unique_ptr<HttpsPeer> peer;
    std::atomic<int> status{200};
    std::atomic<int> delayMs{0};
    std::atomic<int> stamps{0};
    std::mutex sentMutex;
    QStringList sent; // folio and seal of each request
};

} // namespace

// The sale is stamped before it is written: the stamped XML is a valid CFDI, the
// document and its payment point to the bill, the bill to the document, the folio
// advances and the lock is free again.
TEST_F(VentaFactura, StampedSaleIsStoredAgainstItsBill)
{
    const FinishOutcome out = finishDocument(invoicedNote(), cash());
    ASSERT_TRUE(out.saved) << qPrintable(messages->last());
    ASSERT_TRUE(out.invoice.stored());
    EXPECT_EQ(out.invoice.uuid, QLatin1String(Uuid));
    const QString xml = out.invoice.files.value(QStringLiteral("rutaXML"));
    EXPECT_EQ(xml, stampFolder() + QLatin1Char('/') + QLatin1String(Uuid) + QStringLiteral(".xml"));
    EXPECT_EQ(schemaErrors(xml, certs.path()).toStdString(), "");

    const int doc = out.document.id;
    const int bill = out.invoice.billId;
    EXPECT_EQ(mainValue("select id_bill from documents where id = ?", {doc}).toInt(), bill);
    EXPECT_EQ(mainValue("select b_timbrado from documents where id = ?", {doc}).toInt(), 1);
    EXPECT_EQ(mainValue("select count(*) from documents_cred_payment where id_doc = ? and id_bill = ? and uuid = ?",
                        {doc, bill, QLatin1String(Uuid)})
                  .toInt(),
              1);
    EXPECT_EQ(mainValue("select id_doc from electronic_bill where id = ?", {bill}).toInt(), doc);
    EXPECT_EQ(mainValue("select uid from electronic_bill where id = ?", {bill}).toString(), QLatin1String(Uuid));
    EXPECT_EQ(mainValue("select count(*) from electronic_bill_parts where id_bill = ?", {bill}).toInt(), 1);
    EXPECT_EQ(mainValue("select count(*) from documents_total_imp where id_doc = ? and impuesto = '002' and "
                        "importe = 16 and base = 100",
                        {doc})
                  .toInt(),
              1);
    EXPECT_EQ(mainValue("select no_folio from electronic_bill where id = ?", {bill}).toInt(),
              mainValue("select id_electronicbill from cat_company where id = ?", {dmData->FIDCompany}).toInt());
    EXPECT_FALSE(lockHeld());
}

// A stamping the service refuses or does not answer in time: nothing is written,
// the working copy stays, and the folio lock is free.
TEST_F(VentaFactura, UnstampedSaleWritesNothingAndFreesTheLock)
{
    struct Case {
        const char *name;
        int status;
        int delayMs;
    } cases[] = {{"refused", 400, 0}, {"timeout", 200, 4500}};
    for (const Case &c : cases) {
        status = c.status;
        delayMs = c.delayMs;
        const FinishOutcome out = finishDocument(invoicedNote(), cash());
        EXPECT_FALSE(out.saved) << c.name;
        EXPECT_FALSE(out.invoice.stamped) << c.name;
        EXPECT_EQ(count("select count(*) from documents"), 0) << c.name;
        EXPECT_EQ(count("select count(*) from electronic_bill"), 0) << c.name;
        EXPECT_EQ(localValue("select count(*) from parts").toInt(), 1) << c.name;
        EXPECT_FALSE(lockHeld()) << c.name;
    }
}

// A stamp whose answer never came: its folio is spent, and finishing the sale again
// sends the very XML sealed the first time, so that the folio names one CFDI.
TEST_F(VentaFactura, UnansweredStampIsSentAgainUnderItsFolio)
{
    qv::cfdi::AjustesTimbrado slow = qv::cfdi::AjustesTimbrado::load();
    slow.timeoutMs = 800;
    ASSERT_TRUE(slow.save());
    delayMs = 1500;
    const FinishOutcome lost = finishDocument(invoicedNote(), cash());
    EXPECT_FALSE(lost.saved);
    EXPECT_TRUE(std::any_of(messages->asked.begin(), messages->asked.end(), [](const TMessageRequest &m) {
        return m.msg.contains(QStringLiteral("no se sabe si quedó timbrado"));
    }));
    EXPECT_EQ(count("select count(*) from electronic_bill"), 0);
    EXPECT_FALSE(lockHeld());

    delayMs = 0;
    const FinishOutcome out = finishDocument(invoicedNote(), cash());
    ASSERT_TRUE(out.invoice.stored()) << qPrintable(messages->last());
    std::lock_guard<std::mutex> lock(sentMutex);
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[1], sent[0]);
    EXPECT_EQ(mainValue("select no_folio from electronic_bill where id = ?", {out.invoice.billId}).toString(),
              sent[0].section(QLatin1Char('/'), 0, 0));
}

// The document insert refused after a good stamp: the UUID and the files are
// reported, the stamped files stay, and no document or payment carries bill id 0.
TEST_F(VentaFactura, FailureAfterTheStampKeepsTheFilesAndNamesTheUuid)
{
    unprepared(QStringLiteral("create exception E_SIN_DOC 'documento rechazado'"));
    unprepared(QStringLiteral("create trigger T_SIN_DOC for documents active before insert position 10 as begin "
                              "exception E_SIN_DOC; end"));
    const FinishOutcome out = finishDocument(invoicedNote(), cash());
    EXPECT_FALSE(out.saved);
    ASSERT_TRUE(out.invoice.stamped);
    const QString xml = out.invoice.files.value(QStringLiteral("rutaXML"));
    const QString pdf = out.invoice.files.value(QStringLiteral("rutaPDF"));
    EXPECT_TRUE(QFile::exists(xml));
    EXPECT_TRUE(QFile::exists(pdf));
    ASSERT_TRUE(messages->saw(stampedNotStoredText(QStringLiteral("la venta"), out.invoice.uuid, out.invoice.files)));
    const QString reported = stampedNotStoredText(QStringLiteral("la venta"), out.invoice.uuid, out.invoice.files);
    EXPECT_TRUE(reported.contains(QLatin1String(Uuid)) && reported.contains(xml) && reported.contains(pdf));
    EXPECT_FALSE(reported.contains(QLatin1String(Token)));
    EXPECT_EQ(count("select count(*) from documents"), 0);
    EXPECT_EQ(count("select count(*) from documents where id_bill = 0 and b_timbrado = 1"), 0);
    EXPECT_EQ(count("select count(*) from documents_cred_payment where id_bill = 0 and uuid is not null"), 0);
    // The bill row of the stamp stays, waiting for its document.
    EXPECT_EQ(mainValue("select uid from electronic_bill").toString(), QLatin1String(Uuid));
    EXPECT_FALSE(lockHeld());
    unprepared(QStringLiteral("drop trigger T_SIN_DOC"));
}

// Invoicing picked notes: the notes and their payments carry the bill and the UUID;
// no document is written.
TEST_F(VentaFactura, InvoicedNotesAreMarkedWithTheBill)
{
    for (int id : {71, 72}) {
        main(QStringLiteral("insert into documents (id, id_class, id_client, amount) values (?, 0, 50, 58)"), {id});
        main(QStringLiteral("insert into documents_cred_payment (id_doc, monto) values (?, 58)"), {id});
    }
    FinishForm f = invoicedNote();
    f.kind = 4;
    f.invoice.notas = {QStringLiteral("71"), QStringLiteral("72")};
    const FinishOutcome out = finishDocument(f, cash());
    ASSERT_TRUE(out.saved) << qPrintable(messages->last());
    EXPECT_FALSE(out.wrote);
    const int bill = out.invoice.billId;
    ASSERT_GT(bill, 0);
    EXPECT_EQ(count("select count(*) from documents"), 2);
    EXPECT_EQ(mainValue("select count(*) from documents where id_bill = ? and b_timbrado = 1 and b_online = 2", {bill})
                  .toInt(),
              2);
    EXPECT_EQ(mainValue("select count(*) from documents_cred_payment where id_bill = ? and b_facturado = 1 and uuid = ?",
                        {bill, QLatin1String(Uuid)})
                  .toInt(),
              2);
    EXPECT_FALSE(lockHeld());
}

// The notes are checked again under the folio lock before the invoice is sent, for
// picked notes and for a note only stamped: another till may have invoiced,
// cancelled, paid or returned on one since the editor loaded it. Nothing is stamped
// then, no bill row or folio is written, and the refusal says why; a note that was
// stamped or cancelled before it was even loaded is refused by its own words.
TEST_F(VentaFactura, NotesChangedSinceTheyWereLoadedAreNotInvoiced)
{
    const struct
    {
        const char *meanwhile; // by the other till, after the load
        const char *before;    // already so when loaded
        const char *refusal;
    } cases[] = {
        {"update documents set b_timbrado = 1, id_bill = 900 where id = 72", nullptr,
         "Otra terminal modificó este registro; vuelva a abrirlo."},
        {"update documents set id_status = 2 where id = 72", nullptr,
         "Otra terminal modificó este registro; vuelva a abrirlo."},
        {"update documents set amount_payment = 58, amount_saldo = 0, id_status = 1 where id = 72", nullptr,
         "Otra terminal modificó este registro; vuelva a abrirlo."},
        {"update documents set amount_total = 29 where id = 72", nullptr,
         "Otra terminal modificó este registro; vuelva a abrirlo."},
        {nullptr, "update documents set b_timbrado = 1, id_bill = 900 where id = 72",
         "No se puede convertir en factura un documento que ya está facturado."},
        {nullptr, "update documents set id_status = 2 where id = 72", "El documento ya se encuentrá cancelado."},
    };
    const auto notes = [&] {
        main(QStringLiteral("delete from documents_cred_payment"));
        main(QStringLiteral("delete from documents_total_imp"));
        main(QStringLiteral("delete from electronic_bill_parts"));
        main(QStringLiteral("delete from electronic_bill"));
        main(QStringLiteral("delete from documents"));
        for (int id : {71, 72}) {
            main(QStringLiteral("insert into documents (id, id_class, id_client, id_status, amount, amount_total, "
                                "amount_payment, amount_saldo) values (?, 0, 50, 0, 58, 58, 0, 58)"),
                 {id});
            main(QStringLiteral("insert into documents_cred_payment (id_doc, monto) values (?, 58)"), {id});
        }
    };
    FinishForm picked = invoicedNote();
    picked.kind = 4;
    picked.invoice.notas = {QStringLiteral("71"), QStringLiteral("72")};
    FinishForm stamped = invoicedNote();
    stamped.stampOnly = true;
    stamped.invoice.idDocumento = 72;
    const struct
    {
        const char *name;
        FinishForm form;
        QList<int> ids;
    } ways[] = {{"picked notes", picked, {71, 72}}, {"a note only stamped", stamped, {72}}};
    for (const auto &way : ways) {
        FinishForm f = way.form;
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(way.name) + ": " + (c.meanwhile ? c.meanwhile : c.before));
            notes();
            const int folio =
                mainValue("select id_electronicbill from cat_company where id = ?", {dmData->FIDCompany}).toInt();
            const int sent = stamps;
            if (c.before)
                main(QString::fromLatin1(c.before));
            f.invoice.notesAsLoaded = notesAsLoaded(dmData->dbQXV2(), way.ids);
            if (c.meanwhile)
                qvtest::otherTill(QString::fromLatin1(c.meanwhile));
            const FinishOutcome out = finishDocument(f, cash());
            EXPECT_FALSE(out.saved);
            EXPECT_EQ(messages->last().toStdString(), c.refusal);
            EXPECT_EQ(stamps, sent) << "an invoice was sent";
            EXPECT_EQ(count("select count(*) from electronic_bill"), 0);
            EXPECT_EQ(count("select count(*) from documents where id = 71 and coalesce(b_timbrado, 0) = 0 "
                            "and coalesce(id_bill, 0) = 0"),
                      1);
            EXPECT_EQ(mainValue("select id_electronicbill from cat_company where id = ?", {dmData->FIDCompany}).toInt(),
                      folio);
            EXPECT_FALSE(lockHeld());
        }
        // As loaded, they are invoiced with a valid CFDI, and a second invoice of them
        // is refused before it is sent.
        SCOPED_TRACE(way.name);
        notes();
        f.invoice.notesAsLoaded = notesAsLoaded(dmData->dbQXV2(), way.ids);
        const int sent = stamps;
        const FinishOutcome out = finishDocument(f, cash());
        ASSERT_TRUE(out.saved) << qPrintable(messages->last());
        EXPECT_EQ(schemaErrors(out.invoice.files.value(QStringLiteral("rutaXML")), certs.path()).toStdString(), "");
        EXPECT_EQ(mainValue("select count(*) from documents where b_timbrado = 1 and id_bill = ?", {out.invoice.billId})
                      .toInt(),
                  way.ids.size());
        EXPECT_FALSE(finishDocument(f, cash()).saved);
        EXPECT_EQ(messages->last(), qv::ChangedMeanwhileMessage);
        EXPECT_EQ(stamps, sent + 1);
        EXPECT_EQ(count("select count(*) from electronic_bill"), 1);
    }
}

// The invoice checks of the finish, each stopping before anything is asked of the
// service, with its message; a declined confirmation cancels too.
TEST_F(VentaFactura, InvoiceChecksStopTheFinish)
{
    struct Case {
        const char *name;
        std::function<void(FinishForm &)> setUp;
        QString message;
    };
    const QString missing = folder->path() + QStringLiteral("no-existe/");
    const Case cases[] = {
        {"substitute not chosen", [](FinishForm &f) { f.invoice.relacionar = true; },
         QStringLiteral("No seleccionó una factura cancelada a sustituir.")},
        {"no RFC", [](FinishForm &f) { f.rfc = QStringLiteral("  "); },
         QStringLiteral("El cliente seleccionado no cuenta con un RFC.")},
        {"no access", [](FinishForm &) { dmData->FBElectronicBills = false; },
         QStringLiteral("La facturación no esta activada para este sistema.")},
        {"no key", [&](FinishForm &) { dmData->FRutaFileKey = missing + QStringLiteral("a.key"); },
         QStringLiteral("El archivo Key no se encontró en : \n\r") + missing + QStringLiteral("a.key")},
        {"no response folder", [&](FinishForm &) { dmData->FRutaFolderResponse = missing; },
         QStringLiteral("La ruta de resguardo para facturas : \n\r") + missing + QStringLiteral(" no existe.")},
        {"declined", [this](FinishForm &) { messages->answers = {mrNo}; }, QStringLiteral("La operación fue cancelada.")},
    };
    for (const Case &c : cases) {
        const QString key = dmData->FRutaFileKey, response = dmData->FRutaFolderResponse;
        FinishForm f = invoicedNote();
        c.setUp(f);
        messages->asked.clear();
        const FinishOutcome out = finishDocument(f, cash());
        EXPECT_FALSE(out.saved) << c.name;
        EXPECT_EQ(messages->last(), c.message) << c.name;
        EXPECT_EQ(count("select count(*) from electronic_bill"), 0) << c.name;
        dmData->FBElectronicBills = true;
        dmData->FRutaFileKey = key;
        dmData->FRutaFolderResponse = response;
        messages->answers.clear();
    }
    EXPECT_FALSE(QDir(stampFolder()).exists());
}

// The preview seals the working copy's invoice without a folio and shows it; it
// stamps nothing and writes no row. Its checks stop it with their message and focus.
TEST_F(VentaFactura, PreviewShowsTheSealedInvoiceAndStoresNothing)
{
    int previews = 0;
    const auto previous = qv::uiPort().previewReport;
    qv::uiPort().previewReport = [&](const QvReport::Report &, const QString &, int, QString *) {
        ++previews;
        return true;
    };
    const int folio = mainValue("select coalesce(id_electronicbill, 0) from cat_company where id = ?",
                                {dmData->FIDCompany}).toInt();
    FinishFocus focus = FinishFocus::None;
    ASSERT_TRUE(previewInvoice(invoicedNote(), focus)) << qPrintable(messages->last());
    EXPECT_EQ(previews, 1);
    QFile sealed(work + QLatin1String(qv::cfdi::InvoiceFileName));
    ASSERT_TRUE(sealed.open(QIODevice::ReadOnly));
    const QByteArray xml = sealed.readAll();
    EXPECT_TRUE(xml.contains("Folio=\"S/D\"") && xml.contains("Sello=\""));
    EXPECT_EQ(count("select count(*) from electronic_bill"), 0);
    EXPECT_EQ(count("select count(*) from documents"), 0);
    EXPECT_EQ(mainValue("select coalesce(id_electronicbill, 0) from cat_company where id = ?", {dmData->FIDCompany})
                  .toInt(),
              folio);
    EXPECT_FALSE(QDir(stampFolder()).exists());

    struct Case {
        const char *name;
        std::function<void(FinishForm &)> setUp;
        QString message;
        FinishFocus focus;
    } cases[] = {
        {"no method", [](FinishForm &f) { f.metodo = -1; },
         QStringLiteral("Es obligatorio seleccionar el estado del documento."), FinishFocus::Metodo},
        {"order without delivery", [](FinishForm &f) { f.kind = 2; f.entregaVisible = true; },
         QStringLiteral("La fecha de entrega es obligatoria."), FinishFocus::Delivery},
        {"public invoice of ordinary lines",
         [](FinishForm &f) { f.kind = 4; f.rfc = QStringLiteral("xaxx010101000 "); },
         QStringLiteral("Los conceptos son incorrectos para una factura global a público en general."), FinishFocus::None},
    };
    for (const Case &c : cases) {
        FinishForm f = invoicedNote();
        c.setUp(f);
        messages->asked.clear();
        EXPECT_FALSE(previewInvoice(f, focus)) << c.name;
        EXPECT_EQ(messages->last(), c.message) << c.name;
        EXPECT_EQ(focus, c.focus) << c.name;
    }
    EXPECT_EQ(previews, 1);
    qv::uiPort().previewReport = previous;
}

// A payment on a stamped invoice paid later is stamped as its Pagos 2.0 complement,
// printed, stored with its counter, and named by the payment; a payment already
// reported and one above the open balance are refused.
TEST_F(VentaFactura, PaymentOnADeferredInvoiceIsStampedAsItsComplement)
{
    FinishForm f = invoicedNote();
    f.metodo = 2;
    f.forma = 7;
    const FinishOutcome sale = finishDocument(f, cash());
    ASSERT_TRUE(sale.saved) << qPrintable(messages->last());
    EXPECT_EQ(mainValue("select id_metodopago from electronic_bill where id = ?", {sale.invoice.billId}).toInt(), 2);
    const auto pay = [&](const char *amount) {
        main(QStringLiteral("insert into documents_cred_payment (id_doc, monto, fecha, hora, id_formapago) "
                            "values (?, ?, '2026-12-15', '10:20:00', 5)"),
             {sale.document.id, QString::fromLatin1(amount)});
        return mainValue("select max(id) from documents_cred_payment").toInt();
    };
    const int payment = pay("58");
    const qv::cfdi::PagoTimbrado out = qv::cfdi::timbrar_pago(*dmData, payment);
    ASSERT_GT(out.idComplemento, 0) << qPrintable(messages->last());
    const QString xml = out.files.value(QStringLiteral("rutaXML"));
    EXPECT_EQ(schemaErrors(xml, certs.path()).toStdString(), "");
    QFile stamped(xml);
    ASSERT_TRUE(stamped.open(QIODevice::ReadOnly));
    const QByteArray bytes = stamped.readAll();
    EXPECT_TRUE(bytes.contains("IdDocumento=\"" + QByteArray(Uuid) + "\""));
    EXPECT_TRUE(bytes.contains("ImpSaldoAnt=\"116.00\"") && bytes.contains("ImpSaldoInsoluto=\"58.00\""));
    EXPECT_TRUE(bytes.contains("TotalTrasladosBaseIVA16=\"50.00\""));
    EXPECT_TRUE(QFile::exists(out.files.value(QStringLiteral("rutaPDF"))));
    EXPECT_EQ(mainValue("select id_complemento from documents_cred_payment where id = ?", {payment}).toInt(),
              out.idComplemento);
    EXPECT_EQ(mainValue("select count(*) from electronic_comple where id = ? and id_bill = ? and uid_complemento = ? "
                        "and amount = 58 and no_letra = 1",
                        {out.idComplemento, sale.invoice.billId, out.uuid})
                  .toInt(),
              1);
    EXPECT_FALSE(lockHeld());

    messages->asked.clear();
    EXPECT_EQ(qv::cfdi::timbrar_pago(*dmData, payment).idComplemento, 0);
    EXPECT_EQ(messages->last(), QStringLiteral("El pago ya cuenta con un complemento de pago."));
    EXPECT_EQ(qv::cfdi::timbrar_pago(*dmData, pay("100")).idComplemento, 0);
    EXPECT_EQ(messages->last(), QStringLiteral("El monto del pago es mayor que el saldo de la factura."));
    EXPECT_EQ(count("select count(*) from electronic_comple"), 1);
    EXPECT_EQ(stamps, 2);
}

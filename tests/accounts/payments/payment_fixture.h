#pragma once
// Documents sold on credit, their invoices and stamped XML files, and a loopback
// stamping service that speaks the service's JSON: each stamp its own UUID, or a
// refusal while `status` is not 200.

#include "loopback_peers.h"

#include "TestDb.h"
#include "core/modules/dm_datalocal.h"
#include "cancel/Cancelacion.h"
#include "core/session/FolioLock.h"

#include <QDir>
#include <QFile>
#include <nlohmann/json.hpp>

namespace paytest {

using qv::Currency;

// The text must parse as an amount: the result of fromString is dereferenced without a check, so
// this is for literals such as "116" or "108.01".
inline Currency money(const char *text) { return *Currency::fromString(QString::fromLatin1(text)); }

// One tax total of a document (DOCUMENTS_TOTAL_IMP).
struct TaxTotal {
    const char *rate;   // "0.160000", "Exento"
    const char *base;
    const char *amount;
    const char *factor = "Tasa";
};

struct Doc {
    int id;
    const char *sub;
    const char *tax;
    // Left empty, the document gets no DOCUMENTS_TOTAL_IMP rows at all; addDoc does not work them
    // out from `tax`.
    std::vector<TaxTotal> taxes = {};
    int bill = 0;         // ELECTRONIC_BILL.ID, 0 when not invoiced
    // Part of the total already paid: with sub "100", tax "16" and paid "16", addDoc stores a
    // total of 116 and a balance of 100.
    const char *paid = "0";
    int lines = 2;
    QDate date = QDate(2026, 12, 1);
};

class PaymentFixture : public cfditest::InvoiceFixture {
protected:
    void SetUp() override
    {
        InvoiceFixture::SetUp();
        cert = std::make_unique<cfditest::LoopbackCertificate>(certs.path());
        peer = std::make_unique<cfditest::HttpsPeer>(*cert);
        peer->server.Post("/timbrar", [this](const httplib::Request &req, httplib::Response &res) {
            // With exceptions off, a body that is not JSON gives a discarded value, which is no
            // object, so the XML becomes an empty string and the handler still answers.
            const nlohmann::json j = nlohmann::json::parse(req.body, nullptr, false);
            const std::string xml = j.is_object() ? j.value("xml", std::string()) : std::string();
            // Counted before `status` is looked at, so a refused request uses up a number too:
            // after one refusal the next accepted stamp ends in 000000000002.
            const int n = ++stamps;
            char uuid[40];
            std::snprintf(uuid, sizeof uuid, "5F0C2A1B-7D3E-4C5A-9B8F-%012d", n);
            lastXml = xml;
            res.status = status;
            res.set_content(status != 200 ? std::string(R"({"message":"RFC no registrado"})")
                                          : R"({"data":{"uuid":")" + std::string(uuid) + R"(","xml_stamped":)" +
                                                nlohmann::json(cfditest::stampedDocument(xml, uuid)).dump() +
                                                R"(,"qr_string":"https://verifica/?id=)" + uuid + R"("}})",
                            "application/json");
        });
        // The cancellation service (JSON) and the status service (SOAP).
        peer->server.Post("/api/v1/invoice/cancel-xml", [](const httplib::Request &, httplib::Response &res) {
            res.set_content(R"({"message":"ok"})", "application/json");
        });
        peer->server.Post("/soap", [this](const httplib::Request &, httplib::Response &res) {
            // `statusReply` is a plain QByteArray read here on a server thread, so a test that
            // changes it while the peer runs has to hold `m` as well.
            std::lock_guard<std::mutex> lock(m);
            res.set_content(statusReply.toStdString(), "text/xml");
        });
        peer->start();
        qv::cfdi::AjustesCancelacion cancel;
        cancel.host = QStringLiteral("https://127.0.0.1:%1/").arg(peer->port);
        cancel.save();
        dmData->FBillUser = QStringLiteral("usuario");
        dmData->FBElectronicBills = true;
        dmData->FBillUrl = peer->url("/timbrar");
        dmData->FBillPw = QStringLiteral("token-9");
        dmData->FIdUser = 1;
        dmData->FBSendEmailAuto = false;
        dmData->FRutaFolderResponse = folder->path() + QStringLiteral("respuestas/");
        QDir().mkpath(dmData->FRutaFolderResponse);
        dmDatalocal->FolioLockMaxWaitMs = 2000;
        // The PDF shown after a save goes to a viewer that does nothing.
        qv::cfdi::AjustesCorreo viewer;
        viewer.visorPdf = QStringLiteral("true");
        viewer.save();
    }
    void TearDown() override
    {
        // The peer's handlers hold `this`, so it goes before the base is torn down. It is also
        // declared ahead of `status`, `stamps`, `lastXml` and `m`: left to the destructor, it
        // would outlive those members.
        peer.reset();
        InvoiceFixture::TearDown();
    }

    // Pads to twelve digits in the same pattern as the service's stamps, so uuidOf(1) is the first
    // stamp's UUID; invoices added by hand need numbers that the stamps, counting from 1, will not
    // reach.
    static QString uuidOf(int n) { return QStringLiteral("5F0C2A1B-7D3E-4C5A-9B8F-%1").arg(n, 12, 10, QLatin1Char('0')); }

    // A credit document of the fixture's client with `lines` lines of quantity 2.
    void addDoc(const Doc &d)
    {
        const Currency total = money(d.sub) + money(d.tax), paid = money(d.paid);
        main(QStringLiteral("insert into documents (id, id_class, id_client, id_status, amount_sub, amount_tax, "
                            "amount_total, amount_payment, amount_saldo, doc_date, doc_no, id_bill, b_timbrado) "
                            "values (?, 0, 50, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
             {d.id, money(d.sub).toSql(), money(d.tax).toSql(), total.toSql(), paid.toSql(), (total - paid).toSql(),
              d.date, 1000 + d.id, d.bill, d.bill > 0 ? 1 : 0});
        // Line ids are the document's id times 100 plus the line number, 201 and 202 for document
        // 2, so they stay unique up to 100 lines a document.
        for (int l = 1; l <= d.lines; ++l)
            main(QStringLiteral("insert into documents_parts (id, id_doc, seq, qty, qty_pagado, desc_short) "
                                "values (?, ?, ?, 2, 0, 'Producto')"),
                 {d.id * 100 + l, d.id, l});
        for (const TaxTotal &t : d.taxes)
            main(QStringLiteral("insert into documents_total_imp (id_doc, importe, tasaocuota, tipofactor, impuesto, "
                                "base, b_retencion) values (?, ?, ?, ?, '002', ?, 0)"),
                 {d.id, money(t.amount).toSql(), QLatin1String(t.rate), QLatin1String(t.factor), money(t.base).toSql()});
    }

    // A stamped deferred invoice ("PPD") of the fixture's client: its row and its XML file.
    void addBill(int id, const QString &uuid, const char *sub, const char *tax, int folio = 77,
                 const QString &concepts = QString(), int tipoXml = 2)
    {
        // The whole total is open at first, with `pagado` 0, even when a document of the invoice
        // was added with something paid.
        const Currency total = money(sub) + money(tax);
        const QString dir = folder->path() + QStringLiteral("facturas");
        QDir().mkpath(dir);
        main(QStringLiteral("insert into electronic_bill (id, uid, no_folio, id_cliente, amount_sub, amount_tax, "
                            "amount_total, date_, b_tipoxml, id_metodopago, saldo, pagado, str_ruta, status_factura) "
                            "values (?, ?, ?, 50, ?, ?, ?, ?, ?, 2, ?, 0, ?, 1)"),
             {id, uuid, folio, money(sub).toSql(), money(tax).toSql(), total.toSql(), QDate(2026, 12, 1), tipoXml,
              total.toSql(), dir});
        QFile f(dir + QLatin1Char('/') + uuid + QStringLiteral(".xml"));
        f.open(QIODevice::WriteOnly);
        // Without `concepts` the file gets one concept for the whole subtotal at rate 0.160000,
        // whatever `tax` is.
        const QString body = concepts.isEmpty()
                                 ? conceptXml(sub, sub, tax, "0.160000")
                                 : concepts;
        // The folio is filled in first and the other three in a single call, so a percent sign in
        // the concepts is not taken for a placeholder.
        f.write(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                               "<cfdi:Comprobante xmlns:cfdi=\"http://www.sat.gob.mx/cfd/4\" "
                               "xmlns:tfd=\"http://www.sat.gob.mx/TimbreFiscalDigital\" Version=\"4.0\" Folio=\"%1\" "
                               "Total=\"%2\" TipoDeComprobante=\"I\" MetodoPago=\"PPD\"><cfdi:Conceptos>%3"
                               "</cfdi:Conceptos><cfdi:Complemento><tfd:TimbreFiscalDigital UUID=\"%4\"/>"
                               "</cfdi:Complemento></cfdi:Comprobante>\n")
                    .arg(folio)
                    .arg(total.toString(2), body, uuid)
                    .toUtf8());
    }
    // One concept of an invoice XML with its transferred tax.
    static QString conceptXml(const char *amount, const char *base, const char *tax, const char *rate,
                           const char *factor = "Tasa")
    {
        // An exempt transfer carries neither rate nor amount in a CFDI 4.0, so both attributes are
        // left out and `tax` and `rate` are ignored.
        const QString rateAttr = QLatin1String(factor) == QLatin1String("Exento")
                                     ? QString()
                                     : QStringLiteral(" TasaOCuota=\"%1\" Importe=\"%2\"").arg(QLatin1String(rate),
                                                                                               QLatin1String(tax));
        return QStringLiteral("<cfdi:Concepto Importe=\"%1\"><cfdi:Impuestos><cfdi:Traslados><cfdi:Traslado Base=\"%2\" "
                              "Impuesto=\"002\" TipoFactor=\"%3\"%4/></cfdi:Traslados></cfdi:Impuestos></cfdi:Concepto>")
            .arg(QLatin1String(amount), QLatin1String(base), QLatin1String(factor), rateAttr);
    }

    int count(const QString &sql, const QVariantList &v = {}) { return qvtest::mainValue(sql, v).toInt(); }
    Currency amount(const QString &sql, const QVariantList &v = {})
    {
        return Currency::fromVariant(qvtest::mainValue(sql, v));
    }
    bool lockHeld() { return qv::folio::state(dmData->dbQXV2(), dmData->FIDCompany).locked; }
    // Everything a payment writes, to show that a refused save wrote none of it.
    QString written()
    {
        // Four row counts and the sum of the open balances: two open documents of 116 and nothing
        // paid give four zeros and a sum of 232. The sum catches a save that moved a balance
        // without leaving a row.
        return QStringLiteral("%1/%2/%3/%4/%5")
            .arg(count(QStringLiteral("select count(*) from documents_cred_payment")))
            .arg(count(QStringLiteral("select count(*) from electronic_comple")))
            .arg(count(QStringLiteral("select count(*) from electronic_relational")))
            .arg(count(QStringLiteral("select count(*) from tbl_pagos_globales")))
            .arg(qvtest::mainValue(QStringLiteral("select sum(amount_saldo) from documents")).toString());
    }

    QTemporaryDir certs;
    std::unique_ptr<cfditest::LoopbackCertificate> cert;
    std::unique_ptr<cfditest::HttpsPeer> peer;
    std::atomic<int> status{200};
    std::atomic<int> stamps{0};
    std::string lastXml;
    std::mutex m;
    QByteArray statusReply;
};

// The status service's answer for a document.
inline QByteArray statusAnswer(const char *estado, const char *cancelacion)
{
    // Both texts are put in as they are, without escaping, so they must be valid as XML content.
    return QStringLiteral("<?xml version=\"1.0\"?><SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/"
                          "envelope/\"><SOAP-ENV:Body><r><http_code>200</http_code><estado>%1</estado>"
                          "<estatusCancelacion>%2</estatusCancelacion><EstatusFM></EstatusFM></r></SOAP-ENV:Body>"
                          "</SOAP-ENV:Envelope>")
        .arg(QString::fromUtf8(estado), QString::fromUtf8(cancelacion))
        .toUtf8();
}

} // namespace paytest

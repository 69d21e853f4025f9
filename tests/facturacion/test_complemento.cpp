// The payment complement (Pagos 2.0) built from invoices' stored tax totals: every
// document validates against the SAT's schemas, its chain is the SAT stylesheet's,
// its seal verifies, and its Totales and groups follow the prorated rows.
#include "cfdi_fixture.h"

#include "cfdi/ComplementoPago.h"
#include "core/db/Query.h"

#include <QDomDocument>
#include <map>

using namespace cfditest;
using namespace qv::cfdi;

namespace {

struct Tax {
    const char *impuesto, *factor, *tasa, *base, *importe;
    int retencion = 0;
};
struct Invoice {
    int doc;
    const char *total;
    std::vector<Tax> taxes;
};

class Complemento : public InvoiceFixture {
protected:
    void SetUp() override
    {
        InvoiceFixture::SetUp();
        ASSERT_TRUE(generate_data_certificado(dmData->dbQXV2(), dmData->FIDCompany, satCer(), satKey(), cert));
        local(QStringLiteral("insert into parts (seq, id, qty, clv_producto, clv_unidad, unid, desc_short) "
                             "values (1, 1, 1, '84111506', 'ACT', 'Actividad', 'Pago')"));
    }
    static qv::Currency money(const char *t) { return *qv::Currency::fromString(QString::fromLatin1(t)); }
    // Stores the invoices' tax totals and stages each one paid in full.
    ArgumentosComplemento stage(const std::vector<Invoice> &invoices)
    {
        ArgumentosComplemento a;
        a.nIDCliente = 50;
        a.nNoFolio = QStringLiteral("7");
        a.FormaDePagoP = QStringLiteral("03");
        a.dtFecha = QDate(2026, 12, 10);
        a.tmTime = QTime(9, 30);
        int n = 0;
        for (const Invoice &i : invoices) {
            for (const Tax &t : i.taxes)
                main(QStringLiteral("insert into documents_total_imp (id_doc, importe, tasaocuota, tipofactor, impuesto, "
                                    "base, b_retencion) values (?, ?, ?, ?, ?, ?, ?)"),
                     {i.doc, QString::fromLatin1(t.importe), QString::fromLatin1(t.tasa), QString::fromLatin1(t.factor),
                      QString::fromLatin1(t.impuesto), QString::fromLatin1(t.base), t.retencion});
            DocumentoPagado d;
            d.id = d.id_doc = ++n;
            d.uid = QStringLiteral("AB12CD34-5678-4EF0-9ABC-DEF01234567%1").arg(n);
            d.folio = QString::number(100 + n);
            d.ImpSaldoAnt = d.ImpPagado = money(i.total);
            a.cMonto += d.ImpPagado;
            a.documentos.push_back(d);
        }
        return a;
    }
    CertificadoEmpresa cert;
};

} // namespace

TEST_F(Complemento, ComplementsValidateAndTotalTheirRows)
{
    struct Case {
        const char *name;
        std::vector<Invoice> invoices;
        const char *paidOfFirst; // null: each invoice paid in full
        std::map<QString, QString> totales;
        int trasladosP, retencionesP;
        std::vector<QString> objetoImpDR;
    };
    const Case cases[] = {
        {"half of 100 + 16 %",
         {{1, "116", {{"002", "Tasa", "0.160000", "100", "16"}}}},
         "58",
         {{"MontoTotalPagos", "58.00"}, {"TotalTrasladosBaseIVA16", "50.00"}, {"TotalTrasladosImpuestoIVA16", "8.00"}},
         1, 0, {"02"}},
        {"two invoices, a retention on one",
         {{1, "116", {{"002", "Tasa", "0.160000", "100", "16"}}},
          {2, "210.67", {{"002", "Tasa", "0.106667", "200", "21.33", 1}, {"002", "Tasa", "0.160000", "200", "32"}}}},
         nullptr,
         {{"MontoTotalPagos", "326.67"}, {"TotalTrasladosBaseIVA16", "300.00"}, {"TotalTrasladosImpuestoIVA16", "48.00"},
          {"TotalRetencionesIVA", "21.33"}},
         1, 1, {"02", "02"}},
        {"an exempt row",
         {{1, "216", {{"002", "Exento", "", "100", "0"}, {"002", "Tasa", "0.160000", "100", "16"}}}},
         nullptr,
         {{"MontoTotalPagos", "216.00"}, {"TotalTrasladosBaseIVAExento", "100.00"},
          {"TotalTrasladosBaseIVA16", "100.00"}, {"TotalTrasladosImpuestoIVA16", "16.00"}},
         2, 0, {"02"}},
        {"IVA and IEPS at one rate, a 0 % base",
         {{1, "116", {{"003", "Tasa", "0.080000", "100", "8"}, {"002", "Tasa", "0.080000", "100", "8"}}},
          {2, "50", {{"002", "Tasa", "0.000000", "50", "0"}}}},
         nullptr,
         {{"MontoTotalPagos", "166.00"}, {"TotalTrasladosBaseIVA8", "100.00"}, {"TotalTrasladosImpuestoIVA8", "8.00"},
          {"TotalTrasladosBaseIVA0", "50.00"}, {"TotalTrasladosImpuestoIVA0", "0.00"}},
         3, 0, {"02", "02"}},
        {"an invoice without taxes", {{1, "100", {}}}, nullptr, {{"MontoTotalPagos", "100.00"}}, 0, 0, {"01"}},
        {"two invoices withholding IVA",
         {{1, "210.67", {{"002", "Tasa", "0.106667", "200", "21.33", 1}, {"002", "Tasa", "0.160000", "200", "32"}}},
          {2, "105.33", {{"002", "Tasa", "0.106667", "100", "10.67", 1}, {"002", "Tasa", "0.160000", "100", "16"}}}},
         nullptr,
         {{"MontoTotalPagos", "316.00"}, {"TotalTrasladosBaseIVA16", "300.00"}, {"TotalTrasladosImpuestoIVA16", "48.00"},
          {"TotalRetencionesIVA", "32.00"}},
         1, 1, {"02", "02"}},
        {"ISR withheld at two rates",
         {{1, "106", {{"001", "Tasa", "0.100000", "100", "10", 1}, {"002", "Tasa", "0.160000", "100", "16"}}},
          {2, "114.75", {{"001", "Tasa", "0.012500", "100", "1.25", 1}, {"002", "Tasa", "0.160000", "100", "16"}}}},
         nullptr,
         {{"MontoTotalPagos", "220.75"}, {"TotalTrasladosBaseIVA16", "200.00"}, {"TotalTrasladosImpuestoIVA16", "32.00"},
          {"TotalRetencionesISR", "11.25"}},
         1, 1, {"02", "02"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        main(QStringLiteral("delete from documents_total_imp"));
        ArgumentosComplemento a = stage(c.invoices);
        if (c.paidOfFirst) {
            a.documentos[0].ImpPagado = money(c.paidOfFirst);
            a.documentos[0].ImpSaldoInsoluto = a.documentos[0].ImpSaldoAnt - a.documentos[0].ImpPagado;
            a.cMonto = a.documentos[0].ImpPagado;
        }
        clearImpuestospagos(dmData->dbLocal());
        for (size_t i = 0; i < c.invoices.size(); ++i)
            refreshimpuetos(dmData->dbQXV2(), dmData->dbLocal(), c.invoices[i].doc, a.documentos[i].ImpPagado,
                            money(c.invoices[i].total), a.documentos[i].id_doc);
        const ResultadoCfdi r = create_xml_complemento(contextoDe(*dmData, cert), a);
        EXPECT_EQ(r.path, work + QLatin1String(ComplementFileName));
        EXPECT_EQ(schemaErrors(r.path, work).toStdString(), "");
        const QByteArray chain = satChain(r.path);
        EXPECT_EQ(QString::fromUtf8(chain), r.cadena);
        EXPECT_TRUE(sealVerifies(chain, r.sello, satCer(), work));

        QFile f(r.path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QDomDocument doc;
        ASSERT_TRUE(doc.setContent(&f, true));
        const QString ns = QLatin1String(PagosNamespace);
        const QDomElement totales = doc.elementsByTagNameNS(ns, QStringLiteral("Totales")).at(0).toElement();
        const QDomNamedNodeMap attrs = totales.attributes();
        std::map<QString, QString> written;
        for (int i = 0; i < attrs.count(); ++i)
            written[attrs.item(i).nodeName()] = attrs.item(i).nodeValue();
        EXPECT_EQ(written, c.totales);
        EXPECT_EQ(doc.elementsByTagNameNS(ns, QStringLiteral("TrasladoP")).count(), c.trasladosP);
        EXPECT_EQ(doc.elementsByTagNameNS(ns, QStringLiteral("RetencionP")).count(), c.retencionesP);
        const QDomNodeList docs = doc.elementsByTagNameNS(ns, QStringLiteral("DoctoRelacionado"));
        ASSERT_EQ(size_t(docs.count()), c.objetoImpDR.size());
        for (int i = 0; i < docs.count(); ++i) {
            const QDomElement d = docs.at(i).toElement();
            EXPECT_EQ(d.attribute(QStringLiteral("ObjetoImpDR")), c.objetoImpDR[size_t(i)]);
            // Only a document with a withholding carries its retentions.
            const bool withheld = std::any_of(c.invoices[size_t(i)].taxes.begin(), c.invoices[size_t(i)].taxes.end(),
                                              [](const Tax &t) { return t.retencion == 1; });
            EXPECT_EQ(d.elementsByTagNameNS(ns, QStringLiteral("RetencionesDR")).count(), withheld ? 1 : 0);
        }
    }
}

// The rows of half a payment, and an invoice without a total, which has no proportion.
TEST_F(Complemento, ProratedRowsAndAZeroTotal)
{
    stage({{9, "116", {{"002", "Tasa", "0.160000", "100", "16"}, {"002", "Exento", "", "0", "0"}}}});
    refreshimpuetos(dmData->dbQXV2(), dmData->dbLocal(), 9, money("58"), money("116"), 0);
    QSqlQuery q = qv::run(dmData->dbLocal(), QStringLiteral("select nSeq, BaseDR, ImporteDR, TasaOCuotaDR from "
                                                            "tblxmlpagosImpuestos order by rowid"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);
    EXPECT_DOUBLE_EQ(q.value(1).toDouble(), 50);
    EXPECT_DOUBLE_EQ(q.value(2).toDouble(), 8);
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(3).toString(), QStringLiteral("Exento"));
    EXPECT_EQ(id_pagoimpuestos(dmData->dbLocal(), QStringLiteral(" 0.160000"), QStringLiteral("002"), 0), 1);
    EXPECT_THROW(refreshimpuetos(dmData->dbQXV2(), dmData->dbLocal(), 9, money("58"), qv::Currency(), 1), FacturaError);
    EXPECT_EQ(last_pago(dmData->dbQXV2(), 9), 1);
    EXPECT_EQ(max_numeroletra(dmData->dbQXV2(), 9), 1);
}

// The program's rounding digit at six decimals (a build of several taxes in the
// middle of its work): the complement's amounts keep the currency's two.
TEST_F(Complemento, AmountsKeepTheCurrencysDecimals)
{
    ArgumentosComplemento a = stage({{1, "116", {{"002", "Tasa", "0.160000", "100", "16"}}}});
    a.documentos[0].ImpPagado = a.cMonto = money("58.3333");
    a.documentos[0].ImpSaldoInsoluto = a.documentos[0].ImpSaldoAnt - a.documentos[0].ImpPagado;
    refreshimpuetos(dmData->dbQXV2(), dmData->dbLocal(), 1, a.documentos[0].ImpPagado, money("116"), 1);
    dmData->FNO_DIGITS = -6;
    const ResultadoCfdi r = create_xml_complemento(contextoDe(*dmData, cert), a);
    dmData->FNO_DIGITS = -2;
    EXPECT_EQ(schemaErrors(r.path, work).toStdString(), "");
    EXPECT_EQ(QString::fromUtf8(satChain(r.path)), r.cadena);
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(r.xml, true));
    const QString ns = QLatin1String(PagosNamespace);
    EXPECT_EQ(doc.elementsByTagNameNS(ns, QStringLiteral("Totales")).at(0).toElement().attribute(QStringLiteral("MontoTotalPagos")),
              QStringLiteral("58.33"));
    const QDomElement d = doc.elementsByTagNameNS(ns, QStringLiteral("DoctoRelacionado")).at(0).toElement();
    EXPECT_EQ(d.attribute(QStringLiteral("ImpPagado")), QStringLiteral("58.33"));
    EXPECT_EQ(d.attribute(QStringLiteral("ImpSaldoInsoluto")), QStringLiteral("57.67"));
}

// Rows an earlier staging left for another document (a complement of an invoice
// of several notes, relation -1) are not this complement's: its payment taxes
// and totals are the sums of its own documents'.
TEST_F(Complemento, TaxesOfDocumentsNotRelatedAreLeftOut)
{
    ArgumentosComplemento a = stage({{1, "116", {{"002", "Tasa", "0.160000", "100", "16"}}}});
    local(QStringLiteral("insert into tblxmlpagosImpuestos (id_relation, nSeq, BaseDR, ImpuestoDR, TipoFactorDR, "
                         "TasaOCuotaDR, ImporteDR, B_RETENCION) values (-1, 1, 25, '002', 'Tasa', '0.160000', 4, 0)"));
    refreshimpuetos(dmData->dbQXV2(), dmData->dbLocal(), 1, money("116"), money("116"), 1);
    const ResultadoCfdi r = create_xml_complemento(contextoDe(*dmData, cert), a);
    EXPECT_EQ(schemaErrors(r.path, work).toStdString(), "");
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(r.xml, true));
    const QString ns = QLatin1String(PagosNamespace);
    const QDomElement p = doc.elementsByTagNameNS(ns, QStringLiteral("TrasladoP")).at(0).toElement();
    EXPECT_EQ(p.attribute(QStringLiteral("BaseP")), QStringLiteral("100.00"));
    EXPECT_EQ(p.attribute(QStringLiteral("ImporteP")), QStringLiteral("16.00"));
    EXPECT_EQ(doc.elementsByTagNameNS(ns, QStringLiteral("Totales")).at(0).toElement().attribute(
                  QStringLiteral("TotalTrasladosBaseIVA16")),
              QStringLiteral("100.00"));
}

// Invoices and credit notes of the working copy: every document validates against
// the SAT's schema, its chain is the SAT stylesheet's output byte for byte, its seal
// verifies with the certificate, and its total adds up.
#include "cfdi_fixture.h"

#include "cfdi/CfdiXml.h"
#include "core/modules/dm_datalocal.h"

#include <QDomDocument>

using namespace cfditest;
using namespace qv::cfdi;
using qv::Currency;

namespace {

Currency money(const QString &text)
{
    return Currency::fromString(text).value_or(Currency::fromUnits(-999999));
}

class CfdiXml : public InvoiceFixture {
protected:
    void SetUp() override
    {
        InvoiceFixture::SetUp();
        ASSERT_TRUE(generate_data_certificado(dmData->dbQXV2(), dmData->FIDCompany, satCer(), satKey(), cert));
        // Retentions: ISR 10 % of the client, IVA two thirds of 16 % chosen by the caller.
        main(QStringLiteral("insert into cat_taxes (id, name, clave, perc, valor_tasa, factor, tipo, b_retencion) "
                            "values (90, 'RET ISR', '001', 10, '0.100000', 'Tasa', 2, 1)"));
        main(QStringLiteral("insert into cat_taxes (id, name, clave, perc, valor_tasa, factor, tipo, b_retencion) "
                            "values (91, 'RET IVA', '002', 10.6667, '0.106667', 'Tasa', 3, 1)"));
    }
    ResultadoCfdi build(const ArgumentosCfdi &a) { return create_xml(*dmData, cert, a); }
    // Schema, chain and seal of a written document; its parsed root.
    QDomElement check(const ResultadoCfdi &r)
    {
        EXPECT_EQ(schemaErrors(r.path, dir.path()), QString());
        EXPECT_EQ(satChain(r.path), r.cadena.toUtf8());
        EXPECT_TRUE(sealVerifies(r.cadena.toUtf8(), r.sello, satCer(), dir.path()));
        QFile f(r.path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(doc.setContent(&f, false));
        const QDomElement root = doc.documentElement();
        EXPECT_EQ(root.attribute(QStringLiteral("Sello")), QString::fromLatin1(r.sello));
        const QDomElement imp = root.firstChildElement(QStringLiteral("cfdi:Impuestos"));
        const Currency expected = money(root.attribute(QStringLiteral("SubTotal"))) -
                                  money(root.attribute(QStringLiteral("Descuento"), QStringLiteral("0"))) +
                                  money(imp.attribute(QStringLiteral("TotalImpuestosTrasladados"), QStringLiteral("0"))) -
                                  money(imp.attribute(QStringLiteral("TotalImpuestosRetenidos"), QStringLiteral("0")));
        EXPECT_EQ(money(root.attribute(QStringLiteral("Total"))), expected);
        return root;
    }
    QList<QDomElement> all(const QString &name)
    {
        QList<QDomElement> out;
        const QDomNodeList l = doc.elementsByTagName(name);
        for (int i = 0; i < l.size(); ++i)
            out << l.at(i).toElement();
        return out;
    }
    // The document-level rows (direct children of the root's Impuestos).
    QList<QDomElement> documentRows(const QString &group, const QString &row)
    {
        QList<QDomElement> out;
        const QDomElement g = doc.documentElement().firstChildElement(QStringLiteral("cfdi:Impuestos")).firstChildElement(group);
        for (QDomElement e = g.firstChildElement(row); !e.isNull(); e = e.nextSiblingElement(row))
            out << e;
        return out;
    }
    CertificadoEmpresa cert;
    QTemporaryDir dir;
    QDomDocument doc;
};

} // namespace

// 16 %, 8 %, 0 % and exempt lines with a discount and ISR and IVA retentions: one
// transferred row per rate, the exempt one without rate or amount, retentions per
// tax at the concepts and the document.
TEST_F(CfdiXml, InvoiceWithRatesDiscountAndRetentions)
{
    main(QStringLiteral("update cat_clients set id_retisr = 90 where id = 50"));
    addCfdiLine({1, 2, 100, QStringLiteral("Martillo  de   uña"), "002", "Tasa", "0.160000", 20});
    addCfdiLine({2, 1.5, 33.33, QStringLiteral("Tornillo | caja"), "002", "Tasa", "0.080000"});
    addCfdiLine({3, 1, 50, QStringLiteral("Libro"), "002", "Tasa", "0.000000"});
    addCfdiLine({4, 3, 12.5, QStringLiteral("Consulta"), "002", "Exento", ""});
    ArgumentosCfdi a = invoice(*Currency::fromString(u"337.495"), *Currency::fromString(u"20"));
    a.nIDRetIVA = 91;
    a.strCondicionpago = QStringLiteral("Contado");
    const ResultadoCfdi r = build(a);
    const QDomElement root = check(r);
    EXPECT_EQ(root.attribute(QStringLiteral("Serie")), QStringLiteral("A"));
    EXPECT_EQ(root.attribute(QStringLiteral("Descuento")), QStringLiteral("20.00"));
    EXPECT_EQ(root.attribute(QStringLiteral("NoCertificado")), QLatin1String(SatNumber));

    const QList<QDomElement> concepts = all(QStringLiteral("cfdi:Concepto"));
    ASSERT_EQ(concepts.size(), 4);
    EXPECT_EQ(concepts[0].attribute(QStringLiteral("Descripcion")), QStringLiteral("Martillo  de   uña"));
    EXPECT_EQ(concepts[1].attribute(QStringLiteral("Descripcion")), QStringLiteral("Tornillo  caja"));
    EXPECT_EQ(concepts[1].attribute(QStringLiteral("Cantidad")), QStringLiteral("1.5"));
    EXPECT_EQ(concepts[1].attribute(QStringLiteral("Descuento")), QStringLiteral("0.00"));
    EXPECT_TRUE(r.cadena.contains(QStringLiteral("|Martillo de uña|")));
    // The first line's base is its amount less its discount.
    EXPECT_EQ(concepts[0].firstChildElement().firstChildElement().firstChildElement().attribute(QStringLiteral("Base")),
              QStringLiteral("180.00"));

    const QList<QDomElement> traslados = documentRows(QStringLiteral("cfdi:Traslados"), QStringLiteral("cfdi:Traslado"));
    ASSERT_EQ(traslados.size(), 4);
    EXPECT_EQ(traslados[0].attribute(QStringLiteral("Importe")), QStringLiteral("28.80"));
    EXPECT_EQ(traslados[1].attribute(QStringLiteral("TasaOCuota")), QStringLiteral("0.080000"));
    EXPECT_EQ(traslados[3].attribute(QStringLiteral("TipoFactor")), QStringLiteral("Exento"));
    EXPECT_FALSE(traslados[3].hasAttribute(QStringLiteral("Importe")));
    const QList<QDomElement> retenciones = documentRows(QStringLiteral("cfdi:Retenciones"), QStringLiteral("cfdi:Retencion"));
    ASSERT_EQ(retenciones.size(), 2);
    EXPECT_EQ(retenciones[0].attribute(QStringLiteral("Impuesto")), QStringLiteral("001"));
    EXPECT_EQ(retenciones[1].attribute(QStringLiteral("Impuesto")), QStringLiteral("002"));
    // ISR on every concept; IVA only where IVA is transferred above 0 %, and on the
    // 8 % line the same two thirds of its own rate.
    const QStringList withheld[] = {{"001", "002"}, {"001", "002"}, {"001"}, {"001"}};
    for (int i = 0; i < 4; ++i) {
        QStringList taxes;
        for (QDomElement e = concepts[i].firstChildElement().firstChildElement(QStringLiteral("cfdi:Retenciones"))
                                 .firstChildElement();
             !e.isNull(); e = e.nextSiblingElement())
            taxes << e.attribute(QStringLiteral("Impuesto"));
        EXPECT_EQ(taxes, withheld[i]) << i;
    }
    const QDomElement ivaOf8 = concepts[1].firstChildElement().firstChildElement(QStringLiteral("cfdi:Retenciones"))
                                   .lastChildElement();
    EXPECT_EQ(ivaOf8.attribute(QStringLiteral("TasaOCuota")), QStringLiteral("0.053333"));
    EXPECT_EQ(ivaOf8.attribute(QStringLiteral("Importe")), QStringLiteral("2.67"));
    EXPECT_EQ(r.memRetenciones.size(), 2u);
}

// The document's amounts are those of its concepts whatever the caller's subtotal,
// and a discounted line's tax is taken from the base it writes; a document of no
// tax object has no Impuestos element at all.
TEST_F(CfdiXml, DocumentAmountsAreTheConcepts)
{
    struct Case {
        const char *name;
        bool six;
        const char *subTotalArg, *discountArg;
        const char *subTotal, *descuento, *total;
    } cases[] = {
        {"a subtotal the caller rounded otherwise", false, "100.0049", "0", "100.02", nullptr, "116.02"},
        {"a discount of the lines", false, "90", "10", "100.02", "10.00", "104.42"},
        {"six decimals", true, "0", "10", "100.02", "10.00", "104.42"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        local(QStringLiteral("delete from parts"));
        addCfdiLine({1, 3, 33.34, QStringLiteral("Caja"), "002", "Tasa", "0.160000",
                     c.discountArg[0] == '0' ? 0.0 : 10.0});
        ArgumentosCfdi a = invoice(*Currency::fromString(QString::fromLatin1(c.subTotalArg)),
                                   *Currency::fromString(QString::fromLatin1(c.discountArg)));
        a.bMaxPrecicion = c.six;
        const QDomElement root = check(build(a));
        EXPECT_EQ(root.attribute(QStringLiteral("SubTotal")), QLatin1String(c.subTotal));
        EXPECT_EQ(root.attribute(QStringLiteral("Descuento")), c.descuento ? QLatin1String(c.descuento) : QString());
        EXPECT_EQ(root.attribute(QStringLiteral("Total")), QLatin1String(c.total));
    }

    local(QStringLiteral("delete from parts"));
    addCfdiLine({1, 1, 80, QStringLiteral("Servicio"), "002", "Tasa", "0.160000", 0, QStringLiteral("01")});
    addCfdiLine({2, 1, 20, QStringLiteral("Cuota"), "002", "Tasa", "0.160000", 0, QStringLiteral("03")});
    const QDomElement root = check(build(invoice(Currency::fromUnits(100))));
    EXPECT_TRUE(root.firstChildElement(QStringLiteral("cfdi:Impuestos")).isNull());
    EXPECT_EQ(root.attribute(QStringLiteral("Total")), QStringLiteral("100.00"));
}

// Several taxes per product: IEPS cascaded under IVA, and IVA and IEPS at one rate
// kept apart; six-decimal lines, two-decimal totals, and the rounding digit back to two.
TEST_F(CfdiXml, CascadedTaxesKeepTaxAndRateApart)
{
    setConfig(QStringLiteral("B_MUTIIMPUESTOS"), 1);
    addTax(10, QStringLiteral("002"), 16, 0);
    addTax(11, QStringLiteral("003"), 8, 1);
    addTax(12, QStringLiteral("002"), 8, 0);
    addProduct({1, QStringLiteral("Refresco")});
    addProduct({2, QStringLiteral("Pan frontera")});
    giveTax(1, 10);
    giveTax(1, 11);
    giveTax(2, 12);
    addCfdiLine({1, 3, 10.333333, QStringLiteral("Refresco")});
    addCfdiLine({2, 1, 20, QStringLiteral("Pan frontera")});
    local(QStringLiteral("update parts set id_prod = seq"));
    dmDatalocal->save_localimpuestos(1, 1, 3, 30.999999);
    dmDatalocal->save_localimpuestos(2, 2, 1, 20);
    dmData->FNO_DIGITS = -2;
    const ResultadoCfdi r = build(invoice({}));
    EXPECT_EQ(dmData->FNO_DIGITS, -2);
    const QDomElement root = check(r);
    EXPECT_EQ(root.attribute(QStringLiteral("SubTotal")), QStringLiteral("51.00"));
    const QList<QDomElement> concepts = all(QStringLiteral("cfdi:Concepto"));
    ASSERT_EQ(concepts.size(), 2);
    EXPECT_EQ(concepts[0].attribute(QStringLiteral("ValorUnitario")), QStringLiteral("10.333333"));
    const QList<QDomElement> traslados = documentRows(QStringLiteral("cfdi:Traslados"), QStringLiteral("cfdi:Traslado"));
    ASSERT_EQ(traslados.size(), 3);
    EXPECT_EQ(traslados[0].attribute(QStringLiteral("Impuesto")), QStringLiteral("003"));
    EXPECT_EQ(traslados[1].attribute(QStringLiteral("Impuesto")), QStringLiteral("002"));
    EXPECT_EQ(traslados[1].attribute(QStringLiteral("TasaOCuota")), QStringLiteral("0.160000"));
    EXPECT_EQ(traslados[2].attribute(QStringLiteral("Impuesto")), QStringLiteral("002"));
    EXPECT_EQ(traslados[2].attribute(QStringLiteral("TasaOCuota")), QStringLiteral("0.080000"));
    // IVA is charged on the price plus IEPS.
    EXPECT_EQ(traslados[1].attribute(QStringLiteral("Base")), QStringLiteral("33.48"));
}

// A credit note relates its invoices: the relation key and every UUID in XML and chain.
TEST_F(CfdiXml, CreditNoteRelatesItsInvoices)
{
    addCfdiLine({1, 1, 100, QStringLiteral("Devolución")});
    ArgumentosCfdi a = invoice(Currency::fromUnits(100));
    a.strTipoDocumento = QStringLiteral("E");
    a.nNoFolio = QStringLiteral("S/D");
    a.claveRelacion = QStringLiteral("01");
    a.strUuidRelacionados = {QStringLiteral("5F3B1C2D-1234-4ABC-9DEF-0123456789AB"),
                             QStringLiteral("6A3B1C2D-1234-4ABC-9DEF-0123456789AB")};
    a.bChangetime = true;
    a.dtDate = QDate(2025, 3, 4);
    a.dtTime = QTime(9, 5, 7);
    const ResultadoCfdi r = build(a);
    const QDomElement root = check(r);
    EXPECT_EQ(root.attribute(QStringLiteral("TipoDeComprobante")), QStringLiteral("E"));
    EXPECT_EQ(root.attribute(QStringLiteral("Folio")), QStringLiteral("S/D"));
    EXPECT_EQ(root.attribute(QStringLiteral("Fecha")), QStringLiteral("2025-03-04T09:05:07"));
    EXPECT_EQ(all(QStringLiteral("cfdi:CfdiRelacionado")).size(), 2);
    EXPECT_TRUE(r.cadena.contains(QStringLiteral("|42501|01|5F3B1C2D-1234-4ABC-9DEF-0123456789AB|6A3B")));
    EXPECT_FALSE(root.hasAttribute(QStringLiteral("Descuento")));
}

// Lines that are no tax object add nothing; a property account follows the concept's taxes.
TEST_F(CfdiXml, NonTaxObjectLinesAndPropertyAccount)
{
    addCfdiLine({1, 1, 80, QStringLiteral("Servicio"), "002", "Tasa", "0.160000", 0, QStringLiteral("01")});
    addCfdiLine({2, 1, 20, QStringLiteral("Renta"), "002", "Tasa", "0.160000"});
    local(QStringLiteral("update parts set B_CUENTA_PREDIAL = 1, NO_CUENTA_PREDIAL = '123456' where seq = 2"));
    const ResultadoCfdi r = build(invoice(Currency::fromUnits(100)));
    const QDomElement root = check(r);
    const QList<QDomElement> concepts = all(QStringLiteral("cfdi:Concepto"));
    ASSERT_EQ(concepts.size(), 2);
    EXPECT_TRUE(concepts[0].firstChildElement().isNull());
    EXPECT_EQ(concepts[1].lastChildElement().tagName(), QStringLiteral("cfdi:CuentaPredial"));
    EXPECT_TRUE(r.cadena.contains(QStringLiteral("|0.160000|3.20|123456|")));
    EXPECT_EQ(root.attribute(QStringLiteral("Total")), QStringLiteral("103.20"));
}

// A build that fails leaves the previous document and sets the rounding digit back.
TEST_F(CfdiXml, FailedBuildKeepsThePreviousDocument)
{
    addCfdiLine({1, 1, 10, QStringLiteral("Uno")});
    const ResultadoCfdi first = build(invoice(Currency::fromUnits(10)));
    main(QStringLiteral("update cat_taxes set valor_tasa = 'Exento' where id = 91"));
    ArgumentosCfdi a = invoice(Currency::fromUnits(10));
    a.nIDRetIVA = 91;
    a.bMaxPrecicion = true;
    EXPECT_THROW(build(a), FacturaError);
    EXPECT_EQ(dmData->FNO_DIGITS, -2);
    QFile f(first.path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), first.xml);
}

// Quantities: at most six decimals, never an exponent.
TEST(CfdiCantidad, QuantityText)
{
    const struct {
        double in;
        const char *out;
    } cases[] = {{1, "1"}, {2.5, "2.5"}, {0.1234567, "0.123457"}, {1e-7, "0"}, {1234567.25, "1234567.25"}, {1e21, "1000000000000000000000"}};
    for (const auto &c : cases)
        EXPECT_EQ(cantidadText(c.in), QLatin1String(c.out)) << c.in;
}

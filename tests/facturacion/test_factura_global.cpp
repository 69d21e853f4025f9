// Notes staged in the working copy for invoicing, and the global invoice to the
// public in general built from them: valid against the SAT's schema, the chain of
// its stylesheet, a seal that verifies, and discounts that add up.
#include "cfdi_fixture.h"

#include "cfdi/FacturaGlobal.h"
#include "cfdi/NotasFactura.h"

#include <QDomDocument>

using namespace cfditest;
using namespace qv::cfdi;

namespace {

// Stages notes from the main database into the local parts table and builds invoices from what was
// staged. SetUp stores a receiver and three notes through note; a test then loads a choice of
// them, and build turns the staged lines into a stamped-style XML with its chain and seal. Loading
// has to come before building, because the invoice takes its lines from the working copy and not
// from the ids again. The results are checked as XML through parse and sumOf, and against the
// schema and the chain recomputed from the written file.
class FacturaGlobal : public InvoiceFixture {
protected:
    void SetUp() override
    {
        InvoiceFixture::SetUp();
        main(QStringLiteral("insert into cat_clients (id, name, rfc, codepost, id_regimenfiscal, b_main, id_retisr) "
                            "values (60, 'PUBLICO EN GENERAL', 'XAXX010101000', '42501', 12, 1, 0)"));
        // Three notes: 16 %; 16 % and 0 %; 16 % with a discount of 20 on 200.
        note(13, "13", "180", "28.8", "208.8", {{"100", 2, "200", "20", "0.160000", "90"}});
        // Folio 13 was stored first on purpose, so insertion order differs from folio order and a
        // missing sort would show in the tests.
        note(11, "11", "100", "16", "116", {{"100", 1, "100", "0", "0.160000", "100"}});
        note(12, "12", "80", "8", "88", {{"50", 1, "50", "0", "0.160000", "50"}, {"30", 1, "30", "0", "0.000000", "30"}});
    }
    // Amounts are text so that they reach the database exactly as written. The price is the unit
    // amount after discount: for note 13, (200 - 20) / 2 = 90, while unit stays at 100.
    struct Line {
        const char *unit;
        double qty;
        const char *importe, *descuento, *tasa, *price;
    };
    // The totals are stored as given and not derived from the lines, so the caller keeps them
    // consistent: note 12 has 50 + 30 = 80, tax 50 x 0.16 = 8, total 88. The lines get product 1,
    // tax key 002 and factor "Tasa"; a test that needs others updates the rows afterwards.
    void note(int id, const char *folio, const char *sub, const char *tax, const char *total, const std::vector<Line> &lines)
    {
        main(QStringLiteral("insert into documents (id, id_class, id_client, doc_no, amount_sub, amount_tax, amount_total) "
                            "values (?, 0, 60, ?, ?, ?, ?)"),
             {id, QString::fromLatin1(folio), QString::fromLatin1(sub), QString::fromLatin1(tax), QString::fromLatin1(total)});
        int seq = 0;
        for (const Line &l : lines)
            main(QStringLiteral("insert into documents_parts (id_doc, seq, id_prod, qty, unitario_neto, importe_neto, "
                                "monto_desc, clv_iva, factor_iva, tasa_cuota_iva, price, precio_real) "
                                "values (?, ?, 1, ?, ?, ?, ?, '002', 'Tasa', ?, ?, 1)"),
                 {id, ++seq, l.qty, QString::fromLatin1(l.unit), QString::fromLatin1(l.importe),
                  QString::fromLatin1(l.descuento), QString::fromLatin1(l.tasa), QString::fromLatin1(l.price)});
    }
    // Builds the global invoice for client 60 from whatever is staged at the time, with a fixed
    // period, date and hour so that the attributes can be compared literally. It can be called
    // again on the same staged lines with another tax object.
    ResultadoCfdi build(const QString &objetoImp)
    {
        CertificadoEmpresa cert;
        EXPECT_TRUE(generate_data_certificado(dmData->dbQXV2(), dmData->FIDCompany, satCer(), satKey(), cert));
        Periodicidad p;
        p.FstrP = QStringLiteral("01");
        p.FstrM = QStringLiteral("12");
        p.FstrYear_ = QStringLiteral("2026");
        p.fecha = QDate(2026, 12, 15);
        p.hora = QTime(18, 5, 0);
        p.objetoImp = objetoImp;
        return create_xml_facturaglobal_RGL(contextoDe(*dmData, cert),
                                            {60, QStringLiteral("16"), QStringLiteral("01"), QStringLiteral("S01"),
                                             QStringLiteral("PUE")},
                                            p);
    }
};

// Namespace processing is switched on because the lookups below go by namespace and local name. A
// failed parse leaves an empty document, which the later attribute checks then reject.
QDomDocument parse(const QByteArray &xml)
{
    QDomDocument d;
    d.setContent(xml, true);
    return d;
}

// Adds one attribute over the listed elements, counting a missing one as 0. Summing in Currency
// and printing two decimals allows an exact text comparison, and no discounts at all gives "0.00".
QString sumOf(const QDomNodeList &list, const char *attr)
{
    qv::Currency sum;
    for (int i = 0; i < list.count(); ++i)
        sum += *qv::Currency::fromString(list.at(i).toElement().attribute(QLatin1String(attr), QStringLiteral("0")));
    return sum.toString(2);
}

} // namespace

// One line per note in folio order, the unit value its amount; the global invoice
// of them with each tax object.
TEST_F(FacturaGlobal, NotesOfThePublicMakeOneValidGlobalInvoice)
{
    // The ids are passed out of order as well; the rows must still come back as 11, 12, 13.
    ASSERT_TRUE(load_facturaglobal_RGL(*dmData, {13, 11, 12}, 0));
    QSqlQuery q = qv::run(dmData->dbLocal(), QStringLiteral("select seq, desc_short, qty, unitario_neto, importe_neto, "
                                                            "monto_desc, typeprod, clv_producto, clv_unidad from parts "
                                                            "order by seq"));
    const char *descs[] = {"Venta # 11", "Venta # 12", "Venta # 13"};
    // These are the amounts before discount: 100, then 50 + 30 = 80, then 2 x 100 = 200. The 20
    // off note 13 is kept apart and does not lower its unit value.
    const double nets[] = {100, 80, 200};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), i + 1);
        EXPECT_EQ(q.value(1).toString(), QLatin1String(descs[i]));
        EXPECT_EQ(q.value(2).toDouble(), 1);
        EXPECT_DOUBLE_EQ(q.value(3).toDouble(), nets[i]);
        EXPECT_DOUBLE_EQ(q.value(4).toDouble(), nets[i]);
        EXPECT_EQ(q.value(6).toInt(), 100);
        EXPECT_EQ(q.value(7).toString(), QStringLiteral("01010101"));
        EXPECT_EQ(q.value(8).toString(), QStringLiteral("ACT"));
    }
    EXPECT_TRUE(dmDatalocal->isMostradorBill());

    // Not an object of tax, each note is its total, already net of its discount.
    struct Case {
        // For "02" the subtotal is 100 + 80 + 200 = 380, less 20, plus taxes of 16 + 8 + 28.80 =
        // 52.80, giving 412.80; the four taxes are one for note 11, two for note 12 and one for
        // note 13. For "03" the subtotal is 116 + 88 + 208.80 = 412.80, with no discount or tax
        // left to state.
        const char *objetoImp;
        const char *subTotal, *descuento, *total;
        int conceptTaxes;
    } cases[] = {{"02", "380.00", "20.00", "412.80", 4}, {"03", "412.80", "", "412.80", 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.objetoImp);
        const ResultadoCfdi r = build(QLatin1String(c.objetoImp));
        EXPECT_EQ(schemaErrors(r.path, work).toStdString(), "");
        // The chain is recomputed from the file on disk, and the seal is verified over that
        // result, so a file that differs from the chain that was signed fails.
        const QByteArray chain = satChain(r.path);
        EXPECT_EQ(QString::fromUtf8(chain), r.cadena);
        EXPECT_TRUE(sealVerifies(chain, r.sello, satCer(), work));
        QDomDocument d = parse(r.xml);
        const QString ns = QLatin1String(CfdiNamespace);
        const QDomElement root = d.documentElement();
        EXPECT_EQ(root.attribute(QStringLiteral("SubTotal")), QLatin1String(c.subTotal));
        EXPECT_EQ(root.attribute(QStringLiteral("Total")), QLatin1String(c.total));
        // An absent attribute reads as empty, which is what the "03" case expects of the document
        // and of its third concept.
        EXPECT_EQ(root.attribute(QStringLiteral("Descuento")), QLatin1String(c.descuento));
        EXPECT_EQ(sumOf(d.elementsByTagNameNS(ns, QStringLiteral("Concepto")), "Descuento"),
                  *c.descuento ? QLatin1String(c.descuento) : QLatin1String("0.00"));
        // Index 2 is folio 13, the one note with a discount, so the whole amount must sit on that
        // concept.
        EXPECT_EQ(d.elementsByTagNameNS(ns, QStringLiteral("Concepto")).at(2).toElement().attribute(QStringLiteral("Descuento")),
                  QLatin1String(c.descuento));
        EXPECT_EQ(root.attribute(QStringLiteral("Fecha")), QStringLiteral("2026-12-15T18:05:00"));
        const QDomElement g = d.elementsByTagNameNS(ns, QStringLiteral("InformacionGlobal")).at(0).toElement();
        // The three attributes are joined to be compared at once: "01", "12" and "2026".
        EXPECT_EQ(g.attribute(QStringLiteral("Periodicidad")) + g.attribute(QStringLiteral("Meses")) +
                      g.attribute(QString::fromUtf8("Año")),
                  QStringLiteral("01122026"));
        int conceptTaxes = 0;
        const QDomNodeList traslados = d.elementsByTagNameNS(ns, QStringLiteral("Traslado"));
        // The search also finds the Traslado elements of the document's own tax summary. Climbing
        // from Traslado through Traslados and Impuestos reaches Concepto for a line's tax but the
        // root for the summary, so just the former are counted.
        for (int i = 0; i < traslados.count(); ++i)
            conceptTaxes += traslados.at(i).parentNode().parentNode().parentNode().localName() == QLatin1String("Concepto");
        EXPECT_EQ(conceptTaxes, c.conceptTaxes);
        // Building writes the tax object into the staged rows; the second pass must replace the
        // first one's "02" in all three.
        EXPECT_EQ(localValue("select count(*) from parts where B_OBJIMP_ = ?", {QLatin1String(c.objetoImp)}).toInt(), 3);
    }
}

// A named receiver's notes: equal products at one price merged only when asked;
// an empty choice is refused before the working copy is touched; and an invoice
// over several notes is told from one over a single note.
TEST_F(FacturaGlobal, NotesOfANamedReceiverAndTheirInvoice)
{
    // Notes 11 and 13 become identical single lines of product 1 at 100, the condition for merging
    // them.
    main(QStringLiteral("update documents_parts set price = 100, unitario_neto = 100, importe_neto = 100, monto_desc = 0, "
                        "qty = 1 where id_doc in (11, 13)"));
    // Merged, the two lines become one with quantity 2; unmerged, they stay two with quantity 1.
    // The second load finding two rows, not three, also shows that loading replaces what was
    // staged before.
    struct Case {
        int agrupar;
        int lines;
        double firstQty;
    } cases[] = {{1, 1, 2}, {0, 2, 1}};
    for (const Case &c : cases) {
        ASSERT_TRUE(load_facturaglobal_cliente(*dmData, {11, 13}, c.agrupar));
        EXPECT_EQ(localValue("select count(*) from parts").toInt(), c.lines) << c.agrupar;
        EXPECT_DOUBLE_EQ(localValue("select qty from parts order by seq limit 1").toDouble(), c.firstQty) << c.agrupar;
    }
    // The two rows left by the last case serve as the witness that a refused load deletes nothing.
    const int kept = localValue("select count(*) from parts").toInt();
    EXPECT_FALSE(load_facturaglobal_RGL(*dmData, {}, 0));
    EXPECT_EQ(messages->last(), QStringLiteral("No se seleccionaron notas para facturar."));
    EXPECT_EQ(localValue("select count(*) from parts").toInt(), kept);

    main(QStringLiteral("insert into electronic_bill (id, uid) values (80, 'AAAA0000-1111-2222-3333-444455556666')"));
    main(QStringLiteral("insert into electronic_bill (id, uid) values (81, 'BBBB0000-1111-2222-3333-444455556666')"));
    main(QStringLiteral("update documents set id_bill = 80 where id in (11, 12, 13)"));
    main(QStringLiteral("insert into documents (id, id_bill) values (14, 81)"));
    // The uid is passed with blanks around it and must still match; bill 80 has three notes. Bill
    // 81 has one, and the CCCC uid has no bill at all, and both give false.
    EXPECT_TRUE(varias_notas_en_factura(dmData->dbQXV2(), QStringLiteral(" AAAA0000-1111-2222-3333-444455556666 ")));
    EXPECT_FALSE(varias_notas_en_factura(dmData->dbQXV2(), QStringLiteral("BBBB0000-1111-2222-3333-444455556666")));
    EXPECT_FALSE(varias_notas_en_factura(dmData->dbQXV2(), QStringLiteral("CCCC0000-1111-2222-3333-444455556666")));
}

// A note whose lines carry no tax (tax key "000") is no object of tax in a global
// invoice of tax object "02"; the others keep their taxes.
TEST_F(FacturaGlobal, NoteWithoutTaxRowsIsNoTaxObject)
{
    note(14, "14", "40", "0", "40", {{"40", 1, "40", "0", "0.000000", "40"}});
    // The helper writes key 002 for all lines, so the key is changed after the note is stored and
    // before it is loaded.
    main(QStringLiteral("update documents_parts set clv_iva = '000' where id_doc = 14"));
    ASSERT_TRUE(load_facturaglobal_RGL(*dmData, {11, 14}, 0));
    const ResultadoCfdi r = build(QStringLiteral("02"));
    EXPECT_EQ(schemaErrors(r.path, work).toStdString(), "");
    EXPECT_EQ(QString::fromUtf8(satChain(r.path)), r.cadena);
    QDomDocument d = parse(r.xml);
    const QDomNodeList concepts = d.elementsByTagNameNS(QLatin1String(CfdiNamespace), QStringLiteral("Concepto"));
    ASSERT_EQ(concepts.count(), 2);
    EXPECT_EQ(concepts.at(0).toElement().attribute(QStringLiteral("ObjetoImp")), QStringLiteral("02"));
    EXPECT_EQ(concepts.at(1).toElement().attribute(QStringLiteral("ObjetoImp")), QStringLiteral("01"));
    // Note 11 contributes 116 with its tax and note 14 a plain 40, so 156.00 shows that the
    // untaxed note added its amount and nothing more.
    EXPECT_EQ(d.documentElement().attribute(QStringLiteral("Total")), QStringLiteral("156.00"));
}

// Notes invoiced to a named client: an exempt line stays exempt in the working copy
// and in the invoice, apart from a line at 0 %.
TEST_F(FacturaGlobal, ExemptLinesOfNotesStayExempt)
{
    // Both lines carry zero tax, so the amounts alone cannot tell them apart. The difference lies
    // in the factor and in the rate, which is 0.000000 for the first and empty for the exempt one.
    note(15, "15", "80", "0", "80", {{"50", 1, "50", "0", "0.000000", "50"}, {"30", 1, "30", "0", "", "30"}});
    main(QStringLiteral("update documents_parts set factor_iva = 'Exento' where id_doc = 15 and seq = 2"));
    addProduct({1, QStringLiteral("Libro")});
    addProduct({2, QStringLiteral("Consulta")});
    // Setting the product to the line number ties each line to its own product, 1 or 2, where the
    // helper had given both product 1.
    main(QStringLiteral("update documents_parts set id_prod = seq, desc_short = 'Línea ' || seq where id_doc = 15"));
    ASSERT_TRUE(load_facturaglobal_cliente(*dmData, {15}, 0));
    // The rows are sorted in the inner query so that the joined text follows seq, and coalesce
    // turns a null rate into an empty one; without it the exempt row would drop out of the text.
    EXPECT_EQ(localValue("select group_concat(factor_iva || ':' || coalesce(tasa_cuota_iva, ''), ',') from "
                         "(select factor_iva, tasa_cuota_iva from parts order by seq)")
                  .toString(),
              QStringLiteral("Tasa:0.000000,Exento:"));
    CertificadoEmpresa cert;
    ASSERT_TRUE(generate_data_certificado(dmData->dbQXV2(), dmData->FIDCompany, satCer(), satKey(), cert));
    // The total of 80 is 50 + 30, since neither line adds tax.
    const ResultadoCfdi r = create_xml(*dmData, cert, invoice(qv::Currency::fromUnits(80)));
    EXPECT_EQ(schemaErrors(r.path, work).toStdString(), "");
    EXPECT_EQ(QString::fromUtf8(satChain(r.path)), r.cadena);
    QDomDocument d = parse(r.xml);
    QStringList factors;
    // This takes the Impuestos directly under the root, the document's summary, where the 0 % and
    // the exempt amounts must stay two separate entries. The exempt one states no rate, so its
    // text ends at the colon.
    const QDomElement imp = rules::child(d.documentElement(), rules::CfdiNs, "Impuestos");
    for (const QDomElement &t : rules::grandchildren(imp, rules::CfdiNs, "Traslados", "Traslado"))
        factors << t.attribute(QStringLiteral("TipoFactor")) + QLatin1Char(':') + t.attribute(QStringLiteral("TasaOCuota"));
    EXPECT_EQ(factors, (QStringList{"Tasa:0.000000", "Exento:"}));
}

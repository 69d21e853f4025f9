// The printed representation of a stamped CFDI, read back from its PDF.
#include "cfdi_fixture.h"

#include "core/money/AmountInWords.h"
#include "core/seams/UiPort.h"
#include "core/session/Config.h"
#include "printout/CfdiPrintout.h"
#include "report.h"

#include <QFile>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

using namespace cfditest;
using namespace qv::cfdi;

namespace {

QString sample(const char *name)
{
    return satDir() + QStringLiteral("/samples/") + QLatin1String(name);
}

// Runs of spaces and line breaks from the layout collapse to one space, so a phrase matches
// however the columns were padded. Expected text that may hold double spaces has to be simplified
// as well. A failed conversion is reported with the tool's error output, but the test goes on.
QString pdfText(const QString &pdf)
{
    const Tool t = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    EXPECT_EQ(t.exitCode, 0) << t.err.constData();
    return QString::fromUtf8(t.out).simplified();
}

class Printout : public InvoiceFixture {
protected:
    // Calls within one test write the same out.pdf, so a later print replaces the earlier file.
    // The result is the PDF's path when it was written and an empty string when nothing was
    // printed. Report 1006 serves the invoices here and 1008 the payment complement.
    QString print(const QString &xml, int nIDDoc = 0, int report = 1006)
    {
        ImpresionCfdi p;
        p.AFilename = xml;
        p.AFilenamePdf = dir.path() + QStringLiteral("/out.pdf");
        p.strQR = QStringLiteral("https://verificacfdi.facturaelectronica.sat.gob.mx/?id=1");
        p.nIDDoc = nIDDoc;
        p.nIDReporte = report;
        // Besides the PDF, the call leaves its data in the local tblxml tables, which header() and
        // localValue() read afterwards. Tests can therefore check values without searching the
        // page text.
        return GeneratePDFFromXML(*dmData, p);
    }
    // The column name is pasted into the SQL because a bound parameter can stand for a value but
    // not for an identifier, so pass literals from the test. There is no where clause: tblxml is
    // read as the one header row of the last printout.
    QString header(const char *column)
    {
        return localValue(QStringLiteral("select %1 from tblxml").arg(QLatin1String(column))).toString();
    }
    QTemporaryDir dir;
};

} // namespace

// A stamped invoice prints its UUID, totals, tax summary, amount in words and the
// SAT's stamp chain.
TEST_F(Printout, StampedInvoicePrintsToPdf)
{
    // Status 2 is what puts CANCELADO on the page. The uid is just the first eight characters of
    // the sample's UUID; the bill is reached through id 30, which print() receives as nIDDoc.
    main(QStringLiteral("insert into electronic_bill (id, uid, status_factura) values (30, '6F35D3B5', 2)"));
    // The document hangs on the bill through id_bill 30, and that is how its note gets onto the
    // page.
    main(QStringLiteral("insert into documents (id, id_bill, notas_, doc_expired) values (300, 30, 'Entregar en almacén', '2025-03-01')"));
    main(QStringLiteral("insert into documents_parts (id, id_doc, code, obs_) values (1, 300, 'GAMEPAD007', 'Caja azul')"));
    // An assertion, since the text checks below need the file. The streamed message is evaluated
    // only on failure, so last() is not called when no message was shown.
    ASSERT_EQ(print(sample("cfdi40-valid.xml"), 30), dir.path() + QStringLiteral("/out.pdf")) << qPrintable(messages->last());
    const QString text = pdfText(dir.path() + QStringLiteral("/out.pdf"));
    EXPECT_TRUE(text.contains(QStringLiteral("6F35D3B5-3651-5370-BC2C-14CDBE384CD7"))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("$3,327.01")));
    EXPECT_TRUE(text.contains(QStringLiteral("$3,824.15")));
    // The words are simplified like the page text; otherwise a double space or line break in them
    // would prevent the match.
    EXPECT_TRUE(text.contains(AmountInWords(1, 3327.01).simplified())) << qPrintable(AmountInWords(1, 3327.01));
    EXPECT_TRUE(text.contains(QStringLiteral("CANCELADO")));
    EXPECT_TRUE(text.contains(QStringLiteral("Entregar en almacén")));

    // The stamp chain is the SAT's stylesheet's over the stamp.
    QFile in(sample("cfdi40-valid.xml"));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QDomDocument whole;
    // The second argument turns on namespace processing, without which elementsByTagNameNS below
    // would find nothing.
    ASSERT_TRUE(whole.setContent(&in, true));
    QDomDocument stampOnly;
    // A node belongs to the document that made it, so the stamp is imported as a deep copy and
    // becomes the root of a document of its own. The stylesheet then sees the stamp alone, not the
    // invoice around it.
    stampOnly.appendChild(stampOnly.importNode(
        whole.elementsByTagNameNS(QLatin1String(TfdNamespace), QStringLiteral("TimbreFiscalDigital")).at(0), true));
    const QString tfdPath = dir.path() + QStringLiteral("/tfd.xml");
    QFile tfdFile(tfdPath);
    ASSERT_TRUE(tfdFile.open(QIODevice::WriteOnly));
    tfdFile.write(stampOnly.toByteArray());
    // Closing flushes the file before another process reads it.
    tfdFile.close();
    // With --nonet the transformation uses local files and never goes to the network.
    const Tool tfd = runTool(QStringLiteral("xsltproc"),
                             {QStringLiteral("--nonet"),
                              satDir() + QStringLiteral("/www.sat.gob.mx/sitio_internet/cfd/TimbreFiscalDigital/cadenaoriginal_TFD_1_1.xslt"),
                              tfdPath});
    ASSERT_EQ(tfd.exitCode, 0);
    // The tool's output may end in a line break that the stored chain does not have, hence the
    // trim.
    EXPECT_EQ(header("cadena_cert_sat"), QString::fromUtf8(tfd.out).trimmed());
    EXPECT_EQ(localValue("select count(*) from tblxmlImp").toInt(), 2);
    EXPECT_EQ(localValue("select desc_ from tblxmlImp where id = 2").toString(), QStringLiteral("Tasa 0.160000 %"));
    // The remark comes from the documents_parts row inserted above, by way of document 300 and
    // bill 30.
    EXPECT_EQ(localValue("select obs_ from tblxmlitems").toString(), QStringLiteral("Caja azul"));
    // The code from the XML is joined with its catalogue description.
    EXPECT_EQ(header("formaDePago"), QStringLiteral("01 - EFECTIVO"));
}

// Elements are found by namespace: other prefixes print the same values.
TEST_F(Printout, OtherPrefixesReadTheSame)
{
    QFile in(sample("cfdi40-valid.xml"));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QString xml = QString::fromUtf8(in.readAll());
    // Two replacements are needed: the first changes "cfdi:" in the tags, but the declaration
    // reads "xmlns:cfdi=", with no colon after the prefix, and would be left behind. Tags with an
    // undeclared prefix would make the file unreadable.
    xml.replace(QStringLiteral("cfdi:"), QStringLiteral("c4:")).replace(QStringLiteral("xmlns:cfdi="), QStringLiteral("xmlns:c4="));
    xml.replace(QStringLiteral("tfd:"), QStringLiteral("t:")).replace(QStringLiteral("xmlns:tfd="), QStringLiteral("xmlns:t="));
    const QString other = dir.path() + QStringLiteral("/otro.xml");
    QFile out(other);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(xml.toUtf8());
    out.close();
    ASSERT_FALSE(print(other).isEmpty());
    EXPECT_EQ(header("comp_UUID"), QStringLiteral("6F35D3B5-3651-5370-BC2C-14CDBE384CD7"));
    EXPECT_EQ(header("emi_rfc"), QStringLiteral("EKU9003173C9"));
    // Comparing as Currency makes the check independent of how the column formats its decimals.
    EXPECT_EQ(qv::Currency::fromVariant(localValue("select total from tblxml")), *qv::Currency::fromString(u"3327.01"));
    EXPECT_EQ(localValue("select count(*) from tblxmlImp").toInt(), 2);
}

// A file that does not load is reported and prints nothing; the last printout's rows stay.
TEST_F(Printout, UnreadableFileIsReportedAndNothingPrints)
{
    // This good print supplies the rows that must still be there after the failed one.
    ASSERT_FALSE(print(sample("cfdi40-valid.xml")).isEmpty());
    const QString broken = dir.path() + QStringLiteral("/roto.xml");
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The root element is never closed, so the parser rejects the file.
    f.write("<cfdi:Comprobante xmlns:cfdi=\"http://www.sat.gob.mx/cfd/4\" Total=\"1\">");
    f.close();
    // The first print left its PDF at the same path; unless it is removed, the check that nothing
    // was written would find the old file.
    QFile::remove(dir.path() + QStringLiteral("/out.pdf"));
    messages->asked.clear();
    EXPECT_EQ(print(broken), QString());
    EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/out.pdf")));
    ASSERT_EQ(messages->asked.size(), 1u);
    EXPECT_TRUE(messages->last().startsWith(QStringLiteral("No se pudo leer el archivo XML: ") + broken));
    EXPECT_EQ(header("comp_UUID"), QStringLiteral("6F35D3B5-3651-5370-BC2C-14CDBE384CD7"));
    // A file that does not exist also gives an empty result, but silently: the message count stays
    // at 1.
    EXPECT_EQ(print(dir.path() + QStringLiteral("/no.xml")), QString());
    EXPECT_EQ(messages->asked.size(), 1u);
}

// A preview of an unsealed document: the working copy's lines, no stamp, the
// caller's notes and expiry date for deferred payment, the label printer.
TEST_F(Printout, PreviewShowsTheWorkingCopyOnTheLabelPrinter)
{
    // The printed items come from these working-copy lines, not from the concepts in the XML,
    // which is why two rows are expected further down.
    addCfdiLine({1, 2, 10, QStringLiteral("Cuaderno")});
    addCfdiLine({2, 1, 5, QStringLiteral("Lápiz"), "002", "Tasa", "0.160000", 0, QStringLiteral("03")});
    QFile in(sample("cfdi40-valid.xml"));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray xml = in.readAll();
    // The space before PPD checks that the method is recognised after trimming; the expiry text at
    // the end depends on it.
    xml.replace("MetodoPago=\"PUE\"", "MetodoPago=\" PPD\"");
    // Cutting at the complement removes the stamp, and the root's closing tag is put back so that
    // the file still parses.
    xml = xml.left(xml.indexOf("<cfdi:Complemento>")) + "</cfdi:Comprobante>";
    const QString unsealed = dir.path() + QStringLiteral("/previa.xml");
    QFile out(unsealed);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(xml);
    out.close();
    AppConfig.FPrnMarbs = QStringLiteral("etiquetas");
    QString printer;
    int pages = 0;
    // The hook stands in for the preview window and records the printer and page count it is
    // given. It captures locals by reference, so it must be reset before the test returns; a later
    // preview would otherwise write to variables that are gone.
    qv::uiPort().previewReport = [&](const QvReport::Report &r, const QString &p, int, QString *) {
        printer = p;
        pages = r.layout().pageCount();
        return true;
    };
    ImpresionCfdi p;
    p.AFilename = unsealed;
    p.bPreview = true;
    p.dtFecha = QDate(2025, 4, 30);
    p.strNotas = QStringLiteral("Pagar en 30 días");
    // A preview writes no PDF, so the empty result is the normal outcome here and not a failure.
    EXPECT_EQ(GeneratePDFFromXML(*dmData, p), QString());
    qv::uiPort().previewReport = nullptr;
    // The configuration outlives this test, so the printer name is cleared for the tests that
    // follow.
    AppConfig.FPrnMarbs.clear();
    EXPECT_EQ(printer, QStringLiteral("etiquetas"));
    EXPECT_GE(pages, 1);
    EXPECT_EQ(localValue("select count(*) from tblxmlitems").toInt(), 2);
    EXPECT_EQ(qv::Currency::fromVariant(localValue("select unitario_neto from tblxmlitems where desc_short = 'Lápiz'")),
              qv::Currency::fromUnits(5));
    EXPECT_EQ(header("comp_UUID"), QString());
    EXPECT_EQ(header("cadena_cert_sat"), QString());
    EXPECT_EQ(header("notas_"), QStringLiteral("Pagar en 30 días"));
    EXPECT_TRUE(header("str_fecha_expiracion").startsWith(QStringLiteral("Fecha de Expiración : ")));
}

// A Pagos 2.0 complement through template 1008: the first payment and the totals,
// every document paid with its taxes, and the payment's taxes.
TEST_F(Printout, PaymentComplementPrintsItsPaymentData)
{
    ASSERT_EQ(print(sample("created-cfdi40-pago20-valid.xml"), 0, 1008), dir.path() + QStringLiteral("/out.pdf"))
        << qPrintable(messages->last());
    EXPECT_EQ(localValue("select FechaPago from tblxmlpago").toString(), QStringLiteral("2023-06-12T17:18:19"));
    // Comparing five characters covers the code and the separator and leaves the catalogue's
    // wording out.
    EXPECT_EQ(localValue("select FormaDePagoP from tblxmlpago").toString().left(5), QStringLiteral("03 - "));
    EXPECT_DOUBLE_EQ(localValue("select Monto from tblxmlpago").toDouble(), 15000);
    EXPECT_DOUBLE_EQ(localValue("select TotalTrasladosBaseIVA16 from tblxmlpago").toDouble(), 12931.04);
    EXPECT_DOUBLE_EQ(localValue("select TotalRetencionesIVA from tblxmlpago").toDouble(), 0);
    EXPECT_EQ(localValue("select CtaBeneficiario from tblxmlpago").toString(), QStringLiteral("0198005000"));
    // One row for each paid document, the two whose UUIDs are looked for in the page text below.
    EXPECT_EQ(localValue("select count(*) from tblxmlRelacionado").toInt(), 2);
    EXPECT_EQ(localValue("select count(*) from tblxml_pagoDR").toInt(), 2);
    EXPECT_EQ(localValue("select count(*) from tblxml_pagoP").toInt(), 1);
    const QString text = pdfText(dir.path() + QStringLiteral("/out.pdf"));
    for (const char *uuid : {"00000000-1111-2222-3333-00000000000A", "00000000-1111-2222-3333-00000000000B"})
        EXPECT_TRUE(text.contains(QLatin1String(uuid))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("$15,000.00")));
    EXPECT_TRUE(text.contains(QStringLiteral("$7,000.00")));
}

// "Regenerar PDF" draws the QR of the SAT's verification text, never a file name:
// the bill's stored text, or the one its stamped XML gives (a complement keeps none).
TEST_F(Printout, RegeneratedPdfTakesTheStoredVerificationText)
{
    const QString stored = QStringLiteral("https://verificacfdi.facturaelectronica.sat.gob.mx/default.aspx?id=GUARDADO");
    main(QStringLiteral("insert into electronic_bill (id, uid, status_factura, cadenaqr) values (31, 'A', 1, ?)"), {stored});
    main(QStringLiteral("insert into electronic_bill (id, uid, status_factura) values (32, 'B', 1)"));
    const QString fromXml = QStringLiteral("https://verificacfdi.facturaelectronica.sat.gob.mx/default.aspx?"
                                           "id=6F35D3B5-3651-5370-BC2C-14CDBE384CD7&re=EKU9003173C9&rr=MCI7306249Y1&"
                                           "tt=3327.01&fe=KklI5Q==");
    // Bill 31 has a stored text and returns it; bill 32 has none and falls back to the XML. The
    // last case asks for a complement with id 31: a bill with that id exists, but its stored text
    // must not be used.
    const struct {
        int tipo, id;
        QString expected;
    } cases[] = {{0, 31, stored}, {0, 32, fromXml}, {1, 31, fromXml}};
    for (const auto &c : cases)
        EXPECT_EQ(textoQrGuardado(dmData->dbQXV2(), c.tipo, c.id, sample("cfdi40-valid.xml")), c.expected) << c.tipo << c.id;
    EXPECT_EQ(textoQrGuardado(dmData->dbQXV2(), 1, 1, dir.path() + QStringLiteral("/no-existe.xml")), QString());

    // A receiver whose RFC holds "&" and "Ñ": both escaped, the address keeps its five values.
    QFile in(sample("cfdi40-valid.xml"));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QString xml = QString::fromUtf8(in.readAll());
    // replace() does nothing when there is no match, so the test first makes sure that the
    // receiver is there to be changed.
    ASSERT_TRUE(xml.contains(QStringLiteral("\"MCI7306249Y1\"")));
    // Inside XML the ampersand has to be written as an entity; the parser hands it on as a plain
    // "&".
    xml.replace(QStringLiteral("\"MCI7306249Y1\""), QStringLiteral("\"&amp;ÑA7306249Y1\""));
    const QString odd = dir.path() + QStringLiteral("/rfc-raro.xml");
    QFile out(odd);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(xml.toUtf8());
    out.close();
    const QString escaped = textoQrGuardado(dmData->dbQXV2(), 1, 1, odd);
    // "&" becomes %26 and "Ñ" its two UTF-8 bytes, %C3%91. A bare "&" would end rr at once and
    // start another parameter.
    EXPECT_TRUE(escaped.contains(QStringLiteral("&rr=%26%C3%91A7306249Y1&tt="))) << qPrintable(escaped);
    EXPECT_EQ(QUrlQuery(QUrl(escaped)).queryItemValue(QStringLiteral("rr"), QUrl::FullyDecoded), QStringLiteral("&ÑA7306249Y1"));
}

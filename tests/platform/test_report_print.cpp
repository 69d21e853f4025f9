/*
 * Feeds templates and rows to the report engine and checks what comes out: the texts and warnings
 * of the laid-out Document, the pixels it paints, and the words and pages of the PDF. A typical
 * test gives a Report its XML and its pipelines, then calls layout() or printToPdf(); the painting
 * tests build a Document by hand and compare it with plain QPainter output. The PDF checks run
 * pdftotext and pdfinfo, which must be installed, and the shipped templates are read from the
 * source tree.
 */
#include "report.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <tuple>

using namespace QvReport;

namespace {

// The fallback climbs two levels from the folder of this source to the root of the tree. When the
// compiler was given a relative path, __FILE__ is relative too and resolves against the current
// directory, so the place the test is run from then matters.
QString sourceDir()
{
    // The test registration sets it; run by hand, the tree this file is in.
    const QString dir = qEnvironmentVariable("QV_SOURCE_DIR");
    return dir.isEmpty() ? QFileInfo(QStringLiteral(__FILE__)).absoluteDir().absoluteFilePath(QStringLiteral("../..")) : dir;
}

// A file that cannot be opened gives an empty array, the same as an empty file. The index test
// checks for that first, so a missing template is reported by its file name.
QByteArray readTemplate(const QString &file)
{
    QFile f(sourceDir() + QStringLiteral("/data/reports/") + file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Returns the text of the whole PDF; -layout keeps the pieces of a printed row on one line, and
// the final dash sends the result to standard output. A failure comes back as a marker text
// instead of an empty string, so an assertion that prints the text also shows why it is wrong.
QString pdfText(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("<pdftotext failed: %1>").arg(QString::fromUtf8(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Takes the count from the "Pages:" line of pdfinfo. Without such a line, for instance when the
// tool did not start, the result is -1, which no real page count equals.
int pdfPages(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {path});
    p.waitForFinished(30000);
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromUtf8(p.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// A sale of three lines; the second is a kit of two parts, so the items
// pipeline carries one row per part as the kit join returns it.
void addSale(Report &r)
{
    r.addPipeline(Pipeline::fromRows(QStringLiteral("DataEmpresa"),
        {{{"ALIAS_COMERCIAL", "Abarrotes La Esperanza"}, {"NAME", "Comercializadora Esperanza SA de CV"}, {"RFC", "CES010101AB1"},
          {"CALLE", "Av. Juárez"}, {"NO_EXT", "120"}, {"NO_INT", ""}, {"COLONIA", "Centro"}, {"CP", "44100"}, {"MUNICIPIO", "Guadalajara"},
          {"ESTADO", "Jalisco"}, {"REGIMEN", "General de Ley Personas Morales"},
          {"DIRECCION", "Av. Juárez 120, Col. Centro, C.P. 44100"}, {"LUGAR", "Guadalajara, Jalisco"}}}));
    r.addPipeline(Pipeline::fromRows(QStringLiteral("ReportLocal"), {{{"HEAD_TICKET", "Sucursal Centro"}, {"FOOT_TICKET", ""}}}));
    // The amounts agree with each other: 158.6207 + 25.3793 = 184.0000, and 200 paid less 184
    // leaves 16 of change. The item lines add up to the same total, and so does the payment row.
    // Keep them in step when changing one, since the ticket test looks for several of them.
    r.addPipeline(Pipeline::fromRows(QStringLiteral("Docs"),
        {{{"DOC_NO", 4711}, {"DOC_DATE", QDate(2024, 5, 17)}, {"DOC_TIME", QTime(13, 45)}, {"USUARIO", "CAJERO 1"},
          {"CLIENTE", "PUBLICO EN GENERAL"}, {"AMOUNT_SUB", "158.6207"}, {"AMOUNT_TAX", "25.3793"}, {"AMOUNT_TOTAL", "184.0000"},
          {"AMOUNT_WORDS", "CIENTO OCHENTA Y CUATRO PESOS 00/100 M.N."}, {"PAGO_CON", "200.0000"}, {"CAMBIO", "16.0000"}, {"NOTAS_", ""},
          {"CREDITO", ""}, {"AMOUNT_SALDO", "0"}}}));
    // Both rows with SEQ 2 repeat the description and the TOTAL of the kit line. Adding TOTAL over
    // all four rows would give 34.80 + 120 + 120 + 29.20 = 304.00, while the sale is 184.00, so a
    // template must count the line once.
    QList<QVariantMap> items = {
        {{"SEQ", 1}, {"QTY", 2.0}, {"DESC_SHORT", "Refresco Cola 600 ml"}, {"PRECIO_REAL", "17.4000"}, {"TOTAL", "34.8000"}, {"MONTO_DESC", "0"}, {"NAME_K", ""}},
        {{"SEQ", 2}, {"QTY", 1.0}, {"DESC_SHORT", "Paquete desayuno"}, {"PRECIO_REAL", "120.0000"}, {"TOTAL", "120.0000"}, {"CANTIDAD_K", 2}, {"NAME_K", "Pan dulce"}},
        {{"SEQ", 2}, {"QTY", 1.0}, {"DESC_SHORT", "Paquete desayuno"}, {"PRECIO_REAL", "120.0000"}, {"TOTAL", "120.0000"}, {"CANTIDAD_K", 1}, {"NAME_K", "Café americano"}},
        {{"SEQ", 3}, {"QTY", 1.5}, {"DESC_SHORT", "Queso fresco kg"}, {"PRECIO_REAL", "19.4667"}, {"TOTAL", "29.2000"}, {"NAME_K", ""}},
    };
    r.addPipeline(Pipeline::fromRows(QStringLiteral("DocsItems"), items));
    r.addPipeline(Pipeline::fromRows(QStringLiteral("Formapago"), {{{"FORMA_PAGO", "Efectivo"}, {"AMOUNT", "184.0000"}}}));
}

} // namespace

// The printed ticket holds what the customer checks: folio, every line once,
// the total, the amount in words, the payment and the change.
TEST(ReportPrint, TicketPdfHoldsFolioLinesTotalAndWords)
{
    Report r;
    QString error;
    ASSERT_TRUE(r.setTemplateXml(readTemplate(QStringLiteral("1002-nota-ticket.xml")), &error)) << error.toStdString();
    addSale(r);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("ticket.pdf"));
    ASSERT_TRUE(r.printToPdf(pdf, &error)) << error.toStdString();
    const QString text = pdfText(pdf);
    // The needles are UTF-8 literals and go through fromUtf8; read as Latin-1, "Juárez" or "Café"
    // would never match. The whole PDF text is added to the message because one missing piece is
    // often explained by what was printed in its place.
    for (const char *expected : {"Folio: 4711", "17/05/2024 13:45", "Refresco Cola 600 ml", "34.80", "Queso fresco kg", "29.20",
                                 "$184.00", "CIENTO OCHENTA Y CUATRO PESOS 00/100 M.N.", "Efectivo", "$16.00", "Sucursal Centro",
                                 "Av. Juárez 120, Col. Centro, C.P. 44100", "Guadalajara, Jalisco",
                                 "Pan dulce", "Café americano"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("Paquete desayuno")), 1) << "a kit line prints once, however many parts it has";
    EXPECT_EQ(pdfPages(pdf), 1);
    // A field that the template names and the pipelines lack leaves a warning, so this also checks
    // that addSale() supplies what the ticket asks for. A new field in the template needs a new
    // column there.
    EXPECT_TRUE(r.layout().warnings.isEmpty()) << r.layout().warnings.join(QLatin1Char('\n')).toStdString();
}

// The kit-parts rule hides the parts band; the lines stay.
TEST(ReportPrint, HidingTheDetailBandDropsKitPartsOnly)
{
    Report r;
    ASSERT_TRUE(r.setTemplateXml(readTemplate(QStringLiteral("1002-nota-ticket.xml"))));
    addSale(r);
    // Guards the premise of the test: the line descriptions must come from a band other than the
    // detail, or hiding the detail would take them away too.
    ASSERT_GT(r.reportTemplate()->groupCount(), 0);
    // The same Report is laid out twice with a different visibility, so layout() has to start
    // again from the current settings instead of returning an earlier result.
    r.setBandVisible(QStringLiteral("detail"), false);
    const QString shown = r.layout().texts(0).join(QLatin1Char('\n'));
    EXPECT_FALSE(shown.contains(QStringLiteral("Pan dulce")));
    EXPECT_TRUE(shown.contains(QStringLiteral("Paquete desayuno")));
    EXPECT_TRUE(shown.contains(QStringLiteral("Queso fresco kg")));
    r.setBandVisible(QStringLiteral("detail"), true);
    const QStringList again = r.layout().texts(0);
    EXPECT_TRUE(again.join(QLatin1Char('\n')).contains(QStringLiteral("Pan dulce")));
    // Visible again means "as the condition says": lines without parts print no empty part row.
    EXPECT_FALSE(again.contains(QStringLiteral(" ")));
}

// Groups break on each change of the field, their footers sum only their own
// rows, and a band hidden by its condition leaves no trace.
TEST(ReportPrint, GroupBandsAndHiddenBandsPrintInOrder)
{
    Report r;
    QString error;
    ASSERT_TRUE(r.setTemplateXml(R"(<report><page roll="80"/>
      <detail pipeline="Ventas" height="4" visibleIf="QTY &gt; 0">
        <group field="CATEGORIA">
          <header height="4"><text x="0" y="0" w="70" h="4">== [CATEGORIA] ([count()]) ==</text></header>
          <footer height="4"><text x="0" y="0" w="70" h="4">Subtotal [CATEGORIA]: [sum(Ventas.TOTAL)|$#,##0.00]</text></footer>
        </group>
        <text x="0" y="0" w="70" h="4">[DESC]</text>
      </detail>
      <summary height="4"><text x="0" y="0" w="70" h="4">Total: [sum(Ventas.TOTAL)|$#,##0.00]</text></summary>
      <summary height="4" visibleIf="Ventas.CATEGORIA = 'Nunca'"><text x="0" y="0" w="70" h="4">oculto</text></summary>
    </report>)", &error)) << error.toStdString();
    // Rows of one category stand together because a change of value starts a new group: with Queso
    // between Agua and Leche, Bebidas would print two headers and two subtotals.
    r.addPipeline(Pipeline::fromRows(QStringLiteral("Ventas"), {
        {{"CATEGORIA", "Bebidas"}, {"DESC", "Agua"}, {"QTY", 1}, {"TOTAL", "10.10"}},
        {{"CATEGORIA", "Bebidas"}, {"DESC", "Jugo"}, {"QTY", 0}, {"TOTAL", "0"}},
        {{"CATEGORIA", "Bebidas"}, {"DESC", "Leche"}, {"QTY", 2}, {"TOTAL", "20.20"}},
        {{"CATEGORIA", "Lácteos"}, {"DESC", "Queso"}, {"QTY", 1}, {"TOTAL", "0.70"}},
    }));
    // Jugo has QTY 0, so its band is hidden, but it is still a row of its group: the header counts
    // 3 while two lines print. The header also comes before the rows it counts, so the group's
    // extent must be known by then. The subtotals are 10.10 + 0 + 20.20 = 30.30 and 0.70, which
    // make the 31.00 of the summary.
    const QStringList expected = {
        "== Bebidas (3) ==", "Agua", "Leche", "Subtotal Bebidas: $30.30",
        "== Lácteos (1) ==", "Queso", "Subtotal Lácteos: $0.70",
        "Total: $31.00",
    };
    EXPECT_EQ(r.layout().texts(0), expected);
}

// Each master row prints its own linked rows, and only those.
TEST(ReportPrint, SubDetailPrintsTheRowsLinkedToEachMasterRow)
{
    Report r;
    QString error;
    ASSERT_TRUE(r.setTemplateXml(R"(<report><page size="A4"/>
      <detail pipeline="Pedidos" height="5">
        <text x="0" y="0" w="100" h="5">Pedido [ID] de [CLIENTE]</text>
        <subDetail pipeline="Partidas" masterField="ID" linkField="ID_PEDIDO" height="5">
          <text x="10" y="0" w="100" h="5">- [QTY|0.##] [DESC]</text>
        </subDetail>
      </detail>
    </report>)", &error)) << error.toStdString();
    r.addPipeline(Pipeline::fromRows(QStringLiteral("Pedidos"), {{{"ID", 1}, {"CLIENTE", "Ana"}}, {{"ID", 2}, {"CLIENTE", "Luis"}}, {{"ID", 3}, {"CLIENTE", "Eva"}}}));
    // The first link value is the text "2" and the third the number 2; both must match the
    // master's numeric ID. The rows are out of order on purpose: each master picks its own and
    // keeps the pipeline's order, so Tornillos prints before Cable. Pedido 3 has no rows and
    // prints only its own line.
    r.addPipeline(Pipeline::fromRows(QStringLiteral("Partidas"), {
        {{"ID_PEDIDO", "2"}, {"QTY", 3}, {"DESC", "Tornillos"}},
        {{"ID_PEDIDO", 1}, {"QTY", 1}, {"DESC", "Martillo"}},
        {{"ID_PEDIDO", 2}, {"QTY", 0.5}, {"DESC", "Cable"}},
    }));
    const QStringList expected = {"Pedido 1 de Ana", "- 1 Martillo", "Pedido 2 de Luis", "- 3 Tornillos", "- 0.5 Cable", "Pedido 3 de Eva"};
    EXPECT_EQ(r.layout().texts(0), expected);
}

// A long report breaks pages above the footer: every page has its header and
// "Página n de N", no row is lost or repeated, the summary ends the last page.
// A column of amounts repeats its values from row to row; each row still
// prints its own, whatever the row before held.
TEST(ReportPrint, MaskedFieldsPrintEachRowsOwnValue)
{
    Report r;
    QString error;
    ASSERT_TRUE(r.setTemplateXml(R"(<report><page size="Letter" margins="10 10 10 10"/>
      <detail pipeline="Precios" height="6">
        <field x="0" y="0" w="40" h="6" field="PRICE" format="$#,##0.00" align="right"/>
        <field x="40" y="0" w="40" h="6" field="QTY" format="#,##0.##"/>
      </detail>
    </report>)", &error)) << error.toStdString();
    // Each entry holds a price, a quantity and the texts they must print. Values repeat, change
    // and come back (10, 10, 12.5, 10, null, 10), so a formatted text carried over from the row
    // before would show. A null prints no text item at all, which is why those entries expect one
    // text instead of two. Text and numeric variants are mixed because a column may change type
    // between rows.
    const std::vector<std::tuple<QVariant, QVariant, QStringList>> cases = {
        {QStringLiteral("10"), QStringLiteral("2"), {QStringLiteral("$10.00"), QStringLiteral("2")}},
        {QStringLiteral("10"), QStringLiteral("2"), {QStringLiteral("$10.00"), QStringLiteral("2")}},
        {QStringLiteral("12.5"), QStringLiteral("2.5"), {QStringLiteral("$12.50"), QStringLiteral("2.5")}},
        {QStringLiteral("10"), QStringLiteral("2"), {QStringLiteral("$10.00"), QStringLiteral("2")}},
        {QVariant(), QStringLiteral("2"), {QStringLiteral("2")}},
        {QStringLiteral("10"), QVariant(), {QStringLiteral("$10.00")}},
        {QStringLiteral("abc"), QStringLiteral("1234.567"), {QStringLiteral("abc"), QStringLiteral("1,234.57")}},
        {QStringLiteral("abc"), QStringLiteral("1234.567"), {QStringLiteral("abc"), QStringLiteral("1,234.57")}},
        {12.5, 3, {QStringLiteral("$12.50"), QStringLiteral("3")}},
        {QStringLiteral("1234.5"), QStringLiteral("0"), {QStringLiteral("$1,234.50"), QStringLiteral("0")}},
    };
    QList<QVariantMap> rows;
    QStringList expected;
    for (const auto &[price, qty, texts] : cases) {
        rows.append({{"PRICE", price}, {"QTY", qty}});
        expected << texts;
    }
    r.addPipeline(Pipeline::fromRows(QStringLiteral("Precios"), rows));
    const Document doc = r.layout();
    // Ten rows of 6 mm take 60 mm, well within a Letter page, so the texts of page 0 are those of
    // every row.
    ASSERT_EQ(doc.pageCount(), 1);
    EXPECT_EQ(doc.texts(0), expected);
}

// The rows alone need 100 × 6 = 600 mm. A Letter page is 279.4 mm high and keeps 241.4 mm after 20
// mm of margins, 10 mm of header and 8 mm of footer, so two pages hold at most 482.8 mm and a
// third is needed.
TEST(ReportPrint, MultiPageReportRepeatsPageHeaderAndFooter)
{
    Report r;
    QString error;
    ASSERT_TRUE(r.setTemplateXml(R"(<report><page size="Letter" margins="10 10 10 10"/>
      <pageHeader height="10"><text x="0" y="0" w="150" h="8" bold="1">Listado de productos</text></pageHeader>
      <title height="8"><text x="0" y="0" w="150" h="8">Solo en la primera hoja</text></title>
      <detail pipeline="Productos" height="6">
        <text x="0" y="0" w="40" h="6">[CODE]</text>
        <field x="40" y="0" w="40" h="6" field="PRICE" format="$#,##0.00" align="right"/>
      </detail>
      <summary height="8"><text x="0" y="0" w="150" h="8">Productos: [count(Productos)]</text></summary>
      <pageFooter height="8"><text x="0" y="0" w="190" h="6" align="right">Página [#page] de [#pages]</text></pageFooter>
    </report>)", &error)) << error.toStdString();
    QList<QVariantMap> rows;
    // The code is padded to four digits, P0001 to P0100, so it always has five characters; the
    // filter below picks the codes out of the page by that length. The price follows the row
    // number, so $100.25 in the PDF shows that the last row got there.
    for (int i = 1; i <= 100; ++i)
        rows.append({{"CODE", QStringLiteral("P%1").arg(i, 4, 10, QLatin1Char('0'))}, {"PRICE", QStringLiteral("%1.25").arg(i)}});
    r.addPipeline(Pipeline::fromRows(QStringLiteral("Productos"), rows));

    const Document doc = r.layout();
    ASSERT_GE(doc.pageCount(), 3);
    QStringList codes;
    for (int p = 0; p < doc.pageCount(); ++p) {
        const QStringList texts = doc.texts(p);
        EXPECT_EQ(texts.first(), QStringLiteral("Listado de productos")) << "page " << p;
        // Even the first page carries the final total, which is known only once all rows have been
        // placed.
        EXPECT_EQ(texts.last(), QStringLiteral("Página %1 de %2").arg(p + 1).arg(doc.pageCount()));
        EXPECT_EQ(texts.contains(QStringLiteral("Solo en la primera hoja")), p == 0);
        for (const QString &t : texts) {
            // Other texts on the page also begin with P, such as "Productos: 100" and the footer,
            // but none of them is five characters long.
            if (t.startsWith(QLatin1Char('P')) && t.size() == 5)
                codes << t;
        }
        // Nothing is painted over the footer's strip.
        for (const DrawItem &item : doc.pages[p].items) {
            if (item.text.startsWith(QStringLiteral("Página")))
                continue;
            // The 10 is the bottom margin and the 8 the height of the footer band, so on Letter
            // nothing else may end below 261.4 mm. The tiny allowance absorbs the rounding of band
            // heights added one after another. The footer's own text is skipped above because it
            // belongs in that strip.
            EXPECT_LE(item.rect.bottom(), doc.pageSize.height() - 10 - 8 + 1e-6) << item.text.toStdString();
        }
    }
    EXPECT_EQ(codes.size(), 100);
    EXPECT_EQ(codes.first(), QStringLiteral("P0001"));
    EXPECT_EQ(codes.last(), QStringLiteral("P0100"));
    EXPECT_TRUE(doc.texts(doc.pageCount() - 1).contains(QStringLiteral("Productos: 100")));

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("listado.pdf"));
    ASSERT_TRUE(r.printToPdf(pdf, &error)) << error.toStdString();
    EXPECT_EQ(pdfPages(pdf), doc.pageCount());
    const QString text = pdfText(pdf);
    // arg() replaces both %1 marks with the same number, so this looks for the footer of the last
    // page, for example "Página 3 de 3".
    EXPECT_TRUE(text.contains(QStringLiteral("Página %1 de %1").arg(doc.pageCount())));
    EXPECT_TRUE(text.contains(QStringLiteral("$100.25")));
}

// A roll is one page as long as its content, however many lines it holds.
TEST(ReportPrint, RollPageGrowsWithItsLines)
{
    const QByteArray xml = R"(<report><page roll="58" margins="2 3 2 3"/>
      <detail pipeline="L" height="4"><text x="0" y="0" w="54" h="4" grow="1">[T]</text></detail></report>)";
    // Lays out the rows in a fresh Report and returns the length of the paper in millimetres,
    // checking on the way that a roll stays a single page.
    auto length = [&](const QList<QVariantMap> &rows) {
        Report r;
        r.setTemplateXml(xml);
        r.addPipeline(Pipeline::fromRows(QStringLiteral("L"), rows));
        const Document d = r.layout();
        EXPECT_EQ(d.pageCount(), 1);
        return d.pageSize.height();
    };
    QList<QVariantMap> ten;
    for (int i = 0; i < 10; ++i)
        ten.append({{"T", "x"}});
    // Top margin, ten bands of 4 mm and bottom margin: 46 mm, with no minimum length and no unused
    // paper at the end.
    EXPECT_DOUBLE_EQ(length(ten), 3 + 10 * 4 + 3);
    // The text has 320 characters and cannot fit on one line of 54 mm. With grow="1" the single
    // band must stretch; the check asks for more than 14 mm, the length two plain bands would
    // give.
    QList<QVariantMap> longLine = {{{"T", QString(QStringLiteral("palabra ")).repeated(40)}}};
    EXPECT_GT(length(longLine), 3 + 2 * 4 + 3) << "a wrapped description makes its band taller";
}

// A faulty template is refused with the line at fault, and a misspelt field
// prints empty but is reported.
TEST(ReportPrint, TemplateFaultsAreReported)
{
    const struct { const char *name; const char *xml; const char *needle; } broken[] = {
        {"not xml", "<report><title></report>", "línea 1"},
        {"unknown element", "<report>\n<title height=\"4\"><circle/></title></report>", "línea 2"},
        {"bad number", "<report><title height=\"alto\"/></report>", "height"},
        {"detail without pipeline", "<report><detail height=\"4\"/></report>", "pipeline"},
        {"bad condition", "<report><title height=\"4\" visibleIf=\"A = (\"/></report>", "operando"},
    };
    for (const auto &b : broken) {
        QString error;
        EXPECT_EQ(Template::parse(b.xml, &error), nullptr) << b.name;
        EXPECT_TRUE(error.contains(QString::fromUtf8(b.needle))) << b.name << ": " << error.toStdString();
    }
    Report r;
    // The misspelt field prints as nothing and the text around it stays, so A and B meet as "AB".
    // The list of warnings is compared whole, which also rules out a second report of the same
    // field.
    ASSERT_TRUE(r.setTemplateXml("<report><title height=\"4\"><text x=\"0\" y=\"0\" w=\"50\" h=\"4\">A[Docs.FOLOI]B</text></title></report>"));
    r.addPipeline(Pipeline::fromRows(QStringLiteral("Docs"), {{{"FOLIO", 1}}}));
    const Document d = r.layout();
    EXPECT_EQ(d.texts(0), QStringList{QStringLiteral("AB")});
    EXPECT_EQ(d.warnings, QStringList{QStringLiteral("campo desconocido: Docs.FOLOI")});
}

namespace {
// Builds a template with the given number of sub-details, each inside the one before and all
// reading pipeline P. When linked, a row opens only the rows with its own ID; unlinked, each row
// opens all the rows again. The report carries a name because the refusal message must quote it.
QByteArray nestedSubDetails(int levels, bool linked)
{
    QByteArray xml = "<report name=\"Pedidos anidados\"><detail pipeline=\"P\" height=\"0\">";
    for (int i = 0; i < levels; ++i)
        xml += linked ? "<subDetail pipeline=\"P\" masterField=\"ID\" linkField=\"ID\" height=\"0\">"
                      : "<subDetail pipeline=\"P\" height=\"0\">";
    for (int i = 0; i < levels; ++i)
        xml += "</subDetail>";
    return xml + "</detail></report>";
}
} // namespace

// Sub-details nest a few levels at most: a damaged template nested deeper is refused with a
// message naming it, however deep it goes, instead of overflowing the stack.
TEST(ReportPrint, DeeplyNestedSubDetailsAreRefusedByName)
{
    QString error;
    // The limit itself must still parse and one level more must not, which pins the boundary from
    // both sides. The larger depths show that the refusal does not depend on how far beyond the
    // limit the template goes.
    EXPECT_NE(Template::parse(nestedSubDetails(Template::MaxSubDetailDepth, true), &error), nullptr) << error.toStdString();
    for (int levels : {Template::MaxSubDetailDepth + 1, 20, 200000}) {
        // Cleared on each turn, so a message left by the previous depth cannot satisfy the check.
        error.clear();
        EXPECT_EQ(Template::parse(nestedSubDetails(levels, true), &error), nullptr) << levels;
        EXPECT_TRUE(error.contains(QStringLiteral("\"Pedidos anidados\""))) << levels << ": " << error.toStdString();
    }
}

// Unlinked sub-details multiply the rows by each level: the layout stops at its bound and says so.
TEST(ReportPrint, LayoutStopsAtItsBandBound)
{
    Report r;
    QString error;
    ASSERT_TRUE(r.setTemplateXml(nestedSubDetails(Template::MaxSubDetailDepth, false), &error)) << error.toStdString();
    QList<QVariantMap> rows;
    for (int i = 0; i < 100; ++i)
        rows.append({{"ID", i}});
    r.addPipeline(Pipeline::fromRows(QStringLiteral("P"), rows)); // 100^5 bands unbounded
    const Document d = r.layout();
    // Reaching the bound is no failure: layout() still returns a document, with a single warning.
    // The limit is met deep inside nested loops, so the warning must not be repeated as each level
    // ends.
    EXPECT_EQ(d.warnings, QStringList{QStringLiteral("el informe se cortó en %1 bandas").arg(MaxBandsPerDocument)});
}

// Texts are painted where the painter's own text drawing puts them: in every
// alignment of their box, the same text again in another place or font, cut
// to the box when it overflows, wrapped over lines, with a tab, right to left,
// and under a box painted after them.
TEST(ReportPrint, TextsPaintWhereThePainterDrawsThem)
{
    FontSpec regular;
    regular.size = 9;
    FontSpec bold = regular;
    bold.bold = true;
    FontSpec large = regular;
    large.size = 14;
    // The box is in millimetres and the flags are those QPainter::drawText takes, so one case can
    // feed both ways of painting.
    struct Case
    {
        QRectF rect;
        int flags;
        QString text;
        FontSpec font;
    };
    // The same amount comes in regular, in bold and in regular again at another place, so work
    // kept from an earlier text may be reused only with the right font and position. The 14 point
    // text is too wide for its 15 mm box, and the last one lies partly under the cover.
    const std::vector<Case> cases = {
        {{2, 2, 30, 5}, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("$1,234.50"), regular},
        {{2, 8, 30, 5}, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("$1,234.50"), regular},
        {{2, 14, 30, 5}, Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("$1,234.50"), bold},
        {{2, 20, 30, 5}, Qt::AlignRight | Qt::AlignBottom, QStringLiteral("Ñandú pequeño"), regular},
        {{2, 26, 15, 3}, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("NOMBRE QUE NO CABE"), large},
        {{2, 32, 30, 5}, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("$1,234.50"), regular},
        {{40, 2, 40, 20}, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
         QStringLiteral("Texto que se parte en varias líneas dentro de su caja"), regular},
        {{40, 24, 40, 5}, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("con\ttabulador"), regular},
        {{40, 30, 40, 5}, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("שלום עולם"), regular},
        {{2, 38, 40, 5}, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("TAPADO POR LA CAJA"), regular},
    };
    // The cover begins at 15 mm, inside the text box that runs from 2 to 42 mm, so the first 13 mm
    // of that text stay visible and the rest is hidden.
    const QRectF cover(15, 38, 30, 5);

    Document doc;
    doc.pageSize = QSizeF(100, 50);
    doc.pages.emplace_back();
    for (const Case &c : cases) {
        DrawItem item;
        item.rect = c.rect;
        item.flags = c.flags;
        item.text = c.text;
        item.font = c.font;
        doc.pages[0].items.push_back(item);
    }
    // The box is added last because the order of the items decides what covers what. Its pen width
    // of 0 must leave no outline, since the reference image draws the same rectangle with no pen.
    DrawItem box;
    box.kind = DrawItem::Kind::Box;
    box.rect = cover;
    box.penWidth = 0;
    box.fill = Qt::white;
    doc.pages[0].items.push_back(box);

    constexpr double k = 12; // dots per millimetre
    // Both images come from here, so they have the same size and resolution. Qt turns point sizes
    // into pixels through that resolution: 12000 dots per metre are 304.8 dpi, which makes a 9
    // point font about 38 pixels. Left at the default, the letters would not be in scale with
    // boxes placed at 12 dots per millimetre.
    const auto blank = [&] {
        QImage image(int(doc.pageSize.width() * k), int(doc.pageSize.height() * k), QImage::Format_ARGB32_Premultiplied);
        image.setDotsPerMeterX(int(k * 1000));
        image.setDotsPerMeterY(int(k * 1000));
        image.fill(Qt::white);
        return image;
    };
    const auto device = [&](const QRectF &mm) { return QRectF(mm.x() * k, mm.y() * k, mm.width() * k, mm.height() * k); };

    QImage painted = blank();
    {
        // The inner scope ends the painter before the image is read.
        QPainter p(&painted);
        paintPage(p, doc, 0, k);
    }
    QImage expected = blank();
    {
        QPainter p(&expected);
        p.setPen(Qt::black);
        for (const Case &c : cases) {
            // This is the reference: plain drawText calls with the same font, box and flags, in
            // the same order as the items.
            p.setFont(toQFont(c.font));
            p.drawText(device(c.rect), c.flags, c.text);
        }
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRect(device(cover));
    }
    // Counts the pixels that differ instead of checking each one, since a fault would otherwise
    // print up to 1200 × 600 failures. The comparison is exact, so smoothed letter edges must
    // match too.
    int differing = 0;
    for (int y = 0; y < painted.height(); ++y) {
        for (int x = 0; x < painted.width(); ++x)
            differing += painted.pixel(x, y) != expected.pixel(x, y);
    }
    EXPECT_EQ(differing, 0);
    // The long text is cut at its box, the covered one under the box.
    const auto inked = [&](const QRectF &mm) {
        // The box is widened outward to whole pixels and then kept inside the image, because
        // pixel() needs valid coordinates. Only a grey below 128 counts as ink, so the faint edge
        // of a letter does not.
        const QRect r = device(mm).toAlignedRect().intersected(painted.rect());
        for (int y = r.top(); y <= r.bottom(); ++y) {
            for (int x = r.left(); x <= r.right(); ++x) {
                if (qGray(painted.pixel(x, y)) < 128)
                    return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(inked({2, 26, 15, 3}));
    // The probes keep half a millimetre away from the edges they test: the long text's box ends at
    // 17 mm and this one starts at 17.5, the visible part of the covered text is read up to 14.5
    // where the cover starts at 15, and the cover itself is narrowed on both sides. Smoothed
    // pixels on an edge therefore cannot decide the result.
    EXPECT_FALSE(inked({17.5, 26, 20, 3}));
    EXPECT_TRUE(inked({2, 38, 12.5, 5}));
    EXPECT_FALSE(inked(cover.adjusted(0.5, 0, -0.5, 0)));
}

// The words of a PDF with their boxes in points, in reading order.
struct PdfWord
{
    QString text;
    QRectF box;
};
// Reads the output of pdftotext -bbox, which gives each word its corners, with a regular
// expression; group 5 is the word as it stands in the markup, entities included. That is enough
// here, as both files compared go through the same steps. If the tool fails the list is empty, so
// callers must check its size.
std::vector<PdfWord> pdfWords(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    p.waitForFinished(60000);
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    std::vector<PdfWord> words;
    for (auto it = word.globalMatch(QString::fromUtf8(p.readAllStandardOutput())); it.hasNext();) {
        const auto m = it.next();
        words.push_back({m.captured(5), QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                               QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))});
    }
    return words;
}

// A long report puts its texts together from letters and pairs of letters
// laid out once; kerned pairs, ligatures, accents and glyphs of other fonts
// must still land where drawText puts them, to within the PDF's rounding.
TEST(ReportPrint, ManyTextsInAPdfSitWhereThePainterDrawsThem)
{
    // The stems cover the hard cases: pairs that fonts draw closer together (AV, To, LT), the ffi
    // and fl ligatures, letters that may come from another font, and an accent written as a
    // separate combining character after its letter.
    const QStringList stems = {
        QStringLiteral("AVATAR TOYOTA"),        QStringLiteral("office flujo efficient"),
        QStringLiteral("Wa To Te r. y, LT Yo"), QStringLiteral("Ñandú pequeño ÁÉÍÓÚ"),
        QStringLiteral("$1,234.50"),            QStringLiteral("CÓDIGO C-12/7"),
        QStringLiteral("«texto» ¿qué? ¡sí!"),   QStringLiteral("agua fría · 3½ °C"),
        QStringLiteral("Ωμέγα y ĳ"),            QStringLiteral("a\u0301cento"),
    };
    FontSpec regular;
    regular.size = 9;
    FontSpec bold = regular;
    bold.bold = true;
    constexpr int Rows = 50;
    Document doc;
    doc.pageSize = QSizeF(210, 297);
    // 600 texts at 50 a page make 12 pages. The number at the end makes every text different, so a
    // whole text laid out earlier can never serve for a later one. Alignment changes every third
    // item and the font every fourth, which mixes both over the stems.
    for (int i = 0; i < 600; ++i) {
        if (i % Rows == 0)
            doc.pages.emplace_back();
        DrawItem item;
        item.rect = QRectF(10, 10 + (i % Rows) * 5, 190, 5);
        item.flags = (i % 3 == 0 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
        item.text = stems[i % stems.size()] + QLatin1Char(' ') + QString::number(i);
        item.font = i % 4 == 0 ? bold : regular;
        doc.pages.back().items.push_back(item);
    }

    QTemporaryDir dir;
    const QString painted = dir.filePath(QStringLiteral("painted.pdf"));
    const QString drawn = dir.filePath(QStringLiteral("drawn.pdf"));
    // Device units per millimetre at 1200 dpi, about 47.24. It has to agree with setResolution()
    // on both writers, or the boxes would be scaled differently from the page.
    constexpr double k = 1200 / 25.4;
    {
        QPdfWriter writer(painted);
        writer.setResolution(1200);
        ASSERT_TRUE(paintDocument(doc, writer, k));
    }
    {
        QPdfWriter writer(drawn);
        writer.setResolution(1200);
        const QPageSize size(doc.pageSize, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
        // The reference sets its page itself, before the painter starts: exactly 210 × 297 mm and
        // no margins. With margins the painter's origin would move inward and every word would
        // seem misplaced.
        writer.setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
        QPainter p(&writer);
        for (int page = 0; page < doc.pageCount(); ++page) {
            // Starting the painter already opens the first page, so a new one is asked for only
            // between pages; otherwise the file would begin with a blank page.
            if (page > 0)
                writer.newPage();
            p.setPen(Qt::black);
            for (const DrawItem &item : doc.pages[page].items) {
                p.setFont(toQFont(item.font));
                const QRectF &r = item.rect;
                p.drawText(QRectF(r.x() * k, r.y() * k, r.width() * k, r.height() * k), item.flags, item.text);
            }
        }
    }
    const std::vector<PdfWord> got = pdfWords(painted);
    const std::vector<PdfWord> want = pdfWords(drawn);
    // Each text has at least one word besides its number, so 600 texts give more than 1200 words.
    // Without this check, two empty lists from a failed pdftotext would compare as equal.
    ASSERT_GT(want.size(), 600u * 2);
    ASSERT_EQ(got.size(), want.size());
    // Whole device units move a glyph by at most half of 1/1200 inch (0.03 pt).
    constexpr double tolerance = 0.05;
    int misplaced = 0;
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].text, want[i].text);
        const QRectF &a = got[i].box;
        const QRectF &b = want[i].box;
        if (std::abs(a.left() - b.left()) > tolerance || std::abs(a.right() - b.right()) > tolerance
            || std::abs(a.top() - b.top()) > tolerance || std::abs(a.bottom() - b.bottom()) > tolerance) {
            // Only the first five misplaced words are described, since one fault tends to shift
            // many; the total is still checked after the loop.
            if (++misplaced <= 5)
                ADD_FAILURE() << got[i].text.toStdString() << " at " << a.left() << "-" << a.right() << ", drawn at "
                              << b.left() << "-" << b.right();
        }
    }
    EXPECT_EQ(misplaced, 0);
}

// Barcodes and QR codes come out as bars; data a symbology cannot hold is
// reported instead of printing a wrong symbol.
TEST(ReportPrint, BarcodesEncodeOrReportTheirData)
{
    Report r;
    // The same token goes into a QR code and into an EAN-13. It holds letters and a # sign, which
    // QR can encode, while EAN-13 takes digits only.
    ASSERT_TRUE(r.setTemplateXml(R"(<report><page roll="80"/><title height="40">
      <barcode x="0" y="0" w="60" h="15">[Docs.DOC_NO]</barcode>
      <qr x="0" y="16" w="20" h="20">[Docs.TOKEN]</qr>
      <barcode x="30" y="16" w="40" h="15" type="ean13">[Docs.TOKEN]</barcode>
    </title></report>)"));
    r.addPipeline(Pipeline::fromRows(QStringLiteral("Docs"), {{{"DOC_NO", "A-4711"}, {"TOKEN", "15#X7KQ2P"}}}));
    const Document d = r.layout();
    int codes = 0;
    for (const DrawItem &item : d.pages[0].items) {
        if (item.kind == DrawItem::Kind::Barcode) {
            ++codes;
            EXPECT_FALSE(item.barcode->bars.empty());
        }
    }
    // Two of the three elements give a symbol. QR codes use the Barcode kind too, and the refused
    // EAN-13 leaves no item at all, only the warning with its data.
    EXPECT_EQ(codes, 2);
    ASSERT_EQ(d.warnings.size(), 1);
    EXPECT_TRUE(d.warnings.first().contains(QStringLiteral("15#X7KQ2P")));
}

// Every default template the seeding loads parses and lays out, and the
// index names each internal number the program prints exactly once.
TEST(ReportPrint, DefaultTemplatesAllLoadFromTheIndex)
{
    QFile f(sourceDir() + QStringLiteral("/data/reports/index.json"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
    // A file that is not valid JSON gives an empty array here, so the loop would check nothing;
    // the list of required numbers below is what then fails.
    const QJsonArray index = QJsonDocument::fromJson(f.readAll()).array();
    QList<int> numbers;
    QStringList names;
    for (const QJsonValue &v : index) {
        const QJsonObject o = v.toObject();
        // A null number marks a template without an internal number. It is left out because
        // toInt() would turn it into 0, and two of those would look like a repeated number.
        if (!o.value(QStringLiteral("number")).isNull())
            numbers << o.value(QStringLiteral("number")).toInt();
        names << o.value(QStringLiteral("name")).toString();
        const QByteArray xml = readTemplate(o.value(QStringLiteral("file")).toString());
        ASSERT_FALSE(xml.isEmpty()) << o.value(QStringLiteral("file")).toString().toStdString();
        Report r;
        QString error;
        ASSERT_TRUE(r.setTemplateXml(xml, &error)) << o.value(QStringLiteral("file")).toString().toStdString() << ": " << error.toStdString();
        // No pipeline is added, so each template must also lay out without data, on a single page.
        EXPECT_EQ(r.layout().pageCount(), 1);
    }
    // Sorting comes first because adjacent_find compares only neighbours: with 1, 700, 1 unsorted,
    // the repeated 1 would go unseen.
    std::sort(numbers.begin(), numbers.end());
    for (int n : {1, 700, 1000, 1001, 1002, 1003, 1004, 1010, 1016, 1017, 1018, 1028, 1032, 1034, 1043})
        EXPECT_TRUE(numbers.contains(n)) << n;
    EXPECT_EQ(std::adjacent_find(numbers.begin(), numbers.end()), numbers.end()); // one template per number
    EXPECT_TRUE(names.contains(QStringLiteral("Salida")));
    // The set drops repeated names, so it is smaller than the list as soon as two templates share
    // one.
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), names.size()) << "template names are the keys they load by";
}

// A pipeline built from an open query keeps its rows after the query is
// reused, and its upper-case column names answer the template's spelling.
TEST(ReportPrint, PipelineFromQueryKeepsItsRows)
{
    // The folder is declared outside the block so that the database file outlives its connection.
    QTemporaryDir dir;
    {
        // The connection has a name of its own, so the default one stays untouched. Database and
        // query live inside the block because removeDatabase() needs every object that uses the
        // connection to be gone.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("report_pipeline"));
        db.setDatabaseName(dir.filePath(QStringLiteral("local.db")));
        ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("create table parts (SEQ integer, DESC_SHORT text, TOTAL text)")));
        ASSERT_TRUE(q.prepare(QStringLiteral("insert into parts values (?, ?, ?)")));
        // The totals are stored as text, so 0.10 + 0.20 reaches the summary as decimals and prints
        // $0.30.
        for (const auto &[seq, desc, total] : {std::tuple{1, "Clavo", "0.10"}, std::tuple{2, "Pija", "0.20"}}) {
            q.addBindValue(seq);
            q.addBindValue(QString::fromUtf8(desc));
            q.addBindValue(QString::fromUtf8(total));
            ASSERT_TRUE(q.exec());
        }
        ASSERT_TRUE(q.exec(QStringLiteral("select SEQ, DESC_SHORT, TOTAL from parts order by SEQ")));
        Report r;
        r.addPipeline(Pipeline::fromQuery(QStringLiteral("DocsItems"), q));
        // Running another statement discards the first result, so the rows below can come only
        // from what the pipeline holds.
        q.exec(QStringLiteral("select 1"));
        // The template is set after the pipeline here, the reverse of most tests above, so the two
        // steps may come in either order. It also writes the pipeline's name in two different
        // ways, docsitems and DocsItems, and both must find it.
        ASSERT_TRUE(r.setTemplateXml(R"(<report><page roll="80"/>
          <detail pipeline="docsitems" height="4"><text x="0" y="0" w="70" h="4">[seq] [Desc_Short]</text></detail>
          <summary height="4"><text x="0" y="0" w="70" h="4">[sum(DocsItems.total)|$0.00]</text></summary></report>)"));
        EXPECT_EQ(r.layout().texts(0), (QStringList{QStringLiteral("1 Clavo"), QStringLiteral("2 Pija"), QStringLiteral("$0.30")}));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("report_pipeline"));
}

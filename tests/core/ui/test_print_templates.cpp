// Template printing of sales documents: what the printed ticket holds, where
// each template number prints, the terminal's own copy and unknown numbers.

#include "core/seams/CoreSeams.h"
#include "core/session/Config.h"
#include "core/print/TemplatePrint.h"
#include "core/modules/dm_datalocal.h"
#include "test_print_fixture.h"

#include <QFile>
#include <QSqlQuery>
#include <gtest/gtest.h>

using printtest::NoteLine;

namespace {

class TemplatePrinting : public qvtest::CoreTest {
protected:
    void SetUp() override
    {
        qvtest::CoreTest::SetUp();
        connectMain();
        AppConfig = TConfig();
    }
    void TearDown() override
    {
        AppConfig = TConfig();
        qvtest::CoreTest::TearDown();
    }
    int note()
    {
        return printtest::insertNote(4711, {{"TOR-01", "Tornillo hexagonal 1/4", 10, "2.5000", "25.0000"},
                                            {"KIT-02", "Juego de llaves", 1, "159.0000", "159.0000"}});
    }
    void setTerminalCopy(int number, int typePrint, const QByteArray &xml)
    {
        QSqlQuery q = dmData->localQuery();
        q.prepare("update tbl_report set type_print = ?, report = ? where id_internal = ?");
        q.addBindValue(typePrint);
        q.addBindValue(xml);
        q.addBindValue(number);
        ASSERT_TRUE(q.exec());
    }
};

const QByteArray kTerminalTicket =
    "<report name=\"Copia\" printer=\"%1\"><page roll=\"80\" margins=\"2 2 2 2\"/>"
    "<title height=\"5\"><text x=\"0\" y=\"0\" w=\"76\" h=\"5\">COPIA DE TERMINAL [Docs.DOC_NO]</text></title>"
    "</report>";

} // namespace

// The ticket as a PDF holds the folio, every line, the total, the words of
// the amount and the change.
TEST_F(TemplatePrinting, TicketPdfHoldsFolioLinesTotalAndWords)
{
    const QString path = dmData->printToFileSend(note(), 1002, QStringLiteral("nota_4711"));
    ASSERT_EQ(path, dmData->PATH_TMP + "nota_4711.pdf");
    ASSERT_TRUE(QFile::exists(path));
    const QString text = printtest::pdfText(path);
    EXPECT_TRUE(text.contains("Folio: 4711")) << qPrintable(text);
    EXPECT_TRUE(text.contains("Tornillo hexagonal 1/4"));
    EXPECT_TRUE(text.contains("Juego de llaves"));
    EXPECT_TRUE(text.contains("$184.00"));
    EXPECT_TRUE(text.contains("CIENTO OCHENTA Y CUATRO PESOS 00/100 M.N."));
    EXPECT_TRUE(text.contains("EFECTIVO"));
    EXPECT_TRUE(text.contains("$16.00"));
    QFile::copy(path, qvtest::outputFolder() + "/ticket-1002.pdf");
}

// A file name from outside never leaves the temporary folder.
TEST_F(TemplatePrinting, PdfFileNameKeepsToTheTemporaryFolder)
{
    const QString path = dmData->printToFileSend(note(), 1002, QStringLiteral("../../fuera"));
    EXPECT_EQ(path, dmData->PATH_TMP + "fuera.pdf");
    EXPECT_TRUE(QFile::exists(path));
}

// Kit parts print under their line only when the document has parts and the
// server switch is on; the lines themselves (the group band) always print,
// and the discount band stays hidden on lines without discount.
TEST_F(TemplatePrinting, KitTicketShowsPartsBySetting)
{
    AppConfig.FBPrnTickets = 1;
    const int id = note();
    printtest::insertKitPart(id, 2, 1, "Llave de 10 mm");
    printtest::insertKitPart(id, 2, 1, "Llave de 13 mm");

    struct Case {
        int setting;
        bool partsShown;
    };
    for (const Case c : {Case{1, true}, Case{0, false}}) {
        SCOPED_TRACE(c.setting);
        printtest::setConfigInt("B_SHOWPARTS_KIT", c.setting);
        printtest::PreviewCatcher preview;
        dmData->printDocument(id, 1002, false, false);
        ASSERT_TRUE(preview.opened());
        EXPECT_TRUE(preview.text().contains("Juego de llaves"));
        EXPECT_TRUE(preview.text().contains("Tornillo hexagonal 1/4"));
        EXPECT_EQ(preview.text().contains("Llave de 13 mm"), c.partsShown) << qPrintable(preview.text());
        EXPECT_EQ(preview.text().count("Juego de llaves"), 1);
        EXPECT_FALSE(preview.text().contains("Descuento"));
    }
}

// With the switch on, a document without kit rows prints its lines once each.
TEST_F(TemplatePrinting, KitTicketWithoutPartsPrintsPlainLines)
{
    AppConfig.FBPrnTickets = 1;
    printtest::setConfigInt("B_SHOWPARTS_KIT", 1);
    EXPECT_EQ(dmDatalocal->count_partes_kit(note()), 0);
    printtest::PreviewCatcher preview;
    dmData->printDocument(note(), 1002, false, false);
    ASSERT_TRUE(preview.opened());
    EXPECT_EQ(preview.text().count("Tornillo hexagonal 1/4"), 1);
}

// The printer and preview of each template number, for the business's
// templates and for a terminal's own copy.
TEST(TemplatePrintTargets, PrinterAndPreviewFollowTheNumber)
{
    TConfig config;
    config.FPrnTickets = "tickets";
    config.FPrnBill = "carta";
    struct Case {
        int number;
        bool terminalCopy;
        int previewTickets, previewBill;
        const char *printer;
        bool preview;
    };
    const Case cases[] = {
        {1, false, 0, 1, "tickets", false},
        {1002, false, 0, 1, "tickets", false},
        {1002, false, 1, 0, "tickets", true},
        {700, false, 1, 0, "carta", false},
        {1000, false, 0, 1, "carta", true},
        {1001, false, 0, 0, "carta", false},
        {1003, false, 0, 0, "", true},
        {1004, false, 0, 0, "", true},
        {1034, false, 0, 0, "", true},
        {1002, true, 1, 0, "tickets", true},
        {1, true, 0, 0, "tickets", false},
        {1000, true, 0, 1, "plantilla", false},
        {1003, true, 1, 1, "plantilla", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.number << (c.terminalCopy ? " terminal" : " global"));
        config.FBPrnTickets = c.previewTickets;
        config.FBPrnBill = c.previewBill;
        const qv::PrintTarget t = qv::printTargetFor(c.number, c.terminalCopy, config, "plantilla");
        EXPECT_EQ(t.printer, QString::fromUtf8(c.printer));
        EXPECT_EQ(t.preview, c.preview);
    }
}

// A terminal copy with type_print 1 wins; 0 and 2 print the business's template.
TEST_F(TemplatePrinting, TerminalCopyWinsOnlyWithItsOwnFormat)
{
    const QByteArray xml = QString::fromUtf8(kTerminalTicket).arg("").toUtf8();
    for (int typePrint : {0, 2, 1}) {
        SCOPED_TRACE(typePrint);
        setTerminalCopy(1010, typePrint, xml);
        const TdmData::TemplateSource s = dmData->findTemplate(1010);
        EXPECT_TRUE(s.found);
        EXPECT_EQ(s.terminalCopy, typePrint == 1);
        EXPECT_EQ(s.xml == xml, typePrint == 1);
    }
    EXPECT_FALSE(dmData->findTemplate(1010, false).terminalCopy);
}

// A terminal copy prints its own layout, and from the terminal's data.
TEST_F(TemplatePrinting, TerminalCopyOfTicketPrintsItsLayout)
{
    AppConfig.FBPrnTickets = 1;
    setTerminalCopy(1002, 1, QString::fromUtf8(kTerminalTicket).arg("").toUtf8());
    printtest::PreviewCatcher preview;
    dmData->printDocument(note(), 1002, false, false);
    ASSERT_TRUE(preview.opened());
    EXPECT_TRUE(preview.text().contains("COPIA DE TERMINAL 4711"));
    EXPECT_FALSE(preview.text().contains("NOTA DE VENTA"));
}

// An unknown number, or a terminal copy whose format is empty, prints
// nothing (no other document's template) and says so.
TEST_F(TemplatePrinting, UnknownNumberPrintsNothingAndSays)
{
    const int id = note();
    setTerminalCopy(1000, 1, QByteArray());
    for (int number : {999, 1000}) {
        SCOPED_TRACE(number);
        messages->asked.clear();
        printtest::PreviewCatcher preview;
        dmData->printDocument(id, number, true, false);
        EXPECT_FALSE(preview.opened());
        ASSERT_EQ(messages->asked.size(), 1u);
        EXPECT_EQ(messages->last(), "No se encontró el formato de impresión.");
    }
    messages->asked.clear();
    EXPECT_TRUE(dmData->printToFileSend(id, 999, "nada").isEmpty());
    EXPECT_FALSE(QFile::exists(dmData->PATH_TMP + "nada.pdf"));
    EXPECT_EQ(messages->last(), "No se encontró el formato de impresión.");
}

// The drawer's codes: decimal bytes separated by commas, blanks and tabs
// ignored; anything that is not a byte is refused.
TEST(DrawerCodes, DecimalBytesOrRefused)
{
    EXPECT_EQ(qv::drawerCodes("27, 112,0,25,250"), QByteArray("\x1B\x70\x00\x19\xFA", 5));
    EXPECT_EQ(qv::drawerCodes("\t27 ,\t7 "), QByteArray("\x1B\x07", 2));
    for (const char *bad : {"27,x", "27,,7", "", "27;112", "256", "-1", "1.5"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(qv::drawerCodes(bad), qv::PrintError);
    }
}

// With no drawer in use nothing is sent, whatever the printer.
TEST_F(TemplatePrinting, NoDrawerInUseSendsNothing)
{
    EXPECT_FALSE(dmData->AbrirCajon("no_importa"));
}

// After a previewed ticket the extra copies go where the printer picker says;
// a template that is not a sales ticket never asks.
TEST_F(TemplatePrinting, PreviewedTicketAsksThePrinterPicker)
{
    AppConfig.FBPrnTickets = 1;
    int asked = 0;
    qv::coreSeams().selectPrinter = [&asked](QStringList &printers) {
        ++asked;
        printers << "qvtest_no_existe";
        return true;
    };
    const int id = note();
    {
        printtest::PreviewCatcher preview;
        dmData->printDocument(id, 1002, true, false);
        EXPECT_TRUE(preview.opened());
    }
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(messages->last().startsWith("No se pudo imprimir en : qvtest_no_existe")) << qPrintable(messages->last());
    {
        printtest::PreviewCatcher preview;
        dmData->printDocument(id, 1, true, false);
        EXPECT_TRUE(preview.opened());
    }
    EXPECT_EQ(asked, 1);
}

// A terminal with no ticket printer chosen, on a computer with no default printer,
// says so rather than naming a printer that is not there.
TEST_F(TemplatePrinting, NoPrinterAtAllIsSaidAsSuch)
{
    if (!dmData->printerOrDefault(QString()).isEmpty())
        GTEST_SKIP() << "this computer has a default printer";
    AppConfig.FPrnTickets.clear();
    AppConfig.FBPrnTickets = 0;
    messages->answers.push_back(mrNo);
    dmData->printDocument(note(), 1002, false, false);
    ASSERT_FALSE(messages->asked.empty());
    EXPECT_TRUE(messages->last().startsWith("No se pudo imprimir: esta terminal no tiene impresora elegida"))
        << qPrintable(messages->last());
}

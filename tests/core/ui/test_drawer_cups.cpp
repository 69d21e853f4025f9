// The cash drawer and printed tickets through a real cupsd: each test makes a
// raw queue of its own whose device is a socket the test listens on, so what
// the printer would receive is read back byte for byte.

#include "core/session/Config.h"
#include "core/print/TemplatePrint.h"
#include "core/ui/WidgetUiPort.h"
#include "core/seams/UiPort.h"
#include "test_frm_helpers.h"
#include "test_print_fixture.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <functional>

#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

class CupsPrinting : public qvtest::CoreTest {
protected:
    void SetUp() override
    {
        qvtest::CoreTest::SetUp();
        QString why;
        ASSERT_TRUE(printtest::cupsReachable(&why)) << qPrintable(why);
        connectMain();
        AppConfig = TConfig();
    }
    void TearDown() override
    {
        AppConfig = TConfig();
        qvtest::CoreTest::TearDown();
    }
    void setDrawer(int inUse, const QString &codes)
    {
        QSqlQuery q = dmData->localQuery();
        q.prepare("update config_hardware set b_use = ?, str_send = ? where n_tipo = 1");
        q.addBindValue(inUse);
        q.addBindValue(codes);
        ASSERT_TRUE(q.exec());
    }
    int note()
    {
        return printtest::insertNote(5120, {{"AGU-20", "Garrafón de agua 20 L", 4, "46.0000", "184.0000"}});
    }
};

} // namespace

// The opening codes reach the printer as exactly these five bytes, in one job.
TEST_F(CupsPrinting, DrawerCodesArriveAsRawBytes)
{
    printtest::RawQueue queue;
    ASSERT_TRUE(queue.ready()) << qPrintable(queue.error());
    setDrawer(1, "27, 112,0,25,250");
    EXPECT_TRUE(dmData->AbrirCajon(queue.name()));
    EXPECT_EQ(queue.receiveJob().toHex(' '), QByteArray("1b 70 00 19 fa"));
}

// A code that is not a number is refused before anything is sent.
TEST_F(CupsPrinting, DrawerCodeThatIsNotANumberSendsNothing)
{
    printtest::RawQueue queue;
    ASSERT_TRUE(queue.ready()) << qPrintable(queue.error());
    setDrawer(1, "27, 112,cero,25,250");
    EXPECT_THROW(dmData->AbrirCajon(queue.name()), qv::PrintError);
    EXPECT_TRUE(queue.receiveJob(3000).isEmpty());
}

// A queue CUPS does not know cannot be opened.
TEST_F(CupsPrinting, DrawerOnUnknownQueueRaises)
{
    setDrawer(1, "27,112,0,25,250");
    try {
        dmData->AbrirCajon("qvtest_no_existe");
        ADD_FAILURE() << "no error raised";
    } catch (const qv::PrintError &e) {
        EXPECT_EQ(e.message(), "No se pudo abrir la impresora.");
    }
}

// Without a preview the ticket goes straight to the ticket printer: the queue
// receives the rendered page, which reads back with the folio and the total.
TEST_F(CupsPrinting, TicketPrintsStraightToTheTicketQueue)
{
    printtest::RawQueue queue;
    ASSERT_TRUE(queue.ready()) << qPrintable(queue.error());
    AppConfig.FPrnTickets = queue.name();
    dmData->printDocument(note(), 1002, false, false);
    EXPECT_TRUE(messages->asked.empty()) << qPrintable(messages->last());
    const QByteArray job = queue.receiveJob();
    ASSERT_TRUE(job.startsWith("%PDF")) << job.left(64).toStdString();
    const QString text = printtest::pdfBytesText(job);
    EXPECT_TRUE(text.contains("Folio: 5120")) << qPrintable(text);
    EXPECT_TRUE(text.contains("Garrafón de agua 20 L"));
    EXPECT_TRUE(text.contains("$184.00"));
}

// With extra printers asked for and no preview, every active extra printer
// gets one more copy; an inactive one gets none.
TEST_F(CupsPrinting, TicketCopiesGoToActiveExtraPrinters)
{
    printtest::RawQueue ticket, extra, inactive;
    for (const auto *q : {&ticket, &extra, &inactive})
        ASSERT_TRUE(q->ready()) << qPrintable(q->error());
    AppConfig.FPrnTickets = ticket.name();
    QSqlQuery q = dmData->localQuery();
    q.prepare("insert into config_otherprint (name_print, activate) values (?, ?)");
    for (const auto &[name, active] : {std::pair{extra.name(), 1}, std::pair{inactive.name(), 0}}) {
        q.addBindValue(name);
        q.addBindValue(active);
        ASSERT_TRUE(q.exec());
    }
    dmData->printDocument(note(), 1002, true, false);
    EXPECT_TRUE(messages->asked.empty()) << qPrintable(messages->last());
    EXPECT_TRUE(ticket.receiveJob().startsWith("%PDF"));
    EXPECT_TRUE(extra.receiveJob().startsWith("%PDF"));
    EXPECT_TRUE(inactive.receiveJob(3000).isEmpty());
}

// A terminal's copy of the letter note prints on the printer saved in the
// template, without preview.
TEST_F(CupsPrinting, TerminalCopyPrintsOnItsTemplatePrinter)
{
    printtest::RawQueue queue;
    ASSERT_TRUE(queue.ready()) << qPrintable(queue.error());
    AppConfig.FBPrnBill = 1;
    const QString xml = QStringLiteral(
        "<report name=\"Copia\" printer=\"%1\"><page roll=\"80\" margins=\"2 2 2 2\"/>"
        "<title height=\"5\"><text x=\"0\" y=\"0\" w=\"76\" h=\"5\">COPIA DE TERMINAL [Docs.DOC_NO]</text></title>"
        "</report>").arg(queue.name());
    QSqlQuery q = dmData->localQuery();
    q.prepare("update tbl_report set type_print = 1, report = ? where id_internal = 1000");
    q.addBindValue(xml.toUtf8());
    ASSERT_TRUE(q.exec());
    printtest::PreviewCatcher preview;
    dmData->printDocument(note(), 1000, false, false);
    EXPECT_FALSE(preview.opened());
    const QByteArray job = queue.receiveJob();
    EXPECT_TRUE(printtest::pdfBytesText(job).contains("COPIA DE TERMINAL 5120"));
}

// A ticket printer that does not exist: the cashier is told in the program's
// own message box and offered the preview, from which the ticket goes to
// another printer or to a PDF. Enter, pressed by habit, goes on without it.
TEST_F(CupsPrinting, MissingTicketPrinterOffersThePreview)
{
    AppConfig.FPrnTickets = "qvtest_no_existe";
    const int id = note();
    qv::uiPort().message = qv::showMessageBox;
    struct Case {
        const char *answer;
        std::function<void(QMessageBox *)> press;
        bool preview;
    };
    const Case cases[] = {
        {"Enter", [](QMessageBox *box) { QTest::keyClick(box, Qt::Key_Return); }, false},
        {"Sí", [](QMessageBox *box) { box->button(QMessageBox::Yes)->click(); }, true},
        {"No", [](QMessageBox *box) { box->button(QMessageBox::No)->click(); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer);
        QString asked;
        qvtest::onNextModal([&](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            ASSERT_NE(box, nullptr);
            asked = box->text();
            c.press(box);
        });
        printtest::PreviewCatcher preview;
        dmData->printDocument(id, 1002, false, false);
        EXPECT_TRUE(asked.startsWith("No se pudo imprimir en : qvtest_no_existe")) << qPrintable(asked);
        EXPECT_TRUE(asked.contains("vista previa")) << qPrintable(asked);
        EXPECT_EQ(preview.opened(), c.preview);
        if (c.preview)
            EXPECT_TRUE(preview.text().contains("Garrafón de agua 20 L")) << qPrintable(preview.text());
    }
}

/*
 * Drives the report designer, the preview window and the printing functions through their widgets
 * and public calls, with one list template and numbered rows as the usual input. The designer
 * tests type XML into the editor and save through a callback that plays the store. The preview
 * tests click the paging buttons, change the zoom and search the grabbed viewport for dark pixels.
 * The printer test writes a PDF and reads its page size back with the external pdfinfo tool.
 * Widgets are found by object name, so renaming one breaks its lookup here.
 */
#include "report_designer.h"
#include "report_preview.h"
#include "report_printer.h"
#include "report_view.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace QvReport;
using namespace QvReportUi;

namespace {

// The pipeline name L and the column N have to match what rows() builds, since [N] is filled from
// the row: N = 1 gives "Renglón 1".
const char *const ListTemplate = R"(<report><page size="Letter"/>
  <pageHeader height="10"><text x="0" y="0" w="100" h="8">Listado</text></pageHeader>
  <detail pipeline="L" height="20"><text x="0" y="0" w="100" h="6">Renglón [N]</text></detail>
  <pageFooter height="8"><text x="0" y="0" w="190" h="6" align="right">Página [#page] de [#pages]</text></pageFooter>
</report>)";

// N counts from 1, so rows(3) carries 1, 2 and 3; a count of 0 gives a pipeline made from an empty
// list.
Pipeline rows(int count)
{
    QList<QVariantMap> list;
    for (int i = 1; i <= count; ++i)
        list.append({{"N", i}});
    return Pipeline::fromRows(QStringLiteral("L"), list);
}

// If pdfinfo cannot be started the result is empty, and the caller's pattern then finds no match
// and stops the test there.
QString pdfInfo(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {path});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

// Saving hands exactly the edited XML to the caller, which stores it; the
// preview follows the edit with the caller's data.
TEST(ReportDesigner, SaveHandsTheEditedTemplateToTheCaller)
{
    DesignerWindow designer;
    PipelineSet data;
    data.add(rows(3));
    designer.setPipelines(data);
    designer.setTemplateXml(ListTemplate);
    QByteArray stored;
    // The lambda writes into a local by reference, and its return value is what tells the designer
    // whether the store succeeded.
    designer.setSaveFunction([&](const QByteArray &xml, QString *) {
        stored = xml;
        return true;
    });
    // The spy has to be connected before the click, because it records only signals emitted after
    // its construction.
    QSignalSpy saved(&designer, &DesignerWindow::templateSaved);

    auto *edit = designer.findChild<QPlainTextEdit *>(QStringLiteral("edtXml"));
    ASSERT_NE(edit, nullptr);
    const QString edited = QString::fromUtf8(ListTemplate).replace(QStringLiteral("Renglón"), QStringLiteral("Línea"));
    edit->setPlainText(edited);
    EXPECT_TRUE(designer.isModified());
    designer.refreshPreview();
    // "Línea" exists only in the edited XML and the 1 only in the rows, so this text proves that
    // both reached the preview.
    EXPECT_TRUE(designer.view()->document().texts(0).contains(QStringLiteral("Línea 1")));

    QTest::mouseClick(designer.findChild<QPushButton *>(QStringLiteral("btnGuardar")), Qt::LeftButton);
    EXPECT_EQ(QString::fromUtf8(stored), edited);
    EXPECT_EQ(saved.count(), 1);
    EXPECT_FALSE(designer.isModified());
}

// A template that does not parse never reaches the store, and a store that
// fails is told to the user rather than shown as saved.
TEST(ReportDesigner, BrokenTemplateOrFailedStoreIsNotReportedAsSaved)
{
    DesignerWindow designer;
    designer.setTemplateXml(ListTemplate);
    // The counter separates the two ways save() can return false: 0 calls means the XML was
    // refused beforehand, 1 means the store itself failed.
    int calls = 0;
    bool storeWorks = true;
    designer.setSaveFunction([&](const QByteArray &, QString *error) {
        ++calls;
        if (!storeWorks)
            *error = QStringLiteral("tabla bloqueada");
        return storeWorks;
    });
    auto *edit = designer.findChild<QPlainTextEdit *>(QStringLiteral("edtXml"));
    // The detail element is never closed, so the closing report tag on the second line is a
    // mismatch; the status has to mention a line.
    edit->setPlainText(QStringLiteral("<report>\n<detail height=\"4\"></report>"));
    EXPECT_FALSE(designer.save());
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(designer.statusText().contains(QStringLiteral("línea"))) << designer.statusText().toStdString();

    edit->setPlainText(QString::fromUtf8(ListTemplate));
    storeWorks = false;
    EXPECT_FALSE(designer.save());
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(designer.statusText().contains(QStringLiteral("tabla bloqueada")));
    // The editor holds the loaded template again, yet the failed store must leave the designer
    // marked as modified.
    EXPECT_TRUE(designer.isModified());
}

// The preview pages through the whole report and zooms.
TEST(ReportPreview, PagesThroughTheReportAndZooms)
{
    Report report;
    ASSERT_TRUE(report.setTemplateXml(ListTemplate));
    report.addPipeline(rows(30));
    PreviewWindow preview(report);
    auto *label = preview.findChild<QLabel *>(QStringLiteral("lblPagina"));
    const int pages = preview.view()->pageCount();
    // Thirty detail bands of 20 mm need 600 mm and a Letter sheet is 279.4 mm high, so two pages
    // cannot hold them.
    ASSERT_GE(pages, 3);
    EXPECT_EQ(label->text(), QStringLiteral("Página 1 de %1").arg(pages));
    QTest::mouseClick(preview.findChild<QToolButton *>(QStringLiteral("btnSiguiente")), Qt::LeftButton);
    // page() counts from 0 while the label counts from 1, so one step forward from the first page
    // gives 1 here.
    EXPECT_EQ(preview.view()->page(), 1);
    QTest::mouseClick(preview.findChild<QToolButton *>(QStringLiteral("btnUltima")), Qt::LeftButton);
    // A single arg() replaces both %1 markers, so with 3 pages the expected label is "Página 3 de
    // 3".
    EXPECT_EQ(label->text(), QStringLiteral("Página %1 de %1").arg(pages));
    QTest::mouseClick(preview.findChild<QToolButton *>(QStringLiteral("btnSiguiente")), Qt::LeftButton);
    EXPECT_EQ(preview.view()->page(), pages - 1) << "paging stops at the last page";

    // The width at the opening zoom is the reference for 200%; the tolerance of 2 pixels absorbs
    // rounding.
    const int width100 = preview.view()->pageImage().width();
    preview.findChild<QComboBox *>(QStringLiteral("cbZoom"))->setCurrentText(QStringLiteral("200%"));
    EXPECT_NEAR(preview.view()->pageImage().width(), 2 * width100, 2);
}

// The cash cut's sheet (letter, landscape) is wider than the preview window at
// its real size: it opens at the window's width, with its right column on the
// screen. Narrower pages keep their real size.
TEST(ReportPreview, EveryColumnOfTheSheetIsOnTheScreen)
{
    // Without QV_SOURCE_DIR in the environment the path starts at /data, and the assertion on
    // opening the file ends the test.
    QFile file(qEnvironmentVariable("QV_SOURCE_DIR") + QStringLiteral("/data/reports/10-corte-caja.xml"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // rightText must equal an item's whole text on the first page; realSize says whether the page
    // is expected at its 96 dpi width.
    struct Case {
        const char *name;
        QByteArray xml;
        QString rightText;
        bool realSize;
    };
    const Case cases[] = {
        {"corte de caja", file.readAll(), QStringLiteral("Ingreso"), false},
        {"carta vertical", R"(<report><page size="Letter"/>
           <pageHeader height="10"><text x="0" y="0" w="190" h="6" align="right">Existencia</text></pageHeader></report>)",
         QStringLiteral("Existencia"), true},
        {"ticket", R"(<report><page roll="80" margins="2 2 2 2"/>
           <title height="5"><text x="0" y="0" w="76" h="5" align="right">TOTAL</text></title></report>)",
         QStringLiteral("TOTAL"), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Report report;
        ASSERT_TRUE(report.setTemplateXml(c.xml));
        // The two inline templates name no pipeline, so these rows can matter only to the template
        // read from the file.
        report.addPipeline(rows(1));
        report.addPipeline(Pipeline::fromRows(
            QStringLiteral("Resumen"), QList<QVariantMap>{QVariantMap{{"FORMA_PAGO", "EFECTIVO"}, {"R_INGRESO", "150"}}}));
        PreviewWindow preview(report);
        preview.show();
        // The sizes and the grab below need a window that is laid out and on the screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
        PageView *view = preview.view();
        // Page sizes are in millimetres: upright Letter is 215.9 * 96 / 25.4 = 816 pixels, and the
        // 80 mm roll rounds to 302.
        const int realWidth = qRound(view->document().pageSize.width() * 96 / 25.4);
        EXPECT_EQ(view->pagePixels().width() == realWidth, c.realSize) << view->pagePixels().width();
        EXPECT_LE(view->pagePixels().width(), view->pageArea().width());

        // Where the right-hand text lands in the view, as the user sees it.
        const Document &doc = view->document();
        const auto item = std::find_if(doc.pages[0].items.begin(), doc.pages[0].items.end(),
                                       [&](const DrawItem &i) { return i.text == c.rightText; });
        ASSERT_NE(item, doc.pages[0].items.end());
        const QSize page = view->pagePixels();
        // Pixels per millimetre at the scale actually shown, which converts the item's rectangle
        // even when the page was shrunk to fit.
        const double k = page.width() / doc.pageSize.width();
        auto *label = qobject_cast<QLabel *>(view->widget());
        ASSERT_NE(label, nullptr);
        // The page is taken as centred in its label, so half the spare width and height is its
        // corner; mapTo then accounts for any scrolling.
        const QPoint corner = label->mapTo(view->viewport(), QPoint((label->width() - page.width()) / 2,
                                                                    (label->height() - page.height()) / 2));
        const QRect text = QRectF(item->rect.x() * k, item->rect.y() * k, item->rect.width() * k, item->rect.height() * k)
                               .toAlignedRect()
                               .translated(corner);
        const QImage shown = view->viewport()->grab().toImage();
        EXPECT_TRUE(shown.rect().contains(text)) << text.x() << "," << text.y() << " " << text.width() << "x"
                                                 << text.height() << " outside " << shown.width() << "x" << shown.height();
        int ink = 0;
        // The loops are clamped to the image because the containment check above does not stop the
        // test, and pixel() needs valid coordinates.
        for (int y = std::max(0, text.top()); y <= std::min(shown.height() - 1, text.bottom()); ++y)
            for (int x = std::max(0, text.left()); x <= std::min(shown.width() - 1, text.right()); ++x)
                ink += qGray(shown.pixel(x, y)) < 128;
        EXPECT_GT(ink, 5) << "the text is not painted where it lands";
    }
}

// A printer gets the document's own page: a ticket keeps its roll width and
// its length; an unknown queue prints nothing and says so.
TEST(ReportPrinter, PrinterGetsTheRollPageAndUnknownQueuesAreRefused)
{
    Report report;
    ASSERT_TRUE(report.setTemplateXml(R"(<report><page roll="80" margins="2 3 2 3"/>
      <detail pipeline="L" height="5"><text x="0" y="0" w="70" h="5">Renglón [N]</text></detail></report>)"));
    report.addPipeline(rows(20));
    // The directory is deleted with this object, so the PDF must be read before the test ends.
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("ticket.pdf")));
    QString error;
    ASSERT_TRUE(printDocument(report.layout(), printer, 2, &error)) << error.toStdString();
    EXPECT_EQ(printer.copyCount(), 2);
    const auto m = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(pdfInfo(printer.outputFileName()));
    ASSERT_TRUE(m.hasMatch());
    // The 80 mm roll is 226.8 points wide. The height is the 3 mm margins plus twenty 5 mm rows,
    // 106 mm or 300.5 points.
    EXPECT_NEAR(m.captured(1).toDouble(), 80 / 25.4 * 72, 1.0);
    EXPECT_NEAR(m.captured(2).toDouble(), (3 + 20 * 5 + 3) / 25.4 * 72, 1.0);

    EXPECT_FALSE(printReport(report, QStringLiteral("no_existe_esta_cola"), 1, &error));
    EXPECT_EQ(error, QStringLiteral("No se encontró la impresora: no_existe_esta_cola"));
}

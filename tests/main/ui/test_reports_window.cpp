// The "Reportes" tab of the main window driven offscreen: who sees which
// reports, a report run through its dialog into the viewer, two templates of
// one name, the mail of a report to a loopback SMTP peer, the windows the
// tab opens and a screenshot of it.

#include "../loopback_mail.h"
#include "../../core/ui/test_frm_helpers.h"
#include "../../sales/ui/sale_dialog_helpers.h"
#include "TestDb.h"
#include "TestEnv.h"
#include "cloud/mail/MailSender.h"
#include "cloud/mail/MailSettings.h"
#include "core/db/MemoryTable.h"
#include "core/modules/dm_data.h"
#include "main/frm_main.h"
#include "main_window_fixture.h"
#include "main/reports/frm_comparativo.h"
#include "main/reports/frm_histories.h"
#include "main/reports/frm_reports_panel.h"
#include "report_view.h"
#include "core/seams/UiPort.h"
#include <xlsx/XlsxReader.h>

#include <QApplication>
#include <QChartView>
#include <QHeaderView>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QProcess>
#include <QPrinter>
#include <QPrintPreviewWidget>
#include <QPrintPreviewDialog>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QFile>
#include <QTabWidget>
#include <QTableView>

namespace {

// Shared fixture for the tests below. They seed rows with the SQL helpers, log in through open(),
// pick a report in the list with focusId() and run it on the panel. Two keys must not be mixed:
// focusId() takes REPORTS.ID, while numbers() and viewerTag work with the id_internal number, and
// idOf() turns the second into the first.
class ReportsWindow : public qvtest::CoreTest {
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        connectMain();
    }
    // Each call adds a new employee (r1, r2, ...) with the given rights, so one test can hold two
    // windows with different rights side by side. The caller owns the window.
    std::unique_ptr<TfrmMain> open(int uprivs)
    {
        const QString user = QStringLiteral("r%1").arg(++m_users);
        qvtest::addEmployee(user, QStringLiteral("clave"), uprivs);
        auto w = loginMainWindow(user, *messages);
        w->resize(1024, 768);
        w->show();
        // The page is found by its object name, so tab order and captions do not matter. If no
        // page matches, the ribbon stays where it was.
        auto *ribbon = w->findChild<QTabWidget *>(QStringLiteral("dxRibbon"));
        for (int i = 0; i < ribbon->count(); ++i)
            if (ribbon->widget(i)->objectName() == QLatin1String("tabReportes"))
                ribbon->setCurrentIndex(i);
        return w;
    }
    // Null when the window holds no such panel. The panel belongs to the window, so the pointer is
    // good only while the window lives.
    static TfrmReportsPanel *panel(TfrmMain &w) { return w.findChild<TfrmReportsPanel *>(); }
    static QList<int> numbers(TfrmReportsPanel *p)
    {
        // Column 2 of the list model carries the report number, and the values come back in row
        // order.
        QList<int> v;
        auto *m = p->tvReportes->model();
        for (int r = 0; r < m->rowCount(); ++r)
            v << m->index(r, 2).data().toInt();
        return v;
    }
    // Focuses the list row of that REPORTS.ID.
    static void focusId(TfrmReportsPanel *p, int id)
    {
        // Matches on column 0. An id that is not in the list leaves the current row as it was, so
        // a wrong id would run whichever report was focused before.
        auto *m = p->tvReportes->model();
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->index(r, 0).data().toInt() == id)
                p->tvReportes->setCurrentIndex(m->index(r, 1));
    }
    static int idOf(int number)
    {
        // The lowest id wins if several rows share the number. With no such row min() is null and
        // the result is 0.
        return qvtest::mainValue(QStringLiteral("select min(id) from reports where id_internal = ?"), {number}).toInt();
    }
    void products(int count)
    {
        // Ids run from 1 to count. The code is padded to three digits but the description is not:
        // 2 gives "C002" and "Producto 2". The ids are fixed, so a second call in one test would
        // reuse them.
        for (int i = 1; i <= count; ++i) {
            qvtest::execMain(QStringLiteral("insert into products (id, code, desc_short, inv_qty, b_activate, price_cost) "
                                            "values (?, ?, ?, 3, 1, 5)"),
                             {i, QStringLiteral("C%1").arg(i, 3, 10, QLatin1Char('0')),
                              QStringLiteral("Producto %1").arg(i)});
            // Price definition 1 under the name PUBLICO, the same pair a test has to find in
            // price_definitions.
            qvtest::execMain(QStringLiteral("insert into products_prices (id_product, id_pdef, price_name, price, is_main) "
                                            "values (?, 1, 'PUBLICO', 12.5, 1)"),
                             {i});
        }
    }
    // Incremented before use, so the first login is r1.
    int m_users = 0;
};

} // namespace

// Report 100 through its dialog: every active product in the viewer, across
// pages, and the same rows in the export view; a user without the reports
// right sees only the four open reports.
TEST_F(ReportsWindow, ProductListRunsIntoTheViewer)
{
    // Sixty rows are enough to push the list onto a second page, which the page count below relies
    // on.
    products(60);
    // The update renames definition 1 if it is there. If it is missing the update touches nothing,
    // the count is 0 and the insert creates it, so both paths end with a PUBLICO definition.
    qvtest::execMain(QStringLiteral("update price_definitions set name = 'PUBLICO' where id = 1"));
    if (qvtest::mainValue(QStringLiteral("select count(*) from price_definitions where id = 1")).toInt() == 0)
        qvtest::execMain(QStringLiteral("insert into price_definitions (id, name, is_main) values (1, 'PUBLICO', 1)"));
    auto w = open(1);
    TfrmReportsPanel *p = panel(*w);
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(numbers(p).contains(100));
    focusId(p, idOf(100));
    // The answer has to be registered before the report is started, because the modal dialog holds
    // cmdGenReportClick() until something closes it.
    qvtest::answerNextModal([](QWidget *dlg) {
        EXPECT_EQ(dlg->objectName(), QStringLiteral("frmProductReportEditor"));
        dlg->findChild<QPushButton *>(QStringLiteral("cmdOk"))->click();
    });
    p->cmdGenReportClick();
    const QvReport::Document &doc = p->ppViewer->document();
    ASSERT_EQ(doc.pageCount(), 2) << qPrintable(messages->last());
    EXPECT_TRUE(doc.texts(0).contains(QStringLiteral("Producto 1")));
    EXPECT_TRUE(doc.texts(0).contains(QStringLiteral("LISTA DE PRODUCTOS")));
    // The record count is looked for on the last page, index 1, and must equal the sixty seeded
    // products.
    EXPECT_TRUE(doc.texts(1).contains(QStringLiteral("Registros: 60")));
    // The tag is the report number, not the REPORTS.ID passed to focusId().
    EXPECT_EQ(p->viewerTag, 100);
    EXPECT_EQ(p->exportView->rowCount(), 60);
    // Under the field's display name.
    EXPECT_EQ(p->exportView->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Código"));
    EXPECT_TRUE(p->tvReportes->grab().save(qvtest::outputFolder() + QStringLiteral("/reportes_lista.png")));
    EXPECT_TRUE(w->grab().save(qvtest::outputFolder() + QStringLiteral("/reportes.png")));

    // A second user logs in while the first window is still open.
    auto limited = open(0x4000);
    const QList<int> open4 = numbers(panel(*limited));
    // The loop accepts any subset of the four numbers and would pass on an empty list, so the
    // check for 10 after it proves that something is listed.
    for (int n : open4)
        EXPECT_TRUE(n == 10 || n == 50 || n == 900 || n == 1011) << n;
    EXPECT_TRUE(open4.contains(10));
}

// Report 1019 on the export page offers "Exportar a  plantilla": the file chosen
// gets the size-and-colour template of the rows the report read; any other
// report hides the button.
TEST_F(ReportsWindow, SizeAndColourReportExportsItsTemplate)
{
    products(2);
    // Only product 2 gets a colour row. The colour code is text, so its leading zeros must survive
    // into the sheet as "007".
    qvtest::execMain(QStringLiteral("insert into products_tallascolores (id, id_producto, clv_color, desc_, tallas, "
                                    "precio_venta, precio_mayoreo, existencia) values (1, 2, '007', 'Rojo', 'M', 99, 80, 4)"));
    // Without this report idOf() would give 0 and focusId() would silently keep report 100
    // focused.
    ASSERT_GT(idOf(1019), 0);
    auto w = open(1);
    TfrmReportsPanel *p = panel(*w);
    ASSERT_NE(p, nullptr);
    auto *pages = p->findChild<QTabWidget *>(QStringLiteral("pageRep"));
    auto *button = p->findChild<QPushButton *>(QStringLiteral("cmdExportPlantilla"));
    ASSERT_TRUE(pages && button);
    focusId(p, idOf(100));
    // The export page is brought up first because isVisible() is false for anything on a hidden
    // page. Only then does the check say something about the report.
    pages->setCurrentIndex(1);
    EXPECT_FALSE(button->isVisible());

    focusId(p, idOf(1019));
    pages->setCurrentIndex(0);
    qvtest::answerNextModal([](QWidget *dlg) { dlg->findChild<QPushButton *>(QStringLiteral("cmdOk"))->click(); });
    p->cmdGenReportClick();
    pages->setCurrentIndex(1);
    ASSERT_TRUE(button->isVisible());
    const QString file = qvtest::outputFolder() + QStringLiteral("/tallas.xlsx");
    // A file left by an earlier run would otherwise let the read below pass without an export.
    QFile::remove(file);
    // The lambda holds a reference to the local path while the port outlives the test, so it is
    // cleared right after the click.
    qv::uiPort().fileName = [&file](const qv::FileRequest &) { return file; };
    QTest::mouseClick(button, Qt::LeftButton);
    qv::uiPort().fileName = nullptr;
    std::vector<qv::SheetRow> rows;
    QString error;
    ASSERT_TRUE(qv::readXlsxSheet(file, QStringLiteral("captura de productos"), rows, &error)) << qPrintable(error);
    // Titles, then one row per product, the coloured one with its colour; the rows
    // below only carry the text format of their columns.
    ASSERT_GE(rows.size(), 3u);
    for (size_t r = 3; r < rows.size(); ++r)
        EXPECT_TRUE(rows[r].cell(0).isEmpty()) << r;
    // Row 0 holds the titles, row 1 product 1 and row 2 product 2, the one with the colour.
    EXPECT_EQ(rows[0].cell(0), QStringLiteral("CODIGO_PRODUCTO"));
    EXPECT_EQ(rows[2].cell(0), QStringLiteral("C002"));
    EXPECT_EQ(rows[2].cell(1), QStringLiteral("007"));
    EXPECT_EQ(rows[2].cell(3), QStringLiteral("Rojo"));
    EXPECT_EQ(rows[2].cell(7), QStringLiteral("0101010101"));
    EXPECT_EQ(rows[2].cell(9), QStringLiteral("M"));
    EXPECT_TRUE(messages->saw(QStringLiteral("Se ha finalizado la creación del archivo.")));
}

// The product history and the document detail keep their grid's layout: a
// column widened is as wide at the next opening, also after "&Filtro" refilled it.
TEST_F(ReportsWindow, HistoriesKeepTheirGridLayouts)
{
    struct Case {
        const char *grid;
        // A factory rather than a dialog, because each case is built twice. std::function lets two
        // lambdas returning different dialog types share one table.
        std::function<std::unique_ptr<QDialog>()> make;
    };
    const Case cases[] = {{"tvHProductos", [] { return std::make_unique<TfrmhistProductos>(); }},
                          {"tvDetailD", [] { return std::make_unique<Tfrmlistdetailpartsdoc>(); }}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.grid);
        {
            // The inner block destroys the first dialog before the second is created, so the width
            // can reach the second only through the stored layout.
            auto w = c.make();
            w->show();
            auto *grid = w->findChild<QTableView *>(QLatin1String(c.grid));
            ASSERT_NE(grid, nullptr);
            // More than two columns are needed for section 2 to exist.
            ASSERT_GT(grid->model()->columnCount(), 2);
            grid->horizontalHeader()->resizeSection(2, 222);
            // The button is clicked only where the dialog has one. The width check after it covers
            // the refill within the same opening.
            if (auto *filtro = w->findChild<QPushButton *>(QStringLiteral("cmdFiltro")))
                QTest::mouseClick(filtro, Qt::LeftButton);
            EXPECT_EQ(grid->columnWidth(2), 222);
            w->reject();
        }
        auto again = c.make();
        again->show();
        EXPECT_EQ(again->findChild<QTableView *>(QLatin1String(c.grid))->columnWidth(2), 222);
    }
}

// The product history's "&Imprimir" prints the lines grid, its captions and
// rows, before the chart.
TEST_F(ReportsWindow, ProductHistoryPrintsItsGrid)
{
    products(1);
    // Folio 321 is searched for in the printed text further down.
    qvtest::execMain(QStringLiteral("insert into documents (id, id_class, id_status, doc_no, doc_date) values (5, 0, 1, 321, current_date)"));
    qvtest::execMain(QStringLiteral("insert into documents_parts (id_doc, id_prod, qty, desc_short, price, total) "
                                    "values (5, 1, 2, 'Taza azul', 10, 20)"));
    TfrmhistProductos w;
    // Set before show(), since the row is expected right after it with no filter click. The client
    // history test sets its id after show() and filters by hand.
    w.FIDP = 1;
    w.show();
    ASSERT_EQ(w.tvHProductos->model()->rowCount(), 1);
    const QString pdf = qvtest::outputFolder() + QStringLiteral("/historial_producto.pdf");
    QFile::remove(pdf);
    // The preview's printer is pointed at a PDF file before print() runs. The final reject()
    // closes the modal dialog so that the click on the print button can return.
    qvtest::answerNextModal([&pdf](QWidget *m) {
        auto *preview = qobject_cast<QPrintPreviewDialog *>(m);
        ASSERT_NE(preview, nullptr) << m->metaObject()->className();
        preview->printer()->setOutputFormat(QPrinter::PdfFormat);
        preview->printer()->setOutputFileName(pdf);
        preview->findChild<QPrintPreviewWidget *>()->print();
        preview->reject();
    });
    QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdImprimir")), Qt::LeftButton);
    QProcess text;
    // The "-" sends the text to standard output. pdftotext must be installed: if it cannot start,
    // waitForFinished() returns false and the test stops here.
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(printed.contains(QStringLiteral("Historial"))) << qPrintable(printed);
    // Seventeen columns across the page: the longer texts are cut with an ellipsis.
    for (const char *shown : {"Folio", "Descr", "321", "Taza a", "PAGADO"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(shown))) << shown << "\n" << qPrintable(printed);
}

// Two templates of one name each run their own report: the list row keeps
// REPORTS.ID.
TEST_F(ReportsWindow, RowsOfOneNameRunTheirOwnReport)
{
    const QString name = qvtest::mainValue(QStringLiteral("select name from reports where id_internal = 100")).toString();
    // From here on the name cannot tell the two rows apart, only the id can.
    qvtest::execMain(QStringLiteral("update reports set name = ? where id_internal = 900"), {name});
    auto w = open(1);
    TfrmReportsPanel *p = panel(*w);
    // The object name of the dialog that appears shows which report really ran.
    const struct
    {
        int number;
        const char *dialog;
    } cases[] = {{100, "frmProductReportEditor"}, {900, "frmProductReportWH"}};
    for (const auto &c : cases) {
        focusId(p, idOf(c.number));
        // Fresh in each pass: if no dialog appears it stays empty and the comparison fails,
        // instead of matching a name from the pass before.
        QString seen;
        qvtest::answerNextModal([&seen](QWidget *dlg) {
            seen = dlg->objectName();
            dlg->findChild<QPushButton *>(QStringLiteral("cmdCancel"))->click();
        });
        p->cmdGenReportClick();
        EXPECT_EQ(seen, QLatin1String(c.dialog));
        // The tag follows the chosen report even though its dialog was cancelled.
        EXPECT_EQ(p->viewerTag, c.number);
    }
}

// "Enviar": the report as a PDF to the account's own address over STARTTLS; a
// typed path keeps only its file name; a name of dots only is refused.
TEST_F(ReportsWindow, SendMailsThePdf)
{
    // Declared first, so the peer it owns outlives the window that sends to it.
    maintest::LoopbackMail mail;
    ASSERT_TRUE(mail.start(QStringLiteral("reportes@ejemplo.mx")));
    cloudtest::SmtpPeer &peer = *mail.peer;
    products(3);
    auto w = open(1);
    TfrmReportsPanel *p = panel(*w);
    focusId(p, idOf(1021));
    // The text is captured by value because the handler runs later, when the argument of
    // typeName() is gone. The cast also checks that the first modal is the file name prompt, so
    // report 1021 must not open a dialog of its own before it.
    const auto typeName = [](const QString &text) {
        qvtest::answerNextModal([text](QWidget *dlg) {
            auto *input = qobject_cast<QInputDialog *>(dlg);
            ASSERT_NE(input, nullptr);
            input->setTextValue(text);
            input->accept();
        });
    };
    typeName(QStringLiteral(".."));
    p->dxBarLargeButton1Click();
    EXPECT_TRUE(messages->saw(QStringLiteral("No se pudo generar el archivo. ")));

    // "../precios" loses its folder part and gains the extension, ending as precios.pdf in
    // PATH_TMP.
    typeName(QStringLiteral("../precios"));
    p->dxBarLargeButton1Click();
    auto sessions = peer.sessions(1);
    // Two attempts but one session: the refused name must not have reached the server.
    ASSERT_EQ(sessions.size(), 1u) << qPrintable(messages->last());
    EXPECT_TRUE(sessions[0].tls);
    EXPECT_EQ(sessions[0].rcpt, (std::vector<std::string>{"<reportes@ejemplo.mx>"}));
    EXPECT_NE(sessions[0].data.find("Subject: Reporte adjunto"), std::string::npos);
    EXPECT_NE(sessions[0].data.find("precios.pdf"), std::string::npos);
    // Base64 turns three bytes into four characters. "%PDF" encodes to "JVBERg==", whose tail
    // depends on the byte that follows, so only "JVBE", the part fixed by "%PD", is searched for.
    EXPECT_NE(sessions[0].data.find(QByteArray("%PDF").toBase64().left(4).toStdString()), std::string::npos);
    EXPECT_TRUE(QFile::exists(dmData->PATH_TMP + QStringLiteral("precios.pdf")));
}

// The client history's income chart follows the running-top rule and an
// empty month list drops the month condition; the comparison window lays its
// months left to right with the five totals.
TEST_F(ReportsWindow, HistoryAndComparisonWindows)
{
    qvtest::execMain(QStringLiteral("insert into cat_clients (id, name) values (10, 'Ana')"));
    qvtest::execMain(QStringLiteral("insert into products (id, code, desc_short, b_activate) values (1, 'P1', 'Pan', 1)"));
    // Read once, so the seeded dates and the year set in the comparison window agree.
    const int year = QDate::currentDate().year();
    const struct
    {
        int month;
        const char *total;
    } sales[] = {{1, "100"}, {2, "120"}, {3, "140"}};
    // The month also serves as document id and folio, giving three documents dated the 5th of
    // January, February and March.
    for (const auto &s : sales) {
        qvtest::execMain(QStringLiteral("insert into documents (id, id_class, id_status, id_client, doc_date, doc_no) "
                                        "values (?, 0, 1, 10, ?, ?)"),
                         {s.month, QDate(year, s.month, 5), s.month});
        qvtest::execMain(QStringLiteral("insert into documents_parts (id_doc, id_prod, desc_short, qty, total) "
                                        "values (?, 1, 'Pan', 1, ?)"),
                         {s.month, QString::fromLatin1(s.total)});
    }
    TfrmHistorialClienteProds history;
    history.show();
    history.FIDCliente = 10;
    // With no month checked all three sales must come back, hence the three rows below.
    for (int m = 0; m < 12; ++m)
        history.chMeses->item(m)->setCheckState(Qt::Unchecked);
    history.cmdFiltroClick();
    // The top of the axis lies above the highest month, 140, not on it. The product chart further
    // down must reach the same 171 because one product carries all the sales.
    EXPECT_EQ(TfrmHistorialClienteProds::axisTop(history.chIngresomes), 171);
    EXPECT_EQ(history.tvClienteProds->model()->rowCount(), 3);
    history.productChart(0);
    EXPECT_EQ(TfrmHistorialClienteProds::axisTop(history.chGrafico), 171);

    Tfrmcomparativo comparison;
    comparison.show();
    // Items count from 0, so this checks January and February only.
    for (int m = 0; m < 12; ++m)
        comparison.chMeses->item(m)->setCheckState(m < 2 ? Qt::Checked : Qt::Unchecked);
    comparison.spnYear->setValue(year);
    comparison.cxButton1Click();
    const QList<QTableView *> grids = comparison.grids();
    // One grid for each checked month, in calendar order.
    ASSERT_EQ(grids.size(), 2);
    EXPECT_EQ(grids[0]->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Clientes (Enero)"));
    EXPECT_EQ(grids[1]->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Clientes (Febrero)"));
    // January 100 plus February 120. The 140 of March stays out because its month is unchecked.
    EXPECT_EQ(comparison.edV->text(), QStringLiteral("$220.00"));
    // The window must still fit a 1024 by 768 screen after the grids are laid out.
    EXPECT_LE(comparison.width(), 1024);
    EXPECT_LE(comparison.height(), 768);
}

// The output editor driven as a user would: a lot taken twice, a lot line's
// quantity edit, two variants together above the product's stock, a route
// whose driver pick is cancelled; then the save moves stock, lots and variants.

#include "../../sales/ui/sale_dialog_helpers.h"
#include "../inventory_fixture.h"
#include "FakeCloud.h"
#include "core/seams/UiPort.h"
#include "core/session/Config.h"
#include "inventory/outputs/frm_out_editor.h"
#include "inventory/outputs/frm_selectChofer.h"
#include "sales/quantity/frm_Qty.h"

#include "report.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

using namespace qv::inventory;

namespace {

// Runs each test on a fresh set of rows: a product kept in two lots, a product kept in two
// variants and one driver. The helpers queue the answer to a modal window first and then trigger
// it, because the call that opens the window does not return until it is closed.
class OutputEditor : public qvtest::EntryFixture {
protected:
    void SetUp() override
    {
        EntryFixture::SetUp();
        dmData->SetLoginData(1, 1);
        dmData->FIdUser = 1;
        dmData->FBNubeOrvalisTools = false;
        dmData->FViewUserentregaOut = false;
        dmData->FBDescCNEG = false;
        addTax16();
        AppConfig.FTaxIncludedCosto = 1;
        main(QStringLiteral("insert into cat_out_desc (id, name) values (1, 'MERMA')"));
        main(QStringLiteral("insert into cat_choferes (id, name) values (4, 'CHOFER UNO')"));
        setConfig(QStringLiteral("B_SELECT_CHOFER"), 1);
        setConfig(QStringLiteral("B_VENDEDOR"), 0);
        // The stock of 5 equals the two lots below, 3 + 2, so a test can check product and lots
        // against each other after a save.
        product(200, 5, "116", 1, QStringLiteral("b_lote = 1, barcode = 'L200'"));
        for (const auto &[id, qty, number] : {std::tuple{801, 3, "A-1"}, std::tuple{802, 2, "A-2"}})
            main(QStringLiteral("insert into products_lote (id, id_producto, qty, no_lote, b_caducidad, dt_caducidad) "
                                "values (?, 200, ?, ?, 1, ?)"),
                 {id, qty, QString::fromLatin1(number), QDate(2027, 1, 31)});
        // Each variant has 5 while the product has 3, so here the product's own stock is the
        // tighter limit.
        product(201, 3, "58", 1, QStringLiteral("b_tallas_colores = 1, barcode = 'T201'"));
        for (const auto &[id, colour] : {std::pair{91, "ROJO"}, std::pair{92, "VERDE"}})
            main(QStringLiteral("insert into products_tallascolores (id, id_producto, desc_, tallas, existencia) values "
                                "(?, 201, ?, 'M', 5)"),
                 {id, QString::fromLatin1(colour)});
        // Reports go to a PDF in the output folder, so no preview window waits for a user during
        // the test.
        qv::uiPort().previewReport = [this](const QvReport::Report &r, const QString &, int, QString *) {
            printed = QDir(qvtest::outputFolder()).filePath(QStringLiteral("salida.pdf"));
            return r.printToPdf(printed);
        };
        qv::uiPort().printReport = qv::uiPort().previewReport;
    }
    void TearDown() override
    {
        // Both hooks hold a pointer to this fixture object, which is gone after the test, so they
        // must be cleared before the next one runs.
        qv::uiPort().previewReport = nullptr;
        qv::uiPort().printReport = nullptr;
        EntryFixture::TearDown();
    }
    // The Return key makes the editor look the code up, and for a lot or variant product it opens
    // its picker inside this call. Queue takeLots or pickSize before calling it.
    void scan(TfrmOutEditor &w, const char *code)
    {
        w.cxedCodeBar->setText(QString::fromLatin1(code));
        QTest::keyClick(w.cxedCodeBar, Qt::Key_Return);
    }
    // Answers the lot picker with the quantities per lot number; checks what it offered.
    void takeLots(std::map<QString, QString> qty, std::map<QString, double> offered)
    {
        // The maps are captured by value because the answer runs later, after takeLots has
        // returned.
        qvtest::answerNextModal([qty, offered](QWidget *d) {
            auto *lots = static_cast<TfrmlistaLotes *>(d);
            EXPECT_EQ(lots->memData.size(), offered.size());
            for (int r = 0; r < lots->tvLotes->rowCount(); ++r) {
                const QString number = lots->tvLotes->item(r, 0)->text();
                // Table row r and memData[r] are read as the same lot. A lot number absent from
                // the offered map makes at() throw, so list all the lots that the picker shows.
                EXPECT_DOUBLE_EQ(lots->memData[size_t(r)].available, offered.at(number)) << qPrintable(number);
                // Lots left out of qty keep the value the picker gave them.
                if (qty.count(number))
                    lots->tvLotes->item(r, 3)->setText(qty.at(number));
            }
            lots->cmdSeleccionar->click();
            if (lots->isVisible())
                lots->reject(); // refused: the test goes on instead of waiting
        });
    }
    void pickSize(const char *colour)
    {
        // Looks for the colour text in any cell and selects that row by its first column. If no
        // cell matches, nothing is selected here, and a picker that then refuses cmdOk is rejected
        // so the test can go on.
        qvtest::answerNextModal([colour](QWidget *d) {
            auto *grid = d->findChild<QTableView *>(QStringLiteral("tvTallas"));
            for (int r = 0; grid && r < grid->model()->rowCount(); ++r)
                for (int c = 0; c < grid->model()->columnCount(); ++c)
                    if (grid->model()->index(r, c).data().toString() == QLatin1String(colour))
                        grid->setCurrentIndex(grid->model()->index(r, 0));
            qvtest::find<QPushButton>(d, "cmdOk")->click();
            if (d->isVisible())
                static_cast<QDialog *>(d)->reject();
        });
    }
    QString printed;
};

} // namespace

TEST_F(OutputEditor, CapturesChecksAndSaves)
{
    TfrmOutEditor w;
    qvtest::showActive(&w);
    // FBNubeOrvalisTools is off here. The online sale test turns it on before building its window
    // and then uses this button.
    EXPECT_FALSE(w.cmdDescargar->isVisible());
    EXPECT_LE(w.width(), 1024);
    EXPECT_LE(w.height(), 768);

    takeLots({{QStringLiteral("A-1"), QStringLiteral("2")}}, {{QStringLiteral("A-1"), 3}, {QStringLiteral("A-2"), 2}});
    scan(w, "L200");
    ASSERT_EQ(w.model()->rowCount(), 1);
    // The second pick offers what the first line left.
    takeLots({{QStringLiteral("A-1"), QStringLiteral("1")}, {QStringLiteral("A-2"), QStringLiteral("0,5")}},
             {{QStringLiteral("A-1"), 1}, {QStringLiteral("A-2"), 2}});
    scan(w, "L200");
    ASSERT_EQ(w.model()->rowCount(), 3) << "lot lines are never merged";
    // The quantity was typed as 0,5, so this also checks that a decimal comma is read as one half.
    EXPECT_DOUBLE_EQ(w.model()->rows()[2].qty, 0.5);
    // 2 x 116 = 232.00: the line total adds no tax on top of the 116.
    EXPECT_EQ(w.model()->rows()[0].total.toString(2), QStringLiteral("232.00"));

    // A-1's lines hold 3 of 3: raising the first line is refused, lowering it passes.
    const auto editFirst = [&w](double qty) {
        qvtest::answerNextModal([qty](QWidget *d) {
            auto *q = static_cast<TfrmQty *>(d);
            q->spnQty->setValue(qty);
            q->accept();
        });
        w.editLine(0);
    };
    // The other A-1 line holds 1, so 2.5 + 1 = 3.5 is above the lot's 3 and the line keeps its 2.
    // The next edit gives 1.5 + 1 = 2.5, which fits.
    editFirst(2.5);
    EXPECT_TRUE(messages->saw(QStringLiteral("Al parecer no hay existencias suficientes.")));
    EXPECT_DOUBLE_EQ(w.model()->rows()[0].qty, 2);
    editFirst(1.5);
    EXPECT_DOUBLE_EQ(w.model()->rows()[0].qty, 1.5);
    EXPECT_EQ(w.model()->rows()[0].total.toString(2), QStringLiteral("174.00"));

    // Two variants, each within the product's 3, together above it.
    w.cxspnC->setValue(2);
    pickSize("ROJO");
    scan(w, "T201");
    w.cxspnC->setValue(2);
    pickSize("VERDE");
    scan(w, "T201");
    ASSERT_EQ(w.model()->rowCount(), 5);
    EXPECT_NE(w.model()->rows()[3].id_talla, w.model()->rows()[4].id_talla);
    w.memNotes->setPlainText(QStringLiteral("Reparto del día"));
    w.lucbType->setCurrentIndex(0);
    // The check adds up the lines of one product: 2 + 2 = 4 is above the stock of 3, though
    // neither line is alone. The refusal leaves the window open with its lines.
    w.cmdGuardar->click();
    EXPECT_TRUE(messages->last().endsWith(QStringLiteral("no cuenta con productos suficientes.")));
    EXPECT_TRUE(w.isVisible());
    // Dropping the VERDE line leaves 2 of 3 for the product, so the following saves get past the
    // stock check and reach the driver pick.
    w.tvItems->selectRow(4);
    w.cmdEliminarClick();
    ASSERT_EQ(w.model()->rowCount(), 4);

    // A route whose driver pick is cancelled stays open without a word.
    w.chRuta->setChecked(true);
    // Counted before the click, so that the comparison below shows that the cancel added no
    // message.
    const size_t asked = messages->asked.size();
    qvtest::answerNextModal([](QWidget *d) { static_cast<TfrmselectChofer *>(d)->cmdCancelar->click(); });
    w.cmdGuardar->click();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.result(), 0);
    EXPECT_EQ(messages->asked.size(), asked);
    w.grab().save(QDir(qvtest::outputFolder()).filePath(QStringLiteral("salida-de-producto.png")));

    // The same button asks for the driver again after the cancel. Sending without touching the
    // list takes the preselected driver, id 4.
    qvtest::answerNextModal([](QWidget *d) { static_cast<TfrmselectChofer *>(d)->cmdEnviar->click(); });
    w.cmdGuardar->click();
    ASSERT_EQ(w.result(), int(QDialog::Accepted));
    EXPECT_EQ(w.FIDChofer, 4);
    EXPECT_EQ(w.FBRuta, 1);
    // The editor hands the notes over with a line break after the text, even when one line was
    // typed.
    EXPECT_EQ(w.FNotes, QStringLiteral("Reparto del día\r\n"));

    // Accepting the window fills its result fields; this call stores them and returns the id of
    // the depot_out row, which the queries below use.
    const int id = qv::inventory::ui::saveEditorOutput(w);
    ASSERT_GT(id, 0) << qPrintable(messages->last());
    EXPECT_EQ(mainValue(QStringLiteral("select id_chofer from depot_out where id = ?"), {id}).toInt(), 4);
    // Three lot lines and the ROJO line; the deleted VERDE line must not be stored.
    EXPECT_EQ(mainValue(QStringLiteral("select count(*) from depot_out_items where id_out = ?"), {id}).toInt(), 4);
    EXPECT_DOUBLE_EQ(product(200, "inv_qty").toDouble(), 2); // 5 - 1.5 - 1 - 0.5
    // Lot A-1 gave 1.5 + 1 of its 3 and lot A-2 gave 0.5 of its 2. What is left, 0.5 + 1.5,
    // matches the product's 2.
    EXPECT_DOUBLE_EQ(mainValue(QStringLiteral("select qty from products_lote where id = 801")).toDouble(), 0.5);
    EXPECT_DOUBLE_EQ(mainValue(QStringLiteral("select qty from products_lote where id = 802")).toDouble(), 1.5);
    // The product drops from 3 to 1 and ROJO from 5 to 3, while VERDE keeps its 5 because its line
    // was removed before the save.
    EXPECT_DOUBLE_EQ(product(201, "inv_qty").toDouble(), 1);
    EXPECT_DOUBLE_EQ(mainValue(QStringLiteral("select existencia from products_tallascolores where id = 91")).toDouble(), 3);
    EXPECT_DOUBLE_EQ(mainValue(QStringLiteral("select existencia from products_tallascolores where id = 92")).toDouble(), 5);
}

// The driver selector: the first driver at once, the counter sale, the cancel.
TEST_F(OutputEditor, DriverSelector)
{
    // CHOFER DOS comes before CHOFER UNO by name but has the higher id, so a list sorted by name
    // would fail the check for driver 4.
    main(QStringLiteral("insert into cat_choferes (id, name) values (9, 'CHOFER DOS')"));
    TfrmselectChofer d;
    qvtest::showActive(&d);
    EXPECT_EQ(d.lucbChofer->currentText(), QStringLiteral("CHOFER UNO"));
    d.cmdEnviar->click();
    EXPECT_EQ(d.result(), int(QDialog::Accepted));
    EXPECT_EQ(d.FIDChofer, 4);

    TfrmselectChofer counter;
    qvtest::showActive(&counter);
    counter.cmdMostrador->click();
    // The counter sale is accepted with driver 0, and a cancel also leaves 0, so a caller has to
    // read the result as well as the id.
    EXPECT_EQ(counter.result(), int(QDialog::Accepted));
    EXPECT_EQ(counter.FIDChofer, 0);

    main(QStringLiteral("delete from cat_choferes"));
    TfrmselectChofer none;
    qvtest::showActive(&none);
    // With no driver to send, the window reports it and stays open, so it still has to be
    // cancelled.
    none.cmdEnviar->click();
    EXPECT_TRUE(messages->saw(QStringLiteral("No se ha selecionado los datos de un chofer")));
    none.cmdCancelar->click();
    EXPECT_EQ(none.result(), int(QDialog::Rejected));
    EXPECT_EQ(none.FIDChofer, 0);
}

namespace {

// "Descargar": another branch's online sale is taken, with its comment, only
// together with lines read from the service; a reply that gives none keeps the
// output as it was and serves no sale.
TEST_F(OutputEditor, OnlineSaleTakenOnlyWithItsLines)
{
    const char *shared = "Qv7sharedTEXT16c";
    cloudtest::FakeCloud cloud(shared);
    useCloud(cloud.url("s9"), shared);
    // Sets the service's replies: list type 4 gives one sale, type 5 gives the lines under test
    // and other types an empty list. Calling it again changes the lines for the next attempt.
    const auto answerLines = [&cloud](const std::string &lines) {
        cloud.on("s9", [lines](const cloudtest::Request &r) {
            if (r["tipoLista"] == "4")
                return cloudtest::Reply{200, R"([{"id":55,"folio":901,"cli":"JOSE","o":"CENTRO","d":"NORTE","f":"2026-12-15"}])"};
            return cloudtest::Reply{200, r["tipoLista"] == "5" ? lines : "[]"};
        });
    };
    product(202, 9, "116", 1, QStringLiteral("barcode = 'S202'"));
    dmData->FBNubeOrvalisTools = true;
    TfrmOutEditor w;
    qvtest::showActive(&w);
    scan(w, "S202");
    ASSERT_EQ(w.model()->rowCount(), 1);
    const QString notes = w.memNotes->toPlainText();
    const auto takeSale = [&w] {
        qvtest::answerNextModal([](QWidget *d) {
            auto *list = static_cast<TfrmListaventasonline *>(d);
            ASSERT_EQ(list->model()->rowCount(), 1);
            QTest::mouseClick(list->cmdAceptar, Qt::LeftButton);
        });
        w.cmdDescargar->click();
    };
    // The first reply is valid JSON without lines, the second is not JSON at all. Both must leave
    // the scanned line, the notes and FIDOnline untouched.
    for (const char *reply : {"null", "<html>caído</html>"}) {
        SCOPED_TRACE(reply);
        answerLines(reply);
        takeSale();
        EXPECT_EQ(w.FIDOnline, 0);
        EXPECT_EQ(w.memNotes->toPlainText(), notes);
        ASSERT_EQ(w.model()->rowCount(), 1);
        EXPECT_DOUBLE_EQ(w.model()->rows()[0].qty, 1);
    }
    // The scanned line had quantity 1 and the sale brings 2 of the same product. One row with 2,
    // not 3, shows that the sale's lines replace what was captured.
    answerLines(R"([{"p":202,"q":2}])");
    takeSale();
    EXPECT_EQ(w.FIDOnline, 55);
    EXPECT_TRUE(w.memNotes->toPlainText().startsWith(QStringLiteral("Folio : 901  Cliente : JOSE")));
    ASSERT_EQ(w.model()->rowCount(), 1);
    EXPECT_DOUBLE_EQ(w.model()->rows()[0].qty, 2);
    dmData->FBNubeOrvalisTools = false;
}

} // namespace

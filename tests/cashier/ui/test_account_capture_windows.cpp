// The charge window and the capture window driven offscreen: the account's
// lock, a removed line written back, and a round added by category cards that
// prints one kitchen ticket per print area with only its own lines.

#include "inventory/seams/InventorySeams.h"
#include "../../sales/ui/sale_dialog_helpers.h"
#include "../cashier_fixture.h"
#include "../kitchen_pdf.h"

#include "cashier/accounts/frm_AddServicios.h"
#include "cashier/accounts/frm_cobrar.h"
#include "core/seams/UiPort.h"
#include "report.h"
#include "sales/parking/ParkedRecords.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTableView>
#include <tuple>

namespace pk = qv::parking;

namespace {

using qvtest::pdfText;

// Runs the add-products and charge windows against one parked account and checks what they leave
// in the main database, the local working table and the printed tickets. Set-up stores the account
// with seven lines in two rounds, so each test starts from the same sequence and round numbers.
// Kitchen tickets go through the UI port, which is redirected here to PDF files that a test can
// read back as text. The tests press the windows' own buttons and then query the tables, since the
// saved rows matter as much as what the screen shows.
class AccountCapture : public qvtest::CashierFixture {
protected:
    static constexpr int Id = 60;
    void SetUp() override
    {
        CashierFixture::SetUp();
        login(1, 1);
        // The number in the file name is the count before the push, so prints[0] is comanda-0.pdf
        // and no ticket overwrites an earlier one. The printer name is kept beside the path
        // because the PDF itself does not tell where it was sent.
        qv::uiPort().printReport = [this](const QvReport::Report &r, const QString &printer, int, QString *) {
            const QString path = QDir(folder->path()).filePath(QStringLiteral("comanda-%1.pdf").arg(prints.size()));
            prints.push_back({printer, path});
            return r.printToPdf(path);
        };
        main("insert into cat_print_area (id, name, print_name) values (1, 'Cocina', 'cocina')");
        main("insert into cat_print_area (id, name, print_name) values (2, 'Barra', 'barra')");
        main("insert into cat_cats (id, name, b_impresora, id_print_area) values (1, 'Platillos', 1, 1)");
        main("insert into cat_cats (id, name, b_impresora, id_print_area) values (2, 'Bebidas', 1, 2)");
        addTax(1, "002", 16, 0);
        // Only the first element names std::tuple; the list's type is deduced from it, which lets
        // the others be bare braces. Products 10 and 12 fall in the kitchen's category and 11 in
        // the bar's.
        for (const auto &[id, desc, cat] : {std::tuple{10, "Enchiladas", 1}, {11, "Limonada", 2}, {12, "Pozole", 1}}) {
            addProduct({id, desc, 100, 0, 0, {}, cat, 1});
            main("insert into products_prices (id_product, id_pdef, price_name, price, is_main) "
                 "values (?, 1, 'Público', 50, 1)",
                 {id});
        }
        main("insert into tbl_espera (id, name, tipo_oper, id_mesa, id_user) values (?, 'MESA 3', 1, 0, 1)", {Id});
        // Rounds 1 and 2 with lines up to 7.
        for (int seq = 1; seq <= 7; ++seq)
            main("insert into tbl_espera_items (id_espera, seq, id_prod, qty, desc_short, no_comanda, b_print) "
                 "values (?, ?, 12, 1, ?, ?, 1)",
                 {Id, seq, QStringLiteral("Pozole %1").arg(seq), seq <= 4 ? 1 : 2});
    }
    // The print callback captures this fixture, so it must be cleared before the fixture is gone,
    // or a later print would call into a dead object.
    void TearDown() override
    {
        qv::uiPort().printReport = nullptr;
        CashierFixture::TearDown();
    }
    // Takes the larger of the present size and the minimum size hint in each direction, so a
    // window shown smaller than its contents need still fails.
    static void expectFits(QWidget &w)
    {
        const QSize s = w.size().expandedTo(w.minimumSizeHint());
        EXPECT_LE(s.width(), 1024);
        EXPECT_LE(s.height(), 768);
    }
    struct Print {
        QString printer, path;
    };
    std::vector<Print> prints;
};

// "Nuevo producto" is there with the right to add products (not in the main
// quick sale); a product made there is a card of its category at once. The
// cards are as many lines high as the settings say.
TEST_F(AccountCapture, NewProductWithTheRightAndCardsSizedByTheSettings)
{
    int made = 0;
    // Stands in for the product editor: it stores product 13 in category 2 with a price and
    // returns its id. It captures a local counter, hence the reset at the end of the test.
    qv::inventorySeams().createProduct = [this, &made](QWidget *, const qv::InventorySeams::NewProduct &) {
        addProduct({13, "Tamal", 100, 0, 0, {}, 2, 1});
        main("insert into products_prices (id_product, id_pdef, price_name, price, is_main) values (13, 1, 'P', 20, 1)");
        ++made;
        return 13;
    };
    main("update config set b_view_img = 0, b_view_code = 0, n_size_desc = 3, n_size_categoria = 2 where id = 1");
    // The first two cases differ only in 128, so that bit decides the button; the third has the
    // right but is hidden by its Tag. Just one case may create a product, because id 13 is fixed
    // and the counter is expected to be 1.
    const struct {
        int privileges, tag;
        bool shown;
    } cases[] = {{2 | 128, 0, true}, {2, 0, false}, {2 | 128, 2000, false}}; // bit 0 would be the administrator
    for (const auto &c : cases) {
        SCOPED_TRACE(c.privileges);
        SCOPED_TRACE(c.tag);
        login(1, c.privileges);
        TfrmAddServicios w;
        w.Tag = c.tag;
        w.FIDEspera = Id;
        w.FBAddProdCuenta = true;
        qvtest::showActive(&w);
        EXPECT_EQ(w.cmdProducto->isVisible(), c.shown);
        const int line = w.cardSpeedproductos->fontMetrics().lineSpacing();
        // Height is the configured number of text lines plus 12 pixels: with a line spacing of 15,
        // three lines give 57 and two give 42.
        EXPECT_EQ(w.cardSpeedproductos->gridSize().height(), 3 * line + 12);
        EXPECT_EQ(w.cardCategoria->gridSize().height(), 2 * line + 12);
        if (!c.shown) {
            w.reject();
            continue;
        }
        // Rows do not follow the ids: Bebidas, id 2, is row 0. It has to be the chosen category,
        // since the new product belongs to it and the row count is compared before and after.
        emit w.cardCategoria->clicked(w.sqlCate->index(0)); // Bebidas
        const int before = w.sqlSearchCate->rowCount();
        QTest::mouseClick(w.cmdProducto, Qt::LeftButton);
        EXPECT_EQ(made, 1);
        EXPECT_EQ(w.sqlSearchCate->rowCount(), before + 1);
        w.reject();
    }
    qv::inventorySeams().createProduct = nullptr;
}

// A second round on an account with rounds 1 and 2 and lines up to 7: round 3
// with lines 8 and 9, and one kitchen ticket per area holding only its new line.
TEST_F(AccountCapture, SecondRoundPrintsOnlyItsLinesPerArea)
{
    TfrmAddServicios w;
    w.FIDEspera = Id;
    w.FBAddProdCuenta = true;
    w.panelMesa->setText("MESA 3");
    qvtest::showActive(&w);
    expectFits(w);
    EXPECT_EQ(w.cardCategoria->viewMode(), QListView::IconMode);
    ASSERT_EQ(w.sqlCate->rowCount(), 2);
    emit w.cardCategoria->clicked(w.sqlCate->index(1)); // Platillos
    ASSERT_EQ(w.sqlSearchCate->rowCount(), 2);
    emit w.cardSpeedproductos->clicked(w.sqlSearchCate->index(0)); // Enchiladas
    // Limonada is found while Platillos is still the chosen category, so the typed search is not
    // limited to the cards on show.
    QTest::keyClicks(w.edCodebar, "limo");
    QTest::keyClick(w.edCodebar, Qt::Key_Return);
    ASSERT_EQ(w.sqlSearchCate->rowCount(), 1);
    emit w.cardSpeedproductos->clicked(w.sqlSearchCate->index(0));
    ASSERT_EQ(w.sqlParts->rowCount(), 2);
    w.cmdOk->click();
    EXPECT_EQ(w.result(), QDialog::Accepted);

    QSqlQuery q = dmData->mainQuery();
    // The filter on seq leaves out the seven stored lines, so the list compared below holds just
    // what this round wrote.
    ASSERT_TRUE(q.exec(QStringLiteral("select seq, desc_short, no_comanda from tbl_espera_items where id_espera = %1 "
                                      "and seq > 7 order by seq")
                           .arg(Id)));
    QStringList added;
    while (q.next())
        added << QStringLiteral("%1 %2 %3").arg(q.value(0).toInt()).arg(q.value(1).toString()).arg(q.value(2).toInt());
    EXPECT_EQ(added, QStringList({"8 Enchiladas 3", "9 Limonada 3"}));
    // The log gets one entry for the whole round, not one per line.
    EXPECT_EQ(mainValue("select count(*) from bitacora where id_espera = ? and use_tipo = 6", {Id}).toInt(), 1);
    EXPECT_EQ(localValue("select count(*) from parts").toInt(), 0);
    // Stops the test here when the count is wrong, because both elements are indexed below.
    ASSERT_EQ(prints.size(), 2u);
    EXPECT_EQ(prints[0].printer, "cocina");
    EXPECT_EQ(prints[1].printer, "barra");
    const QString cocina = pdfText(prints[0].path), barra = pdfText(prints[1].path);
    EXPECT_TRUE(cocina.contains("Enchiladas")) << qPrintable(cocina);
    // Pozole is in the kitchen's own area but was ordered in earlier rounds, so finding it would
    // mean that old lines were printed again.
    EXPECT_FALSE(cocina.contains("Pozole"));
    EXPECT_FALSE(cocina.contains("Limonada"));
    EXPECT_TRUE(barra.contains("Limonada")) << qPrintable(barra);
    EXPECT_FALSE(barra.contains("Enchiladas"));
}

// Held by another terminal, the charge window says so and closes without
// touching the working copy; opened, it shows the lines, and a removed line
// written back renumbers the rest; closing releases the account.
TEST_F(AccountCapture, ChargeWindowHoldsTheAccount)
{
    addLine({1, 10, 1, "venta en curso"});
    // Taking the lock directly plays the part of the other terminal.
    ASSERT_EQ(pk::takeEditLock(dmData->dbQXV2(), Id), pk::Lock::Won);
    {
        Tfrmcobrar w;
        w.FIDEspera = Id;
        w.show(); // refused, it closes at once
        // Runs the event loop briefly so that the window's closing can finish before its state is
        // read.
        QTest::qWait(20);
        EXPECT_FALSE(w.opened());
        EXPECT_TRUE(messages->saw("Otra términal/usuario esta trabajando con la mesa seleccionada."));
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(w.result(), QDialog::Rejected);
    }
    EXPECT_EQ(localValue("select desc_short from parts where seq = 1").toString(), "venta en curso");
    // The refused window must leave the flag at 1, as the lock belongs to someone else.
    EXPECT_EQ(mainValue("select b_edit_mode from tbl_espera where id = ?", {Id}).toInt(), 1);
    pk::releaseEditLock(dmData->dbQXV2(), Id);

    {
        Tfrmcobrar view;
        view.FIDEspera = Id;
        view.Tag = qv::accounts::ViewProducts;
        qvtest::showActive(&view);
        EXPECT_TRUE(view.Panel2->isHidden());
        EXPECT_TRUE(view.Panel3->isHidden());
        view.cmdClose->click();
    }
    Tfrmcobrar w;
    w.FIDEspera = Id;
    w.lbMesa->setText("MESA 3");
    qvtest::showActive(&w);
    expectFits(w);
    ASSERT_TRUE(w.opened());
    EXPECT_EQ(mainValue("select b_edit_mode from tbl_espera where id = ?", {Id}).toInt(), 1);
    ASSERT_EQ(w.sqlPartsMesa->rowCount(), 7);
    // Rows count from zero, so row 1 is the line with seq 2, the number expected in the cancelled
    // list.
    w.tvPartsMesa->selectRow(1);
    w.cmdDelete->click();
    EXPECT_EQ(w.sqlPartsMesa->rowCount(), 6);
    EXPECT_EQ(w.FstrRegCancelados, QList<int>({2}));
    w.cmdComentario->click();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(mainValue("select count(*) from tbl_espera_items where id_espera = ?", {Id}).toInt(), 6);
    EXPECT_EQ(mainValue("select desc_short from tbl_espera_items where id_espera = ? and seq = 2", {Id}).toString(),
              "Pozole 3");
    EXPECT_EQ(mainValue("select no_comanda from tbl_espera_items where id_espera = ? and seq = 6", {Id}).toInt(), 2);
    EXPECT_EQ(mainValue("select b_edit_mode from tbl_espera where id = ?", {Id}).toInt(), 0);
    EXPECT_EQ(mainValue("select count(*) from bitacora where id_espera = ? and use_tipo = 10", {Id}).toInt(), 1);
}

} // namespace

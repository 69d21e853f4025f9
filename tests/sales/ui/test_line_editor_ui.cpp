// The line editor and the small sale-entry dialogs driven as a cashier would.

#include "sale_dialog_helpers.h"
#include "sales/lineeditor/frm_Listprice.h"
#include "sales/lineeditor/frm_Notasparteskit.h"
#include "sales/lineeditor/frm_editComunprd.h"
#include "sales/lineeditor/frm_listcuntoming.h"
#include "sales/lineeditor/frm_product_editor_ex.h"
#include "test_working_copy_fixture.h"

#include <QAction>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

using qv::Currency;
using qvtest::find;

namespace {

// Opens each entry dialog on its own, drives it with keys and clicks, and checks its public result
// fields, the rows of parts_parts and the messages recorded by the fixture. Rows, Tag and line
// number are set before a dialog is shown, and answers to questions before the key or click that
// raises them. Callbacks such as editPartQuantity, selectProductQty and pickIngredients stand in
// for nested dialogs, while the comment window really opens and is answered through
// answerNextModal(). Amounts are built from text by money(), so expected values like 37.5 are
// compared as Currency and not as doubles.
Currency money(const char *text) { return *Currency::fromString(QString::fromLatin1(text)); }

class SaleDialogs : public qvtest::SaleFixture {
protected:
    // Quantity is fixed at 1, so callers pass the same amount as unit and as price; a row with
    // different ones would not be consistent.
    void part(int id, int seq, int product, const char *unit, const char *price)
    {
        local(QStringLiteral("insert into parts_parts (id, seq, qty, tipo, desc_, id_producto, unitario, precio, "
                             "notas_) values (?,?,1,0,?,?,?,?,'')"),
              {id, seq, QStringLiteral("parte %1").arg(id), product, money(unit).toSql(), money(price).toSql()});
    }
    // Reads by part id, not by grid row, so a row of another line can be checked too.
    Currency partPrice(int id)
    {
        return Currency::fromVariant(localValue(QStringLiteral("select precio from parts_parts where id = ?"), {id}));
    }
    static void click(QWidget *w, const char *name)
    {
        QTest::mouseClick(find<QPushButton>(w, name), Qt::LeftButton);
    }
    // Makes the row current, which the edit and delete tests need before they press a button or
    // key.
    static void selectRow(QWidget *w, const char *grid, int row)
    {
        auto *view = find<QTableView>(w, grid);
        view->setCurrentIndex(view->model()->index(row, 0));
    }
    // The editor on line 1 with the given tag, shown and active.
    static void openOnLine1(TfrmProductEditorEx &dlg, int tag, bool useDesc, const char *price)
    {
        // Tag selects the mode: in these tests 0 edits the whole kit, 150 hides adding and
        // deleting, and 250 leaves the parts alone.
        dlg.Tag = tag;
        dlg.FIDSeq = 1;
        dlg.SetParams(useDesc, true, QStringLiteral("Paquete"), money(price));
        qvtest::showActive(&dlg);
    }
    // A kit line 1 with parts of 30 and 20, and another kit line 2 with the same product.
    void twoKitLines()
    {
        part(1, 1, 10, "30", "30");
        part(2, 1, 11, "20", "20");
        part(3, 2, 10, "30", "30");
    }
};

} // namespace

// The sum of the edited line's parts is 50 whatever other lines hold; a price of
// 60 asks before saving, and "Aplicar" makes the price the sum.
TEST_F(SaleDialogs, KitPriceAgainstItsPartsSum)
{
    twoKitLines();
    TfrmProductEditorEx dlg;
    openOnLine1(dlg, 0, true, "60");
    EXPECT_EQ(dlg.FSumaKits, money("50"));
    EXPECT_EQ(find<QLineEdit>(&dlg, "edTotal")->text(), QStringLiteral("$50.000000"));
    EXPECT_EQ(find<QLineEdit>(&dlg, "curCost")->text(), QStringLiteral("$60.000000"));

    // Answering no must leave the dialog open with the price still at 60, so that the sum can be
    // applied next.
    messages->answers = {mrNo};
    QTest::keyClick(&dlg, Qt::Key_F1);
    EXPECT_TRUE(messages->saw(QStringLiteral("El precio de venta y la suma de partes no son iguales. ¿Está seguro de "
                                             "guardar la información?")));
    EXPECT_TRUE(dlg.isVisible());

    click(&dlg, "btnAplicar");
    EXPECT_TRUE(messages->saw(QStringLiteral("El monto se aplicó como el precio del kit.")));
    EXPECT_EQ(find<QTabWidget>(&dlg, "pcDatos")->currentWidget()->objectName(), QStringLiteral("tabDatos"));
    // Price and sum are now both 50, so Enter must save without a question; the unchanged message
    // count proves it.
    const size_t asked = messages->asked.size();
    QTest::keyClick(find<QLineEdit>(&dlg, "curCost"), Qt::Key_Return);
    EXPECT_EQ(messages->asked.size(), asked);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.FCost, money("50"));
    EXPECT_EQ(dlg.FDesc, QStringLiteral("Paquete"));
}

// Editing a part's quantity reprices that row alone, also when another line holds the same product.
TEST_F(SaleDialogs, EditedPartQuantityRepricesOneRow)
{
    part(1, 1, 10, "12.5", "12.5");
    part(2, 2, 10, "12.5", "12.5");
    TfrmProductEditorEx dlg;
    openOnLine1(dlg, 0, true, "12.5");
    // Replaces the quantity dialog; returning true accepts the values. The new price is 3 x 12.5 =
    // 37.5, and the fraction does not enter into it.
    dlg.editPartQuantity = [](double &qty, int &fraction) {
        qty = 3;
        fraction = 4;
        return true;
    };
    // The grid and its buttons are on the second tab, which must be in front before they are
    // clicked.
    find<QTabWidget>(&dlg, "pcDatos")->setCurrentIndex(1);
    selectRow(&dlg, "grdPartes", 0);
    click(&dlg, "btnEditar");
    EXPECT_EQ(partPrice(1), money("37.5"));
    // An update matched by product instead of by row would have made this 37.5 as well.
    EXPECT_EQ(partPrice(2), money("12.5"));
    EXPECT_EQ(dlg.FSumaKits, money("37.5"));
    // The edited row must still be current after the grid shows the new price.
    EXPECT_EQ(find<QTableView>(&dlg, "grdPartes")->currentIndex().row(), 0);
}

// A kit cannot go inside a kit and a product cannot be listed twice on one line.
TEST_F(SaleDialogs, AddingAKitOrARepeatIsRefused)
{
    addProduct({20, QStringLiteral("otro kit"), 0, 1});
    addProduct({10, QStringLiteral("pieza")});
    part(1, 1, 10, "30", "30");
    TfrmProductEditorEx dlg;
    openOnLine1(dlg, 0, true, "30");
    // The callback captures this by reference, so changing it to 10 later makes the same callback
    // choose the other product.
    int pick = 20;
    dlg.selectProductQty = [&pick](TfrmProductEditorEx::ProductChoice &c) {
        c = {pick, 1, QStringLiteral("elegido")};
        return true;
    };
    QAction *add = dlg.findChild<QAction *>(QStringLiteral("actAgregarProducto"));
    ASSERT_NE(add, nullptr);
    add->trigger();
    EXPECT_TRUE(messages->saw(QStringLiteral("No se puede incluir un kit dentro de un kit.")));
    pick = 10;
    add->trigger();
    EXPECT_TRUE(messages->saw(QStringLiteral("El producto ya se encuentra en la lista.")));
    // Neither refusal may leave a row behind; the one part inserted at the start is still the only
    // one.
    EXPECT_EQ(localValue(QStringLiteral("select count(*) from parts_parts")).toInt(), 1);
}

// Editing a line hides adding, deleting and the sum, and F4 deletes nothing.
TEST_F(SaleDialogs, EditingALineKeepsItsParts)
{
    twoKitLines();
    TfrmProductEditorEx dlg;
    openOnLine1(dlg, 150, false, "50");
    find<QTabWidget>(&dlg, "pcDatos")->setCurrentIndex(1);
    // F4 needs a current row to act on; without one, the count below would hold even if deleting
    // were allowed.
    selectRow(&dlg, "grdPartes", 0);
    EXPECT_FALSE(find<QPushButton>(&dlg, "btnAgregar")->isVisible());
    EXPECT_FALSE(find<QWidget>(&dlg, "pnlSuma")->isVisible());
    QTest::keyClick(&dlg, Qt::Key_F4);
    EXPECT_EQ(localValue(QStringLiteral("select count(*) from parts_parts where seq = 1")).toInt(), 2);
}

// Notes of the parts only: the comment window writes the focused row's notes, typed text as it is.
TEST_F(SaleDialogs, NotesOfOnePart)
{
    twoKitLines();
    TfrmProductEditorEx dlg;
    // Set by hand instead of through openOnLine1(), because the tab with description and price is
    // hidden in this mode and SetParams() is not needed.
    dlg.Tag = 250;
    dlg.FIDSeq = 1;
    qvtest::showActive(&dlg);
    auto *tabs = find<QTabWidget>(&dlg, "pcDatos");
    EXPECT_FALSE(tabs->isTabVisible(0));
    EXPECT_TRUE(find<QTableView>(&dlg, "grdPartes")->isColumnHidden(1));
    selectRow(&dlg, "grdPartes", 1);
    // The quote and the delete statement must be stored as plain text. If the notes were spliced
    // into the SQL instead of bound, the text or the count of three rows would not match.
    const QString note = QStringLiteral("sin cebolla'); delete from parts_parts; --");
    // Registered before the click, since the click does not return until the comment window has
    // closed.
    qvtest::answerNextModal([note](QWidget *w) {
        find<QPlainTextEdit>(w, "edComentario")->setPlainText(note);
        QTest::mouseClick(find<QPushButton>(w, "cmdOk"), Qt::LeftButton);
    });
    click(&dlg, "btnEditar");
    EXPECT_EQ(localValue(QStringLiteral("select notas_ from parts_parts where id = 2")).toString(), note);
    EXPECT_EQ(localValue(QStringLiteral("select count(*) from parts_parts")).toInt(), 3);
}

// Price 0: refused, or asked when sales at 0 are allowed; a blank description is refused first.
TEST_F(SaleDialogs, ZeroPriceAndBlankDescription)
{
    TfrmProductEditorEx dlg;
    // The description is a single space, which must count as blank, and the price is 0 too, so the
    // first message shows which check runs first.
    dlg.SetParams(true, true, QStringLiteral(" "), Currency());
    qvtest::showActive(&dlg);
    click(&dlg, "btnGuardar");
    EXPECT_EQ(messages->last(), QStringLiteral("Es obligatorio introducir una descripción."));
    find<QLineEdit>(&dlg, "edDesc")->setText(QStringLiteral("Servicio"));
    click(&dlg, "btnGuardar");
    EXPECT_EQ(messages->last(), QStringLiteral("El precio de venta no puede ser CERO. "));
    // Switched on while the dialog is open: the next save must read the setting again and ask
    // instead of refusing.
    setConfig(QStringLiteral("B_PROD_PRICE_0"), 1);
    messages->answers = {mrNo};
    click(&dlg, "btnGuardar");
    EXPECT_EQ(messages->last(), QStringLiteral("Operación cancelada."));
    EXPECT_TRUE(dlg.isVisible());
    messages->answers = {mrYes};
    click(&dlg, "btnGuardar");
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.FCost, Currency());
}

// The open-price product: a quantity of 0 is refused, Enter included; Enter in a
// zero price does nothing; F1 with both above 0 saves.
TEST_F(SaleDialogs, OpenPriceRefusesZeroQuantityOnEnter)
{
    TfrmeditComunprd dlg;
    dlg.edText->setText(QStringLiteral("Varios"));
    dlg.spnQty->setValue(0);
    dlg.edTotal->setValue(0);
    qvtest::showActive(&dlg);
    EXPECT_TRUE(dlg.edText->hasFocus());
    QTest::keyClick(dlg.spnQty, Qt::Key_Return);
    EXPECT_EQ(messages->last(), QStringLiteral("La cantidad no puede tener valor CERO."));
    EXPECT_TRUE(dlg.isVisible());
    dlg.spnQty->setValue(1.5);
    // Taken before Enter to show that a zero price raises no message there, while F1 on the same
    // values does.
    const size_t asked = messages->asked.size();
    QTest::keyClick(dlg.edTotal, Qt::Key_Return);
    EXPECT_EQ(messages->asked.size(), asked);
    QTest::keyClick(&dlg, Qt::Key_F1);
    EXPECT_EQ(messages->last(), QStringLiteral("El monto no puede tener valor CERO."));
    dlg.edTotal->setValue(12.75);
    // With a price above 0 the same Enter that was ignored before now saves.
    QTest::keyClick(dlg.edTotal, Qt::Key_Return);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

// Price levels: F1 takes the focused level; the lot mode prices by percentage or margin.
TEST_F(SaleDialogs, PriceLevelsAndLotPrices)
{
    addProduct({30, QStringLiteral("botella")});
    setConfig(QStringLiteral("tax_included"), 1);
    main(QStringLiteral("insert into products_prices (id_product, id_pdef, price_name, price, percent, b_concat, "
                        "value_inc, validate_qty, b_tarifarenta) values (30, 1, 'Público', 120, 20, 0, 0, 0, 0)"));
    // Increment, quantity and both flags are nonzero here, unlike in the first level, so a field
    // that is not carried over to the result shows up in the checks.
    main(QStringLiteral("insert into products_prices (id_product, id_pdef, price_name, price, percent, b_concat, "
                        "value_inc, validate_qty, b_tarifarenta) values (30, 2, 'Mayoreo', 100, 0, 1, 2.5, 6, 1)"));
    {
        TfrmListprice dlg;
        dlg.FidP = 30;
        qvtest::showActive(&dlg);
        EXPECT_FALSE(find<QTableView>(&dlg, "grdLote")->isVisible());
        selectRow(&dlg, "grdPrecios", 1);
        QTest::keyClick(&dlg, Qt::Key_F1);
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(dlg.FPdef, 2);
        EXPECT_EQ(dlg.Fprice, money("100"));
        EXPECT_EQ(dlg.FstrPrice, QStringLiteral("Mayoreo"));
        EXPECT_EQ(dlg.FbTAction, 1);
        EXPECT_EQ(dlg.FcMontoIncremento, money("2.5"));
        EXPECT_EQ(dlg.FnQtyIng, 6);
        EXPECT_EQ(dlg.FbRenta, 1);
    }
    TfrmListprice lot;
    lot.FidP = 30;
    lot.Tag = 245;
    lot.FpriceCostOriginal = money("70");
    lot.FpriceCostLote = money("50");
    qvtest::showActive(&lot);
    auto *view = find<QTableView>(&lot, "grdLote");
    // The first level has a percentage, which is put on the lot cost: 50 plus 20 % is 60.
    EXPECT_EQ(view->model()->index(0, 1).data().toString(), QStringLiteral("$60.00"));
    // The second level has percentage 0, so its margin over the original cost is kept: 100 - 70 =
    // 30, and 50 + 30 = 80.
    EXPECT_EQ(view->model()->index(1, 1).data().toString(), QStringLiteral("$80.00"));
    selectRow(&lot, "grdLote", 1);
    click(&lot, "btnGuardar");
    // The result is the price worked out for the lot, not the 100 stored for the level.
    EXPECT_EQ(lot.Fprice, money("80"));
}

// Product 31 gets no rows in products_prices, so saving has no level to take and says so; F2 then
// ends the dialog without a choice.
TEST_F(SaleDialogs, PriceListOfAProductWithoutPrices)
{
    addProduct({31, QStringLiteral("sin precio")});
    TfrmListprice dlg;
    dlg.FidP = 31;
    qvtest::showActive(&dlg);
    click(&dlg, "btnGuardar");
    EXPECT_EQ(messages->last(), QStringLiteral("No se cuenta con una lista de precios para este producto."));
    QTest::keyClick(&dlg, Qt::Key_F2);
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
}

// A slot of halves filled by a double click; saving waits until every slot has text.
TEST_F(SaleDialogs, CustomisedSlotsOfHalves)
{
    Tfrmlistcuntoming dlg;
    // Slot 1 is made of two parts and slot 2 of one; both start without text, so neither is
    // complete.
    dlg.memIng = {{1, QString(), 2, 2}, {2, QString(), 1, 1}};
    int askedFor = 0;
    dlg.pickIngredients = [&askedFor](int count, QStringList &chosen) {
        askedFor = count;
        chosen = {QStringLiteral("pepperoni"), QStringLiteral("hawaiana")};
        return true;
    };
    qvtest::showActive(&dlg);
    auto *view = find<QTableView>(&dlg, "grdIngredientes");
    const QRect cell = view->visualRect(view->model()->index(0, 0));
    // Item views take mouse events on their viewport, so the clicks go there, at the centre of the
    // cell; the single click comes first to make it current.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(askedFor, 2);
    // Each of the two choices gets its own 1/2 prefix, and they are joined by a plus sign in the
    // order chosen.
    EXPECT_EQ(dlg.memIng[0].desc, QStringLiteral(" 1/2 -> pepperoni +  1/2 -> hawaiana"));
    QTest::keyClick(&dlg, Qt::Key_F1);
    EXPECT_EQ(messages->last(), QStringLiteral("No se ha capturado de forma completa los ingredientes."));
    // Written straight into memIng, not through the grid, so the save check has to look at the
    // slots themselves.
    dlg.memIng[1].desc = QStringLiteral("queso");
    click(&dlg, "btnGuardar");
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

// Esc in the comment cancels it.
TEST_F(SaleDialogs, EscapeCancelsTheComment)
{
    TfrmNotasparteskit dlg;
    qvtest::showActive(&dlg);
    QTest::keyClicks(dlg.edComentario, "hola");
    // Sent to the text box that holds the typed words, so the key must close the dialog from there
    // too.
    QTest::keyClick(dlg.edComentario, Qt::Key_Escape);
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    // Rejected is also the result of a QDialog that has not finished, so this is the check that
    // shows it really closed.
    EXPECT_FALSE(dlg.isVisible());
}

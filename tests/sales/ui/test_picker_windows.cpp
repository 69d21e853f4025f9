// The product pickers driven as a user would: picking with and without a
// quantity, weighed products, empty searches, service marks, the price of the
// focused row, rows fetched as the grid scrolls, and the inventory picker's
// quantity in base units.

#include "sales/pickers/frm_sel_product_ex2.h"
#include "sales/pickers/frm_select_product_qty.h"
#include "sales/quantity/frm_Qty.h"
#include "core/secrets/InstallationSettings.h"
#include "core/session/Config.h"
#include "test_working_copy_fixture.h"
#include "KeyboardProgram.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <deque>
#include <gtest/gtest.h>

namespace {

template <typename W = QPushButton>
W *child(QWidget *w, const char *name)
{
    W *c = w->findChild<W *>(QLatin1String(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

class PickerWindow : public qvtest::SaleFixture {
protected:
    void SetUp() override
    {
        qvtest::SaleFixture::SetUp();
        addTax(1, QStringLiteral("002"), 16, 0);
        addProduct({1, QStringLiteral("Martillo"), 5, 0, 0, {}, 0, 1});
        addProduct({2, QStringLiteral("Queso"), 8});
        main(QStringLiteral("update products set f_is_weighted = 1 where id = 2"));
        main(QStringLiteral("insert into products_prices (id_product, price, is_main) values (1, 100, 1)"));
    }
    void click(QWidget *w, const char *name) { QTest::mouseClick(child(w, name), Qt::LeftButton); }
    void focus(TfrmSelectProductEx2 &w, int row)
    {
        w.grid()->setCurrentIndex(w.model()->index(row, int(TfrmSelectProductEx2::Column::Nombre)));
    }
};

// Tag 100 returns the focused product without asking a quantity; Fqty is 1.
TEST_F(PickerWindow, PickOnlyReturnsTheFocusedProduct)
{
    TfrmSelectProductEx2 w;
    w.Tag = 100;
    AppConfig.FTaxIncluded = 0;
    bool asked = false;
    w.askQuantity = [&asked](double, TfrmSelectProductEx2::QuantityAnswer &) { return asked = true; };
    w.show();
    EXPECT_EQ(child<QLabel>(&w, "lbVenta")->text(), "$116.00");
    click(&w, "cmdOk");
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(w.FPID, 1);
    EXPECT_EQ(w.FSTRP, "Martillo");
    EXPECT_EQ(w.Fqty, 1);
    EXPECT_FALSE(asked);
}

// Left as it starts, the picker asks the quantity in the quantity dialog and takes what it says.
TEST_F(PickerWindow, StartsWithTheQuantityDialog)
{
    TfrmSelectProductEx2 w;
    w.show();
    double shown = 0;
    QTimer::singleShot(0, [&shown] {
        auto *qty = qobject_cast<TfrmQty *>(QApplication::activeModalWidget());
        ASSERT_NE(qty, nullptr);
        shown = qty->spnQty->value();
        qty->spnQty->setValue(3);
        qty->cmdOkClick();
    });
    QTest::keyClick(w.grid(), Qt::Key_Return);
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(w.Fqty, 3);
}

// The quantity dialog proposes 1 when nothing above 0 was given; Cancel keeps
// the picker open, a quantity of 0 is refused, and OK hands quantity and notes back.
TEST_F(PickerWindow, QuantityIsAskedAndZeroRefused)
{
    TfrmSelectProductEx2 w;
    std::vector<double> proposed;
    std::deque<TfrmSelectProductEx2::QuantityAnswer> answers{{0, {}, false}, {0, {}, false}, {2.5, "sin sal", true}};
    std::deque<bool> oks{false, true, true};
    w.askQuantity = [&](double p, TfrmSelectProductEx2::QuantityAnswer &a) {
        proposed.push_back(p);
        a = answers.front();
        answers.pop_front();
        const bool ok = oks.front();
        oks.pop_front();
        return ok;
    };
    w.show();
    QTest::keyClick(w.grid(), Qt::Key_Return);
    EXPECT_TRUE(w.isVisible());
    QTest::keyClick(w.grid(), Qt::Key_Return);
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(messages->saw(QStringLiteral("La cantidad no puede tener valor CERO.")));
    click(&w, "cmdOk");
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(proposed, (std::vector<double>{1, 1, 1}));
    EXPECT_EQ(w.Fqty, 2.5);
    EXPECT_EQ(w.FstrNotas, "sin sal");
}

// A weighed product asks the weight, not the quantity; a cancelled or zero
// weighing keeps the picker open.
TEST_F(PickerWindow, WeighedProductTakesItsWeight)
{
    TfrmSelectProductEx2 w;
    std::deque<double> weights{0, -100, 1.25};
    std::vector<int> weighed;
    w.weighProduct = [&](int pid) {
        weighed.push_back(pid);
        const double v = weights.front();
        weights.pop_front();
        return v;
    };
    w.show();
    focus(w, 1);
    click(&w, "cmdOk");
    click(&w, "cmdOk");
    EXPECT_TRUE(w.isVisible());
    click(&w, "cmdOk");
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(weighed, (std::vector<int>{2, 2, 2}));
    EXPECT_EQ(w.Fqty, 1.25);
}

// A search that finds nothing says so and leaves the grid empty; selecting then
// points the user to the product manager.
TEST_F(PickerWindow, EmptySearchAndSelectingFromNothing)
{
    TfrmSelectProductEx2 w;
    w.Tag = 100;
    w.FStrDEsc = QStringLiteral("  tornillo ");
    w.show();
    EXPECT_TRUE(messages->saw(QStringLiteral("No se encontraron productos.")));
    EXPECT_EQ(w.model()->rowCount(), 0);
    click(&w, "cmdOk");
    EXPECT_TRUE(messages->last().startsWith(
        QStringLiteral("No hay productos registrados en la base de datos. Presione el botón Productos")));
    EXPECT_TRUE(w.isVisible());
}

// "Virtualizar" marks the selected products and keeps the list on the last
// one; the buttons are there only for users who may edit products.
TEST_F(PickerWindow, ServiceMarksNeedProductRights)
{
    main(QStringLiteral("update products set b_online = 1, b_sendonline = 1 where id = 1"));
    {
        TfrmSelectProductEx2 w;
        w.show();
        EXPECT_FALSE(child(&w, "cmdOnVirtual")->isVisible());
    }
    dmData->SetLoginData(1, 0x100);
    TfrmSelectProductEx2 w;
    w.show();
    w.grid()->selectAll();
    click(&w, "cmdOnVirtual");
    EXPECT_EQ(mainValue(QStringLiteral("select f_virtual || ',' || b_sendonline from products where id = 1")), "1,2");
    EXPECT_EQ(mainValue(QStringLiteral("select f_virtual || ',' || b_sendonline from products where id = 2")), "1,0");
    EXPECT_EQ(w.grid()->currentIndex().row(), 1);
}

// Rows arrive a page at a time: opening holds one page, scrolling to the end
// of the grid fetches the next, and the last row held is one move away.
TEST_F(PickerWindow, GridFetchesRowsAsItScrolls)
{
    unprepared(QStringLiteral("execute block as declare i integer = 10; begin while (i < 460) do begin "
                        "insert into products (id, code, desc_short, inv_qty, b_activate) "
                        "values (:i, 'C' || :i, 'Producto ' || :i, 1, 1); i = i + 1; end end"));
    TfrmSelectProductEx2 w;
    w.show();
    const int page = TfrmSelectProductEx2::PageSize;
    EXPECT_EQ(w.model()->rowCount(), page);
    w.grid()->scrollToBottom();
    QApplication::processEvents();
    EXPECT_GT(w.model()->rowCount(), page);
    const int held = w.model()->rowCount();
    click(&w, "cmdLast");
    EXPECT_EQ(w.grid()->currentIndex().row(), held - 1);
    QApplication::processEvents();
    EXPECT_EQ(w.model()->rowCount(), 452);
    EXPECT_FALSE(w.model()->canFetchMore(QModelIndex()));
}

// A quantity of 2 in a unit of factor 12 is 24 base units, shown and returned
// with the typed cost, the discount and the average cost.
TEST_F(PickerWindow, InventoryPickerReturnsQuantityInBaseUnits)
{
    main(QStringLiteral("insert into cat_units (id, name, factor) values (50, 'Docena', 12)"));
    main(QStringLiteral("update products set price_cost = 10, price_avg = 12, id_unit = 50 where id = 1"));
    TfrmSelectProductQty w;
    w.Tag = 5;
    w.show();
    EXPECT_EQ(child<QDoubleSpinBox>(&w, "curCost")->value(), 10);
    child<QDoubleSpinBox>(&w, "spnQty")->setValue(2);
    EXPECT_EQ(child<QLabel>(&w, "lblTotal")->text(), "24");
    child<QDoubleSpinBox>(&w, "curCost")->setValue(11.5);
    child<QDoubleSpinBox>(&w, "spnDisc")->setValue(3);
    click(&w, "cmdOk");
    ASSERT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(w.FPID, 1);
    EXPECT_EQ(w.FQty, 24);
    EXPECT_EQ(w.FstrUnidad, "Docena");
    EXPECT_EQ(w.FCost, qv::Currency::fromRaw(115000));
    EXPECT_EQ(w.FCostEx, w.FCost);
    EXPECT_EQ(w.FDisc, 3);
    EXPECT_EQ(w.FAvg, qv::Currency::fromUnits(11));
    EXPECT_EQ(w.FQtyActual, 5);
}

// Without a unit, or with no quantity, the inventory picker refuses to close.
TEST_F(PickerWindow, InventoryPickerNeedsAUnitAndAQuantity)
{
    main(QStringLiteral("insert into cat_units (id, name, factor) values (50, 'Unidad suelta', 1)"));
    main(QStringLiteral("update products set id_unit = 0"));
    TfrmSelectProductQty w;
    w.show();
    click(&w, "cmdOk");
    EXPECT_EQ(messages->last(), "Por favor seleccione una unidad de medida.");
    child<QComboBox>(&w, "lucbUnit")->setCurrentIndex(0);
    child<QDoubleSpinBox>(&w, "spnQty")->setValue(0);
    click(&w, "cmdOk");
    EXPECT_EQ(messages->last(), "La cantidad no puede tener valor CERO.");
    EXPECT_TRUE(w.isVisible());
}

// Pick-only hides quantity, cost and discount and lets several rows be chosen.
TEST_F(PickerWindow, InventoryPickOnlySelectsSeveralRows)
{
    TfrmSelectProductQty w;
    w.Tag = 20;
    w.show();
    EXPECT_FALSE(child<QWidget>(&w, "grpCantidad")->isVisible());
    child<QTableView>(&w, "grdProductos")->selectAll();
    EXPECT_EQ(w.selectedIds(), (QList<int>{1, 2}));
}

} // namespace

namespace {

// With the on-screen keyboard in use, "Teclado" shows the touch keyboard at the
// window's foot; its keys type into the find box, which keeps the focus and
// filters the list as it does under the fingers; the panel moves to the top
// and back, and "Teclado" hides it again.
TEST_F(PickerWindow, TouchKeyboardTypesIntoTheFindBox)
{
    ASSERT_TRUE(qvtest::installKeyboardProgram(folder->path() + "teclado-en-pantalla"));
    local(QStringLiteral("update config set b_virtualkey = 1"));
    TfrmSelectProductEx2 w;
    w.Tag = 100;
    w.resize(900, 600);
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    auto *box = child<QLineEdit>(&w, "edFind");
    ASSERT_EQ(QApplication::focusWidget(), box);
    auto *panel = child<QWidget>(&w, "pnlKeyboard");
    EXPECT_FALSE(panel->isVisible());
    click(&w, "spnKey");
    ASSERT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->y() + panel->height(), w.height() - 5);
    EXPECT_EQ(panel->x() + panel->width() / 2, w.width() / 2);
    const auto key = [panel](const QString &text) {
        for (QPushButton *b : panel->findChildren<QPushButton *>())
            if (b->text() == text)
                return b;
        ADD_FAILURE() << "no key " << text.toStdString();
        return static_cast<QPushButton *>(nullptr);
    };
    for (const char *k : {"Q", "U", "E"})
        if (QPushButton *b = key(QLatin1String(k)))
            QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), box);
    EXPECT_EQ(box->text(), "QUE");
    ASSERT_EQ(w.model()->rowCount(), 1);
    EXPECT_EQ(w.model()->row(0).descShort, "Queso");
    click(&w, "cmdKeyTop");
    EXPECT_EQ(panel->y(), 5);
    click(&w, "cmdKeyBottom");
    EXPECT_EQ(panel->y() + panel->height(), w.height() - 5);
    click(&w, "spnKey");
    EXPECT_FALSE(panel->isVisible());
}

} // namespace

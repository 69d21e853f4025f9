// Finding the product a cashier means: a code typed into "Código F12" is the
// barcode, the product's own code or its supplier's code; in the product
// picker of "Agregar F2" the row the cashier highlighted is the one added.

#include "doc_editor_window.h"
#include "sales/editor/ui/LineDialogsUi.h"
#include "sales/workingcopy/LineDialogs.h"

#include <QPushButton>
#include <QTableView>

namespace {

using qvtest::find;

class EditorCapture : public qvtest::EditorWindowTest {
protected:
    void SetUp() override
    {
        EditorWindowTest::SetUp();
        taxIncluded(1);
        priced(10, "Martillo", 116);
        priced(11, "Clavos", 11.6);
        priced(12, "Pinzas", 58);
        main("update products set code = 'MART-1', code_ex = 'PROV-77' where id = 10");
        main("update products set code = 'PROV-77X', code_ex = 'B12' where id = 11");
    }
    double qtyOf(int product)
    {
        return localValue("select coalesce(sum(qty), 0) from parts where id_prod = ?", {product}).toDouble();
    }
};

// Barcode, own code and supplier code each find their product; a barcode wins
// over another product's supplier code; an unknown code says so.
TEST_F(EditorCapture, CodeBoxFindsByBarcodeCodeAndSupplierCode)
{
    auto w = open();
    const struct {
        const char *typed;
        int product;
    } cases[] = {{"B10", 10}, {"mart-1", 10}, {"PROV-77", 10}, {"prov-77x", 11}, {"B12", 12}};
    for (const auto &c : cases) {
        const double before = qtyOf(c.product);
        scan(*w, QString::fromLatin1(c.typed));
        EXPECT_TRUE(messages->asked.empty()) << c.typed << ": " << qPrintable(messages->last());
        EXPECT_EQ(qtyOf(c.product), before + 1) << c.typed;
    }
    scan(*w, "NADA-1");
    EXPECT_TRUE(messages->last().startsWith("No se pudo encontrar el producto indicado.")) << qPrintable(messages->last());
    EXPECT_EQ(lineCount(), 3);
}

// The picker of "Agregar F2": a click on a row and then on "Seleccionar [Enter]"
// adds that row; Enter in the box that has the focus when the picker opens adds
// the highlighted row and closes the picker.
TEST_F(EditorCapture, PickerTakesTheHighlightedRow)
{
    auto w = open();
    bool open = true;
    qvtest::answerNextModal([&open](QWidget *m) {
        auto *grid = find<QTableView>(m, "grdProductos");
        ASSERT_GE(grid->model()->rowCount(), 3);
        int row = -1;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            if (grid->model()->index(r, 0).data().toInt() == 12)
                row = r;
        ASSERT_GT(row, 0);
        const QRect cell = grid->visualRect(grid->model()->index(row, 4));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseClick(find<QPushButton>(m, "cmdOk"), Qt::LeftButton);
        open = m->isVisible();
    });
    press(*w, Qt::Key_F2);
    EXPECT_FALSE(open);
    EXPECT_EQ(qtyOf(12), 1);
    EXPECT_EQ(lineCount(), 1);

    qvtest::answerNextModal([&open](QWidget *m) {
        auto *grid = find<QTableView>(m, "grdProductos");
        QWidget *box = m->focusWidget();
        ASSERT_NE(box, nullptr);
        // The arrow keys move the highlight from the box the cashier is in.
        QTest::keyClick(box, Qt::Key_Down);
        const int chosen = grid->model()->index(grid->currentIndex().row(), 0).data().toInt();
        EXPECT_NE(chosen, grid->model()->index(0, 0).data().toInt());
        QTest::keyClick(box, Qt::Key_Return);
        open = m->isVisible();
        if (open)
            static_cast<QDialog *>(m)->reject();
    });
    press(*w, Qt::Key_F2);
    EXPECT_FALSE(open);
    EXPECT_EQ(lineCount(), 2);
}

// A size with no stock left is refused in the size picker of a note and taken
// in a quotation or an order, which sell nothing yet.
TEST_F(EditorCapture, ASizeWithNoStockIsQuotedButNotSold)
{
    qv::sales::installLineDialogs();
    setProduct(12, "b_tallas_colores", 1);
    main("insert into products_tallascolores (id, id_producto, clv_color, tallas, precio_venta, existencia) "
         "values (1, 12, 'ROJO', 'CH', 58, 0)");
    const struct {
        int kind;
        bool added;
    } cases[] = {{0, false}, {3, true}, {2, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        dmData->ClearTempParts();
        auto w = open();
        w->setKind(c.kind);
        messages->asked.clear();
        qvtest::answerNextModal([](QWidget *m) {
            QTest::mouseClick(find<QPushButton>(m, "cmdOk"), Qt::LeftButton);
            if (m->isVisible())
                static_cast<QDialog *>(m)->reject();
        });
        scan(*w, "B12");
        EXPECT_EQ(qtyOf(12), c.added ? 1 : 0);
        EXPECT_EQ(messages->saw("El producto seleccionado no tiene existencias."), !c.added) << qPrintable(messages->last());
    }
}

} // namespace

// "Importación" driven as a user drives it: the preloaded catalogue searched by
// description, "Configurar", the edit / read-only switch, a cell picker and the
// row counter.

#include "../../core/ui/test_frm_helpers.h"
#include "../products_fixture.h"
#include "products/import/frm_excelstringgrid.h"
#include "products/import/frm_import_dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

using namespace qv::products;
using qvtest::child;
using qvtest::onNextModal;

namespace {

using GridImportWindow = qvtest::ProductsTest;

// The event goes to the viewport because visualRect answers in viewport coordinates. The column
// must be shown, as a hidden one has no area to hit.
void clickCell(QTableView *view, int row, int column)
{
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(row, column)).center());
}

// The plain click comes first to make this the view's pressed cell: QAbstractItemView treats a
// double click on a cell other than the pressed one as a mere press.
void doubleClickCell(QTableView *view, int row, int column)
{
    const QPoint at = view->visualRect(view->model()->index(row, column)).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
}

} // namespace

// "Buscar por descripción" ticked: Enter lists the catalogue rows whose description
// holds the text in any case; a double click adds that product and closes the list;
// with "Mantener abierto..." the list stays and says "Agregado".
TEST_F(GridImportWindow, PreloadedCatalogueSearchedByDescription)
{
    execMain("insert into cat_productos_pre (barcode, desc_short, marca, categoria, clv_unidad, perc_tax, clv_producto) "
             "values ('7501', 'REFRESCO COLA 600ML', 'MARCA', 'BEBIDAS', 'H87', 16, '50202306')");
    execMain("insert into cat_productos_pre (barcode, desc_short, marca, categoria, clv_unidad, perc_tax, clv_producto) "
             "values ('7502', 'REFRESCO COLA LIGHT', 'MARCA', 'BEBIDAS', 'H87', 16, '50202306')");
    execMain("insert into cat_productos_pre (barcode, desc_short, marca, categoria, clv_unidad, perc_tax, clv_producto) "
             "values ('7503', 'PAN BLANCO', 'MARCA', 'PAN', 'H87', 0, '50181900')");
    TfrmExcelStringGrid w;
    w.Tag = 1;
    // -1 tells a list that did not open from one that opened with no rows.
    int listed = -1, listedAgain = -1;
    onNextModal([&](QWidget *) {
        // Clicking 6 pixels from the left hits the tick box itself; the widget's centre may lie
        // past the end of its label.
        QTest::mouseClick(w.chFsearch, Qt::LeftButton, {}, QPoint(6, w.chFsearch->height() / 2));
        // Set before Enter is pressed, because the list is modal and holds up that key press until
        // it closes.
        onNextModal([&](QWidget *m) {
            auto *list = qobject_cast<TfrmDataprecargado *>(m);
            ASSERT_NE(list, nullptr) << "no list by description";
            listed = list->model()->rowCount();
            // Row 1 is the second of the two "COLA" rows, barcode 7502, which the checks at the
            // end expect as the first product added.
            doubleClickCell(list->grid(), 1, 1);
        });
        QTest::keyClicks(w.edcodebar, "cola");
        QTest::keyClick(w.edcodebar, Qt::Key_Return);
        onNextModal([&](QWidget *m) {
            auto *list = qobject_cast<TfrmDataprecargado *>(m);
            ASSERT_NE(list, nullptr);
            listedAgain = list->model()->rowCount();
            // Ticked before adding, or the list would close on the first product and the steps
            // after it would have no window.
            QTest::mouseClick(list->chAbierto, Qt::LeftButton, {}, QPoint(6, list->chAbierto->height() / 2));
            clickCell(list->grid(), 0, 1);
            QTest::mouseClick(child(list, "cmdSeleccionar"), Qt::LeftButton);
            EXPECT_TRUE(list->isVisible());
            EXPECT_EQ(messages->last(), "Agregado");
            // The list now stays open after adding, so it has to be closed by hand for the Enter
            // that opened it to return.
            QTest::mouseClick(child(list, "cmdCerrar"), Qt::LeftButton);
        });
        // Nothing here clears the box after the first search. One row is found only if the window
        // emptied it or left its text selected, since "colapan" matches no description.
        QTest::keyClicks(w.edcodebar, "pan");
        QTest::keyClick(w.edcodebar, Qt::Key_Return);
        w.reject();
    });
    w.exec();
    EXPECT_EQ(listed, 2);
    EXPECT_EQ(listedAgain, 1);
    // One product came from each list. This is an ASSERT because the lines below index both rows.
    ASSERT_EQ(w.rows().size(), 2u);
    EXPECT_EQ(w.rows()[0].value(GcCodebar), "7502");
    EXPECT_EQ(w.rows()[0].value(GcDesc), "REFRESCO COLA LIGHT");
    EXPECT_EQ(w.rows()[1].value(GcCodebar), "7503");
    EXPECT_EQ(w.lbCount->text(), "Registros: 2");
}

// "Configurar" switches a column off and the grid hides it at once; the grid
// switches between editing and reading; the unit cell's picker writes the unit's key.
TEST_F(GridImportWindow, ConfigureColumnsEditSwitchAndUnitPicker)
{
    execMain("insert into cat_units (id, name, factor, clave) values (901, 'CAJA DE PRUEBA', 1, 'XBX')");
    // Each column starts shown, so the double click on the cost row switches it off rather than
    // on.
    execMain("update config_colums_import set b_show = 1");
    TfrmExcelStringGrid w;
    w.Tag = 0;
    bool costShownBefore = false;
    onNextModal([&](QWidget *) {
        costShownBefore = !w.tvProd->isColumnHidden(GcCosto);
        onNextModal([&](QWidget *m) {
            auto *config = qobject_cast<TfrmconfigColImp *>(m);
            ASSERT_NE(config, nullptr);
            // The row is looked up by its column index, so the test does not depend on the order
            // of the list. The ASSERT after the loop keeps -1 from being used as a row.
            int costRow = -1;
            for (int r = 0; r < config->model()->rowCount(); ++r)
                if (config->model()->rows()[size_t(r)].index == GcCosto)
                    costRow = r;
            ASSERT_GE(costRow, 0);
            doubleClickCell(config->grid(), costRow, 1);
            EXPECT_FALSE(config->model()->rows()[size_t(costRow)].shown);
            QTest::mouseClick(child(config, "cmdCerrar"), Qt::LeftButton);
        });
        QTest::mouseClick(child(&w, "cxButton1"), Qt::LeftButton);
        EXPECT_TRUE(w.tvProd->isColumnHidden(GcCosto));
        EXPECT_FALSE(w.pasteButton(GcCosto)->isVisible());

        QTest::mouseClick(child(&w, "cmdAgregar"), Qt::LeftButton);
        EXPECT_EQ(w.lbCount->text(), "Registros: 1");
        // The button names the mode it would switch to, so "solo lectura" here means the grid can
        // be edited now.
        EXPECT_EQ(w.cmdEstatus->text(), "Cambiar a modo solo lectura.");
        QTest::mouseClick(w.cmdEstatus, Qt::LeftButton);
        EXPECT_EQ(w.cmdEstatus->text(), "Cambiar a modo edición.");
        clickCell(w.tvProd, 0, GcDesc);
        QTest::keyClick(w.tvProd, Qt::Key_F2);
        // An open cell editor is a QLineEdit child of the viewport, so finding none shows that F2
        // was refused.
        EXPECT_EQ(w.tvProd->viewport()->findChild<QLineEdit *>(), nullptr) << "no editor while read-only";
        QTest::mouseClick(w.cmdEstatus, Qt::LeftButton);
        EXPECT_EQ(w.cmdEstatus->text(), "Cambiar a modo solo lectura.");

        clickCell(w.tvProd, 0, GcUnidad);
        QTest::keyClick(w.tvProd, Qt::Key_F2);
        // Looked up after F2, as the editor exists only while the cell is being edited.
        auto *editor = w.tvProd->viewport()->findChild<QLineEdit *>();
        ASSERT_NE(editor, nullptr);
        QToolButton *pick = editor->findChild<QToolButton *>();
        ASSERT_NE(pick, nullptr) << "the unit cell has no picker";
        onNextModal([&](QWidget *m) {
            auto *units = qobject_cast<TfrmcatUnidades *>(m);
            ASSERT_NE(units, nullptr);
            QTest::keyClicks(units->edFind, "caja de");
            // No later step closes the units window, so this Enter must both choose the unit and
            // close it.
            QTest::keyClick(units->edFind, Qt::Key_Return);
        });
        QTest::mouseClick(pick, Qt::LeftButton);
        // The picker fills the open editor and Return commits it to the row, so the editor has to
        // survive the units window taking the focus.
        QTest::keyClick(editor, Qt::Key_Return);
        w.reject();
    });
    w.exec();
    EXPECT_TRUE(costShownBefore);
    // Only the cost column was switched off after all were set to 1, so a 0 at index_ 4 shows that
    // the choice was stored for that column.
    EXPECT_EQ(qvtest::mainValue("select b_show from config_colums_import where index_ = 4").toInt(), 0);
    ASSERT_EQ(w.rows().size(), 1u);
    // The cell holds the unit's clave, not its id 901 or its name.
    EXPECT_EQ(w.rows()[0].value(GcUnidad), "XBX");
}

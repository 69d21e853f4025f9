// "Datos de producto" offscreen: a kit saved whole, sizes with their copies and
// deletions, the picture, Cancel writing nothing, and the price dialogs.

#include "../../core/ui/test_frm_helpers.h"
#include "../products_fixture.h"
#include "core/db/DbValues.h"
#include "products/editor/frm_price_editors.h"
#include "products/editor/frm_product_dialogs.h"
#include "products/editor/frm_product_editor.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimeEdit>
#include <QTest>

using namespace qv::products;
using qv::Currency;
using qvtest::child;
using qvtest::mainValue;
using qvtest::onNextModal;

namespace {

// Drives the product editor and its price, size and colour dialogs, and checks what reaches the
// database. SetUp seeds a tax, two price lists, a category and two priced products for the tests
// to build on. A test that opens the editor sets Tag and calls SetMode before showing it: 0 and -1
// for a new product, 1 and an id for a stored one. Nested dialogs are answered by replacing
// callbacks such as pickKitProduct or by queuing a handler with onNextModal. Saved values are
// queried after the window has closed with OK.
class ProductWindow : public qvtest::ProductsTest {
protected:
    void SetUp() override
    {
        ProductsTest::SetUp();
        // AppConfig is global, so these values are set before each test and do not depend on what
        // ran earlier.
        AppConfig.FUseCat_Marcas = AppConfig.FUseCat_Categoria = AppConfig.FUseCat_Grupo1 = AppConfig.FUseCat_Grupo2 = 0;
        AppConfig.FTaxIncluded = 0; // sale prices without tax: 116 with tax is 100, and 30 % gives 130
        execMain("update config set b_showdatacosto = 1"); // costs and prices shown
        execMain("insert into cat_taxes (id, name, clave, perc, valor_tasa, factor) values (1, 'IVA 16', '002', 16, "
                 "'0.160000', 'Tasa')");
        // Only this list has f_autocreate set, so a new product starts with one price row and
        // OCULTO stays out of it.
        execMain("insert into price_definitions (id, name, percent, is_main, f_autocreate) values (1, 'PUBLICO', 30, 1, 1)");
        execMain("insert into price_definitions (id, name, percent, is_main, f_autocreate) values (2, 'OCULTO', 5, 0, 0)");
        execMain("insert into cat_cats (id, name) values (4, 'BEBIDAS')");
        // The two prices differ, 10.50 and 20, so the kit's total shows which parts were counted.
        for (int id : {101, 102}) {
            execMain("insert into products (id, code, barcode, desc_short, id_unit, id_prov) values (?, ?, ?, ?, 1, 1)",
                     {id, QStringLiteral("C%1").arg(id), QStringLiteral("B%1").arg(id), QStringLiteral("PARTE %1").arg(id)});
            execMain("insert into products_prices (id_product, id_pdef, price_name, price, is_main) "
                     "values (?, 1, 'PUBLICO', ?, 1)",
                     {id, id == 101 ? 10.5 : 20});
        }
    }
    // Fills the boxes every new product needs.
    void fill(TfrmProductEditor &w, const QString &code)
    {
        w.edCode->setText(code);
        w.edBarcode->setText(code + "-B");
        w.edPRC->setText(code + "-P");
        w.edShortDesc->setText("PAQUETE " + code);
        // findData searches by the stored id, not by position; without a match it gives -1 and the
        // box is left with no selection.
        w.lucbUnit->setCurrentIndex(w.lucbUnit->findData(1));
        w.lucbProvider->setCurrentIndex(w.lucbProvider->findData(1));
        w.cedCost->setValue(116);
        // setValue does not emit editingFinished, so the signal is sent by hand, as if the user
        // had left the box. The expected price of 130 depends on it.
        emit w.cedCost->editingFinished();
    }
    void shot(TfrmProductEditor &w, const char *name)
    {
        ASSERT_TRUE(w.grab().save(qvtest::outputFolder() + "/" + name + ".png"));
    }
};

// A kit of two products, a category and combined ingredients, saved with its price.
TEST_F(ProductWindow, KitSavedWithItsParts)
{
    TfrmProductEditor w;
    w.Tag = 0;
    w.SetMode(0, -1);
    w.show();
    fill(w, "KIT1");
    ASSERT_EQ(w.prices()->rows().size(), 1u); // only the list created automatically
    EXPECT_EQ(w.prices()->rows()[0].price, Currency::fromUnits(130));
    // click() emits clicked as a user's click does, which setChecked would not.
    w.cbxIsKit->click();
    EXPECT_TRUE(w.cbxVirtual->isChecked());
    int picked = 0;
    w.pickKitProduct = [&picked](TfrmProductEditor::PickedProduct &p) {
        // The third id repeats the first to provoke the refusal. The counter is kept between calls
        // and the array has three entries, so a fourth addKitProduct would need another id here.
        const int ids[] = {101, 102, 101};
        p = {ids[picked], 2, QStringLiteral("PARTE %1").arg(ids[picked]), "PIEZA", false};
        ++picked;
        return true;
    };
    w.pickCategory = [](int &id, QString &name, double &qty) {
        id = 4;
        name = "BEBIDAS";
        qty = 1;
        return true;
    };
    w.pickIngredients = [](int, QStringList &names) {
        names = {"QUESO", "JAMON"};
        return true;
    };
    w.addKitProduct();
    w.addKitProduct();
    w.addKitProduct(); // the same product again is refused
    EXPECT_TRUE(messages->saw("El producto ya se encuentra en la lista."));
    w.addKitCategory();
    // With true the ingredients are joined in one row, QUESO + JAMON, which is stored with -1 as
    // both its id_prod and its ntipo.
    w.addIngredients(true);
    // Products 101 and 102, the category and the joined ingredients make four rows; the refused
    // repeat adds none.
    ASSERT_EQ(w.kit()->rows().size(), 4u);
    EXPECT_EQ(w.FSumaKits, *Currency::fromString(u"61")); // 2 × 10.50 + 2 × 20; no price for the other rows
    w.pcProductData->setCurrentWidget(w.tsKit);
    shot(w, "producto_kit");
    w.pcProductData->setCurrentWidget(w.tsObligatorio);
    shot(w, "producto_generales");
    w.pcProductData->setCurrentWidget(w.cxTabSheet5);
    shot(w, "producto_adicionales");
    EXPECT_LE(w.frameGeometry().width(), 1024);
    EXPECT_LE(w.frameGeometry().height(), 768);

    w.cmdOkClick();
    ASSERT_EQ(w.result(), QDialog::Accepted) << qPrintable(messages->last());
    // The product was opened with -1, so its real id is read from the window after the save was
    // accepted.
    const int id = w.FIDPROD;
    EXPECT_EQ(mainValue("select f_is_kit from products where id = ?", {id}).toInt(), 1);
    EXPECT_EQ(count("select count(*) from products_kits where id_prodmain = ?", {id}), 4);
    // In a row with ntipo 1, id_prod holds a category id, here 4 for BEBIDAS, and not a product
    // id.
    EXPECT_EQ(count("select count(*) from products_kits where id_prodmain = ? and ntipo = 1 and id_prod = 4", {id}), 1);
    EXPECT_EQ(count("select count(*) from products_kits where id_prodmain = ? and ntipo = -1 and id_prod = -1 "
                    "and name_desc = 'QUESO + JAMON'",
                    {id}),
              1);
    EXPECT_EQ(mainValue("select price from products_prices where id_product = ?", {id}).toDouble(), 130);
}

// Sizes with "Repetir" and a delete, and a 1000 × 500 picture stored as a 300 × 300 BMP.
TEST_F(ProductWindow, SizesAndPicture)
{
    execMain("insert into products (id, code, barcode, code_ex, desc_short, id_unit, id_prov, id_tax, b_tallas_colores) "
             "values (200, 'PLAYERA', '200', 'P200', 'PLAYERA', 1, 1, 1, 1)");
    execMain("insert into products_tallascolores (id, id_producto, code_color, tallas, existencia, b_existe) "
             "values (70, 200, '255', 'M', 4, 1)");
    TfrmProductEditor w;
    w.Tag = 1;
    w.SetMode(1, 200);
    w.show();
    ASSERT_EQ(w.variants()->rows().size(), 1u);
    // Stands in for the size dialog. It stores the size itself and hands back the id, which is
    // read from v after storeVariant; the window then has to list the size by that id.
    w.editVariant = [](int tag, int &id) {
        Variant v;
        // Colours are kept as decimal text: 65280 is 255 × 256, full green with no red or blue.
        v.codeColor = "65280";
        v.tallas = "G";
        v.existencia = 2;
        v.precioMayoreo = Currency::fromUnits(90);
        EXPECT_EQ(tag, 0);
        EXPECT_EQ(storeVariant(dmData->dbLocal(), v), QString());
        id = v.id;
        return true;
    };
    // Answers yes to each confirmation the window asks through this callback, so no question holds
    // up the test.
    w.confirm = [](const QString &) { return true; };
    w.cmdAddTallaClick();
    // Row 0 is the stored M and row 1 the G just added. Row 1 must be selected because the copy is
    // made from the selected size.
    w.tvTallas->selectRow(1);
    w.cmdRepetTallaClick(); // a copy of "G" without its wholesale price
    ASSERT_EQ(w.variants()->rows().size(), 3u);
    EXPECT_FALSE(w.variants()->rows()[2].precioMayoreo);
    w.tvTallas->selectRow(0);
    w.cmdDeleteTallaClick(); // the stored "M"
    // The window keeps the id of the stored size that was removed; after OK the query on id 70
    // checks that its row is gone.
    EXPECT_EQ(w.deletedVariants(), QList<int>{70});

    const QString file = folder->path() + "foto.png";
    // The picture is twice as wide as high on purpose: scaling that only kept its proportions
    // would give 300 × 150, not the 300 × 300 expected below.
    QImage image(1000, 500, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    ASSERT_TRUE(image.save(file));
    w.askPictureFile = [file] { return file; };
    w.spnLoadimgClick();
    w.askPictureFile = [] { return QString(); }; // a cancelled dialog keeps the picture
    w.spnLoadimgClick();
    w.pcProductData->setCurrentWidget(w.tsTallas);
    shot(w, "producto_tallas");

    w.cmdOkClick();
    ASSERT_EQ(w.result(), QDialog::Accepted) << qPrintable(messages->last());
    EXPECT_EQ(count("select count(*) from products_tallascolores where id_producto = 200"), 2);
    EXPECT_EQ(count("select count(*) from products_tallascolores where id = 70"), 0);
    // G and its copy remain with 2 pieces each, so the product's stock is 2 + 2 = 4.
    EXPECT_EQ(mainValue("select inv_qty from products where id = 200").toDouble(), 4);
    const QByteArray bmp = mainValue("select pic_big from products where id = 200").toByteArray();
    // BM is the signature that opens a BMP file, so this checks the stored format before the bytes
    // are decoded.
    ASSERT_TRUE(bmp.startsWith("BM"));
    const QImage stored = QImage::fromData(bmp, "BMP");
    EXPECT_EQ(stored.size(), QSize(300, 300));
}

// "&Cancelar" after changing prices, kit parts and sizes leaves the database as it was.
TEST_F(ProductWindow, CancelWritesNothing)
{
    execMain("insert into products (id, code, barcode, code_ex, desc_short, id_unit, id_prov, id_tax, price_cost, f_is_kit) "
             "values (300, 'K3', 'K3', 'PK3', 'KIT 3', 1, 1, 1, 100, 1)");
    execMain("insert into products_kits (id_prodmain, id_prod, qty, ntipo, name_desc) values (300, 101, 1, 0, 'PARTE')");
    execMain("insert into products_prices (id_product, id_pdef, price_name, price, is_main) values (300, 1, 'PUBLICO', 1, 1)");
    // Joins the prices and the counts of kit parts, products and bitacora rows in one text, so a
    // single comparison notices a change in any of them.
    const auto snapshot = [this] {
        return mainValue("select list(price) from products_prices where id_product = 300").toString() + "|" +
               QString::number(count("select count(*) from products_kits where id_prodmain = 300")) + "|" +
               QString::number(count("select count(*) from products")) +
               QString::number(count("select count(*) from bitacora"));
    };
    // Taken before the window exists, so anything written while it opens would also show up as a
    // difference.
    const QString before = snapshot();
    TfrmProductEditor w;
    w.Tag = 1;
    w.SetMode(1, 300);
    w.show();
    w.tvKit->selectRow(0);
    w.cmdRemovePartClick();
    w.cedCost->setValue(200);
    // Sent by hand so that the new cost counts as entered, which leaves Cancel an unsaved change
    // to drop besides the removed part.
    emit w.cedCost->editingFinished();
    w.pcProductData->setCurrentWidget(w.tsKit);
    shot(w, "producto_kit_vacio");
    QTest::mouseClick(w.cmdCancel, Qt::LeftButton);
    EXPECT_EQ(w.result(), QDialog::Rejected);
    EXPECT_EQ(snapshot(), before);
}

// The price dialog: "Calcular %" from a final price, refused at cost 0; a modifier window
// refuses a start after the end.
TEST_F(ProductWindow, PriceDialogs)
{
    TfrmPriceEditorEx dlg;
    dlg.FTaxID = 1;
    dlg.SetCostPrice(Currency::fromUnits(100));
    dlg.show();
    dlg.cedFinal->setValue(130);
    dlg.cmdCalcClick();
    // (130 − 100) / 100 = 30 %.
    EXPECT_DOUBLE_EQ(dlg.dbspnPerc->value(), 30.0);
    // The answer has to be queued before the click that may ask for it. The price of 80 is below
    // the cost of 100 and gives (80 − 100) / 100 = −20 %.
    messages->answers.push_back(mrYes);
    dlg.cedFinal->setValue(80);
    dlg.cmdCalcClick();
    EXPECT_DOUBLE_EQ(dlg.dbspnPerc->value(), -20.0);
    // A default Currency is zero, and no percentage can be worked out over a zero cost. The last
    // value, −20, must stay in the box after the refusal.
    dlg.SetCostPrice(Currency());
    dlg.cmdCalcClick();
    EXPECT_EQ(messages->last(), "El costo debe ser mayor a cero para calcular el porcentaje.");
    EXPECT_DOUBLE_EQ(dlg.dbspnPerc->value(), -20.0);

    TfrmEditorTimePrices mod;
    mod.FIDPD = 1;
    mod.show();
    mod.tmIni->setTime(QTime(11, 0));
    mod.tmFin->setTime(QTime(10, 0));
    // A day is ticked so that a missing day cannot be the reason for the refusal; the hours run
    // backwards, from 11:00 to 10:00.
    mod.chDays[0]->setChecked(true);
    mod.cmdOkClick();
    EXPECT_EQ(messages->last(), "La hora inicial debe ser menor a la hora final.");
    EXPECT_TRUE(mod.isVisible());

    TfrmEditorTallasColores sizes;
    sizes.show();
    sizes.cmdGuardarClick();
    EXPECT_EQ(messages->last(), "No se ha capturado el color.");
    QTest::mouseClick(child(&sizes, "cmdCancel"), Qt::LeftButton);
    EXPECT_EQ(sizes.result(), QDialog::Rejected);
}

// A SAT key typed over without Enter is checked by "&Ok" as Enter checks it: an unknown
// key is refused and nothing is written, a known one is saved.
TEST_F(ProductWindow, TypedSatKeyCheckedOnSave)
{
    dmData->FBElectronicBills = true;
    // Both of these keys are in the catalogue table, while 99999999, typed first, is not among the
    // rows added here.
    execMain("insert into sat_cat_clvprod (id, str_clave, desc_) values (99001, '01010101', 'NO EXISTE EN EL CATALOGO')");
    execMain("insert into sat_cat_clvprod (id, str_clave, desc_) values (99002, '50202306', 'REFRESCOS')");
    execMain("insert into products (id, code, barcode, code_ex, desc_short, id_unit, id_prov, id_tax, price_cost, "
             "clv_productosat) values (400, 'R4', 'R4', 'PR4', 'REFRESCO', 1, 1, 1, 10, '01010101')");
    TfrmProductEditor w;
    w.Tag = 1;
    w.SetMode(1, 400);
    bool reached = false;
    // Queued before exec(), which does not return until the window closes; the handler does the
    // user's part while the window is open.
    onNextModal([&](QWidget *) {
        QTabBar *tabs = w.pcProductData->tabBar();
        // The tab is found through its page, so reordering the tabs does no harm. It must be in
        // front before the boxes on it can be clicked.
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(w.pcProductData->indexOf(w.cxTabSheet5)).center());
        // Aims at the box at the left edge. The default point is the centre of the widget, which
        // may lie past the label, where a check box does not react.
        QTest::mouseClick(w.chCapturar, Qt::LeftButton, {}, QPoint(6, w.chCapturar->height() / 2));
        // Ctrl+A selects the old key so that the typed one replaces it. No Enter is sent, so the
        // click on OK has to trigger the check.
        const auto typeKey = [&](const char *key) {
            QTest::mouseClick(w.edClaveProdSAT, Qt::LeftButton);
            QTest::keyClick(w.edClaveProdSAT, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(w.edClaveProdSAT, key);
            QTest::mouseClick(w.cmdOk, Qt::LeftButton);
        };
        // A refused key leaves the window open, which lets the same handler type the second key
        // and save.
        typeKey("99999999");
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(messages->last(), "No se capturó una clave de producto SAT válido. Por favor capture e intente de nuevo.");
        EXPECT_EQ(mainValue("select clv_productosat from products where id = 400").toString(), "01010101");
        typeKey("50202306");
        reached = true;
    });
    ASSERT_EQ(w.exec(), QDialog::Accepted) << qPrintable(messages->last());
    // Shows that the handler ran to its end, and that the window was not accepted some other way.
    EXPECT_TRUE(reached);
    EXPECT_EQ(mainValue("select clv_productosat from products where id = 400").toString().trimmed(), "50202306");
    dmData->FBElectronicBills = false;
}

// A size's colour is picked in the colour dialog from its swatch, stored as the
// colour's value, and the sizes grid draws it.
TEST_F(ProductWindow, VariantColourPickedAndShown)
{
    execMain("insert into products (id, code, barcode, code_ex, desc_short, id_unit, id_prov, id_tax, b_tallas_colores) "
             "values (210, 'BLUSA', '210', 'P210', 'BLUSA', 1, 1, 1, 1)");
    TfrmProductEditor w;
    w.Tag = 1;
    w.SetMode(1, 210);
    QColor drawn;
    // Each handler is queued just before the click that opens its dialog, because that click
    // returns only when the dialog has closed. The nesting follows the windows: product, size,
    // colour.
    onNextModal([&](QWidget *) {
        QTabBar *tabs = w.pcProductData->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(w.pcProductData->indexOf(w.tsTallas)).center());
        onNextModal([&](QWidget *sizes) {
            auto *swatch = child<QPushButton>(sizes, "cbColor");
            onNextModal([](QWidget *dialog) {
                auto *colours = qobject_cast<QColorDialog *>(dialog);
                ASSERT_NE(colours, nullptr);
                colours->setCurrentColor(QColor(0, 0, 255));
                colours->accept();
            });
            QTest::mouseClick(swatch, Qt::LeftButton);
            QTest::keyClicks(child<QLineEdit>(sizes, "edClave"), "AZUL");
            auto *size = child<QLineEdit>(sizes, "edTalla");
            QTest::mouseClick(size, Qt::LeftButton);
            QTest::keyClicks(size, "CH");
            QTest::mouseClick(child(sizes, "cmdOk"), Qt::LeftButton);
        });
        QTest::mouseClick(child(&w, "cmdAddTalla"), Qt::LeftButton);
        ASSERT_EQ(w.variants()->rows().size(), 1u);
        // visualRect gives viewport coordinates, so the picture is taken from the viewport and not
        // from the whole table. This must happen before OK closes the window.
        const QRect cell = w.tvTallas->visualRect(w.tvTallas->model()->index(0, 0));
        drawn = w.tvTallas->viewport()->grab().toImage().pixelColor(cell.center());
        QTest::mouseClick(w.cmdOk, Qt::LeftButton);
    });
    ASSERT_EQ(w.exec(), QDialog::Accepted) << qPrintable(messages->last());
    // The colour starts out invalid, so this also fails if the handler never reached the grid.
    EXPECT_EQ(drawn, QColor(0, 0, 255));
    // The stored number has blue in the high byte and red in the low one: pure blue is 255 × 65536
    // = 16711680, where the usual RGB order would give 255.
    EXPECT_EQ(count("select count(*) from products_tallascolores where id_producto = 210 and code_color = '16711680' "
                    "and clv_color = 'AZUL' and tallas = 'CH'"),
              1);
}

} // namespace


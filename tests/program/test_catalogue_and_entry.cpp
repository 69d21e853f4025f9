// The owner fills the shop before the first sale: a brand and categories in the
// catalogue manager, the supplier, then products of every kind in "Datos de
// producto" (milk by lot and expiry, cheese by weight, a T-shirt in sizes and
// colours, a breakfast kit of both) and the first purchase from the supplier in
// "Entrada de producto".

#include "shop_fixture.h"

#include "core/money/Currency.h"

#include <QColorDialog>
#include <QDateEdit>

using namespace qvtest::shop;
using qv::Currency;

namespace {

const QString Supplier = QStringLiteral("DISTRIBUIDORA NORTE");

struct ProductCard {
    const char *code, *barcode, *supplierCode, *desc, *unit, *cost, *category;
    // The product's own switches and tabs, filled after the general data.
    std::function<void(QWidget *)> more;
};

class ShopCatalogue : public ShopDay {
protected:

    // "Productos" > "Nuevo": the general data, the brand and category, then `more`.
    void addProduct(const ProductCard &card)
    {
        inWindowOver(mainWindow.get(), [card](QWidget *editor) {
            typeOver(editor, "edCode", QString::fromUtf8(card.code));
            typeOver(editor, "edBarcode", QString::fromUtf8(card.barcode));
            typeOver(editor, "edPRC", QString::fromUtf8(card.supplierCode));
            typeOver(editor, "edShortDesc", QString::fromUtf8(card.desc));
            chooseIn(editor, "lucbUnit", QString::fromUtf8(card.unit));
            chooseIn(editor, "lucbProvider", Supplier);
            typeOver(editor, "cedCost", QString::fromUtf8(card.cost));
            pressKey(Qt::Key_Tab); // the cost is taken and the prices follow
            clickTab(editor, QStringLiteral("Adicionales"));
            chooseIn(editor, "lucbBrand", QStringLiteral("LA VAQUITA"));
            chooseIn(editor, "lucbCat", QString::fromUtf8(card.category));
            clickTab(editor, QStringLiteral("Generales"));
            if (card.more)
                card.more(editor);
            clickOn(editor, "cmdOk");
        });
        press("lblProdAdd");
    }

    int productId(const char *code)
    {
        return qvtest::mainValue("select id from products where code = ?", {QString::fromUtf8(code)}).toInt();
    }
};

// A size of the T-shirt: its colour picked in the colour dialog, its key and size typed.
void addSize(QWidget *editor, const QString &html, const QString &key, const QString &size)
{
    inWindowOver(editor, [html, key, size](QWidget *sizes) {
        inWindowOver(sizes, [html](QWidget *dialog) {
            ASSERT_TRUE(qobject_cast<QColorDialog *>(dialog));
            for (QLineEdit *box : dialog->findChildren<QLineEdit *>())
                if (box->text().startsWith(QLatin1Char('#'))) {
                    QTest::mouseClick(box, Qt::LeftButton);
                    box->setFocus();
                    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
                    typeText(html, box);
                    pressKey(Qt::Key_Return);
                    return;
                }
            ADD_FAILURE() << "no colour box";
        });
        clickOn(sizes, "cbColor");
        typeOver(sizes, "edClave", key);
        typeOver(sizes, "edTalla", size);
        clickOn(sizes, "cmdOk");
    });
    clickOn(editor, "cmdAddTalla");
}

// A product of the kit: found by its name in the picker, with its quantity.
void addKitPart(QWidget *editor, const QString &name, const QString &qty)
{
    inWindowOver(editor, [name, qty](QWidget *picker) {
        typeText(name); // the search box has the focus
        pressKey(Qt::Key_Return);
        typeOver(picker, "spnQty", qty);
        clickOn(picker, "cmdOk");
    });
    chooseFromMenu(editor, "cmdOptions", QStringLiteral("Agregar producto"));
}

} // namespace

// Every kind of product the shop sells, then 24 litres of milk (lot L-0425, expiring),
// 3.5 kg of cheese on the scale, 6 T-shirts of one size and 4 of the other, bought
// from the supplier: the products, their prices, the kit's parts, the lot, the sizes
// and the stock are what the windows were told.
TEST_F(ShopCatalogue, ProductsOfEveryKindThenAnEntryFromTheSupplier)
{
    layOutAsInstalled();
    openShop();
    printToPdf(QStringLiteral("entrada"));

    // The shop uses brands and categories: "Configuración general" switches them on.
    clickTab(mainWindow.get(), QStringLiteral("Configuraciones"));
    inWindowOver(mainWindow.get(), [](QWidget *settings) {
        clickTab(settings, QStringLiteral("Módulos y operaciones"));
        clickOn(settings, "chMarcas");
        clickOn(settings, "chCategoria");
        clickOn(settings, "cmdGuardar");
    });
    press("cmdConfigG");

    // The catalogues: the brand, and the categories.
    inWindowOver(mainWindow.get(), [](QWidget *catalogues) {
        inWindowOver(catalogues, [](QWidget *name) {
            typeText(QStringLiteral("la vaquita"));
            clickOn(name, "cmdOk");
        });
        clickOn(catalogues, "cmdAdd"); // on "Marcas", the first tab
        clickTab(catalogues, QStringLiteral("Categorías"));
        for (const char *category : {"LACTEOS", "ROPA", "PAQUETES"}) {
            inWindowOver(catalogues, [category](QWidget *editor) {
                typeText(QString::fromUtf8(category));
                clickOn(editor, "cmdOk");
            });
            clickOn(catalogues, "cmdAdd");
        }
        pressKey(Qt::Key_Escape);
    });
    press("cmdCatMan");
    ASSERT_EQ(qvtest::mainValue("select name from cat_brands").toString(), QStringLiteral("LA VAQUITA"))
        << qPrintable(messages->last());
    ASSERT_EQ(qvtest::mainValue("select count(*) from cat_cats").toInt(), 3) << qPrintable(messages->last());

    clickTab(mainWindow.get(), QStringLiteral("Proveedores"));
    addSupplier(QStringLiteral("DNO990101AA1"), QStringLiteral("Distribuidora Norte"));
    const int supplier = qvtest::mainValue("select id from cat_provs where rfc = 'DNO990101AA1'").toInt();
    ASSERT_GT(supplier, 0) << qPrintable(messages->last());

    clickTab(mainWindow.get(), QStringLiteral("Productos"));
    addProduct({"LECHE1", "7501000100", "DN-LE1", "LECHE ENTERA 1 L", "LITRO", "20", "LACTEOS",
                [](QWidget *editor) { clickOn(editor, "chLoteycaducidad"); }});
    addProduct({"QUESO", "7501000200", "DN-QF", "QUESO FRESCO", "KILOGRAMO", "80", "LACTEOS",
                [](QWidget *editor) { clickOn(editor, "cbxWeighted"); }});
    addProduct({"PLAYERA", "7501000300", "DN-PB", "PLAYERA BASICA", "PIEZA", "100", "ROPA", [](QWidget *editor) {
                    clickOn(editor, "chTallas");
                    clickTab(editor, QStringLiteral("Tallas y colores"));
                    addSize(editor, QStringLiteral("#0000ff"), QStringLiteral("AZUL"), QStringLiteral("M"));
                    addSize(editor, QStringLiteral("#ff0000"), QStringLiteral("ROJO"), QStringLiteral("G"));
                }});
    addProduct({"DESAYUNO", "7501000400", "DN-DS", "DESAYUNO LACTEO", "PAQUETE", "60", "PAQUETES",
                [](QWidget *editor) {
                    clickOn(editor, "cbxIsKit");
                    clickTab(editor, QStringLiteral("Productos del KIT"));
                    addKitPart(editor, QStringLiteral("LECHE ENTERA"), QStringLiteral("2"));
                    addKitPart(editor, QStringLiteral("QUESO FRESCO"), QStringLiteral("0.25"));
                }});

    const int milk = productId("LECHE1"), cheese = productId("QUESO"), shirt = productId("PLAYERA"),
              kit = productId("DESAYUNO");
    ASSERT_TRUE(milk > 0 && cheese > 0 && shirt > 0 && kit > 0) << qPrintable(messages->last());
    struct Row {
        int id;
        const char *unit;
        int lot, weighted, sizes, isKit;
        const char *category;
        const char *price; // the cost and the shop's 30 % list
    };
    for (const Row &r : {Row{milk, "LITRO", 1, 0, 0, 0, "LACTEOS", "26.00"},
                         Row{cheese, "KILOGRAMO", 0, 1, 0, 0, "LACTEOS", "104.00"},
                         Row{shirt, "PIEZA", 0, 0, 1, 0, "ROPA", "130.00"},
                         Row{kit, "PAQUETE", 0, 0, 0, 1, "PAQUETES", "78.00"}}) {
        SCOPED_TRACE(r.id);
        EXPECT_EQ(qvtest::mainValue("select u.name from products p join cat_units u on u.id = p.id_unit where p.id = ?",
                                    {r.id})
                      .toString(),
                  QString::fromUtf8(r.unit));
        EXPECT_EQ(qvtest::mainValue("select coalesce(b_lote, 0) from products where id = ?", {r.id}).toInt(), r.lot);
        EXPECT_EQ(qvtest::mainValue("select coalesce(f_is_weighted, 0) from products where id = ?", {r.id}).toInt(),
                  r.weighted);
        EXPECT_EQ(qvtest::mainValue("select coalesce(b_tallas_colores, 0) from products where id = ?", {r.id}).toInt(),
                  r.sizes);
        EXPECT_EQ(qvtest::mainValue("select coalesce(f_is_kit, 0) from products where id = ?", {r.id}).toInt(), r.isKit);
        EXPECT_EQ(qvtest::mainValue("select id_prov from products where id = ?", {r.id}).toInt(), supplier);
        EXPECT_EQ(qvtest::mainValue("select b.name from products p join cat_brands b on b.id = p.id_brand "
                                    "where p.id = ?",
                                    {r.id})
                      .toString(),
                  QStringLiteral("LA VAQUITA"));
        EXPECT_EQ(qvtest::mainValue("select c.name from products p join cat_cats c on c.id = p.id_cat where p.id = ?",
                                    {r.id})
                      .toString(),
                  QString::fromUtf8(r.category));
        EXPECT_EQ(mainMoney("select price from products_prices where id_product = ? and is_main = 1", {r.id}),
                  *Currency::fromString(QString::fromUtf8(r.price)));
    }
    // The kit: two litres of milk and a quarter kilo of cheese.
    EXPECT_EQ(qvtest::mainValue("select list(id_prod || ':' || cast(qty as numeric(9, 2)), ' ') from (select id_prod, qty from products_kits "
                                "where id_prodmain = ? order by id_prod)",
                                {kit})
                  .toString(),
              QStringLiteral("%1:2.00 %2:0.25").arg(milk).arg(cheese));
    // The sizes: the key, the size and the colour picked (stored as its blue-green-red value).
    EXPECT_EQ(qvtest::mainValue("select list(clv_color || ' ' || tallas || ' ' || code_color, ', ') from (select "
                                "clv_color, tallas, code_color from products_tallascolores where id_producto = ? "
                                "order by clv_color)",
                                {shirt})
                  .toString(),
              QStringLiteral("AZUL M 16711680, ROJO G 255"));

    // The purchase from the supplier.
    clickTab(mainWindow.get(), QStringLiteral("Almacén"));
    inWindowOver(mainWindow.get(), [&](QWidget *entry) {
        chooseIn(entry, "lucbType", QStringLiteral("Compra a proveedor"));
        chooseIn(entry, "lucbProvider", Supplier);
        typeOver(entry, "edBillNo", QStringLiteral("F-1001"));
        // The milk: its lot, expiry and the litres received.
        inWindowOver(entry, [](QWidget *lot) {
            typeText(QStringLiteral("L-0425")); // the lot number has the focus
            clickOn(lot, "chCaducidad");
            pressKey(Qt::Key_Tab); // into the date, on its day
            pressKey(Qt::Key_Tab);
            pressKey(Qt::Key_Tab); // on its year
            pressKey(Qt::Key_Up);  // a year from today
            typeOver(lot, "spnQty", QStringLiteral("24"));
            clickOn(lot, "cmdOk");
        });
        typeOver(entry, "cxedcodebar", QStringLiteral("7501000100"));
        pressKey(Qt::Key_Return);
        backTo(entry);
        // The cheese on the scale.
        inWindowOver(entry, [](QWidget *) {
            typeText(QStringLiteral("3.5"));
            pressKey(Qt::Key_Return);
        });
        typeText(QStringLiteral("7501000200"));
        pressKey(Qt::Key_Return);
        backTo(entry);
        // Six blue M and four red G T-shirts.
        for (const auto &[qty, row] : {std::pair{"6", 0}, std::pair{"4", 1}}) {
            pressKey(Qt::Key_F2);
            typeText(QString::fromUtf8(qty));
            pressKey(Qt::Key_F1);
            inWindowOver(entry, [row = row](QWidget *sizes) {
                for (int i = 0; i < row; ++i)
                    pressKey(Qt::Key_Down);
                clickOn(sizes, "cmdOk");
            });
            typeText(QStringLiteral("7501000300"));
            pressKey(Qt::Key_Return);
            backTo(entry);
        }
        clickOn(entry, "cmdPrint");
    });
    press("lblInvIn");

    ASSERT_TRUE(messages->saw(QStringLiteral("Operación finalizada con éxito."))) << qPrintable(messages->last());
    EXPECT_EQ(qvtest::mainValue("select inv_qty from products where id = ?", {milk}).toDouble(), 24.0);
    EXPECT_EQ(qvtest::mainValue("select inv_qty from products where id = ?", {cheese}).toDouble(), 3.5);
    EXPECT_EQ(qvtest::mainValue("select inv_qty from products where id = ?", {shirt}).toDouble(), 10.0);
    EXPECT_EQ(qvtest::mainValue("select coalesce(inv_qty, 0) from products where id = ?", {kit}).toDouble(), 0.0);
    EXPECT_EQ(qvtest::mainValue("select no_lote || ' ' || cast(qty as integer) || ' ' || b_caducidad || ' ' || "
                                "dt_caducidad from products_lote where id_producto = ?",
                                {milk})
                  .toString(),
              QStringLiteral("L-0425 24 1 ") + QDate::currentDate().addYears(1).toString(Qt::ISODate));
    EXPECT_EQ(qvtest::mainValue("select list(tallas || ':' || cast(existencia as integer), ' ') from (select tallas, "
                                "existencia from products_tallascolores where id_producto = ? order by tallas desc)",
                                {shirt})
                  .toString(),
              QStringLiteral("M:6 G:4"));
    // The entry: the supplier's invoice and what it cost, 24 x 20 + 3.5 x 80 + 10 x 100.
    EXPECT_EQ(qvtest::mainValue("select id_prov || ' ' || bill_no || ' ' || b_compra from depot_in").toString(),
              QStringLiteral("%1 F-1001 1").arg(supplier));
    EXPECT_EQ(mainMoney("select amount_total from depot_in"), *Currency::fromString(u"1760.00"));
    ASSERT_FALSE(printed.isEmpty());
    const QString sheet = reportText(printed.back());
    for (const char *line : {"LECHE1 LECHE ENTERA 1 L LITRO 0 24 24 20.00 480.00",
                             "QUESO QUESO FRESCO KILOGRAMO 0 3.5 3.5 80.00 280.00"})
        EXPECT_TRUE(sheet.simplified().contains(QString::fromUtf8(line))) << qPrintable(sheet);
    EXPECT_TRUE(sheet.contains(QStringLiteral("$1,760.00"))) << qPrintable(sheet);
}
